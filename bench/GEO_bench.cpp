/*
 * Times building a spatial index over a million clustered locations against std::sort on a million
 * random 64-bit numbers. One generator with a fixed seed makes the locations and then feeds the
 * sort, so a run of the program can be repeated.
 */
#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "GEO_SpatialIndex.h"
#include "Ratio.h"

namespace {

constexpr std::size_t cCount = 1'000'000;
constexpr std::uint32_t cBucketSize = 128;

// Around 200 towns all over the world, from 1 km to 50 km across. They lie in memory in another order than in the
// list, as after a long run.
geo::Locations_t ClusteredLocations(std::mt19937_64& random) {
    struct Town_t {
        std::normal_distribution<double> lat;
        std::normal_distribution<double> lon;
    };
    std::uniform_real_distribution<double> lat(-60, 70), lon(-180, 180), spread(0.005, 0.25);
    std::vector<Town_t> towns(200);
    for (Town_t& town : towns) {
        // The spread is a standard deviation in degrees, and a degree of latitude is about 111 km:
        // 0.005 gives a town some 1 km wide at one deviation either side, 0.25 some 55 km.
        double const degrees = spread(random);
        town = {std::normal_distribution(lat(random), degrees), std::normal_distribution(lon(random), degrees)};
    }

    geo::Locations_t locations;
    while (locations.size() < cCount) {
        Town_t& town = towns[random() % towns.size()];
        geo::Position_t position;
        position.LatDegrees(town.lat(random));
        position.LonDegrees(town.lon(random));
        locations.push_back(glo::MakeSmart<geo::Location_t>(position));
    }
    std::shuffle(locations.begin(), locations.end(), random);
    return locations;
}

void IndexAgainstSort(benchmark::State& state) {
    std::mt19937_64 random(1);
    geo::Locations_t const all = ClusteredLocations(random);
    auto const index = [&] {
        // The copy is made before the clock starts. The index is declared outside the timed lambda
        // too, so its destruction is not counted.
        geo::Locations_t locations = all;
        std::optional<geo::SpatialIndex_t> built;
        return bench::Seconds([&] { built.emplace(locations, cBucketSize); });
    };
    auto const sort = [&] {
        std::vector<std::uint64_t> numbers(cCount);
        // std::ref keeps the generator's state moving on. Passed by value, it would yield the same
        // numbers in every run.
        std::generate(numbers.begin(), numbers.end(), std::ref(random));
        double const seconds = bench::Seconds([&] { std::sort(numbers.begin(), numbers.end()); });
        benchmark::DoNotOptimize(numbers.data());
        return seconds;
    };
    bench::Compare(state, 6, index, sort);
}
BENCHMARK(IndexAgainstSort)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
