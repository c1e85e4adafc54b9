/*
 * Times how long it takes to trim a generated traffic file to half its maps, once against a plain
 * copy of the same file and once against trimming a file a tenth the size. Family builds the model
 * in memory, Source_t writes it to a temporary folder, and SourceOf keeps each size for the rest
 * of the run, so both benchmarks share the file of 300,000 locations. Building and writing the
 * files happen outside the timed lambdas.
 */
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "Test_Files.h"
#include "Test_TrafficModel.h"

namespace {

constexpr unsigned cMaps = 200;
constexpr unsigned cPerCountry = 50'000;  // Location ids are 16 bits.

// A family's traffic file of `locations` point locations over 200 maps, about 100 bytes each: every location lies on
// five neighbouring maps, one road serves five locations, and each country has 100 areas.
trfix::Model_t Family(unsigned locations) {
    trfix::Model_t model;
    model.linkWidth = 16;
    for (unsigned m = 1; m <= cMaps; ++m) model.maps.push_back(m);
    // Splits the locations into countries of 50,000 with codes from 1, so 300,000 locations give
    // codes 1 to 6. Only the last country can be smaller.
    for (unsigned first = 0, code = 1; first < locations; first += cPerCountry, ++code) {
        trfix::Country_t country;
        country.code = code;
        country.width = 24;
        unsigned const count = std::min(cPerCountry, locations - first);
        for (unsigned i = 0; i < 100; ++i) {
            trfix::Area_t area;
            area.id = static_cast<std::uint16_t>(i);
            area.corners[0] = area.corners[1] = i * 1000;
            area.corners[2] = area.corners[3] = i * 1000 + 999;
            area.labels = {0, {{0, "Area " + std::to_string(i), ""}}};
            country.areas.push_back(area);
        }
        for (unsigned i = 0; i < count / 5; ++i) {
            trfix::Road_t road;
            road.id = static_cast<std::uint16_t>(i);
            road.location = static_cast<int>(5 * i);
            road.main = {0, {{0, "Road " + std::to_string(i % 5000), ""}}};
            country.roads.push_back(road);
        }
        for (unsigned i = 0; i < count; ++i) {
            unsigned const n = first + i;
            trfix::Location_t location;
            location.id = static_cast<std::uint16_t>(i);
            location.position[0] = n * 7 % 0xFFFFFF;
            location.position[1] = n * 13 % 0xFFFFFF;
            location.area = static_cast<int>(i % 100);
            // A count that isn't a multiple of 5 leaves up to four locations past the last road,
            // and these go to road 0: with 7 locations there is one road, and locations 5 and 6
            // fall back to it.
            location.road = static_cast<int>(i / 5 < country.roads.size() ? i / 5 : 0);
            location.labels = {1, {{1, "Place " + std::to_string(n % 20'000), ""}}};
            location.explicitMaps = true;
            location.segmentWidth = 12;
            location.boundWidth = 16;
            // Spreads the family evenly over the maps: location 150,000 of 300,000 has home 100
            // and lies on maps 101 to 105. The product must stay within 32 bits; 3,000,000
            // locations reach about 600 million.
            unsigned const home = n * cMaps / locations;
            for (unsigned k = 0; k < 5; ++k) {
                trfix::MapInfo_t info;
                // Wraps at the last map, so home 198 gives the ids 199, 200, 1, 2 and 3.
                info.mapId = (home + k) % cMaps + 1;
                info.link = n & 0xFFFF;
                info.firstSegment = k;
                info.lastSegment = k + 1;
                for (auto& bound : info.bounds) bound = n & 0xFFFF;
                location.maps.push_back(info);
            }
            country.locations.push_back(location);
        }
        model.countries.push_back(std::move(country));
    }
    return model;
}

struct Source_t {
    explicit Source_t(unsigned locations) {
        auto const bytes = trfix::WriteTraffic(Family(locations));
        size = bytes.size();
        path = folder.Write(L"FAMILY.TRF", std::string(bytes.begin(), bytes.end()));
    }
    test::TempFolder_t folder;
    std::wstring path;
    std::size_t size = 0;
};

Source_t const& SourceOf(unsigned locations) {
    static std::map<unsigned, std::unique_ptr<Source_t>> sources;
    auto& source = sources[locations];
    // A size is built on its first use only. The unique_ptr keeps the object in place, so
    // references returned earlier stay valid as sizes are added.
    if (!source) source = std::make_unique<Source_t>(locations);
    return *source;
}

std::string Narrow(std::wstring const& path) {
    return std::string(path.begin(), path.end());
}

// Trims the family to its first 100 maps.
double Trim(Source_t const& source) {
    std::vector<unsigned long> kept;
    // Maps 1 to 100 are reached from 104 of the 200 home values, 0 to 99 and, through the wrap,
    // 196 to 199, so about 52 % of the locations touch a kept map.
    for (unsigned long m = 1; m <= cMaps / 2; ++m) kept.push_back(m);
    std::string const out = Narrow(source.folder / L"HALF.TRF");
    return bench::Seconds([&] {
        // Opening the source counts towards the time. The trimmer works on this object's work
        // area, so the object has to outlive it.
        mpl::TrafficMessaging_t traffic(source.path);
        trf::Trimmer_t trimmer(traffic.WorkArea());
        trimmer.TrimTrf(out, kept, nullptr, nullptr);
    });
}

// Copies the source into a new file in 1 MiB blocks.
double Copy(Source_t const& source) {
    std::string const out = Narrow(source.folder / L"COPY.TRF");
    return bench::Seconds([&] { bench::CopyInBlocks(Narrow(source.path), out); });
}

// About 30 MB with 300,000 point locations, trimmed to half its maps, against copying it.
void TrimAgainstCopy(benchmark::State& state) {
    Source_t const& source = SourceOf(300'000);
    bench::Compare(
        state, 50, [&] { return Trim(source); }, [&] { return Copy(source); });
    state.counters["MB"] = static_cast<double>(source.size) / 1e6;
}

// Ten times the point locations.
void TenTimesTheLocations(benchmark::State& state) {
    Source_t const& few = SourceOf(300'000);
    Source_t const& many = SourceOf(3'000'000);
    // Work in proportion to the locations gives a ratio near 10, so a bar of 12 leaves little room
    // for faster growth.
    bench::Compare(
        state, 12, [&] { return Trim(many); }, [&] { return Trim(few); });
}

BENCHMARK(TrimAgainstCopy)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(TenTimesTheLocations)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
