#pragma once

#include <cstdint>
#include <string>

#include "GLO_NonCopyable.h"
#include "GLO_Timer.h"
#include "THR_CriticalSection.h"
#include "THR_Event.h"

namespace thr {

// How far a long operation has come. The completed count never passes the total.
class Progress_t : glo::NonCopyable_t {
public:
    explicit Progress_t(std::uint32_t total = 0, std::uint32_t completed = 0);
    virtual ~Progress_t() = default;

    Progress_t& operator++() { return *this += 1; }
    Progress_t& operator+=(std::uint32_t count);
    void Completed(std::uint32_t count);
    void Total(std::uint32_t count);  // Not below the completed count.

    std::uint32_t Completed() const;
    std::uint32_t Total() const;
    double ExactPercentComplete() const;
    std::int32_t PercentComplete() const;

    // Called after each change, under the lock. A display may throw glo::Terminate_t from it to cancel.
    virtual void Update() const {}

protected:
    SmartCriticalSection_t Lock() const { return SmartCriticalSection_t(mLock); }
    void Restart(std::uint32_t total);  // Without an update.

private:
    mutable CriticalSection_t mLock;
    std::uint32_t mCompleted;
    std::uint32_t mTotal;
};

// The text for the time that is left if the pace so far holds; two hours while nothing is done.
std::wstring RemainingTime(std::int32_t elapsedMilliseconds, double percentComplete);

// Progress that starts anew with each phase.
template <class PhaseId>
class PhasedProgress_t : public Progress_t {
public:
    explicit PhasedProgress_t(std::uint32_t total = 0, PhaseId phase = {}, std::uint32_t completed = 0)
        : Progress_t(total, completed), mPhase(phase) {}

    void Phase(PhaseId phase, std::uint32_t total) {
        auto const lock = Lock();
        Restart(total);
        mTimer.Start();
        mPhaseChange.Set();
        mPhase = phase;
        Update();
    }

    PhaseId Phase() const {
        auto const lock = Lock();
        return mPhase;
    }

    std::wstring PhaseRemainingTime() const {
        auto const lock = Lock();
        return RemainingTime(mTimer.ElapsedTime(), ExactPercentComplete());
    }

    Event_t const& PhaseChangeEvent() const { return mPhaseChange; }

private:
    Event_t mPhaseChange;
    PhaseId mPhase;
    win::Timer_t mTimer;
};

}  // namespace thr
