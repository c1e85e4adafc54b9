/*
 * Checks how waypoints and their codes are stored in each data version, what happens to damaged or
 * invalid input, and which differences the two comparisons pass over. FullWaypoint() and
 * FullWaypointBytes() are a matching pair, one the object and the other its expected bytes, so a
 * change to one needs the same change in the other. The last cases cover settings that are
 * corrected on opening and the category names with their listeners.
 */
#include <functional>

#include "VDB_CategoryNames.h"
#include "VDB_Registry.h"
#include "VDB_Testing.h"

namespace vdb {
namespace {

// The description is given in capitals with trailing blanks but is stored as The End, and the span
// of 2.5 seconds is stored as 3. The categories have bits 0 and 15 set, for the first and the
// sixteenth name.
Waypoint_t FullWaypoint() {
    Waypoint_t waypoint({1, -2, 1.0}, L"THE END  ", 2.0, DisplayMode_t{2}, Color_t{3}, Symbol_t{4}, L"c", L"s", L"f", 5,
                        0.5, L"a", L"x", glo::TimeSpan_t(2.5), {L"k", L"l"}, {{L"p", {L"q"}}, {L"r", {}}});
    waypoint.label = L"b";
    waypoint.categories = 0x8001;
    waypoint.temperature = -2.0;
    waypoint.time = glo::Time_t(0x01020304);
    waypoint.extraText1 = L"y";
    waypoint.extraText2 = L"z";
    waypoint.maneuver = mpl::Maneuver_t(0x54);
    waypoint.nodeValue = 6;
    return waypoint;
}

Bytes_t FullWaypointBytes(int version) {
    // Numbers have their low byte first, so -2 is fe ff*3. A 01 before an optional value marks it
    // as present. Versions 106 to 108 hold only the first link, k; from 109 a count of 2 precedes
    // both. The nodeValue of 6 is not among the bytes.
    return Hex("01 00*3 fe ff*3 01 00*6 f0 3f  'The End' 00  01 00*7 40  02 00*3 03 00*3 04 00*3") +
           Hex("'c' 00 's' 00 'f' 00 05  01 00*6 e0 3f  'a' 00 'x' 00") + From(102, version, "03 00*3 'b' 00") +
           (version >= 109 ? Hex("02 00*3 'k' 00 'l' 00") : From(106, version, "'k' 00")) +
           From(106, version, "01 80  01 00*7 c0  01 04 03 02 01") +
           From(109, version, "02 00*3 'p' 00 01 'q' 00 'r' 00 00  'y' 00 'z' 00") + From(110, version, "01 54") +
           From(111, version, "00");
}

TEST(Waypoint, EachDataVersionHasItsFields) {
    for (std::uint16_t version = 102; version <= 111; ++version) {
        ExpectStoredAs(FullWaypoint(), FullWaypointBytes(version), Version(version));
    }
    EXPECT_EQ(Written(FullWaypoint(), Version(101)), FullWaypointBytes(102));
    // Version 101 is written like 102 but read without the span and the label. The target starts
    // out full, so the read itself must empty what that version lacks.
    Waypoint_t read = FullWaypoint();
    EXPECT_TRUE(ReadInto(read, FullWaypointBytes(101), Version(101)));
    EXPECT_TRUE(read.label.empty() && read.links.empty() && read.crossRoad == L"x");
}

TEST(Waypoint, ACutOneLeavesTheTargetAlone) {
    test::ForEachDamaged(FullWaypointBytes(111), 0, [](Bytes_t const& cut) {
        Waypoint_t read;
        EXPECT_FALSE(ReadInto(read, cut, Version(111)));
        EXPECT_EQ(Written(read), Written(Waypoint_t()));
    });
}

TEST(Waypoint, TheTimeSpanIsStoredRoundedAndClamped) {
    // A negative span becomes 0, 2.49 rounds to 2, and 5e10 stops at the largest unsigned 32-bit
    // number.
    for (auto const& [given, stored] : {std::pair(-3.0, 0.0), {2.49, 2}, {5e10, 4294967295}}) {
        Waypoint_t waypoint;
        waypoint.timeSpan = glo::TimeSpan_t(given);
        ASSERT_TRUE(ReadInto(waypoint, Written(waypoint)));
        EXPECT_EQ(waypoint.timeSpan.Seconds(), stored);
    }
}

TEST(Waypoint, EqualityPassesOverWhatRoutingAndTimeAdd) {
    // The latitude starts at 1, so 301 is 300 away and still fuzzily equal, while 401 is 400 away
    // and is not. Setting a description drops trailing blanks but keeps its case, unlike the
    // constructor, so THE END differs.
    struct {
        std::function<void(Waypoint_t&)> change;
        bool equals;
        bool fuzzyEquals;
    } const cases[] = {
        {[](auto& w) { w.time = {}, w.timeSpan = {}, w.label = {}, w.maneuver = {}, w.nodeValue = 0; }, true, true},
        {[](auto& w) { w.Description(L"The End "); }, true, true},
        {[](auto& w) { w.Description(L"THE END"); }, false, false},
        {[](auto& w) { w.position.Lat(301); }, false, true},
        {[](auto& w) { w.position.Lat(401); }, false, false},
        {[](auto& w) { w.contacts[0].qualifier = {}; }, false, false},
        {[](auto& w) { w.categories.flip(3); }, false, false},
    };
    for (auto const& [change, equals, fuzzyEquals] : cases) {
        Waypoint_t changed = FullWaypoint();
        change(changed);
        EXPECT_EQ(changed.Equals(FullWaypoint()), equals);
        EXPECT_EQ(changed.FuzzyEquals(FullWaypoint()), fuzzyEquals);
    }

    Waypoint_t plain({1, -2, 1.0}, L"The End", 2.0, DisplayMode_t{2}, Color_t{3}, Symbol_t{4});
    plain.depth = 0.5;
    // Bytes are compared because Equals would pass over a label or time left behind.
    EXPECT_EQ(Written(Waypoint_t::UserWaypoint(FullWaypoint())), Written(plain));
}

TEST(Codes, WhatAVersionLacksIsDowngraded) {
    // Symbol 140 is beyond version 105 and is stored as 18, while 139 is kept. Likewise 108
    // replaces 221 and 500, but 109 keeps 563.
    struct {
        doc::Version_t version;
        std::int32_t symbol;
        std::int32_t stored;
    } const cases[] = {{105, 139, 139}, {105, 140, 18}, {106, 220, 220}, {107, 500, 18},
                       {108, 221, 18},  {108, 500, 18}, {109, 248, 248}, {109, 563, 563}};
    for (auto const& [version, symbol, stored] : cases) {
        ExpectStoredAs(Symbol_t{symbol}, Written(stored), Version(version));
    }
    ExpectStoredAs(Color_t{17}, Hex("00*4"), Version(105));
    ExpectStoredAs(Color_t{17}, Hex("11 00*3"), Version(106));
    ExpectStoredAs(WaypointType_t(WaypointType_t::Poi), Hex("00*4"), Version(108));
    ExpectStoredAs(WaypointType_t(WaypointType_t::Poi), Hex("0d 00*3"), Version(109));
}

TEST(Codes, ThoseOutOfRangeAreRefused) {
    // Each number is read into a fresh copy, which must keep its value when the read fails. For
    // symbols, 249 and 499 are the two ends of a gap inside the range.
    auto const expectRefused = [](auto const before, std::initializer_list<std::int32_t> numbers) {
        for (std::int32_t const number : numbers) {
            auto value = before;
            EXPECT_FALSE(ReadInto(value, Written(number))) << number;
            EXPECT_EQ(value, before);
        }
    };
    expectRefused(Symbol_t::Default, {-1, 249, 499, 564});
    expectRefused(DisplayMode_t::Default, {-1, 3});
    expectRefused(Color_t::Default, {-1, 18});
    expectRefused(WaypointType_t(), {-1, 14});
    EXPECT_THROW(WaypointType_t(WaypointType_t::Type_t{14}).String(), glo::OutOfRange_t);
}

TEST(Geocache, IsStoredFromVersion111WithOneTextTwice) {
    GeocacheData_t const cache = {{L"1"},
                                  {L"2"},
                                  {{L"a", L"b"}},
                                  {L"3"},
                                  {L"4"},
                                  {L"5"},
                                  {L"6"},
                                  {},
                                  {L"8"},
                                  {{L"d", true}},
                                  {},
                                  {L"9"},
                                  {{}, {{{L"e"}, {}, {{L"f", L"g"}}, {{L"h", L"i"}}, {{1, 2}}, {L"j"}}}},
                                  {{{{L"k"}, L"l", L"m"}}},
                                  L"x",
                                  L"y",
                                  L"é"};
    Waypoint_t waypoint = FullWaypoint();
    waypoint.geocache = cache;
    // Built on version 110 because the bytes for 111 end in 00, for no cache, where 01 is needed
    // here. It stops just before the first list's count, so a false count can be appended below.
    Bytes_t const start = FullWaypointBytes(110) + Hex("01  01 '1' 00 01 '2' 00");
    // The text 5 appears twice in a row. An absent text is a single 00, while an empty list is a
    // count of four zero bytes.
    ExpectStoredAs(waypoint,
                   start +
                       Hex("01 00*3 'a' 00 'b' 00  01 '3' 00 01 '4' 00 01 '5' 00 01 '5' 00 01 '6' 00 00 01 '8' 00") +
                       Hex("01 00*3 'd' 00 01  00*4  01 '9' 00  02 00*3  00*4  01 00*3") +
                       Hex("01 'e' 00 00  01 00*3 'f' 00 'g' 00  01 00*3 'h' 00 'i' 00") +
                       Hex("01 00*3 01 00*3 02 00*3 00  01 'j' 00") +
                       Hex("01 00*3 01 00*3 01 'k' 00 'l' 00 'm' 00  'x' 00 'y' 00 c3 a9 00"),
                   Version(111));
    EXPECT_EQ(Written(waypoint, Version(110)), FullWaypointBytes(110));
    EXPECT_FALSE(ReadInto(waypoint, start + Hex("ff*4 'a' 00"), Version(111)));  // At once, despite the count.
}

TEST(Preferences, AStoredValueThatIsNotValidBecomesTheDefault) {
    struct {
        wchar_t const* name;
        std::int32_t stored;
        std::int32_t kept;
    } const cases[] = {{L"Symbol", 300, 141},          {L"Symbol", 520, 520},     {L"Display", 3, 1},
                       {L"User's Options", 2, 1},      {L"User's Options", 0, 0}, {L"Waypoint Name Length", 2, 32},
                       {L"Waypoint Name Length", 3, 3}};
    EXPECT_EQ(Registry_t().waypointPreferences.nameLength.Get(), 32U);
    win::RegKey_t const key(win::SettingsKey(), L"Waypoint");
    for (auto [name, stored, kept] : cases) {
        key.SetBinaryValue(name, &stored, sizeof stored);
        // Opening the registry writes the corrected value back, so the setting itself is read
        // again rather than a member of this object.
        Registry_t const opened;
        key.GetBinaryValue(name, &stored, sizeof stored);
        EXPECT_EQ(stored, kept);
    }
}

TEST(CategoryNames, ComeFromTheSettingsAndTellTheirListeners) {
    test::InFreshProcess([] {
        win::RegKey_t const key(win::SettingsKey(), L"WaypointCategoryNames");
        key.Set(L"Category1", std::wstring(16, L'x'));
        key.Set(L"Category16", std::wstring(17, L'x'));
        WaypointCategoryNames_t& names = WaypointCategoryNames();
        // Getting the object loads nothing yet. The defaults are there only after the names have
        // first been read, as the same call shows two lines on.
        EXPECT_THROW(names.DefaultValue(0), std::out_of_range);
        // A name of 16 characters is accepted, while one of 17 gives way to its default.
        EXPECT_EQ(FullWaypoint().CategoryNames(), (Names_t{std::wstring(16, L'x'), L"Category 16"}));
        EXPECT_EQ(names.DefaultValue(0), L"Category 1");

        struct : WptCatNamesListener_t {
            void CategoryNamesChanged() override { ++calls; }
            int calls = 0;
        } listener;
        names.AddListener(&listener);
        // Adding the same listener again has no effect: one change makes one call, and a single
        // removal ends them.
        names.AddListener(&listener);
        names.SetCategoryName(3, L"Fuel");
        names.RemoveListener(&listener);
        names.SetCategoryName(4, L"Food");
        EXPECT_EQ(listener.calls, 1);
        // Indexes count from 0 and the settings from 1, so index 3 is kept as Category4.
        EXPECT_EQ(win::AsItem_t::Read<std::wstring>(key, L"Category4").Value(), L"Fuel");
    });
}

}  // namespace
}  // namespace vdb
