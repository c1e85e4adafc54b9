// What the route search gives on a generated network stays what it was, to the byte: a change that only makes the
// search faster must leave every route, status and statistics record as it found them (all but the cache counts,
// which count what reaches the readers' caches), in both NOD formats, with room to spare and in a buffer so small that
// the lists evict and run out; and so it stays when the room of the search's helpers beside the buffer fills early.
#include <gtest/gtest.h>

#include "MDB_RouteProbe.h"

namespace {

TEST(RouteProbe, EveryRouteAndStatusStaysAsItWas) {
    test::NetworkModel_t const model = test::GenerateNetwork({.nodes = 30000, .seed = 5});
    auto const defaults = [] {
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        return cfg;
    };
    MDB_rte_cfg_type const byDefault = defaults();
    MDB_rte_cfg_type plainShortest = defaults();
    plainShortest.fastest = 0, plainShortest.turn_cost = 0, plainShortest.prefer_major = 0;
    plainShortest.spd_drop_cost = 0, plainShortest.lyr_cfg = 4, plainShortest.max_lyr = 0;
    plainShortest.cat_pref[0] = plainShortest.cat_pref[1] = plainShortest.cat_pref[2] = 64;
    struct {
        char const* name;
        MDB_rte_cfg_type const& cfg;
        std::uint32_t buffer;
        std::uint64_t digest[2];  // Format 1, format 2.
    } const cases[] = {
        {"default", byDefault, 16u << 20, {0x073B085D52D1574EULL, 0xC64BB3AAA8CF7ABFULL}},
        {"default, tight", byDefault, 96u << 10, {0xD5D633A1EBD0797AULL, 0x690302F7C745DAD2ULL}},
        {"plain shortest", plainShortest, 1u << 20, {0xE7AB220C84E7B763ULL, 0x9D3AF63A66770A10ULL}},
    };
    for (int format : {1, 2}) {
        test::RoutePairs_t pairs(model, format, 12);
        ASSERT_EQ(pairs.status, 0);
        // No cap; a room that the closed lists' index and the node memo fill part-way through each search.
        for (std::size_t room : {static_cast<std::size_t>(-1), std::size_t{160} << 10}) {
            rte_limit_search_room(room);
            for (auto const& c : cases) {
                EXPECT_EQ(test::ProbeRoutes(pairs, c.cfg, c.buffer).digest, c.digest[format - 1])
                    << c.name << ", format " << format << ", room " << room;
            }
        }
        rte_limit_search_room(static_cast<std::size_t>(-1));
    }
}

}  // namespace
