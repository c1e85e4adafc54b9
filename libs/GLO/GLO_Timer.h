#pragma once

#include <cstdint>

namespace win {

// A reading of the monotonic clock, in nanoseconds. Only differences mean anything.
using UpTime_t = std::uint64_t;

UpTime_t Now();
std::int32_t DeltaAbsolute(UpTime_t later, UpTime_t earlier);  // Whole milliseconds.
UpTime_t SubDurationFromAbsolute(UpTime_t time, std::int32_t milliseconds);

// A stopwatch that runs from its construction.
class Timer_t {
public:
    void Start();
    void Stop();
    void Continue();

    bool IsRunning() const { return mIsRunning; }
    std::int32_t ElapsedTime() const { return DeltaAbsolute(mIsRunning ? Now() : mStop, mStart); }  // Milliseconds.

private:
    UpTime_t mStart = Now();
    UpTime_t mStop = 0;
    bool mIsRunning = true;
};

}  // namespace win
