/*
 * Checks two functions on their own: the crossing test for a pair of segments and the conversion
 * of a label into sort text. Each test walks a table that holds inputs beside the expected output,
 * and Check packs the crossing result into a struct that can be compared.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "address/MDB_Intersections.h"

namespace {

// The latitude expected in the output when the segments do not cross.
constexpr std::int32_t cNone = static_cast<std::int32_t>(0xBFFFFFFF);

struct Crossing_t {
    bool crosses;
    std::int32_t lat, lon;
};

Crossing_t Check(scposn_type p0, scposn_type p1, scposn_type q0, scposn_type q1) {
    scposn_type const p[] = {p0, p1}, q[] = {q0, q1};
    scposn_type out{0, 0};
    bool const crosses = mdb_segx_chk(p, q, &out);
    // Longitude is not judged on a miss, so it is replaced by the 0 that the table holds there.
    return {crosses, out.lat, crosses ? out.lon : 0};
}

bool operator==(Crossing_t const& a, Crossing_t const& b) {
    return a.crosses == b.crosses && a.lat == b.lat && a.lon == b.lon;
}

TEST(SegmentCrossing, CasesOfTheTest) {
    constexpr std::int32_t k = 0x1000;
    // Each lies 0x100 from the 180° meridian, so a crossing halfway between them falls on it, at
    // 0x80000000.
    constexpr std::int32_t east = 0x7FFFFF00, west = static_cast<std::int32_t>(0x80000100u);
    struct Case_t {
        scposn_type p0, p1, q0, q1;
        Crossing_t expected;
    };
    Case_t const cases[] = {
        {{0, 0}, {k, k}, {0, k}, {k, 0}, {true, 0x800, 0x800}},
        {{0, 0}, {k, k}, {0, 0x300}, {0x300, 0}, {true, 0x200, 0x200}},  // At 0x180, rounded to 256.
        {{0, 0}, {0, k}, {0x100, 0}, {0x100, k}, {false, cNone, 0}},     // Boxes apart.
        {{0, 0}, {k, k}, {0x800, 0}, {k, 0x400}, {false, cNone, 0}},     // Both of Q's ends on one side.
        // The three refused pairs of shared ends.
        {{0, 0}, {k, k}, {0, 0}, {k, 0}, {false, cNone, 0}},
        {{0, 0}, {k, k}, {k, 0}, {0, 0}, {false, cNone, 0}},
        {{0, 0}, {k, k}, {k, k}, {0, k}, {false, cNone, 0}},
        // Both ends at P's end: they cross there.
        {{0, 0}, {k, k}, {k, 0}, {k, k}, {true, k, k}},
        // A T-junction on an inner point of P.
        {{0, 0}, {0, k}, {0, 0x800}, {k, 0x800}, {true, 0, 0x800}},
        // Across the 180° meridian, the shorter way round.
        {{0, east}, {k, west}, {k, east}, {0, west}, {true, 0x800, static_cast<std::int32_t>(0x80000000u)}},
    };
    for (Case_t const& c : cases) EXPECT_EQ(Check(c.p0, c.p1, c.q0, c.q1), c.expected) << &c - cases;
}

TEST(StreetSortText, IconMovesBehindAndControlsBecomeBlanks) {
    struct Case_t {
        std::string label, expected;
    };
    // A leading control byte becomes a letter or a blank at the end, so the length stays the same.
    // The literals are split because a hex escape takes in all hex digits after it: unsplit, the
    // first would swallow the 101.
    Case_t const cases[] = {
        {"\x02"
         "101",
         "101U"},
        {"\x04"
         "5",
         "5M"},
        {"\x09"
         "A1",
         "A1 "},
        {"MAIN\x1e"
         "ST",
         "MAIN ST"},
        {"\x01"
         "I\x1f"
         "5",
         "I 5I"},
        {"", ""},
    };
    for (Case_t const& c : cases) {
        char text[32] = {};
        std::memcpy(text, c.label.data(), c.label.size());
        mdb_lbl2sortkey(nullptr, text, sizeof text);
        EXPECT_EQ(std::string(text), c.expected) << c.label;
    }
}

}  // namespace
