/*
 * Checks the database through its contents and through the news it sends to observers. A listener
 * turns the news into one line of text, so a test can compare what was sent and in what order with
 * a single string. The fixture sets up five waypoints and two routes, then clears changes and
 * news, so each test begins quiet. Take() empties the text, and the next expectation covers only
 * what came since.
 */
#include <functional>

#include "VDB_Testing.h"

namespace vdb {
namespace {

// Writes down the news. Each start of a transaction is a dot.
struct Listener_t : Observer_t {
    explicit Listener_t(Database_t& database) { database.Broadcaster().AddObserver(*this); }
    std::wstring Take() { return std::exchange(heard, {}); }
    // Puts a colon before each name and a blank at the end: wpt with P and Z becomes "wpt:P:Z ".
    // Without ids the news stands alone, as in "-wpts ".
    void Note(wchar_t const* news, auto const&... ids) {
        heard += (std::wstring(news) + ... + (L':' + ids.name.Str())) + L' ';
    }

    void start_transaction() override { heard += L'.'; }
    void transaction_complete(Changes_t const& changes) override { heard += changes.to_string<wchar_t>() + L' '; }
    void wpt_insert(WaypointId_t const& id, Waypoint_t const&) override { Note(L"+wpt", id); }
    void wpt_change_key(WaypointId_t const& from, WaypointId_t const& to) override { Note(L"wpt", from, to); }
    void wpt_erase(WaypointId_t const& id) override { Note(L"-wpt", id); }
    void wpt_clear() override { Note(L"-wpts"); }
    void rte_update(RouteId_t const& id, Route_t const&) override { Note(L"rte", id); }
    void rte_change_key(RouteId_t const& from, RouteId_t const& to) override { Note(L"rte", from, to); }
    void rte_erase(RouteId_t const& id) override { Note(L"-rte", id); }
    void rte_clear() override { Note(L"-rtes"); }
    void rt0_clear() override { Note(L"-rt0"); }
    void trk_insert(TrackId_t const& id, Track_t const&) override { Note(L"+trk", id); }
    void trk_append(TrackId_t const& id, Trackpoint_t const&) override { Note(L"+point", id); }
    void trk_remove_endpoint(TrackId_t const& id) override { Note(L"-point", id); }
    void map_insert(Map_t const&) override { Note(L"+map"); }
    void vol_update(Volume_t const& volume) override { heard += L'"' + volume.label + L"\" "; }

    std::wstring heard;
};

// Keeps a log's first point and its latest.
struct TwoPoints_t : TrackFilter_t {
    // The first two points are just added. From the third on the last one is taken off first, and
    // true tells the caller so; the listener then hears -point before +point.
    bool Filter(Track_t& track, Trackpoint_t const& point) override {
        bool const replaces = track.size() == 2;
        if (replaces) track.erase(std::prev(track.end()), track.end());
        track.push_back(point);
        return replaces;
    }
    std::unique_ptr<TrackFilterIntf_t> Clone() const override { return std::make_unique<TwoPoints_t>(*this); }
};

// The route "A to P", auto-named and active, and the route "Trip".
struct Database : testing::Test {
    Database() {
        RouteId_t automatic;
        // The key goes in empty and comes back with the name made from the route's ends, which
        // rt0_insert needs below.
        database.rte_insert(automatic, RouteOf({User(L"A"), MapPoint(L"Q"), MapPoint(L"P")}));
        database.rte_insert_noAutoname(Named(L"Trip"), RouteOf({User(L"A"), MapPoint(L"P"), MapPoint(L"B")}));
        database.rt0_insert({automatic});
        database.transaction_complete();
        listener.Take();
    }

