/*
 * Measures time on the steady clock, which changes to the system time do not affect. Time points
 * are in nanoseconds, durations in milliseconds.
 */
#include "GLO_Timer.h"

#include <algorithm>
#include <chrono>

namespace win {
namespace {

constexpr std::int64_t cNanosecondsPerMillisecond = 1'000'000;

}  // namespace

UpTime_t Now() {
    return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int32_t DeltaAbsolute(UpTime_t later, UpTime_t earlier) {
    std::int64_t const milliseconds = static_cast<std::int64_t>(later - earlier) / cNanosecondsPerMillisecond;
    // 32 bits hold about 24 days of milliseconds; longer differences stay at the limit.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(milliseconds, INT32_MIN, INT32_MAX));
}

UpTime_t SubDurationFromAbsolute(UpTime_t time, std::int32_t milliseconds) {
    return time - static_cast<UpTime_t>(milliseconds * cNanosecondsPerMillisecond);
}

void Timer_t::Start() {
    mStart = Now();
    mIsRunning = true;
}

void Timer_t::Stop() {
    mStop = Now();
    mIsRunning = false;
}

void Timer_t::Continue() {
    if (mIsRunning) return;
    // Moves the start back by the time already measured, so the pause is not counted.
    mStart = SubDurationFromAbsolute(Now(), ElapsedTime());
    mIsRunning = true;
}

}  // namespace win
