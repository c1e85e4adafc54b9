/*
 * Measures how the cost of waypoint, route and track operations grows, by timing each one with
 * 100,000 items against 10,000. Each workload is a function from a count to seconds, and whatever
 * data it needs beforehand is made outside its timed lambda. TenTimesAsMany takes the workload as
 * a template argument and compares the two sizes. A separate benchmark times the reduction of a
 * track of a million points.
 */
#include <cmath>
#include <random>
#include <string>

#include "Ratio.h"
#include "THR_Progress.h"
#include "VDB_Database.h"
#include "VDB_DocInfo.h"

namespace {

using namespace vdb;

constexpr int cFew = 10'000;
constexpr int cMany = 100'000;
// For ten times the items, linear work gives a ratio of 10 and n log n work 12.5, both under this
// bar, while quadratic work would give 100.
constexpr double cBar = 15;
constexpr int cRouteLength = 50;

// Ten characters, and each name of the samples has them all: numbering one runs into the others' series.
constexpr std::uint32_t cNameLength = 10;

// Adding cMany keeps the number at six digits for indexes below 900,000, so index 0 gives
// Pier100000, the ten characters of cNameLength.
WaypointId_t Key(int index, WaypointType_t type) {
    return WaypointId_t(Name_t(L"Pier" + std::to_wstring(cMany + index)), type);
}

// A ride of ten metres to the point, with a wandering course and height.
Track_t Ride(int count) {
    // The fixed seed gives the same ride for the same count on each call.
    std::mt19937 random(1);
    std::normal_distribution<double> turn(0, 0.2), rise(0, 0.3);
    Track_t track;
    // A step moves at most 1000 north and 1500 east, so even a million points in a straight line
    // stay within a 32-bit int: 1e8 + 1.5e9 is below 2.147e9.
    double north = 5e8, east = 1e8, course = 0, height = 500;
    for (int i = 0; i < count; ++i) {
        course += turn(random);
        north += 1000 * std::cos(course);
        east += 1500 * std::sin(course);
        track.push_back({{static_cast<int>(north), static_cast<int>(east), height += rise(random)}, glo::Time_t(i)});
    }
    return track;
}

// Waypoints of one type, all of them in routes.
Database_t Sample(int count, WaypointType_t type, int lat, std::wstring const& routeName) {
    Database_t database({}, cNameLength);
    Route_t route;
    for (int i = 0; i < count; ++i) {
        route.push_back({database.wpt_insert(Key(i, type), Waypoint_t({lat, i * 1000}))->first}, {});
        // A route is stored once it has 50 entries, so the count must be a multiple of 50 for the
        // last points to get into a route. 10,000 points make 200 routes.
        if (route.size() < cRouteLength) continue;
        database.rte_insert_noAutoname({Name_t(routeName + std::to_wstring(i)), false}, route);
        route.clear();
    }
    return database;
}

double InsertUnderOneName(int count) {
    Database_t database({}, cNameLength);
    return bench::Seconds([&] {
        for (int i = 0; i < count; ++i) {
            WaypointId_t id(Name_t(L"Harbour"));
            // Changes id to a key that isn't taken; without it the equal names would collide.
            // Erasing every tenth waypoint afterwards opens gaps among the names in use.
            database.wpt_unique_key(id);
            database.wpt_insert(id, {});
            if (i % 10 == 0) database.wpt_erase(id);
        }
    });
}

// Every incoming waypoint meets a different one of its name.
double Merge(int count, WaypointType_t stored, WaypointType_t incoming) {
    Database_t target = Sample(count, stored, 0, L"Mine");
    // The names are those of the target, but the type and latitude differ, so no point is the
    // same. The route names differ too.
    Database_t const source = Sample(count, incoming, 100'000, L"Theirs");
    WaypointMergeMap_t merged;
    RouteKeyMap_t renamed;
    return bench::Seconds([&] {
        // The waypoint merge has to come first, because merged starts empty and goes from it to
        // the route merge.
        target.merge_usr_wpts(source, merged);
        target.merge_rtes(source, merged, renamed);
    });
}

double MergeMovingTheStored(int count) {
    return Merge(count, WaypointType_t::MapPoint, WaypointType_t::User);
}

double MergeNumberingTheIncoming(int count) {
    return Merge(count, WaypointType_t::User, WaypointType_t::MapPoint);
}

double EraseRoutes(int count) {
    Database_t database = Sample(count, WaypointType_t::MapPoint, 0, L"Mine");
    return bench::Seconds([&] {
        while (!database.Routes().empty()) database.rte_erase(database.Routes().begin()->first);
    });
}

double AppendRouteEntries(int count) {
    Route_t route;
    return bench::Seconds([&] {
        for (int i = 0; i < count; ++i) {
            Path_t leg;
            leg.BuildFromDirect({0, i}, {0, i + 1});
            route.push_back({Key(i, {})}, leg);
        }
    });
}

double AppendTrackPoints(int count) {
    Track_t track;
    return bench::Seconds([&] { track = Ride(count); });
}

double SpliceTrackPoints(int count) {
    Track_t target = Ride(count);
    Track_t source = Ride(count);
    auto const middle = std::next(target.begin(), count / 2);
    // The first and last points of the source stay behind, so count - 2 points move, and count
    // must be at least 2.
    return bench::Seconds([&] { target.splice(middle, source, std::next(source.begin()), std::prev(source.end())); });
}

double WriteSample(int count, bin::stringstream& stream) {
    Database_t database = Sample(count, {}, 0, L"Mine");
    database.trk_insert(TrackId_t(Name_t(L"Ride")), Ride(count));
    doc::Output_t out(DocInfo(), stream);
    return bench::Seconds([&] { database.write(out); });
}

double WriteStream(int count) {
    bin::stringstream stream;
    return WriteSample(count, stream);
}

double ReadStream(int count) {
    bin::stringstream stream;
    // Runs only to fill the stream; its time is dropped.
    WriteSample(count, stream);
    Database_t database({}, cNameLength);
    doc::Input_t in(stream);
    return bench::Seconds([&] { database.read(in); });
}

template <double (*Work)(int)>
void TenTimesAsMany(benchmark::State& state) {
    bench::Compare(
        state, cBar, [] { return bench::OnAColdHeap(Work, cMany); }, [] { return bench::OnAColdHeap(Work, cFew); });
}

void ReduceAMillionPointsTo500(benchmark::State& state) {
    for ([[maybe_unused]] auto iteration : state) {
        // The filter shortens the track, so each iteration needs a new one, built outside the
        // timed part.
        Track_t track = Ride(1'000'000);
        thr::Progress_t progress(1'000'000);
        state.SetIterationTime(
            bench::Seconds([&] { track.DouglasFilter(track.begin(), std::prev(track.end()), 500, progress, {}); }));
        state.counters["left"] = static_cast<double>(track.size());
    }
}

void FiveRounds(benchmark::internal::Benchmark* run) {
    run->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(TenTimesAsMany<InsertUnderOneName>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<MergeMovingTheStored>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<MergeNumberingTheIncoming>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<EraseRoutes>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<AppendRouteEntries>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<AppendTrackPoints>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<SpliceTrackPoints>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<WriteStream>)->Apply(FiveRounds);
BENCHMARK(TenTimesAsMany<ReadStream>)->Apply(FiveRounds);
BENCHMARK(ReduceAMillionPointsTo500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
