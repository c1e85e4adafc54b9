// House-number address search on a generated map of over 100,000 streets, against a linear scan of the model's
// ranges that answers the same queries.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Ratio.h"
#include "Test_AddressNetwork.h"
#include "Test_MapsDatabase.h"
#include "address/MDB_AddressSearch.h"
#include "core/MDB_Open.h"

namespace {

constexpr int cQueries = 10000;
constexpr std::uint16_t cResults = 4;

// One query in the forms that both sides need: text for the search, number for the scan, and link
// as an index into the model's links, from which each side takes the street.
struct Query_t {
    std::uint32_t link;  // Whose street is asked for.
    std::int32_t number;
    std::string text;
};

// A map of 225 × 225 nodes (100,800 links, each a street of its own) with format-2 routing data.
struct AddressBenchMap_t {
    AddressBenchMap_t() : model(test::AddressNetwork(225, 225, 17, 1)) {
        files = test::WriteAddressMap(model, 2, false);
        // The subfiles share the base name ADR, which MDB_open gets below, so they are all added
        // before the open.
        for (auto const& [extension, bytes] : files.subfiles) {
            database.Add(L"ADR" + std::wstring(extension.begin(), extension.end()), bytes);
        }
        handle.database = database;
        status = MDB_open(&wa, "ADR", nullptr, handle);
        std::mt19937 random(3);
        while (queries.size() < cQueries) {
            auto const link = static_cast<std::uint32_t>(random() % model.links.size());
            test::NetLink_t const& l = model.links[link];
            // Links without addresses are drawn again, so the loop ends only for a model that has
            // some.
            if (!l.address) continue;
            // The side is drawn at random. Adding 7 flips the parity of first and adding 14 keeps
            // it: from 100 come 100, 107 and 114. A side with parity 0 has no numbers of its own,
            // so its query asks for 10.
            test::AddressSide_t const& side = l.address->ranges[0].sides[random() % 2];
            // Numbers in a range, beyond it and of the other parity.
            std::int32_t const number =
                side.parity == 0 ? 10 : side.first + static_cast<std::int32_t>(random() % 3) * 7;
            queries.push_back({link, number, std::to_string(number)});
        }
        streets.reserve(model.links.size());
        for (test::NetLink_t const& l : model.links) streets.push_back(l.name);
    }
    // Runs before the members are destroyed, so the database is still there while the map closes.
    ~AddressBenchMap_t() { MDB_close(&wa); }

    test::NetworkModel_t model;
    test::AddressMapFiles_t files;
    std::vector<std::string> streets;
    std::vector<Query_t> queries;
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    int status = -1;
};

// The scan's answer for one side: the distance of the wanted number from it (0 inside with its parity), or none.
std::uint32_t Distance(test::AddressSide_t const& side, std::int32_t v, std::int32_t* number) {
    if (side.parity == 0) return 0xFFFFFFFF;
    // first may be the larger end, so the ends are put in order.
    std::int32_t const low = std::min(side.first, side.last), high = std::max(side.first, side.last);
    if (v < low) return *number = low, static_cast<std::uint32_t>(low - v);
    if (v > high) return *number = high, static_cast<std::uint32_t>(v - high);
    // Parity 3 takes both kinds, 1 takes even numbers and the remaining value odd ones. On an even
    // side from 100 to 198, 107 has the wrong parity, so the answer is 106 at distance 1. v - 1
    // stays in the range as long as low has the side's parity.
    bool const right = side.parity == 3 || (side.parity == 1) == (v % 2 == 0);
    *number = right ? v : v - 1;
    return right ? 0 : 1;
}

void AddressSearchAgainstAScan(benchmark::State& state) {
    static AddressBenchMap_t map;
    state.counters["streets"] = static_cast<double>(map.model.links.size());
    std::uint64_t found = 0, agree = 0;
    auto const search = [&] {
        found = agree = 0;
        std::vector<MDB_ainfo_type> results(cResults);
        MDB_uline_type line;
        return bench::Seconds([&] {
            for (Query_t const& q : map.queries) {
                // The label lookup counts towards the search's time; at() throws for a street
                // without a label.
                MDB_dsrd_adr_type const dsrd{.text = q.text.c_str(),
                                             .lbl_id = map.files.labels.at(map.model.links[q.link].name)};
                if (MDB_adr_srch(&map.wa, &dsrd, &line, 256, results.data(), cResults, 0, nullptr, 0) == 0 &&
                    results[0].num >= 0)
                    ++found;
                agree += results[0].lnk == map.files.net.linkIds[q.link] ? 1 : 0;
            }
        });
    };
    std::uint64_t scanned = 0;
    auto const scan = [&] {
        scanned = 0;
        return bench::Seconds([&] {
            for (Query_t const& q : map.queries) {
                std::string const& wanted = map.streets[q.link];
                std::uint32_t best = 0xFFFFFFFF;
                std::int32_t number = 0;
                for (std::size_t l = 0; l < map.model.links.size(); ++l) {
                    // This runs for all 100,800 links in each of the 10,000 queries, about a
                    // billion name comparisons a scan.
                    if (map.streets[l] != wanted || !map.model.links[l].address) continue;
                    for (test::AddressRange_t const& r : map.model.links[l].address->ranges) {
                        for (test::AddressSide_t const& side : r.sides) {
                            std::int32_t n = 0;
                            std::uint32_t const d = Distance(side, q.number, &n);
                            // Strictly less, so the first of several equally near sides wins.
                            if (d < best) best = d, number = n;
                        }
                    }
                }
                // The sum gives the scan a result that DoNotOptimize uses below, so the compiler
                // can't drop the work.
                scanned += best != 0xFFFFFFFF ? static_cast<std::uint32_t>(number) : 0;
            }
        });
    };
    bench::Compare(state, 0.25, search, scan);
    state.counters["found"] = static_cast<double>(found);
    state.counters["agree"] = static_cast<double>(agree);
    benchmark::DoNotOptimize(scanned);
}
BENCHMARK(AddressSearchAgainstAScan)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
