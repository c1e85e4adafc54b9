// Exact city matches of a search index, compared by names with an index labels section.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Ratio.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "index/MDB_MdrCities.h"
#include "index/MDB_MdrOpen.h"

namespace {

// Map numbers run from 1 to this value. It must stay at or above the four copies a place may get,
// or the loop that draws distinct maps would never end.
constexpr std::uint32_t cMaps = 64;
constexpr std::uint32_t cStates = 200;  // Of every map, in 10 countries.
constexpr std::uint32_t cCountries = 10;
constexpr int cLookups = 10'000;

// The primary-weight string of a name under the western table: its letters without case.
std::string Primary(std::string const& text) {
    std::string key;
    // The cast to unsigned char comes first because std::toupper is undefined for negative values
    // other than EOF, which a plain char may hold.
    for (char c : text) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// An index of about `cities` city records: places (a name in a state) in one to four maps each, sorted by the
// primary weights of city, state and country, each run ordered by map. Also the sorted keys of its records.
struct Family_t {
    // Draws places, sorts and merges them, writes the index and sort files into the in-memory
    // database, opens them, then draws the lookups. The seed is the size, so an equal size
    // restarts the same random sequence. `cities` must be above zero: with no keys, the modulo
    // that draws the lookups would divide by zero.
    explicit Family_t(std::uint32_t cities) {
        std::mt19937 random(cities);
        auto const syllable = [&] {
            static char const* const parts[] = {"ash", "brook", "cley", "dun",  "elm",  "ford", "gate", "holm",
                                                "ing", "kirk",  "ley",  "mere", "ness", "ock",  "pool", "wick"};
            return std::string(parts[random() % std::size(parts)]);
        };
        std::vector<std::string> states, countries;
        for (std::uint32_t k = 0; k < cCountries; ++k) countries.push_back("Land" + std::string(1, char('a' + k)));
        for (std::uint32_t k = 0; k < cStates; ++k) states.push_back("Shire" + syllable() + std::to_string(k));
        struct Place_t {
            std::string name, key;
            std::uint32_t state;
            std::vector<std::uint32_t> maps;
        };
        std::vector<Place_t> places;
        for (std::uint32_t total = 0; total < cities;) {
            Place_t p;
            // Three of 16 syllables give at most 4,096 names, so over 200 states a large family is
            // bound to draw some places twice.
            p.name = syllable() + syllable() + syllable();
            p.name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(p.name[0])));
            p.state = static_cast<std::uint32_t>(random() % cStates);
            // The separator sorts below every letter and digit, so a name that is a prefix of
            // another sorts first and the fields compare one after the other. The country follows
            // from the state: state 13 lies in country 13 % 10 = 3.
            p.key =
                Primary(p.name) + '\x01' + Primary(states[p.state]) + '\x01' + Primary(countries[p.state % cCountries]);
            std::uint32_t const copies = 1 + random() % 4;
            while (p.maps.size() < copies) {
                std::uint32_t const map = 1 + static_cast<std::uint32_t>(random() % cMaps);
                if (std::find(p.maps.begin(), p.maps.end(), map) == p.maps.end()) p.maps.push_back(map);
            }
            std::sort(p.maps.begin(), p.maps.end());
            // Counts records before equal places are merged, so it may pass `cities` by up to
            // three, while the finished index may hold fewer.
            total += copies;
            places.push_back(std::move(p));
        }
        std::stable_sort(places.begin(), places.end(),
                         [](Place_t const& a, Place_t const& b) { return a.key < b.key; });
        // Places of equal keys are one place: merge their maps.
        test::IndexModel_t model;
        model.sortId = 7;
        model.secondSortId = 2;
        // Each map gets the same states and countries under the same numbers from 1, so a city's
        // state number means the same in whichever map it lies.
        for (std::uint32_t m = 1; m <= cMaps; ++m) {
            model.maps.push_back(m << 8);
            for (std::uint32_t c = 1; c <= cCountries; ++c) model.countries.records.push_back({m, c, countries[c - 1]});
            for (std::uint32_t s = 1; s <= cStates; ++s) {
                model.states.records.push_back({m, s, (s - 1) % cCountries + 1, states[s - 1]});
            }
        }
        model.cities.flags = 0x1 | 0x4 | 0x8;
        // Next city number within each map, from 1; slot 0 stays unused because map numbers start
        // at 1.
        std::vector<std::uint32_t> next(cMaps + 1, 1);
        for (std::size_t k = 0; k < places.size();) {
            std::vector<std::uint32_t> maps;
            std::size_t end = k;
            for (; end < places.size() && places[end].key == places[k].key; ++end) {
                maps.insert(maps.end(), places[end].maps.begin(), places[end].maps.end());
            }
            // std::unique drops only adjacent repeats, so the sort must come first: maps {3, 9}
            // and {3, 5} become {3, 3, 5, 9}, then {3, 5, 9}, which gives three records.
            std::sort(maps.begin(), maps.end());
            maps.erase(std::unique(maps.begin(), maps.end()), maps.end());
            for (std::uint32_t map : maps) {
                test::IxCity_t city;
                city.map = map;
                city.index = next[map]++ & 0x7FFF;
                city.label = places[k].name;
                city.field16 = places[k].state + 1;
                model.cities.records.push_back(city);
                // Pushed once per record and in step with it, so keys[i] belongs to city i + 1.
                // Agreeing() relies on this.
                keys.push_back(places[k].key);
            }
            k = end;
        }
        test::SrtFile_t sort;
        sort.directory1 = {test::WesternTable()};
        database.Add(L"FAMILY.MDR", test::WriteIndex(model).bytes);
        database.Add(L"SORT.SRT", sort.Bytes());
        handle.database = database;
        status = MDB_mdr_open(&wa, "FAMILY", "SORT", handle);
        // A generator of its own with a fixed seed keeps the choice apart from the draws above.
        // Records are drawn, not places, so a place in three maps is three times as likely as one
        // in a single map.
        std::mt19937 pick(7);
        for (int k = 0; k < cLookups; ++k) lookups.push_back(1 + static_cast<std::uint32_t>(pick() % keys.size()));
    }

