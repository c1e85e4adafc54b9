/*
 * Checks that a journal can take back a run of edits exactly and play them forward again. Seeded
 * random edits are applied while one journal records; playing it back records a second, which then
 * restores the end state. States are compared as the bytes they are written to, so a changed
 * spelling or flag counts as a difference. Two fixed cases cover a route's key and how far one
 * rollback reaches.
 */
#include <functional>
#include <random>

#include "JNL_UndoJournal.h"
#include "VDB_Testing.h"

namespace vdb {
namespace {

// Runs journalled operations with so few names, in either case, that many of them are refused.
class Editor_t {
public:
    Editor_t(Database_t& database, std::uint32_t seed) : mDatabase(database), mRandom(seed) {}

    // False when the operation was refused.
    bool Edit() {
        WaypointId_t const waypoint = AnyWaypoint();
        RouteId_t route = AnyRoute();
        RouteId_t newRoute = AnyRoute();
        TrackId_t const track(AnyName());
        Map_t const map(Below(3), AnyName().Str(), 0, {}, {});
        // The entries capture by reference and only the one picked below runs. The five values
        // above are drawn on each call, further ones only inside the chosen entry.
        std::function<void()> const operations[] = {
            [&] { mDatabase.wpt_insert(waypoint, Waypoint_t(At(Below(99), 0))); },
            [&] { mDatabase.wpt_insert(waypoint, {}); },
            [&] { mDatabase.wpt_update(waypoint, Waypoint_t(At(0, Below(99)))); },
            [&] { mDatabase.wpt_erase(waypoint); },
            [&] { KeepingActive([&] { mDatabase.wpt_change_key(waypoint, AnyWaypoint()); }); },
            [&] { KeepingActive([&] { mDatabase.wpt_change_key_check_all(waypoint, AnyWaypoint()); }); },
            [&] { mDatabase.rte_insert(route, AnyEntries()); },
            [&] { mDatabase.rte_insert_noAutoname(route, AnyEntries()); },
            [&] { KeepingActive([&] { mDatabase.rte_update(route, AnyEntries()); }); },
            [&] { KeepingActive([&] { mDatabase.rte_change_key(route, newRoute); }); },
            [&] { KeepingActive([&] { mDatabase.rte_erase(route); }); },
            [&] {
                mDatabase.rt0_insert({route, Below(2) == 0});
            },
            [&] {
                mDatabase.rt0_update({route, Below(2) == 0});
            },
            [&] { mDatabase.rt0_erase(); },
            [&] { mDatabase.trk_insert(track, TrackOf({At(Below(99), 0)})); },
            [&] { mDatabase.trk_update(track, TrackOf({At(0, Below(99))})); },
            [&] { mDatabase.trk_change_key(track, TrackId_t(AnyName())); },
            [&] { mDatabase.trk_erase(track); },
            [&] { mDatabase.map_insert(map); },
            [&] { mDatabase.map_erase(map); },
            [&] { mDatabase.vol_update(Below(2) == 0 ? Volume_t() : Volume_t(map.name)); },
            [&] { mDatabase.transaction_complete(); },
        };
        try {
            operations[Below(std::size(operations))]();
        } catch (glo::Exception_t const&) {
            // Only this kind of exception counts as a refusal; another one escapes and fails the
            // test. An operation that KeepingActive skips is not refused, so it gives true.
            return false;
        }
        return true;
    }

private:
    std::uint32_t Below(std::size_t count) { return static_cast<std::uint32_t>(mRandom() % count); }
    Name_t AnyName() { return Name_t({L"ABCDEabcde"[Below(10)]}); }
    WaypointId_t AnyWaypoint() {
        return WaypointId_t(AnyName(), Below(2) ? WaypointType_t::User : WaypointType_t::Poi);
    }

    RouteId_t AnyRoute() {
        RouteTable_t const& routes = mDatabase.Routes();
        // Two times in three a stored route is picked, if there is one. The emptiness test must
        // come first, as Below(0) would divide by zero.
        bool const isStored = !routes.empty() && Below(3) > 0;
        return {isStored ? std::next(routes.begin(), Below(routes.size()))->first.name : AnyName(), Below(2) == 0};
    }

