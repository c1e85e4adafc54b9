/*
 * Checks that a wait consumes its own event's signal and no other, that copies share one signal,
 * and that destroying an event frees its mask bit.
 */
#include <optional>
#include <thread>

#include "THR_Event.h"
#include "Test_Expect.h"

namespace thr {
namespace {

TEST(Event, AWaitConsumesOnlyTheEventItAsksFor) {
    Event_t const a;
    Event_t const b;
    Event_t const copyOfA = a;
    copyOfA.Set();
    b.Set();

    EXPECT_TRUE(a.Wait(0));
    EXPECT_FALSE(a.Wait(0));
    EXPECT_FALSE(a.Wait(2));
    EXPECT_EQ(Event_t::WaitForMultiple({&a, &b}, 0), (std::vector{false, true}));
    EXPECT_FALSE(b.Wait(0));
}

TEST(Event, AWaitEndsWhenAnotherThreadSetsIt) {
    Event_t const event;
    Event_t const other;
    std::jthread const setter([&] {
        other.Set();
        event.Set();
    });
    EXPECT_TRUE(event.Wait(gcWaitForever));
    EXPECT_TRUE(other.Wait(0));
}

TEST(Event, AFreedBitIsTakenAgainAndStartsClear) {
    std::optional<Event_t> first(std::in_place);
    Event_t const second;
    first->Set();
    first.reset();

    Event_t const third;
    // The first event held bit 1, so this one kept 2, and the third got the freed 1 without the
    // Set made on it earlier.
    EXPECT_EQ(second.Mask(), 2U);
    EXPECT_EQ(third.Mask(), 1U);
    EXPECT_FALSE(third.Wait(0));
}

TEST(Event, MisuseFailsAnAssertion) {
    EXPECT_FAILED_ASSERTION(Event_t(0, true, true, nullptr));
    EXPECT_FAILED_ASSERTION(Event_t::WaitForMultiple({}, 0));
    // Sixteen live events use up the bits, so one more has none to take.
    std::vector<Event_t> const all(16);
    EXPECT_FAILED_ASSERTION(Event_t());
}

}  // namespace
}  // namespace thr
