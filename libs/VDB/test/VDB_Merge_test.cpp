/*
 * Checks how a source database is merged into a target when both use the same names. The source's
 * waypoints lie to the north, so an outline of names and quotes shows which side a waypoint came
 * from and which one was renamed. The merge calls also fill maps of changed keys, which are
 * compared or counted afterwards.
 */
#include "VDB_Testing.h"

namespace vdb {
namespace {

constexpr double cElsewhere = 500;  // The source's waypoints lie this far north of the target's.

// Each name, with a quote where the waypoint is the source's.
std::wstring Outline(Database_t const& database) {
    std::wstring outline;
    for (auto const& [id, waypoint] : database.Waypoints()) {
        outline += id.name.Str() + (waypoint.position.Lat() > 0 ? L"' " : L" ");
    }
    return outline;
}

TEST(Merge, TakesNewTracksAndMapsAndReportsConflicts) {
    Database_t target = DatabaseOf();
    Database_t source = DatabaseOf();
    for (auto const* name : {L"Same", L"Differs"}) target.trk_insert(TrackId(name), TrackOf({At(0, 0)}));
    // Names match without case. Points one step apart pass as the same track, nine steps do not,
    // so Differs is reported and the target keeps its own.
    source.trk_insert(TrackId(L"SAME"), TrackOf({At(0, 1)}));
    source.trk_insert(TrackId(L"DIFFERS"), TrackOf({At(0, 9)}));
    source.trk_insert(TrackId(L"New"), {});
    EXPECT_EQ(NamesOf(target.merge_trks(source)), Names_t{L"Differs"});
    EXPECT_EQ(NamesOf(target.Tracks()), (Names_t{L"Differs", L"New", L"Same"}));

    target.map_insert({1, L"Mine", 0, {}, {}});
    // Map 1 is already there and stays Mine; map 2 is taken.
    for (std::uint32_t const id : {1, 2}) source.map_insert({id, L"Theirs", 0, {}, {}});
    target.merge_maps(source);
    EXPECT_EQ(target.Volume().label, L"Mine, Theirs");
}

TEST(Merge, UserWaypointsPushOthersAside) {
    Database_t target = DatabaseOf({User(L"A"), MapPoint(L"B"), User(L"C")});
    Database_t source = DatabaseOf({User(L"A"), User(L"B"), MapPoint(L"C"), User(L"B1"), MapPoint(L"D")}, cElsewhere);
    for (Database_t* const database : {&target, &source}) database->wpt_insert(User(L"Same"), {});

    WaypointMergeMap_t merged;
    EXPECT_EQ(NamesOf(target.merge_usr_wpts(source, merged)), Names_t{L"A"});
    // The source's B takes the name, and the target's map point moves to B2, because the source
    // uses B1 too. C and D are not user waypoints in the source and are not taken.
    EXPECT_EQ(Outline(target), L"A B' B1' B2 C Same ");
    EXPECT_EQ(merged, (WaypointMergeMap_t{{User(L"C"), {}}}));
    EXPECT_TRUE(Database_t::RouteWaypointChanged(merged, RouteOf({User(L"A"), User(L"C")})));
}

TEST(Merge, ARoutePointOrItsNamesakeGivesWay) {
    struct {
        WaypointId_t stored;
        WaypointId_t incoming;
        bool keepStoredKeys;
        std::wstring waypoints;
        std::wstring entry;
        bool isMapped;
    } const cases[] = {
        {User(L"B"), MapPoint(L"A"), false, L"A' B ", L"A", false},
        {User(L"a"), User(L"A"), false, L"a ", L"a", true},
        {User(L"A"), MapPoint(L"A"), false, L"A A1' ", L"A1", true},
        {MapPoint(L"A"), MapPoint(L"A"), true, L"A A1' ", L"A1", true},
        {MapPoint(L"A"), MapPoint(L"A"), false, L"A' A1 ", L"A", false},
        {MapPoint(L"A"), User(L"A"), true, L"A' A1 ", L"A", false},
    };
    // Two user waypoints of one name share the stored one. A user waypoint keeps its name against
    // a map point on either side, even with keepStoredKeys. Between two map points the flag
    // decides which becomes A1.
    for (auto const& [stored, incoming, keepStoredKeys, waypoints, entry, isMapped] : cases) {
        Database_t target = DatabaseOf({stored});
        // The point occurs twice to show that both places get the same key.
        Route_t route = RouteOf({incoming, incoming});
        WaypointMergeMap_t merged = {{incoming, {}}};
        target.MergeRoutePoints(DatabaseOf({incoming}, cElsewhere), route, merged, keepStoredKeys);
        EXPECT_EQ(Outline(target), waypoints);
        EXPECT_EQ(NamesOf(route), (Names_t{entry, entry}));
        EXPECT_EQ(merged, (WaypointMergeMap_t{{incoming, isMapped ? glo::Optional_t(User(entry)) : std::nullopt}}));
    }
}

TEST(Merge, AWaypointReusesANumberedTwinOrTakesANameFreeInBoth) {
    Database_t target = DatabaseOf({User(L"A"), User(L"A1"), User(L"A2")});
    Database_t const source = DatabaseOf({User(L"A"), User(L"A2"), User(L"A3")}, cElsewhere);
    WaypointMergeMap_t merged;
    // A1 to A3 are taken on one side or the other, so the first free name is A4. The second
    // waypoint finds its twin in A1, and the last two calls share A5 instead of adding A6.
    for (auto const& [east, key] : {std::pair(0, L"A4"), {1000, L"A1"}, {2000, L"A5"}, {2000, L"A5"}}) {
        EXPECT_EQ(MergeWaypointUniqueKey(User(L"A"), Waypoint_t(At(0, east)), source, target, merged), User(key));
    }
    EXPECT_EQ(Outline(target), L"A A1 A2 A4 A5 ");
}

TEST(Merge, RoutesOfOneNameConflictUnlessOneIsNamedAfterAMapPoint) {
    // Two auto-named routes with the same points become one, and two named by hand conflict. Where
    // just one name is automatic both routes stay: a stored manual name makes the incoming route A
    // to P 1, which is noted in renamed, while the reverse gives A to P1 without a note.
    struct {
        bool isStoredAutoNamed;
        bool isIncomingAutoNamed;
        Route_t incoming;
        Names_t routes;
        std::size_t conflicts;
        std::size_t renames;
    } const cases[] = {
        {true, true, RouteOf({User(L"A"), MapPoint(L"P")}), {L"A to P"}, 0, 0},
        {false, false, RouteOf({MapPoint(L"P")}), {L"A to P"}, 1, 0},
        {false, true, RouteOf({MapPoint(L"P")}), {L"A to P", L"A to P 1"}, 0, 1},
        {true, false, RouteOf({MapPoint(L"P")}), {L"A to P", L"A to P1"}, 0, 0},
        {true, false, RouteOf({User(L"A")}), {L"A to P", L"A to P1"}, 0, 0},
    };
    for (auto const& [isStoredAutoNamed, isIncomingAutoNamed, incoming, routes, conflicts, renames] : cases) {
        Database_t target = DatabaseOf({User(L"A"), MapPoint(L"P")});
        Database_t source = DatabaseOf({User(L"A"), MapPoint(L"P")}, cElsewhere);
        target.rte_insert_noAutoname(Named(L"A to P", isStoredAutoNamed), RouteOf({User(L"A"), MapPoint(L"P")}));
        source.rte_insert_noAutoname(Named(L"A to P", isIncomingAutoNamed), incoming);

        WaypointMergeMap_t merged;
        RouteKeyMap_t renamed;
        EXPECT_EQ(target.merge_rtes(source, merged, renamed).size(), conflicts);
        EXPECT_EQ(NamesOf(target.Routes()), routes);
        EXPECT_EQ(renamed.size(), renames);
        // One route leaves two waypoints and two routes leave three, so the second route brings in
        // one more.
        EXPECT_EQ(target.Waypoints().size(), 1 + routes.size());
    }
}

}  // namespace
}  // namespace vdb