    Route_t AnyEntries() {
        Route_t route;
        for (std::uint32_t count = Below(4); count > 0; --count) {
            // A waypoint that is found lends its stored spelling. Otherwise the entry names
            // Missing, which the editor never inserts, as its own names have one letter.
            auto const stored = mDatabase.Waypoints().find(AnyWaypoint());
            route.push_back({stored == mDatabase.Waypoints().end() ? User(L"Missing") : stored->first}, {});
        }
        return route;
    }

    // The active route's going with its route is not journalled, so these wait until there is none.
    void KeepingActive(std::function<void()> const& operation) {
        if (!mDatabase.ActiveRoute().IsKnown()) operation();
    }

    Database_t& mDatabase;
    std::mt19937 mRandom;
};

void PlayAll(jnl::Database_t& database, jnl::Journal_t& journal) {
    while (!journal.empty()) database.playback_from(journal);
}

TEST(Undo, RestoresTheStartAfterRandomEditsAndRedoRestoresTheEnd) {
    for (std::uint32_t seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(seed);
        Database_t database = DatabaseOf();
        Editor_t editor(database, seed);
        // Nothing is recorded yet, so the undo must later bring back objects whose insertion it
        // never saw.
        for (int step = 0; step < 40; ++step) editor.Edit();
        Bytes_t const start = Written(database);

        jnl::Journal_t undo;
        jnl::Journal_t redo;
        database.record_to(&undo);
        for (int step = 0; step < 120; ++step) {
            auto const before = std::tuple(Written(database), undo.size(), database.Changes());
            if (editor.Edit()) continue;
            // A refused edit must leave no trace: the same bytes, no added journal entry and no
            // newly noted change.
            ASSERT_EQ(std::tuple(Written(database), undo.size(), database.Changes()), before);
        }
        Bytes_t const end = Written(database);
        // Even seeds play a compressed journal and odd ones the journal as recorded; both must
        // lead back to the same start.
        if (seed % 2 == 0) undo.compress();

        // Recording switches to redo before the first playback, so the undoing is itself
        // journalled.
        PlayAll(database.record_to(&redo), undo);
        ASSERT_EQ(Written(database), start);
        // Recording ends first, or the playback would add to the very journal that PlayAll is
        // emptying.
        PlayAll(database.record_to(nullptr), redo);
        ASSERT_EQ(Written(database), end);
    }
}

TEST(Undo, AnUpdatedRouteGetsItsSpellingAndItsFlagBack) {
    Database_t database = DatabaseOf({User(L"A")});
    database.rte_insert_noAutoname(Named(L"Trip", true), RouteOf({User(L"A")}));
    Bytes_t const start = Written(database);
    jnl::UndoJournal_t journal(database);
    RouteId_t id = Named(L"TRIP");
    // The key finds Trip in spite of its case, and the update brings in another spelling and flag,
    // which the rollback must both reverse.
    database.rte_update(id, RouteOf({User(L"A"), User(L"A")}));
    journal.rollback();
    EXPECT_EQ(Written(database), start);
}

TEST(Undo, TakesOneTransactionAndReportsItsKinds) {
    struct : Observer_t {
        void transaction_complete(Changes_t const& changes) override { reports.push_back(changes.to_string()); }
        std::vector<std::string> reports;
    } observer;
    Database_t database = DatabaseOf();
    database.Broadcaster().AddObserver(observer);
    jnl::UndoJournal_t journal(database);

    database.wpt_insert(User(L"A"), {});
    database.transaction_complete();
    database.trk_insert(TrackId(L"T"), {});
    database.map_insert({1, L"M", 1, {}, {}});
    // The track and the map follow the completed transaction, so the rollback takes back those two
    // and leaves A. It also causes the second report, as no transaction_complete comes after them
    // here.
    journal.rollback();
    EXPECT_EQ(Written(database), Written(DatabaseOf({User(L"A")})));
    EXPECT_EQ(observer.reports, (std::vector<std::string>{"000001", "110100"}));
    EXPECT_EQ(journal.size(), 3U);
}

}  // namespace
}  // namespace vdb
