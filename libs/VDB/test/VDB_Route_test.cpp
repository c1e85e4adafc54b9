/*
 * Checks routes, their legs, their preferences and the roads to avoid, both as edited in memory
 * and as stored bytes. A route entry owns the leg that runs from it to the next entry, so an edit
 * hands a second leg to the entry before the place of the edit. Times, filtered sizes and closest
 * legs are asked with a database at hand, because an entry refers to its waypoint by id.
 */
#include <random>

#include "VDB_Testing.h"

namespace vdb {
namespace {

using Direction_t = Path_t::Direction_t;
using Preferences_t = RoutePreferences_t;

Path_t NamedLeg(wchar_t const* name) {
    Path_t leg = LegOver({{1, 2}, {3, 4}});
    leg.name = name;
    leg.direction = Direction_t::Forward;
    return leg;
}

// "Aa Bb": each entry and the name of its leg, with a quote when that is reversed.
std::wstring Outline(Route_t const& route) {
    std::wstring outline;
    for (auto const& entry : route) {
        // Both the flag and the points must have turned: NamedLeg starts at latitude 1 and ends at
        // 3. A leg with just one of them turned gets no quote and fails the comparison.
        bool const isReversed = entry.path.direction == Direction_t::Backward && entry.path.Polyline()[0].Lat() == 3;
        outline += entry.id.name.Str() + entry.path.name + (isReversed ? L"' " : L" ");
    }
    return outline;
}

Bytes_t LegBytes(int version, char const* type = "03 00*3", char const* direction = "01 00*3") {
    return Hex("'n' 00") + Hex(type) + Hex("ff*4 07 00*3 08") + From(101, version, "00") + Hex(direction) +
           Hex("02 00*3  01 00*3 02 00*3 00  03 00*3 04 00*3 00") + Hex("00  03 00*3 04 00*3 00  01 00*3 02 00*3 00") +
           From(108, version, "ff*8");
}

TEST(Route, EachEditGivesTheLegToTheEntryBefore) {
    Route_t route;
    route.push_back({User(L"B"), NamedLeg(L"own")}, NamedLeg(L"ignored"));
    route.push_back({User(L"D"), NamedLeg(L"d")}, NamedLeg(L"b"));
    route.insert(route.begin(), {User(L"A"), NamedLeg(L"a")}, NamedLeg(L"ignored"));
    // C brings its own leg c, and x replaces the b that B had, since B now leads to C.
    auto const c = route.insert(std::prev(route.end()), {User(L"C"), NamedLeg(L"c")}, NamedLeg(L"x"));
    EXPECT_EQ(Outline(route), L"Aa Bx Cc Dd ");
    route.replace(c, {User(L"E"), NamedLeg(L"e")}, NamedLeg(L"y"));
    EXPECT_EQ(Outline(route), L"Aa By Ee Dd ");
    EXPECT_EQ(route.erase(std::next(route.begin()), NamedLeg(L"z"))->id, User(L"E"));
    route.reverse();
    // The erase gave z to A, so A led to E by z and E to D by e. Reversing hands e to D and z to
    // E, both turned, while d, which led nowhere from the last entry, goes unturned to the new
    // last entry A.
    EXPECT_EQ(Outline(route), L"De' Ez' Ad ");
}

TEST(Route, TheBoxKeptWhileAppendingIsTheUnionOfAllLegs) {
    std::mt19937 random(1);
    auto const anywhere = [&] {
        auto const lat = static_cast<std::int32_t>(random() % 1000);
        return LegOver({{lat, static_cast<std::int32_t>(random())}});
    };
    Route_t route;
    for (int step = 0; step < 300; ++step) {
        if (step % 11 == 0) route.clear();
        if (step % 7 == 0) route.reverse();
        if (step % 5 == 0) ReadInto(route, Written(route));
        // The second leg replaces the one that the previous entry held, so a box that merely grew
        // would still include the replaced leg and fail.
        route.push_back({User(L"A"), anywhere()}, anywhere());
        geo::Box_t expected;
        for (auto const& entry : route) expected |= entry.path.BoundingBox();
        ASSERT_EQ(route.BoundingBox(), expected) << step;
    }
}

TEST(Route, WalksAndTimesItsViasAndNodes) {
    Database_t database = DatabaseOf({User(L"A"), Node(L"n"), Node(L"turn"), User(L"B")});
    Waypoint_t turn;
    turn.label = L"Left";
    turn.timeSpan = glo::TimeSpan_t(60);
    database.wpt_update(Node(L"turn"), turn);

    Route_t const route = RouteOf({User(L"A"), Node(L"n"), Node(L"turn"), Node(L"n"), User(L"B")});
    EXPECT_EQ(route.size(database, false), 5U);
    EXPECT_EQ(route.size(database, true), 3U);
    // The waypoint turn alone has a time, and unknown times add nothing to it. A route in which
    // none is known has an unknown time instead of zero.
    EXPECT_EQ(route.Time(database).Value().Seconds(), 60);
    EXPECT_FALSE(RouteOf({User(L"A"), User(L"B")}).Time(database).IsKnown());
    EXPECT_EQ(route.Waypoint(route.rbegin(), database).position, At(0, 3000));
    EXPECT_THROW(route.size(DatabaseOf(), true), KeyNotFound_t);

    // The nodes between the ends and the case of the names make no difference here, while one more
    // via does.
    EXPECT_TRUE(route.FuzzyEquals(RouteOf({User(L"a"), User(L"b")})));
    EXPECT_FALSE(route.Equals(RouteOf({User(L"A"), User(L"B")})));
    EXPECT_FALSE(route.FuzzyEquals(RouteOf({User(L"A"), User(L"B"), User(L"A")})));
    EXPECT_FALSE(RouteOf({Node(L"A")}).Equals(RouteOf({User(L"A")})));
}

TEST(Route, TheClosestLegIsNamedByTheViaBeforeIt) {
    Database_t const database = DatabaseOf({User(L"A"), User(L"B"), Node(L"n"), User(L"C")});
    Route_t route = RouteOf({User(L"A"), User(L"B"), Node(L"n"), User(L"C")});
    EXPECT_EQ(route.ClosestLeg(At(50, 500), database).Position()->id, User(L"A"));
    // The closest leg starts at the node n, 2000 m east, but the answer is B, the last via before
    // it.
    EXPECT_EQ(route.ClosestLeg(At(50, 2500), database).Position()->id, User(L"B"));
    EXPECT_EQ(route.ClosestLeg(At(50, -500), database).Position(), route.end());

    Route_t twice = RouteOf({User(L"A"), User(L"B"), User(L"A"), User(L"B")});
    // The three legs lie over each other and are equally close, and the last of them wins.
    EXPECT_EQ(twice.ClosestLeg(At(0, 500), database).Position(), std::next(twice.begin(), 2));
}

TEST(Route, TheNextLinkSkipsShortStepsAndTheLastLeg) {
    Route_t route = RouteOf({User(L"A")});
    route.push_back({User(L"B")}, LegOver({At(0, 0), At(0, 0.4)}));
    route.push_back({User(L"C")}, {});
    route.push_back({User(L"D"), LegOver({At(0, 9), At(0, 99)})}, LegOver({At(0, 1), At(0, 1), At(0, 2)}));

    Route_t::const_iterator entry = route.begin();
    auto point = entry->path.Polyline().begin();
    // Passed over are A's step of 0.4 m, B's leg without points and the repeated point in C's leg.
    // Both arguments move along, to the step from 1 m to 2 m. After that just D's own leg is left,
    // which does not count although it is 90 m long.
    ASSERT_TRUE(route.FindNextLink(point, entry));
    EXPECT_TRUE(entry->id == User(L"C") && point[1] == At(0, 2));
    EXPECT_FALSE(route.FindNextLink(++point, entry));
}

TEST(Route, ListsTheRoadsThatItRunsOver) {
    constexpr int cNone = -1;
    struct {
        std::vector<int> maneuvers;  // Entry i has the node value i and a leg with the feature id 10 + i.
        std::uint32_t start;
        std::uint32_t end;
        RouteAvoidanceList_t expected;
    } const cases[] = {
        {{cNone, 22, cNone}, 8, 9, {}},
        {{cNone, 22, 23, cNone}, 8, 9, {{0, 11, 8, 9}}},
        {{cNone, 23, 20, 0x35, cNone}, 8, 9, {}},
        {{cNone, 22, 21, 2, 23, cNone}, 8, 9, {{0, 11, 8, 2}, {0, 12, 2, 3}, {0, 13, 3, 9}}},
        {{cNone, 22, 21, 2, 23, cNone}, 2, 3, {{0, 12, 2, 3}}},
    };
    // In the fourth case 22 is at entry 1 and 23 at entry 4, which gives the features 11, 12 and
    // 13, and the route's start 8 and end 9 replace the node values 1 and 4. In the fifth, start
    // and end match the nodes 2 and 3, so only feature 12 between them is left.
    for (auto const& [maneuvers, start, end, expected] : cases) {
        Database_t database = DatabaseOf();
        Route_t route;
        route.startNodeValue = start;
        route.endNodeValue = end;
        Path_t leg;
        for (std::uint32_t i = 0; i < maneuvers.size(); ++i) {
            Waypoint_t waypoint;
            waypoint.nodeValue = i;
            if (maneuvers[i] != cNone) waypoint.maneuver = mpl::Maneuver_t(static_cast<std::uint8_t>(maneuvers[i]));
            route.push_back({database.wpt_insert(User(std::to_wstring(i)), waypoint)->first}, leg);
            // Set after the push, because the next push hands this leg to entry i.
            leg.featureId = 10 + i;
        }
        // Starts with a stale element, which must be gone even where nothing is expected.
        RouteAvoidanceList_t list(1);
        route.CreateAvoidanceList(database, list);
        EXPECT_EQ(list, expected);
    }
}

TEST(Path, RunsDirectOrAlongItsShape) {
    Database_t const database = DatabaseOf({User(L"A"), User(L"B")});
    EXPECT_NEAR(Path_t(User(L"A"), User(L"B"), database).Length(), 1000, 0.1);
    Path_t detour(User(L"A"), User(L"B"), database, {At(1200, 500)});
    // Each half is the long side over 1200 m and 500 m, which is 1300 m.
    EXPECT_NEAR(detour.Length(), 2600, 0.1);
    EXPECT_TRUE(detour.BoundingBox().Contains(At(1100, 100)));
    detour.type = Path_t::Type_t::Direct;
    EXPECT_NEAR(detour.Length(), 1000, 0.1);
    EXPECT_EQ(Path_t().Length(), 0);
}

TEST(Path, ATypeOrDirectionOutOfRangeIsRefused) {
    for (Bytes_t const& bytes : {LegBytes(109, "04 00*3"), LegBytes(109, "ff*4"), LegBytes(109, "00*4", "03 00*3"),
                                 LegBytes(109, "00*4", "ff*4")}) {
        Path_t leg;
        EXPECT_FALSE(ReadInto(leg, bytes));
        // The name comes first in the bytes and is intact, yet a failed read must not leave it in
        // the target.
        EXPECT_TRUE(leg.name.empty());
    }
}

TEST(Route, EachDataVersionHasItsFields) {
    Path_t leg = NamedLeg(L"n");
    leg.legValueA = 7;
    leg.legValueB = 8;
    ExpectStoredAs(leg, LegBytes(100), Version(100));
    ExpectStoredAs(leg, LegBytes(101), Version(101));

    Route_t route;
    route.push_back({User(L"A"), leg, glo::Time_t(5), {}}, {});
    route.links = {L"k"};
    route.preferences = Preferences_t();
    route.comment = L"c";
    // The link's text came with version 106, and the count in front of it with 109.
    for (std::uint16_t version = 105; version <= 109; ++version) {
        ExpectStoredAs(route,
                       Hex("00  03 00*3 04 00*3 00  01 00*3 02 00*3 00  01 00*3") + Written(User(L"A")) +
                           LegBytes(version) + From(109, version, "01 05 00*3 00  01 00*3") +
                           From(106, version, "'k' 00") + From(109, version, "0e 00*3  01 00*64  'c' 00"),
                       Version(version));
    }
}

TEST(RoutePreferences, AreCopiedThroughTheirInterfaceAndStoredWhole) {
    Preferences_t source(true, false, true, true, false, false, true, Preferences_t::CalcType_t{-1}, 2,
                         Preferences_t::RoadPref_t{3}, {2.0});
    source.CustomSpeed(Preferences_t::CustomSpeedCat_t{4}, 1.0);
    source.AreaAvoidances().Insert(L"a", {});
    source.Avoidances().Insert(L"r", 4, {1, 2}, {3, 4}, {{5, 6}}, {{7, 8, 9, 10}});
    ExpectStoredAs(Preferences_t(static_cast<RoutePreferencesIntf_t&>(source)),
                   Hex("01 00 01 01 00 00 01  ff*4 02 03 00*3  00*7 40 00*24 00*6 f0 3f  01 00*3 'a' 00 01") +
                       Hex("01 00*3 'r' 00 04 00*3  01 00*3 02 00*3 00  03 00*3 04 00*3 00") +
                       Hex("01 00*3 05 00*3 06 00*3 00  01 00*3 07 00*3 08 00*3 09 00*3 0a 00*3"));
    EXPECT_FAILED_ASSERTION(source.CustomSpeed(Preferences_t::CustomSpeedCat_t{5}));
    EXPECT_FAILED_ASSERTION(Written(source, Version(108)));
}

TEST(RouteAvoidances, ANameFindsItsFirstMatchInAnyCase) {
    RouteAvoidances_t roads;
    for (auto const* name : {L"Bridge", L"A", L"a"}) roads.Insert(name, 0, {}, {}, {}, {});
    EXPECT_TRUE(roads.Erase(L"a") && roads.Rename(L"bridge", L"A"));
    EXPECT_FALSE(roads.Exists(L"Bridge") || roads.Erase(L"Bridge") || roads.Rename(L"Bridge", L"B"));
    ASSERT_EQ(roads.Size(), 2U);
    // Erase took A, the first match, and not the exact a, and then Bridge became A. Erasing the
    // exact one would have given AA.
    EXPECT_EQ(roads.Name(0) + roads.Name(1), L"Aa");
}

}  // namespace
}  // namespace vdb
