// What the route search gives on a generated network stays what it was, to the byte: a change that only makes the
// search faster must leave every route, status, statistics record and cache count as it found them, in both NOD
// formats, with room to spare and in a buffer so small that the lists evict and run out.
#include <gtest/gtest.h>

#include "MDB_RouteProbe.h"

namespace {

TEST(RouteProbe, EveryRouteAndCountStaysAsItWas) {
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
        {"default", byDefault, 16u << 20, {0xC9846A105503CE41ULL, 0x8674E8FFBE84E918ULL}},
        {"default, tight", byDefault, 96u << 10, {0x34821B5831C139C1ULL, 0x0D1900B2A7E23C73ULL}},
        {"plain shortest", plainShortest, 1u << 20, {0xCD9A00D3A4E8CF85ULL, 0xFCDE882D90A357CBULL}},
    };
    for (int format : {1, 2}) {
        test::RoutePairs_t pairs(model, format, 12);
        ASSERT_EQ(pairs.status, 0);
        for (auto const& c : cases) {
            EXPECT_EQ(test::ProbeRoutes(pairs, c.cfg, c.buffer).digest, c.digest[format - 1])
                << c.name << ", format " << format;
        }
    }
}

}  // namespace
