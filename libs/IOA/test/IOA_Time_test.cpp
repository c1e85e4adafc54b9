/*
 * Checks the conversion between glo::Time_t and a count of seconds from GpsEpoch(), in both
 * directions and at the ends of the range.
 */
#include "IOA_Time.h"
#include "Test_Expect.h"

namespace ioa {
namespace {

TEST(Time, CountsFromTheLastDayOf1989) {
    EXPECT_EQ(GpsEpoch().Seconds(), 631'065'600);
    EXPECT_EQ(Time_t(GpsEpoch()).Seconds(), 0U);
    EXPECT_EQ(Time_t(glo::Time_t(1990, 1, 1, 0, 0, 1)).Seconds(), 86'401U);
    EXPECT_FAILED_ASSERTION(Time_t{glo::Time_t(631'065'599)});
}

// 631,065,600 + 0x5A62B3FF is exactly INT32_MAX, so one second more has no time.
TEST(Time, MarksAndTimesPast2038AreUnknown) {
    struct {
        std::uint32_t seconds;
        glo::Optional_t<glo::Time_t> time;
    } const cases[] = {
        {0, {}},
        {1, glo::Time_t(631'065'601)},
        {0x5A62B3FF, glo::Time_t(INT32_MAX)},
        {0x5A62B400, {}},
        {0x7FFFFFFF, {}},
        {0xFFFFFFFF, {}},
    };
    for (auto const& [seconds, time] : cases) {
        glo::Optional_t<glo::Time_t> const converted = Time_t(seconds);
        EXPECT_TRUE(converted == time) << seconds;
    }
}

}  // namespace
}  // namespace ioa
