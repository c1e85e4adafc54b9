/*
 * Checks how the byte of a maneuver is read for different kinds, which questions fail an
 * assertion, and what documents of the versions around 110 store and give back.
 */
#include "MPV_Maneuver.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace mpl {
namespace {

using Turn_t = Maneuver_t::Turn_t;

TEST(Maneuver, TheKindDecidesWhatTheDetailBitsMean) {
    EXPECT_EQ(Maneuver_t(Turn_t::Left).Byte(), 6);
    EXPECT_EQ(Maneuver_t(0x54).MapJump(), 2);
    // 0xcf is 11 0 01111 in bits: index 3, no skip flag, kind 15.
    EXPECT_EQ(Maneuver_t(0xcf).RoundaboutExitIndex(), 3);
    EXPECT_FALSE(Maneuver_t(0xcf).SkipName());
    EXPECT_TRUE(Maneuver_t(0x22).SkipName());
    // 0x8a is kind 10 with bit 7 set and bit 6 clear.
    EXPECT_TRUE(Maneuver_t(0x8a).RampIsExit());
    EXPECT_FALSE(Maneuver_t(0x8a).RampIsLeft());
    EXPECT_TRUE(Maneuver_t(0x51).IsBasemapTurnExit());

    // In 0x54 bit 5 belongs to the jump number, so there is no flag to ask for.
    EXPECT_FAILED_ASSERTION(Maneuver_t(0x54).SkipName());
    EXPECT_FAILED_ASSERTION(Maneuver_t{Turn_t::Ramp});
}

TEST(Maneuver, IsStoredOnlyAboveVersion109) {
    struct {
        doc::Version_t version;
        char const* bytes;
        std::uint8_t readBack;
    } const cases[] = {{109, "", 0}, {110, "54", 0x54}};
    for (auto const& [version, bytes, readBack] : cases) {
        doc::Info_t const info(0, {version}, {}, {});
        bin::stringstream stream;
        doc::Output_t out(stream, info);
        out << Maneuver_t(0x54);
        EXPECT_EQ(stream.bytes(), test::Hex(bytes));

        doc::Input_t in(stream, info);
        // Starts as Left, not None, so that version 109 is seen to reset it to 0 although nothing
        // is read.
        Maneuver_t read(Turn_t::Left);
        EXPECT_TRUE(in >> read);
        in >> read;  // Past the end, it keeps its value.
        EXPECT_EQ(read.Byte(), readBack);
    }
}

}  // namespace
}  // namespace mpl
