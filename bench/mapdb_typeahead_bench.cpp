// The type-ahead searches and street matching of a search index, against the standard searches over its sorted keys.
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
#include "index/MDB_MdrCityTypeAhead.h"
#include "index/MDB_MdrFeatTypeAhead.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrStreetMatch.h"

namespace {

// Builds seeded indexes in memory and times searches in them against standard algorithms over the
// same sorted keys. An Index_t makes its names, writes and opens the index, and draws its queries
// while it is constructed, so the timed methods only search. IndexOf keeps each index for later
// benchmarks. Each benchmark passes two timed passes over the same number of queries to
// bench::Compare: either the index against a standard algorithm, or an index of a million records
// against one of a hundred thousand.
constexpr std::uint32_t cMaps = 64;
constexpr int cSearches = 10'000;
constexpr int cSteps = 10;

enum class Kind_t { cities, features, streets };

// The primary-weight string of a name under the western table: its letters without case.
std::string Primary(std::string const& text) {
    std::string key;
    // The cast to unsigned char comes first because std::toupper is undefined for a negative char.
    for (char c : text) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The layout word of accelerator entries of a two-byte prefix and a three-byte record number.
constexpr std::uint16_t cLayout = 1 | (3 - 1) << 1 | (2 + 3 - 2) << 3 | (2 - 1) << 8;

// An index of about `records` cities, features or streets: names in one to four maps each, sorted by their primary
// weights, each name's records ordered by map, with an accelerator of two-letter prefixes; the sorted keys of its
// records; seeded typed texts (the first letters of a name) and records.
struct Index_t {
    Index_t(Kind_t kind, std::uint32_t records) {
        // The kind is part of the seed, so indexes of equal size still get different names:
        // 1,000,000 for a million cities, 1,000,001 for as many features.
        std::mt19937 random(records + static_cast<std::uint32_t>(kind));
        static char const* const parts[] = {"ash", "brook", "cley", "dun",  "elm",  "ford", "gate", "holm",
                                            "ing", "kirk",  "ley",  "mere", "ness", "ock",  "pool", "wick"};
        std::map<std::string, std::vector<std::uint32_t>> names;  // By key: the maps.
        std::map<std::string, std::string> texts;
        for (std::uint32_t total = 0; total < records;) {
            std::string name;
            // Five of 16 parts give 16^5 = 1,048,576 combinations, so in a million records many
            // names are drawn more than once and gather several maps.
            for (int k = 0; k < 5; ++k) name += parts[random() % std::size(parts)];
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            std::vector<std::uint32_t>& maps = names[Primary(name)];
            texts.emplace(Primary(name), name);
            std::uint32_t const map = 1 + static_cast<std::uint32_t>(random() % cMaps);
            // A map that the name already has is drawn again without counting, so total counts
            // distinct pairs of name and map. A new name has no maps yet and passes, so no name is
            // left without a record.
            if (std::find(maps.begin(), maps.end(), map) != maps.end()) continue;
            maps.push_back(map);
            ++total;
        }
        test::IndexModel_t model;
        model.sortId = 7;
        model.secondSortId = 2;
        for (std::uint32_t m = 1; m <= cMaps; ++m) {
            model.maps.push_back(m << 8);
            model.countries.records.push_back({m, 1, "Land"});
            model.states.records.push_back({m, 1, 1, "Shire"});
        }
        test::IxAccelBlock_t block{cLayout, {}};
        // Record numbers start at 1 and run in step with keys: record r has its key at keys[r -
        // 1].
        std::uint32_t next = 1;
        // The map iterates in key order, so records, accelerator entries and keys all come out
        // sorted without another pass.
        for (auto& [key, maps] : names) {
            std::sort(maps.begin(), maps.end());
            std::string const prefix = key.substr(0, 2);
            // An entry holds the first record of its prefix. The 16 parts begin with 16 different
            // letter pairs, so there are at most 16 entries, each covering about 62,500 of a
            // million records.
            if (block.entries.empty() || block.entries.back().prefix != prefix) block.entries.push_back({prefix, next});
            for (std::size_t k = 0; k < maps.size(); ++k, ++next) {
                std::string const& text = texts[key];
                // Only the first record of a run of equal names carries the mark. A name in three
                // maps gives 0x800000, 0, 0, and as streets, with the low bit added below,
                // 0x800001, 1, 1.
                std::uint32_t const start = k == 0 ? 0x800000 : 0;
                switch (kind) {
                    case Kind_t::cities:
                        model.cities.records.push_back(
                            {.map = maps[k], .index = 1, .labelOffset = start, .field16 = 1, .label = text});
                        break;
                    case Kind_t::features:
                        model.features.records.push_back({.map = maps[k], .point = 1, .mapLabel = 1, .label = text});
                        break;
                    case Kind_t::streets:
                        model.streets.records.push_back({.map = maps[k], .labelOffset = start | 1, .label = text});
                        break;
                }
                keys.push_back(key);
            }
        }
        model.accelerators = {{cLayout, 0, {block}}};
        model.cities.flags = 0x1 | 0x4 | 0x8 | 0x10 | 1 << 5;  // Index labels, run marks, the first accelerator.
        model.features.flags = 0x2 | 1 << 5;
        // The accelerator number starts at bit 2 here, but at bit 5 for cities and features.
        model.streets.flags = 0x1 | 0x2 | 1 << 2;
        test::SrtFile_t sort;
        sort.directory1 = {test::WesternTable()};
        database.Add(L"FAMILY.MDR", test::WriteIndex(model).bytes);
        database.Add(L"SORT.SRT", sort.Bytes());
        handle.database = database;
        status = MDB_mdr_open(&wa, "FAMILY", "SORT", handle);
        // A fixed seed of its own makes the picked record numbers depend on the number of keys
        // alone, not on the kind.
        std::mt19937 pick(7);
        for (int k = 0; k < cSearches; ++k) {
            auto const n = static_cast<std::uint32_t>(pick() % keys.size());
            picked.push_back(n + 1);
            // Three to six letters, more than the accelerator's two, so its entry alone can't
            // settle a search. The shortest name has 15 letters, so the cut never falls short.
            typed.push_back(keys[n].substr(0, 3 + pick() % 4));
        }
    }

    // Each typed text: the nearest city or feature, then ten steps on.
    double TypeAhead(Kind_t kind) {
        // The sum uses each result, which keeps the compiler from dropping the searches.
        std::uint64_t sum = 0;
        char text[151];
        double const seconds = bench::Seconds([&] {
            for (std::string const& t : typed) {
                auto const length = static_cast<std::uint8_t>(t.size());
                // Every kind but cities takes the feature branch, so the argument must match the
                // kind that the index was built with.
                if (kind == Kind_t::cities) {
                    MDB_mdr_city_sws_type s{.text = text, .typed_length = length, .text_size = sizeof text};
                    s.region = 0xFFFFFFFF;
                    // The nearest search comes first: the steps after it go on from the state it
                    // leaves in s, which is new for each typed text.
                    MDB_mdr_splfnd_nrst_city(&wa, t.c_str(), &s, 1);
                    for (int k = 0; k < cSteps; ++k) MDB_mdr_splfnd_nxt_city(&wa, &s, 0);
                    sum += s.current;
                } else {
                    MDB_mdr_feat_sws_type s{.text = text, .typed_length = length, .text_size = sizeof text};
                    MDB_mdr_splfnd_nrst_feat(&wa, t.c_str(), &s, 1);
                    for (int k = 0; k < cSteps; ++k) MDB_mdr_splfnd_next_feat(&wa, &s);
                    sum += s.current;
                }
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    }

    double LowerBounds() const {
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (std::string const& t : typed) {
                auto at = std::lower_bound(keys.begin(), keys.end(), t);
                // Each record has its own key, so a name in three maps takes three steps, as it
                // has three records in the index. Near the end the walk stops early.
                for (int k = 0; k < cSteps && at != keys.end(); ++k) ++at;
                sum += static_cast<std::uint64_t>(at - keys.begin());
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    }

    double Matches() {
        std::uint64_t sum = 0;
        // A name has at most one record per map, so cMaps entries hold any list. They are
        // allocated outside the timed part.
        std::vector<MDB_mdr_strt_mtch_type> entries(cMaps);
        double const seconds = bench::Seconds([&] {
            for (std::uint32_t n : picked) {
                std::uint32_t count = 0;
                MDB_mdr_get_street_mtch_list(&wa, n, entries.data(), &count, cMaps, nullptr, 0, false, nullptr, true);
                sum += count;
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    }

    double EqualRanges() const {
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (std::uint32_t n : picked) {
                // The picked numbers start at 1, hence n - 1. The width of the range is the number
                // of maps that have the name.
                auto const range = std::equal_range(keys.begin(), keys.end(), keys[n - 1]);
                sum += static_cast<std::uint64_t>(range.second - range.first);
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    }

    // Members are destroyed in reverse order, so the work area and the handle go before the
    // database they were opened on. Keep this order.
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_mdr_work_area_type wa;
    int status = -1;
    std::vector<std::string> keys;
    std::vector<std::string> typed;
    std::vector<std::uint32_t> picked;
};

Index_t& IndexOf(Kind_t kind, std::uint32_t records) {
    static std::map<std::pair<Kind_t, std::uint32_t>, std::unique_ptr<Index_t>> indexes;
    auto& index = indexes[{kind, records}];
    // Built on first use, before the caller starts timing, and kept until the program ends. The
    // pointer keeps the index at one address, so returned references stay valid as others are
    // added.
    if (!index) index = std::make_unique<Index_t>(kind, records);
    return *index;
}

// 10,000 typed texts over a million cities (features): the nearest and ten next, against std::lower_bound and ten
// increments over the sorted keys.
void CityTypeAheadAgainstLowerBound(benchmark::State& state) {
    Index_t& index = IndexOf(Kind_t::cities, 1'000'000);
    bench::Compare(
        state, 200, [&] { return index.TypeAhead(Kind_t::cities); }, [&] { return index.LowerBounds(); });
}
// Manual time makes the library use the times the benchmark reports instead of its own clock, and
// the iteration count is fixed at three.
BENCHMARK(CityTypeAheadAgainstLowerBound)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Both sides run 10,000 searches, so the ratio shows the growth with size. A linear scan would
// take about ten times as long; a binary search needs only three or four more comparisons, about
// 20 instead of 17.
void CityTypeAheadInTenTimesTheCities(benchmark::State& state) {
    Index_t& many = IndexOf(Kind_t::cities, 1'000'000);
    Index_t& few = IndexOf(Kind_t::cities, 100'000);
    bench::Compare(
        state, 3, [&] { return many.TypeAhead(Kind_t::cities); }, [&] { return few.TypeAhead(Kind_t::cities); });
}
BENCHMARK(CityTypeAheadInTenTimesTheCities)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void FeatureTypeAheadAgainstLowerBound(benchmark::State& state) {
    Index_t& index = IndexOf(Kind_t::features, 1'000'000);
    bench::Compare(
        state, 200, [&] { return index.TypeAhead(Kind_t::features); }, [&] { return index.LowerBounds(); });
}
BENCHMARK(FeatureTypeAheadAgainstLowerBound)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void FeatureTypeAheadInTenTimesTheFeatures(benchmark::State& state) {
    Index_t& many = IndexOf(Kind_t::features, 1'000'000);
    Index_t& few = IndexOf(Kind_t::features, 100'000);
    bench::Compare(
        state, 3, [&] { return many.TypeAhead(Kind_t::features); }, [&] { return few.TypeAhead(Kind_t::features); });
}
BENCHMARK(FeatureTypeAheadInTenTimesTheFeatures)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 10,000 match lists (no filter, capacity the number of maps) over a million streets, against std::equal_range.
void StreetMatchesAgainstEqualRange(benchmark::State& state) {
    Index_t& index = IndexOf(Kind_t::streets, 1'000'000);
    bench::Compare(
        state, 200, [&] { return index.Matches(); }, [&] { return index.EqualRanges(); });
}
BENCHMARK(StreetMatchesAgainstEqualRange)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The lists grow too, not just the index: a picked street's name has about two records in the
// million, but about 1.1 in the hundred thousand.
void StreetMatchesInTenTimesTheStreets(benchmark::State& state) {
    Index_t& many = IndexOf(Kind_t::streets, 1'000'000);
    Index_t& few = IndexOf(Kind_t::streets, 100'000);
    bench::Compare(
        state, 3, [&] { return many.Matches(); }, [&] { return few.Matches(); });
}
BENCHMARK(StreetMatchesInTenTimesTheStreets)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
