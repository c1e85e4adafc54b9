/*
 * Checks how free names are found by numbering. A waypoint's name is shortened to make room for
 * its number, while a route's or track's name gets a blank and then the number. A random run
 * compares the library's answer with a plain count over two databases, and the last case covers
 * keys that are counted on without being inserted.
 */
#include <random>

#include "VDB_Testing.h"
#include "VDB_UniqueKey.h"

namespace vdb {
namespace {

std::wstring InsertUnique(Database_t& database, std::wstring const& name) {
    WaypointId_t id = MapPoint(name);
    database.wpt_unique_key(id);
    EXPECT_FALSE(id.IsUser());
    return database.wpt_insert(id, {})->first.name.Str();
}

TEST(UniqueKey, AWaypointsNameMakesRoomForItsNumber) {
    Database_t database({}, 6);
    Names_t names;
    while (names.size() < 11) names.push_back(InsertUnique(database, L"HARBOUR"));
    // With a length of 6 the first name is cut to Harbou; 1 to 9 leave room for five letters, and
    // 10 for four.
    EXPECT_EQ(names[0] + names[1] + names[9] + names[10], L"HarbouHarbo1Harbo9Harb10");
    EXPECT_EQ(InsertUnique(database, L""), L"001");
    // The number keeps its digits even when they exceed the length of 3.
    EXPECT_EQ(NumberedWptKey(User(L"Harbour"), 1234, 3).name.Str(), L"1234");

    Database_t const wide = DatabaseOf({User(L"9876543210987")});
    EXPECT_EQ(FreeNumberedWptKey(User(L"9876543210987"), 32, {&wide}).name.Str(), L"98765432109871");

    // A freed number is used again, however its name was spelled.
    database.wpt_change_key(User(L"Harbo7"), User(L"HARBO７"));
    // HARBO７, with its full-width digit, still occupies number 7, so the count goes on to 11.
    EXPECT_EQ(InsertUnique(database, L"Harbour"), L"Harb11");
    database.wpt_erase(User(L"HARBO７"));
    EXPECT_EQ(InsertUnique(database, L"Harbour"), L"Harbo7");
    database.ClearRoutesAndWaypoints();
    EXPECT_EQ(InsertUnique(database, L"Harbour"), L"Harbou");
    EXPECT_EQ(InsertUnique(database, L"Harbour"), L"Harbo1");
}

TEST(UniqueKey, AgreesWithCountingFromOneWhileNamesComeAndGo) {
    std::mt19937 random(1);
    Database_t databases[] = {{{}, 4}, {{}, 9}};
    wchar_t const* const bases[] = {L"A",   L"A1",   L"A01",
                                    L"A10", L"Abcd", L"ABCE"};  // Their series run into each other.
    for (int step = 0; step < 500; ++step) {
        WaypointId_t const base = User(bases[random() % std::size(bases)]);
        WaypointId_t expected = base;
        auto const isTaken = [&](Database_t const& database) { return database.Waypoints().contains(expected); };
        // The base itself is tried first, then 1, 2 and so on until neither database has the name.
        // The lambda holds expected by reference, so it sees each new candidate. A with 11 and A1
        // with 1 both give A11.
        for (std::uint32_t n = 1; std::ranges::any_of(databases, isTaken); ++n) expected = NumberedWptKey(base, n, 4);

        WaypointId_t id = base;
        GloballyUniqueWptKey(id, {&databases[0], &databases[1]});
        ASSERT_EQ(id, expected) << step;
        Database_t& database = databases[random() % 2];
        WaypointTable_t const& table = database.Waypoints();
        database.wpt_insert(id, {});
        // The insertion above keeps the table from being empty, so the remainder is defined.
        if (random() % 3 == 0) database.wpt_erase(std::next(table.begin(), random() % table.size())->first);
    }
}

TEST(UniqueKey, RoutesAndTracksAreNumberedAfterABlank) {
    Database_t database = DatabaseOf({User(L"Home"), User(L"Work")});
    Route_t const route = RouteOf({User(L"Home"), User(L"Work")});
    RouteId_t first, second;
    database.rte_insert(first, route);
    database.rte_insert(second, route);
    EXPECT_EQ(NamesOf(database.Routes()), (Names_t{L"Home to Work", L"Home to Work 1"}));
    // Given the route's own key, its name does not count as taken; otherwise the result would get
    // a number.
    EXPECT_EQ(database.MakeAutoName(route, &first), first);
    EXPECT_EQ(database.MakeAutoName({}, nullptr).name.Str(), L"Empty");

    RouteId_t id = Named(L"HOME TO WORK");
    database.rte_unique_key(id);
    EXPECT_TRUE(id.name.Str() == L"HOME TO WORK 2" && !id.autoName);
    EXPECT_EQ(NumberedTrkKey(TrackId(L"Log"), 1000).name.Str(), L"Log 1000");
}

TEST(NewKey, CountsOnPastWhatIsTaken) {
    Database_t database(Name_t(L"harbour"), 7);
    database.wpt_insert(User(L"HARB002"), {});
    Names_t names;
    WaypointId_t id;
    for (std::uint32_t const length : {7, 7, 3, 7}) {
        // No key is inserted, so the count itself moves on: 001, then 003 because HARB002 is
        // stored, then 004 with no room for letters, then 005.
        length == 7 ? database.wpt_new_key(id) : database.wpt_new_autoroutenode_key(length, id);
        names.push_back(id.name.Str());
    }
    EXPECT_EQ(names, (Names_t{L"Harb001", L"Harb003", L"004", L"Harb005"}));
    database.ClearRoutesAndWaypoints();
    database.wpt_new_key(id);
    EXPECT_EQ(id.name.Str(), L"Harb001");
    EXPECT_FAILED_ASSERTION(Database_t({}, 2));
}

}  // namespace
}  // namespace vdb
