/*
 * Checks the limits of the progress counters, the lock after an exception from Update, and the
 * restart at a phase change.
 */
#include <thread>

#include "GLO_Exception.h"
#include "THR_Progress.h"
#include "Test_Expect.h"

namespace thr {
namespace {

TEST(Progress, NeverPassesItsTotal) {
    Progress_t progress(10, 15);
    EXPECT_EQ(progress.Completed(), 10U);
    progress.Completed(8);
    // The total cannot drop below the 8 already completed, so asking for 5 gives 8.
    progress.Total(5);
    EXPECT_EQ(progress.Total(), 8U);

    progress.Total(12);
    EXPECT_EQ(progress.PercentComplete(), 67);
    // In 32 bits 8 + UINT32_MAX would wrap to 7; the sum must stop at the total.
    EXPECT_EQ((progress += UINT32_MAX).Completed(), 12U);
    EXPECT_EQ((++progress).Completed(), 12U);
    EXPECT_EQ(Progress_t().ExactPercentComplete(), 0);
}

TEST(Progress, ACancellingUpdateReleasesTheLock) {
    struct Cancelling_t : Progress_t {
        void Update() const override { throw glo::Terminate_t(); }
    } progress;
    EXPECT_THROW(progress.Total(3), glo::Terminate_t);
    // Another thread reads, since it would block on a lock this one still held.
    std::thread([&] { EXPECT_EQ(progress.Total(), 3U); }).join();
}

TEST(PhasedProgress, StartsAnewWithEachPhase) {
    PhasedProgress_t<int> progress(10, 1, 9);
    progress.Phase(2, 4);
    EXPECT_EQ(progress.Phase(), 2);
    EXPECT_EQ(progress.Total(), 4U);
    EXPECT_TRUE(progress.PhaseChangeEvent().Wait(0));
    EXPECT_EQ(progress.PhaseRemainingTime(), L"2 hour(s), 0 minute(s)");
    EXPECT_EQ(RemainingTime(60'000, 25), L"4 minute(s)");
}

}  // namespace
}  // namespace thr