    Database_t database = DatabaseOf({User(L"A"), User(L"B"), User(L"C"), MapPoint(L"P"), MapPoint(L"Q")});
    // Declared after the database, because its constructor registers with it.
    Listener_t listener{database};
    RouteId_t trip = Named(L"Trip");
    RouteId_t active = Named(L"A to P");
};

TEST_F(Database, ARefusalNamesTheKeyAndChangesNothing) {
    database.trk_insert(TrackId(L"T"), {});
    database.trk_insert(TrackId(L"U"), {});
    database.map_insert({1, L"M", 1, {}, {}});
    database.transaction_complete();
    listener.Take();

    // Names are compared without case, so map point a runs into user waypoint A, and track u into
    // U. Maps are compared by number, so Other is refused although its name is new. The cases
    // share one database, which works because a refused call leaves it as it was.
    std::pair<std::function<void()>, std::wstring> const cases[] = {
        {[&] { database.wpt_insert(MapPoint(L"a"), {}); }, L"Waypoint: a already exists."},
        {[&] { database.wpt_update(User(L"X"), {}); }, L"Waypoint: X does not exist."},
        {[&] { database.wpt_change_key(User(L"A"), User(L"B")); }, L"Waypoint: B already exists."},
        {[&] { database.wpt_change_key(User(L"A"), Node(L"X")); }, L"Route: A to P is invalid"},
        {[&] { database.rte_insert(trip, RouteOf({User(L"A")})); }, L"Route: Trip already exists."},
        {[&] { database.rte_insert_noAutoname(Named(L"X"), {}); }, L"Route: X is invalid"},
        {[&] { database.rte_update(active, RouteOf({Node(L"A")})); }, L"Route: A to P is invalid"},
        {[&] { database.rte_update(active, RouteOf({User(L"X")})); }, L"Waypoint: X does not exist."},
        {[&] { database.rte_change_key(active, trip); }, L"Route: Trip already exists."},
        {[&] { database.rt0_insert({trip}); }, L"Route: A to P already exists."},
        {[&] { database.rt0_update({Named(L"X")}); }, L"Route: X does not exist."},
        {[&] { database.trk_change_key(TrackId(L"T"), TrackId(L"u")); }, L"Track: u already exists."},
        {[&] {
             database.map_insert({1, L"Other", 1, {}, {}});
         },
         L"Map: Other already exists."},
    };
    Bytes_t const before = Written(database);
    for (auto const& [operation, message] : cases) {
        EXPECT_EQ(test::Raised<glo::Exception_t>(operation).Message(), message);
        EXPECT_EQ(Written(database), before);
        EXPECT_TRUE(database.Changes().none() && listener.Take().empty());
    }
}

TEST_F(Database, ANewWaypointKeyIsCarriedIntoTheRoutes) {
    // P is found by name and is a map point already, so nothing changes and nothing is heard.
    database.wpt_change_key(User(L"P"), MapPoint(L"P"));
    EXPECT_EQ(listener.Take(), L"");
    database.wpt_change_key(User(L"p"), User(L"Z"));
    database.transaction_complete();
    // Both routes pass through P. Trip keeps its name, while the auto-named route ends there and
    // becomes A to Z. The waypoint's own news follows and gives the stored P, not the p of the
    // call.
    EXPECT_EQ(listener.Take(), L".rte:Trip ..-rt0 .rte:A to P:A to Z wpt:P:Z 001011 ");
    EXPECT_EQ(NamesOf(database.Routes().at(trip)), (Names_t{L"A", L"Z", L"B"}));
    EXPECT_EQ(NamesOf(database.rte_find(User(L"Z"))), (Names_t{L"A to Z", L"Trip"}));
    EXPECT_TRUE(database.rte_find(User(L"P")).empty());

    database.wpt_change_key_verify_uniqueness(User(L"C"), MapPoint(L"C"));
    EXPECT_FALSE(database.Waypoints().find(User(L"C"))->first.IsUser());
}

// "Trip" calls B a map point, but what is stored under that name is the user's.
TEST_F(Database, OnlyNonUserWaypointsGoWithTheirLastRoute) {
    // Q is still in a route, so it is not erased and the count is zero.
    EXPECT_EQ(database.wpt_erase(User(L"Q")), 0U);
    // The copies have no listener, so the news at the end is the original's alone.
    Database_t cleared = database;
    cleared.rte_clear();
    EXPECT_EQ(NamesOf(cleared.Waypoints()), (Names_t{L"A", L"B", L"C"}));
    EXPECT_FALSE(cleared.ActiveRoute().IsKnown());

    Database_t updated = database;
    // Shortening Trip loses no waypoint: B is stored as the user's, and the active route still
    // needs P. The next update takes P out of its last route, and the new end turns the key into A
    // to Q.
    updated.rte_update(trip, RouteOf({User(L"A")}));
    RouteId_t automatic = Named(L"A to P", true);
    updated.rte_update(automatic, RouteOf({User(L"A"), MapPoint(L"Q")}));
    EXPECT_EQ(NamesOf(updated.Waypoints()), (Names_t{L"A", L"B", L"C", L"Q"}));
    EXPECT_EQ(automatic.name.Str(), L"A to Q");

    database.rte_erase(active);
    database.rte_erase(trip);
    EXPECT_EQ(listener.Take(), L"..-rt0 -rte:A to P .-wpt:Q .-rte:Trip .-wpt:P ");
}

TEST_F(Database, ClearingTakesOnlyItsKind) {
    database.trk_insert(TrackId(L"T"), {});
    // C is the one waypoint outside the routes. Clearing the routes then takes P and Q along, and
    // the user waypoints go last.
    database.ClearNonRouteWaypoints();
    database.ClearRoutesAndWaypoints();
    EXPECT_EQ(listener.Take(), L".+trk:T .-wpt:C .-rtes .-wpt:P .-wpt:Q .-wpts ");
    EXPECT_TRUE(!database.empty() && database.wpt_UserEmpty() && database.prx_empty());
    database.trk_clear();
    EXPECT_TRUE(database.empty());

    Waypoint_t alarm({}, {}, 5.0);
    database.wpt_insert_new(User(L"A"), alarm);
    EXPECT_TRUE(alarm.time.IsKnown() && !database.wpt_UserEmpty() && !database.prx_empty());
    EXPECT_EQ(database.wpt_erase(User(L"A")), 1U);
}

TEST_F(Database, TheActiveLogFollowsItsTrack) {
    // The filter passed here counts when a log is started. After trk_changelogfilter() the log
    // grows to three points although TwoPoints_t is still passed.
    auto const log = [&] { return database.trk_appendlog({}, TwoPoints_t())->second.size(); };
    // Takes the plain name, so the log has to become Active Log 001.
    database.trk_insert(TrackId(L"Active Log"), {});
    log();
    EXPECT_EQ(listener.Take(), L".+trk:Active Log .+trk:Active Log 001 000100 +point:Active Log 001 ");

    database.trk_change_key(TrackId(L"active log 001"), TrackId(L"L"));
    log();
    EXPECT_EQ(log(), 2U);
    EXPECT_EQ(listener.Take(), L".+point:L -point:L +point:L ");
    database.trk_changelogfilter(NullFilter_t());
    EXPECT_EQ(log(), 3U);

    // A copy starts a log of its own, as the original does once its track is erased.
    EXPECT_EQ(Database_t(database).trk_appendlog({}, NullFilter_t())->second.size(), 1U);
    database.trk_erase(TrackId(L"L"));
    EXPECT_EQ(log(), 1U);
}

TEST_F(Database, AnAutomaticVolumeLabelFollowsTheMaps) {
    std::wstring const wide(60, L'W');
    database.map_insert({1, L"South", 2, {}, {}});
    database.map_insert({9, L"North", 1, {}, {}});
    EXPECT_EQ(listener.Take(), L"..\"South\" +map ..\"North, South\" +map ");
    database.map_insert({2, wide, 2, {}, {}});
    // The label stops at 50 characters: "North, South, " takes 14 and leaves 36 of the 60.
    EXPECT_EQ(database.Volume().label, L"North, South, " + wide.substr(0, 36));

    database.vol_update(Volume_t(wide));
    listener.Take();
    // A label set by hand is not made from the maps, so clearing them leaves it.
    database.map_clear();
    EXPECT_EQ(database.vol_update(database.Volume()).label, wide.substr(0, 50));
    EXPECT_EQ(listener.Take(), L".");
}

TEST_F(Database, ObserversMayComeGoAndThrowDuringTheNews) {
    struct Meddler_t : Observer_t {
        void wpt_insert(WaypointId_t const&, Waypoint_t const&) override { meddle(); }
        std::function<void()> meddle;
    } meddler;
    Broadcaster_t& broadcaster = database.Broadcaster();
    meddler.meddle = [&] {
        broadcaster.RemoveObserver(meddler);
        broadcaster.AddObserver(meddler);
        broadcaster.AddObserver(listener);
        throw std::runtime_error("no");
    };
    broadcaster.RemoveObserver(listener);
    broadcaster.AddObserver(meddler);
    EXPECT_THROW(database.wpt_insert(User(L"X"), {}), std::runtime_error);
    // The listener was added during the news of X and hears only of Y. A meddler that was still
    // called would throw again here and fail the test.
    database.wpt_insert(User(L"Y"), {});
    EXPECT_EQ(listener.Take(), L".+wpt:Y ");
    EXPECT_TRUE(database.Waypoints().contains(User(L"X")));
}

}  // namespace
}  // namespace vdb
