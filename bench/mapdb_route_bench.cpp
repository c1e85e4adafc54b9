// The route search on a generated network of a million nodes, against Dijkstra's search over the same model in flat
// arrays, with the same cost functions and turns priced, each stopping when its destination is settled. The same
// search over nodes, with no turn priced, is reported as the floor ("floor"), and every route of the yardstick must
// cost what the route oracle's cheapest route costs.
//
// The two take turns pair by pair: the yardstick's route, then the search's, each timed alone. So a machine whose
// speed drifts over the minutes of a run slows both alike, where one run of every yardstick route and then every
// search would time the two at different speeds.
//
// Each search's heap beyond its buffer is counted as the system holds it: by the `operator new` of this program, each
// block with the heap's bytes around it, and the pages that the library maps for its large tables. The most bytes held
// during the search less those held before it, min, median and max over the pairs ("heap_MiB_..."), against the bar of
// the buffer's size plus 8 MiB.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "ArrayDijkstra.h"
#include "MDB_RouteProbe.h"
#include "Platform_Process.h"
#include "Ratio.h"
#include "Test_NetworkGenerator.h"
#include "Test_RouteOracle.h"

// ---- The heap, counted: each block carries in a header before it what the heap holds for it.
namespace {

std::atomic<std::int64_t> gLive{0}, gPeak{0};

void Count(std::int64_t bytes) {
    std::int64_t const live = gLive.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

// The pages that the library maps for its large tables.
bool const gWatchesLargePages = [] {
    platform::WatchLargePages([](std::ptrdiff_t bytes) { Count(bytes); });
    return true;
}();

void* Take(std::size_t size, std::size_t alignment) {
    std::size_t const header = std::max<std::size_t>(alignment, 16);
    void* block = nullptr;
    if (posix_memalign(&block, std::max<std::size_t>(alignment, alignof(std::max_align_t)), header + size) != 0) {
        return nullptr;
    }
    auto* user = static_cast<unsigned char*>(block) + header;
    // The heap's chunk: the usable bytes and the word of size before them, less this program's own header.
    auto const held = static_cast<std::int64_t>(malloc_usable_size(block) + sizeof(std::size_t) - header);
    reinterpret_cast<std::int64_t*>(user)[-1] = held;
    Count(held);
    return user;
}

void Give(void* p, std::size_t alignment) noexcept {
    if (!p) return;
    auto* user = static_cast<unsigned char*>(p);
    gLive.fetch_sub(reinterpret_cast<std::int64_t*>(user)[-1], std::memory_order_relaxed);
    std::free(user - std::max<std::size_t>(alignment, 16));
}

void* TakeOrThrow(std::size_t size, std::size_t alignment) {
    if (void* p = Take(size, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return TakeOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return TakeOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return TakeOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return TakeOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    return Take(size, 0);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    return Take(size, 0);
}
void operator delete(void* p) noexcept {
    Give(p, 0);
}
void operator delete[](void* p) noexcept {
    Give(p, 0);
}
void operator delete(void* p, std::size_t) noexcept {
    Give(p, 0);
}
void operator delete[](void* p, std::size_t) noexcept {
    Give(p, 0);
}
void operator delete(void* p, std::align_val_t a) noexcept {
    Give(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a) noexcept {
    Give(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    Give(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
    Give(p, static_cast<std::size_t>(a));
}

namespace {

// The most heap live during each search, less what was live before it.
class HeapWatch_t : public test::SearchWatch_t {
public:
    void Before() override {
        before_ = gLive.load(std::memory_order_relaxed);
        gPeak.store(before_, std::memory_order_relaxed);
    }
    void After() override { taken_.push_back(gPeak.load(std::memory_order_relaxed) - before_); }

    // Min, median and max in MiB, as counters named after `name`; the largest in bytes.
    std::int64_t Report(benchmark::State& state, std::string const& name) {
        if (taken_.empty()) return 0;
        std::sort(taken_.begin(), taken_.end());
        double const mib = 1u << 20;
        state.counters["heap_MiB_" + name + "_min"] = static_cast<double>(taken_.front()) / mib;
        state.counters["heap_MiB_" + name + "_median"] = static_cast<double>(taken_[taken_.size() / 2]) / mib;
        state.counters["heap_MiB_" + name + "_max"] = static_cast<double>(taken_.back()) / mib;
        return taken_.back();
    }

private:
    std::int64_t before_ = 0;
    std::vector<std::int64_t> taken_;
};

// Runs the yardstick's route for the next pair just before each search, and times each of the two alone; `inner`
// watches the search itself.
class TakingTurns_t : public test::SearchWatch_t {
public:
    using Yardstick_t = std::function<std::uint32_t(std::size_t)>;  // The states it settles for pair i.
    TakingTurns_t(Yardstick_t yardstick, test::SearchWatch_t& inner)
        : yardstick_(std::move(yardstick)), inner_(inner) {}

    void Before() override {
        yardstickSeconds += bench::Seconds([&] { settled += yardstick_(pair_++); });
        inner_.Before();
        start_ = std::chrono::steady_clock::now();
    }
    void After() override {
        searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        inner_.After();
    }

    double searchSeconds = 0, yardstickSeconds = 0;
    std::uint32_t settled = 0;

private:
    Yardstick_t yardstick_;
    test::SearchWatch_t& inner_;
    std::size_t pair_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// The heap bar, the buffer's own size plus 8 MiB: "heap_over_bar" counts the buffer sizes at which a search took more.
void CheckHeapBar(benchmark::State& state, std::int64_t most, std::uint32_t buffer) {
    if (most > std::int64_t{buffer} + (8 << 20)) state.counters["heap_over_bar"] += 1;
}

constexpr std::uint32_t cNodes = 1000000;
constexpr std::uint32_t cSeed = 41;
constexpr int cPairs = 100;
constexpr std::uint32_t cBuffer = 16u << 20;

void RoutesAgainstDijkstra(benchmark::State& state, int format) {
    test::NetworkModel_t const model = test::GenerateNetwork({.nodes = cNodes, .seed = cSeed});
    test::RoutePairs_t map(model, format, cPairs, cSeed);
    if (map.status != 0) {
        state.SkipWithError("the map does not open");
        return;
    }
    test::RouteOracle_t const oracle(model, format, {});
    auto const nodes = static_cast<std::uint32_t>(model.nodes.size());
    bench::TurnGraph_t const turns(oracle, nodes);
    bench::NodeGraph_t const floor(oracle, nodes);
    struct Legs_t {
        std::vector<bench::Leg_t> departures, arrivals, fromNodes, toNodes;
        std::optional<std::uint64_t> direct;
    };
    std::vector<Legs_t> legs;
    for (test::GoalPair_t const& pair : map.pairs) {
        Legs_t& l = legs.emplace_back();
        l.departures = oracle.Departures(pair.from);
        l.arrivals = oracle.Arrivals(pair.to);
        l.direct = oracle.Direct(pair.from, pair.to);
        for (bench::Leg_t const& d : l.departures) l.fromNodes.push_back({oracle.Arcs()[d.arc].to, d.cost});
        for (bench::Leg_t const& a : l.arrivals) l.toNodes.push_back({oracle.Arcs()[a.arc].to, a.cost});
        std::optional<std::uint64_t> const found =
            bench::ArraySearch_t(turns.States()).Cheapest(turns, l.departures, l.arrivals, l.direct).cost;
        test::OracleRoute_t const best = oracle.Cheapest(pair.from, pair.to);
        if (found != (best.found ? std::optional(best.cost) : std::nullopt)) {
            state.SkipWithError("the yardstick misses the cheapest route");
            return;
        }
    }
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    test::Probe_t probe;
    std::uint32_t settled = 0, floorSettled = 0;
    double searchSeconds = 0, yardstickSeconds = 0;
    HeapWatch_t heap16;
    bench::ArraySearch_t dijkstra(turns.States()), plain(floor.States());
    auto const yardstickRoute = [&](std::size_t i) {
        Legs_t const& l = legs.at(i);
        return dijkstra.Cheapest(turns, l.departures, l.arrivals, l.direct).settled;
    };
    bench::CompareTimedTogether(state, 1.0, [&] {
        heap16 = {};
        TakingTurns_t inTurns(yardstickRoute, heap16);
        probe = test::ProbeRoutes(map, cfg, cBuffer, &inTurns);
        settled = inTurns.settled;
        searchSeconds = inTurns.searchSeconds;
        yardstickSeconds = inTurns.yardstickSeconds;
        return std::pair(searchSeconds, yardstickSeconds);
    });
    floorSettled = 0;
    double const floorSeconds = bench::Seconds([&] {
        for (Legs_t const& l : legs) floorSettled += plain.Cheapest(floor, l.fromNodes, l.toNodes, l.direct).settled;
    });
    CheckHeapBar(state, heap16.Report(state, "16"), cBuffer);
    for (std::uint32_t mib : {4u, 1u}) {
        HeapWatch_t heap;
        test::ProbeRoutes(map, cfg, mib << 20, &heap);
        CheckHeapBar(state, heap.Report(state, std::to_string(mib)), mib << 20);
    }
    double const pairs = static_cast<double>(map.pairs.size());
    char label[40];
    std::snprintf(label, sizeof label, "routes %016llx", static_cast<unsigned long long>(probe.digest));
    state.SetLabel(label);  // The digest of every route, status and count, as the route probe takes it.
    state.counters["pairs"] = pairs;
    state.counters["routes"] = probe.statuses[0];
    state.counters["search_settled"] = static_cast<double>(probe.settled) / pairs;  // Closed entries, per route.
    state.counters["settled"] = settled / pairs;                                    // By the yardstick, per route.
    state.counters["search_s"] = searchSeconds / pairs;  // Seconds per route, of the last run.
    state.counters["yardstick_s"] = yardstickSeconds / pairs;
    state.counters["floor_s"] = floorSeconds / pairs;
    state.counters["floor_settled"] = floorSettled / pairs;
}
// The plain shortest setting, which settles the most: how many of ten searches run out of room in 16 and in 64 MiB,
// and the seconds that each takes.
void PlainShortest(benchmark::State& state, int format) {
    test::NetworkModel_t const model = test::GenerateNetwork({.nodes = cNodes, .seed = cSeed});
    test::RoutePairs_t map(model, format, 10, cSeed);
    if (map.status != 0) {
        state.SkipWithError("the map does not open");
        return;
    }
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.fastest = 0, cfg.turn_cost = 0, cfg.prefer_major = 0, cfg.spd_drop_cost = 0, cfg.lyr_cfg = 4, cfg.max_lyr = 0;
    cfg.cat_pref[0] = cfg.cat_pref[1] = cfg.cat_pref[2] = 64;
    for ([[maybe_unused]] auto iteration : state) {
        for (std::uint32_t mib : {16u, 64u}) {
            test::Probe_t probe;
            HeapWatch_t heap;
            double const seconds = bench::Seconds([&] { probe = test::ProbeRoutes(map, cfg, mib << 20, &heap); });
            CheckHeapBar(state, heap.Report(state, std::to_string(mib)), mib << 20);
            std::string const size = std::to_string(mib) + "MiB";
            state.counters["out_of_room_" + size] = probe.statuses[2];
            state.counters["s_per_pair_" + size] = seconds / static_cast<double>(map.pairs.size());
        }
    }
}

BENCHMARK_CAPTURE(RoutesAgainstDijkstra, Format1, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RoutesAgainstDijkstra, Format2, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainShortest, Format1, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainShortest, Format2, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