    double Matches() {
        // Summing the results and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the lookups.
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (std::uint32_t city : lookups) {
                std::uint32_t first = 0, count = 0;
                mdb_mdr_find_exact_city_matches(&wa, city, &first, &count);
                sum += first + count;
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    }

    // The share of lookups whose run equals the keys' equal range.
    double Agreeing() {
        int agree = 0;
        for (std::uint32_t city : lookups) {
            std::uint32_t first = 0, count = 0;
            auto const range = std::equal_range(keys.begin(), keys.end(), keys[city - 1]);
            // The status is tested first, so a failed call counts as a disagreement whatever it
            // left in the outputs. The key range counts from 0 and the index from 1: a range of
            // [4, 7) must come back as first 5, count 3.
            agree += mdb_mdr_find_exact_city_matches(&wa, city, &first, &count) == 0 &&
                     first == static_cast<std::uint32_t>(range.first - keys.begin()) + 1 &&
                     count == static_cast<std::uint32_t>(range.second - range.first);
        }
        return static_cast<double>(agree) / cLookups;
    }

    // Goes through the same lookups in the same order as Matches(), so the two times cover equal
    // work.
    double EqualRanges() const {
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (std::uint32_t city : lookups) {
                auto const range = std::equal_range(keys.begin(), keys.end(), keys[city - 1]);
                sum += static_cast<std::uint64_t>(range.first - keys.begin()) + (range.second - range.first);
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    }

    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_mdr_work_area_type wa;
    int status = -1;
    // Sorted, with repeats kept: the length of an equal run is the number of maps that hold the
    // place.
    std::vector<std::string> keys;
    std::vector<std::uint32_t> lookups;
};

// Builds a family on the first request for its size and keeps it until the program ends, so
// benchmarks share the costly million-city index. The references stay valid when other sizes are
// added, since each family has its own heap allocation. Nothing here locks the map.
Family_t& Family(std::uint32_t cities) {
    static std::map<std::uint32_t, std::unique_ptr<Family_t>> families;
    auto& family = families[cities];
    if (!family) family = std::make_unique<Family_t>(cities);
    return *family;
}

// 10,000 exact city matches in an index of a million cities, against std::equal_range over its sorted keys.
void CityMatchesAgainstEqualRange(benchmark::State& state) {
    Family_t& family = Family(1'000'000);
    bench::Compare(
        state, 100, [&] { return family.Matches(); }, [&] { return family.EqualRanges(); });
    // Taken after the comparison, so the checking adds nothing to the measured times; 1 means that
    // every lookup agreed.
    state.counters["agree"] = family.Agreeing();
}
BENCHMARK(CityMatchesAgainstEqualRange)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same lookups in an index of ten times the cities.
void CityMatchesInTenTimesTheCities(benchmark::State& state) {
    // Both families are built before the timing starts, and each answers the same number of
    // lookups, so the ratio reflects the index size and not the amount of queries.
    Family_t& many = Family(1'000'000);
    Family_t& few = Family(100'000);
    bench::Compare(
        state, 3, [&] { return many.Matches(); }, [&] { return few.Matches(); });
}
BENCHMARK(CityMatchesInTenTimesTheCities)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
