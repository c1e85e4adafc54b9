/*
 * Checks how a search is set up: the choice of level from a resolution and a step, the boxes
 * around a position, and the reset between searches. The level tests work on a hand-filled header,
 * with no map open, and read the outcome both from the return value and from the work area's
 * current level.
 */
#include <gtest/gtest.h>

#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Window.h"

namespace {

// A work area with levels 0 (24 bits), 1 (22), 2 (20) and 3 (18), as the open leaves them.
struct Levels_t {
    // A set bit in the mask takes a level out of the search, so the mask starts full and the four
    // levels are cleared from it, leaving 0xFFF0.
    Levels_t() {
        auto& tre = wa.tre.values;
        tre.level_mask = 0xFFFF;
        std::uint8_t const bits[] = {24, 22, 20, 18};
        for (int level = 0; level < 4; ++level) {
            tre.resolution_bits[level] = bits[level];
            tre.first_subdivision[level] = static_cast<std::uint16_t>(20 - 4 * level);
            tre.level_mask = static_cast<std::uint16_t>(tre.level_mask & ~(1u << level));
        }
        tre.lowest_level = 0;
        tre.highest_level = 3;
    }
    MDB_work_area_tag_type wa;
};

// Without a step the choice stops at level 2: 10 bits is coarser than every level here, yet the
// answer is not 3. A step then counts from the chosen level and is held to the ends: 24 bits with
// step 5 gives 3, and 21 bits with step -9 gives 0.
TEST(SearchLevel, ChoosesTheFirstLevelCoarseEnoughButNeverTheHighest) {
    struct {
        std::uint8_t bits;
        std::int16_t step;
        std::uint8_t level;
    } const cases[] = {
        {24, 0, 0}, {23, 0, 1}, {21, 0, 2}, {10, 0, 2}, {24, 1, 1}, {24, 5, 3}, {21, -1, 1}, {21, -9, 0},
    };
    for (auto const& c : cases) {
        Levels_t levels;
        std::uint8_t const answer = MDB_set_rsltn(&levels.wa, c.bits, c.step);
        EXPECT_EQ(levels.wa.srch.values.current_level, c.level) << int(c.bits) << " " << c.step;
        EXPECT_EQ(answer, levels.wa.tre.values.resolution_bits[c.level]);
    }
    Levels_t inherited;
    inherited.wa.tre.values.level_mask |= 1u << 1;  // Level 1 is not searched.
    EXPECT_EQ(MDB_set_rsltn(&inherited.wa, 23, 0), 20);
    EXPECT_EQ(MDB_set_rsltn(&inherited.wa, 24, 1), 20);  // The step passes over level 1.
    // With every level masked out, the call returns 0 bits and the current level falls back to the
    // lowest level, 8.
    MDB_work_area_tag_type none;
    none.tre.values.level_mask = 0xFFFF;
    none.tre.values.lowest_level = 8;
    EXPECT_EQ(MDB_set_rsltn(&none, 24, 0), 0);
    EXPECT_EQ(none.srch.values.current_level, 8);
}

TEST(SearchWindow, OuterAndInnerBoxes) {
    MDB_work_area_tag_type wa;
    scposn_type const position = {0, 0};
    MDB_set_srch_bbox(&wa, &position, 1000, 0);
    EXPECT_EQ(wa.srch.values.box.north, 1000);
    EXPECT_EQ(wa.srch.values.box.west, -1000);
    EXPECT_EQ(wa.srch.values.inner_box, *MDB_get_invalid_bbox());  // No hole: every point of the box is found.
    MDB_set_srch_bbox(&wa, &position, 1000, 400);
    EXPECT_EQ(wa.srch.values.inner_box.south, -400);
    scposn_type const pole = {1 << 30, 5};  // The cosine at the pole is 0 and is taken as 1.
    MDB_set_srch_bbox(&wa, &pole, 1000, 0);
    // The north edge stays at the pole instead of going 1000 beyond it. With the cosine taken as
    // 1, the east edge is 5 + 1000.
    EXPECT_EQ(wa.srch.values.box.north, 1 << 30);
    EXPECT_EQ(wa.srch.values.box.east, 1005);
    wa.srch.values.current_subdivision[3] = 9;
    wa.srch.values.current_line = 0x10002;
    wa.srch.values.current_level = 2;
    // The reset clears the place reached in the search but keeps the chosen level.
    EXPECT_EQ(mdb_reset_srch_wa(&wa), 0);
    EXPECT_EQ(wa.srch.values.current_subdivision[3], 0);
    EXPECT_EQ(wa.srch.values.current_line, 0u);
    EXPECT_EQ(wa.srch.values.current_level, 2);
    int context = 0;
    MDB_set_srch_prg_cb(
        &wa, [](std::uint8_t, std::uint8_t, void*) { return true; }, &context);
    EXPECT_EQ(wa.srch.values.progress_context, &context);
}

}  // namespace
