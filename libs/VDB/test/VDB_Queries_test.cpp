/*
 * Checks how a database answers searches by box, by circle and by likeness, and what a filter
 * keeps out of the results. The databases come from shared helpers that put waypoints 1000 m apart
 * along the equator, so the expected results follow from plain distances. Names are compared in
 * key order, not in order of distance. Edits between the searches show that the answers follow the
 * current contents.
 */
#include "VDB_Testing.h"

namespace vdb {
namespace {

struct NotHidden_t : FilterIntf_t {
    bool AcceptWaypoint(WaypointId_t const& id) const override { return id != User(L"Hidden"); }
    bool AcceptRoute(RouteId_t const& id) const override { return id != Named(L"Hidden"); }
    bool AcceptTrack(TrackId_t const& id) const override { return id != TrackId(L"Hidden"); }
};

geo::Box_t BoxAround(double north, double east, double metres) {
    return geo::Box_t(Around(At(north, east), metres));
}

TEST(Queries, FindWaypointsByPlaceAndByProximity) {
    Database_t database = DatabaseOf({User(L"A"), User(L"Hidden"), User(L"B"), User(L"C")});
    database.wpt_update(User(L"C"), Waypoint_t(At(0, 3000), {}, 400.0));
    EXPECT_EQ(NamesOf(database.wpt_find(BoxAround(0, 1000, 1500), NotHidden_t())), (Names_t{L"A", L"B"}));
    // The second circle cuts a hole: A at 0 m falls inside its 500 m, while Hidden at 1000 m and B
    // at 2000 m remain. No filter is passed, so Hidden shows up.
    EXPECT_EQ(NamesOf(database.wpt_find(Around({}, 2500), Around({}, 500))), (Names_t{L"B", L"Hidden"}));
    EXPECT_EQ(NamesOf(database.wpt_find(Around({}, 1), Around({}, 0))), Names_t{L"A"});
    EXPECT_TRUE(database.wpt_find(Around({}, 0)).empty());
    EXPECT_THROW(database.wpt_find(Around({}, 1), Around({}, 2)), glo::OutOfRange_t);

    for (auto const& [north, east] : {std::pair(1, 0), {-1, 0}, {0, 1}, {0, -1}}) {
        // Each box reaches 9 m from its centre. At 400 m it starts 391 m from C and touches the
        // 400 m around it, while at 420 m it starts at 411 m and misses.
        EXPECT_EQ(database.wpt_findprox(BoxAround(400 * north, 3000 + 400 * east, 9), NotHidden_t()).size(), 1U);
        EXPECT_EQ(database.wpt_findprox(BoxAround(420 * north, 3000 + 420 * east, 9), NotHidden_t()).size(), 0U);
    }
}

TEST(Queries, FindANearEqualInEveryDirectionAndOnlyWhileItIsThere) {
    Database_t database = DatabaseOf({User(L"A")}, 500);
    for (std::int32_t const place : {0, 324, 700, 1023}) {
        database.wpt_update(User(L"A"), Waypoint_t({place, place}));
        for (auto const& [north, east] : {std::pair(325, 325), {325, -325}, {-325, 325}, {-325, -325}}) {
            EXPECT_TRUE(database.wpt_HasFuzzyEqual(Waypoint_t({place + north, place + east}))) << place;
        }
        EXPECT_FALSE(database.wpt_HasFuzzyEqual(Waypoint_t({place, place}, L"Other")));
    }
    Waypoint_t const last = database.Waypoints().at(User(L"A"));
    Database_t copy = database;
    database.wpt_erase(User(L"A"));
    EXPECT_FALSE(database.wpt_HasFuzzyEqual(last));
    EXPECT_TRUE(copy.wpt_HasFuzzyEqual(last));
    copy.ClearRoutesAndWaypoints();
    EXPECT_FALSE(copy.wpt_HasFuzzyEqual(last));
}

TEST(Queries, FindRoutesAndTracksByTheirPieces) {
    geo::Polyline_t const corner = {At(0, 0), At(0, 1000), At(1000, 1000)};
    Database_t database = DatabaseOf({User(L"A")}, -50);
    Route_t route = RouteOf({User(L"A")});
    database.rte_insert_noAutoname(Named(L"Legless"), route);
    // The leg goes to the entry before the new one, so the route now runs over the corner, while
    // Legless was stored without a shape.
    route.push_back({User(L"A")}, LegOver(corner));
    for (auto const* name : {L"Corner", L"Hidden"}) {
        database.rte_insert_noAutoname(Named(name), route);
        database.trk_insert(TrackId(name), TrackOf(corner));
    }

    struct {
        double north;
        double east;
        bool inBox;
        bool nearRoute;
        bool nearTrack;
    } const cases[] = {
        {50, 500, true, true, true},
        {500, 500, false, false, false},  // Within the whole's box only.
        {-30, -30, true, false, true},    // Beyond the end, where only a track's points count.
        {-90, -90, true, false, false},
    };
    // The box at -90, -90 reaches 10 m north and east and so holds the corner's start, but that
    // point is 127 m from the centre, beyond the circle's 100 m. Legless is expected nowhere,
    // though its waypoint 50 m south lies in this box.
    for (auto const& [north, east, inBox, nearRoute, nearTrack] : cases) {
        Names_t const inside = inBox ? Names_t{L"Corner"} : Names_t{};
        EXPECT_EQ(NamesOf(database.rte_find(BoxAround(north, east, 100), NotHidden_t())), inside);
        EXPECT_EQ(NamesOf(database.trk_find(BoxAround(north, east, 100), NotHidden_t())), inside);
        EXPECT_EQ(database.rte_find(Around(At(north, east), 100)).size(), nearRoute ? 2U : 0U);
        EXPECT_EQ(database.trk_find(Around(At(north, east), 100)).size(), nearTrack ? 2U : 0U);
    }

    database.trk_insert(TrackId(L"Dot"), TrackOf({At(0, 5000)}));
    EXPECT_EQ(NamesOf(database.trk_find(BoxAround(0, 5000, 1), NotHidden_t())), Names_t{L"Dot"});
    EXPECT_EQ(database.Extents(), geo::Box_t(At(1000, 5000), At(-50, 0)));
    EXPECT_TRUE(DatabaseOf().Extents().IsEmpty());
}

}  // namespace
}  // namespace vdb
