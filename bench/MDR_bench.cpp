/*
 * Times trimming a synthetic family index to half of its 200 maps, once against a plain copy of
 * the index file and once against the same trim with a tenth of the records. Family builds the
 * model in memory, and Source_t writes it to a temporary folder and opens it. SourceOf keeps each
 * opened source for the rest of the process, so the benchmarks share the large one and building it
 * stays outside the clock.
 */
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MDR_Trimmer.h"
#include "MPB_MapsDatabaseBundle.h"
#include "Ratio.h"
#include "Test_Files.h"
#include "Test_IndexWriter.h"
#include "index/MDB_MdrOpen.h"

namespace {

constexpr std::uint32_t cMaps = 200;

// A name of about 40 characters that sorts by its number.
std::string Name(char const* kind, std::uint32_t n) {
    // The leading 1 pads the number with zeros and is then cut off: 42 becomes 10000042 and then
    // 0000042. The fixed width makes text order equal number order for n below 10,000,000.
    std::string digits = std::to_string(10'000'000 + n).substr(1);
    return std::string(kind) + " of the long and winding name " + digits;
}

// A family index of `streets` streets, a fifth as many cities and three fifths as many features over 200 maps, each
// section sorted by name and its records spread over the maps in turn; one state in one country per map.
test::IndexModel_t Family(std::uint32_t streets) {
    std::uint32_t const cities = streets / 5, features = streets * 3 / 5;
    test::IndexModel_t m;
    m.mapsFlags = 1;
    for (std::uint32_t k = 1; k <= cMaps; ++k) {
        m.maps.push_back(k);
        m.countries.records.push_back({k, 1, "Land"});
        m.states.records.push_back({k, 1, 1, "Shire"});
        m.statesByName.records.push_back({k, 1, 1, 0x10});
        m.countriesByName.records.push_back({k, 1, 0, 0x20});
    }
    m.spelledStates.flags = 0x1;
    m.spelledStates.records = {{.firstByName = 1, .label = "Shire"}};
    m.spelledCountries.flags = 0x1;
    m.spelledCountries.records = {{.firstByName = 1, .label = "Land"}};
    m.cities.flags = 0x1 | 0x4 | 0x8 | 0x10;
    for (std::uint32_t k = 0; k < cities; ++k) {
        // Maps and indexes count from 1. With 200 maps, k = 0 is index 1 of map 1, k = 199 is
        // index 1 of map 200, and k = 200 is index 2 of map 1.
        m.cities.records.push_back({.map = k % cMaps + 1,
                                    .index = k / cMaps + 1,
                                    .labelOffset = 0x800000 | (k & 0x3FFFFF),
                                    .field16 = 1,
                                    .label = Name("Town", k)});
    }
    m.streets.flags = 0x1 | 0x2 | 1 << 6;
    for (std::uint32_t k = 0; k < streets; ++k) {
        m.streets.records.push_back(
            {.map = k % cMaps + 1, .labelOffset = 0x800000 | (k & 0x3FFFFF), .label = Name("Street", k), .parts = 1});
    }
    m.streetIndex.flags = 4 << 8 | 1;
    m.streetIndex.recordSize = 7;
    m.features.flags = 0x1 | 0x2;
    m.featureIndex.flags = 4 << 8 | 1;
    m.featureIndex.recordSize = 7;
    for (std::uint32_t k = 0; k < features; ++k) {
        m.features.records.push_back(
            {.map = k % cMaps + 1, .point = k & 0xFFFFFF, .mapLabel = k & 0x3FFFFF, .label = Name("Inn", k)});
        m.featureGroups.push_back({static_cast<std::uint8_t>(k % 4), k + 1});
        // Both prefix indexes get an entry for every 1024th feature, 293 entries for 300,000
        // features. There are five streets to three features, so k * 5 / 3 + 1 is the street
        // equally far along: k = 1024 gives street 1707. The last entry, at k = 299,008, gives
        // street 498,347, still within the 500,000.
        if (k % 1024 == 0) {
            m.featureIndex.records.push_back({"Inn ", k + 1});
            m.streetIndex.records.push_back({"Stre", k * 5 / 3 + 1});
        }
    }
    m.featureHeaders.recordSize = 4;
    m.featureHeaders.records = {{2, 1}};
    m.typeLists[2].records = {{0x2A, 0}, {0x2A, 1}, {0x2A, 2}, {0x2A, 3}, {0x2B, 0}};
    return m;
}

// The family's index in a folder, opened as the program opens it.
struct Source_t {
    explicit Source_t(std::uint32_t streets) {
        test::Bytes_t const bytes = test::WriteIndex(Family(streets)).bytes;
        size = bytes.size();
        path = folder.Write(L"FAMILY.MDR", std::string(bytes.begin(), bytes.end()));
        handle.database = mpl::MapsDatabaseBundle_t(folder.Path());
        status = MDB_mdr_open(&wa, "FAMILY", nullptr, handle);
    }
    // The destructor's body runs before the members are destroyed, so the index is closed while
    // its folder and handle still exist.
    ~Source_t() { MDB_mdr_close(&wa); }
    test::TempFolder_t folder;
    std::wstring path;
    std::size_t size = 0;
    MDB_user_hndl_type handle;
    MDB_mdr_work_area_type wa;
    // Stays -1 until the open call returns; 0 means that the index is open.
    int status = -1;
};

Source_t& SourceOf(std::uint32_t streets) {
    static std::map<std::uint32_t, std::unique_ptr<Source_t>> sources;
    // The reference matters: operator[] inserts an empty pointer for a new key, and the assignment
    // below must fill that entry. If building throws, the entry stays empty and the next call
    // tries again.
    auto& source = sources[streets];
    if (!source) source = std::make_unique<Source_t>(streets);
    return *source;
}

// Trims the family to its first 100 maps.
double Trim(Source_t& source) {
    std::vector<std::uint32_t> kept;
    // Map numbers from 1 to 100 in ascending order. The list is made before the clock starts,
    // while constructing the trimmer is timed.
    for (std::uint32_t m = 1; m <= cMaps / 2; ++m) kept.push_back(m);
    return bench::Seconds([&] {
        mdr::Trimmer_t trimmer(source.wa);
        try {
            trimmer.TrimMdr(source.folder / L"HALF.MDR", kept, nullptr, nullptr);
        } catch (mdr::Exception_t const& error) {
            std::fprintf(stderr, "trimmer error at %s:%u\n", error.File(), error.Line());
            // The place is printed because the exception carries it; rethrowing keeps a failed
            // trim from passing as a fast one.
            throw;
        }
    });
}

std::string Narrow(std::wstring const& path) {
    // Converts character by character, which holds for ASCII paths.
    return std::string(path.begin(), path.end());
}

// Copies the source into a new file in 1 MiB blocks.
double Copy(Source_t& source) {
    std::string const out = Narrow(source.folder / L"COPY.MDR");
    return bench::Seconds([&] { bench::CopyInBlocks(Narrow(source.path), out); });
}

// About 50 MB with 500,000 streets, 100,000 cities and 300,000 features, trimmed to half its maps, against
// copying it.
void TrimAgainstCopy(benchmark::State& state) {
    Source_t& source = SourceOf(500'000);
    // An error set before the loop keeps the library from entering it, so no trim runs on an index
    // that did not open.
    if (source.status != 0) state.SkipWithError("the index does not open");
    bench::Compare(
        state, 200, [&] { return Trim(source); }, [&] { return Copy(source); });
    state.counters["MB"] = static_cast<double>(source.size) / 1e6;
}

// Ten times the records.
void TenTimesTheRecords(benchmark::State& state) {
    Source_t& few = SourceOf(50'000);
    Source_t& many = SourceOf(500'000);
    // Linear work gives a ratio near 10, so the bar of 12 leaves little room for anything that
    // grows faster.
    bench::Compare(
        state, 12, [&] { return Trim(many); }, [&] { return Trim(few); });
}

BENCHMARK(TrimAgainstCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(TenTimesTheRecords)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
