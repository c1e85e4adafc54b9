/*
 * Keeps the completed count and the total under a lock that can be entered again, so methods call
 * each other while holding it and Update sees both values unchanged by other threads. Also
 * estimates the time left.
 */
#include "THR_Progress.h"

#include <algorithm>
#include <cmath>

#include "GLO_Cast.h"
#include "GLO_TimeSpan.h"

namespace thr {

Progress_t::Progress_t(std::uint32_t total, std::uint32_t completed)
    : mCompleted(std::min(completed, total)), mTotal(total) {}

Progress_t& Progress_t::operator+=(std::uint32_t count) {
    auto const lock = Lock();
    // Cutting the step to what remains keeps the sum from wrapping: at 90 of 100, adding 20 gives
    // 100.
    Completed(mCompleted + std::min(count, mTotal - mCompleted));
    return *this;
}

void Progress_t::Completed(std::uint32_t count) {
    auto const lock = Lock();
    mCompleted = std::min(count, mTotal);
    Update();
}

void Progress_t::Total(std::uint32_t count) {
    auto const lock = Lock();
    mTotal = std::max(count, mCompleted);
    Update();
}

std::uint32_t Progress_t::Completed() const {
    auto const lock = Lock();
    return mCompleted;
}

std::uint32_t Progress_t::Total() const {
    auto const lock = Lock();
    return mTotal;
}

double Progress_t::ExactPercentComplete() const {
    auto const lock = Lock();
    return mTotal == 0 ? 0 : mCompleted * 100.0 / mTotal;
}

std::int32_t Progress_t::PercentComplete() const {
    // Rounds to the nearest number, so 199 of 200 already shows 100.
    return static_cast<std::int32_t>(std::lround(ExactPercentComplete()));
}

void Progress_t::Restart(std::uint32_t total) {
    auto const lock = Lock();
    mCompleted = 0;
    mTotal = total;
}

std::wstring RemainingTime(std::int32_t elapsedMilliseconds, double percentComplete) {
    constexpr glo::TimeSpan_t cFirstGuess(7200);
    if (percentComplete == 0) return cFirstGuess.Duration();
    // 30000 ms at 25 percent make 120000 in all, so 90000 are left, which gives 90 seconds.
    double const left = elapsedMilliseconds / (percentComplete / 100) - elapsedMilliseconds;
    std::uint32_t const seconds = glo::clamp_cast<std::uint32_t>(left) / 1000;
    return glo::TimeSpan_t(seconds).Duration();
}

}  // namespace thr
