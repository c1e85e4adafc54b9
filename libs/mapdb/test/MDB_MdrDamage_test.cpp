#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrOpen.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrTestIndex.h"
#include "MDB_MdrWalk.h"
#include "MDB_Open.h"
#include "MDB_TestMap.h"

namespace {

using mdrwalk::Match;
using mdrwalk::Search;
using mdrwalk::Walk;

// A header that counts 268 million features over a file of 246 bytes, whose few feature records follow each other in
// a cycle: the chain ends in a failure once it has taken as many steps as the file holds records.
TEST(MdrDamage, AFeatureChainIsWalkedNoFurtherThanTheFileHoldsRecords) {
    test::Bytes_t const bytes = test::Hex(
        "f7 00 54 41 4c 44 45 58 20 4d 44 52 01 00 00 00 00 0f 01 00 00 e4 04 01 00 00 00 00 00 a8 02 00 00"
        " 18 00 00 00 08 00 03 00 4e 6f 72 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 c0 02 00 00 30 00 00 00 08 00 10 1c 00 00"
        " e8 02 00 00 12 00 00 00 01 00 00 00 00 00 00 d1 00 00 28 00 00 00 0a 00 a3 0a 00 00 00 00 00 00 00"
        " 00 00 00 00 00 00 00 00 00 22 03 00 00 06 00 00 00 02 00 00 0e 00 00 ff 0b 00 00 0a 00 00 00 00 00"
        " 00 00 00 00 00 00 50 00 f9 ff 10 00 03 4c 00 00 00 00 00 00 00 00 05 00 00 03 00 00 00 01 00 00 00"
        " 00 00 4d 05 00 00 01 00 00 00 00 00 4d 05 00 00 05 00 00 00 00 00 09 00 cd 00 00 00 0b 05 00 00 08"
        " 00 00 00 00 10 33 03 00 ea 32 00 f0 00 00 10");
    test::MemoryMapsDatabase_t database;
    database.Add(L"FAMILY.MDR", bytes);
    MDB_user_hndl_type handle{.database = database};
    MDB_mdr_work_area_type wa;
    ASSERT_EQ(MDB_mdr_open(&wa, "FAMILY", nullptr, handle), 0);
    ASSERT_GT(wa.mdr.values.tables[MDB_MDR_FEATURES].count, 1u << 27);
    auto const start = std::chrono::steady_clock::now();
    MDB_mdr_ufeat_type feature;
    EXPECT_EQ(MDB_mdr_get_feat_ex(&wa, &feature, 1, true), 1);  // Record 1 is on the cycle.
    for (std::uint32_t n = 2; n <= 4; ++n) EXPECT_LE(MDB_mdr_get_feat_ex(&wa, &feature, n, true), 1) << n;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    MDB_mdr_close(&wa);
}

// The largest buffer allocated whole while an index is read: the work area of the map that a label is loaded from.
// The maps have no routing nodes, so no node caches.
constexpr std::size_t cIndexBuffers = sizeof(MDB_work_area_tag_type);

// Its maps are whole: map k of the index is served as "MAPk", each with a few places and labels.
TEST(MdrDamage, ADamagedIndexIsOpenedAndWalkedWithoutHarm) {
    test::MemoryMapsDatabase_t maps;
    for (int k = 1; k <= 3; ++k) {
        test::MapModel_t model;
        model.countries = {{"Alba"}};
        model.states = {{"North", 0, 1}};
        model.cities = {{"Ashford", 0, 0, 1}};
        model.postcodes = {"AB1"};
        model.extraLabels = {"High St", "Inn"};
        for (auto const& [extension, bytes] : test::WriteMap(test::OneSubdivision(model)).subfiles) {
            maps.Add(L"MAP" + std::to_wstring(k) + std::wstring(extension.begin(), extension.end()), bytes);
        }
    }
    for (bool const huffman : {false, true}) {
        test::IndexModel_t model = test::FamilyIndex();
        if (huffman) model.labels = test::IndexLabels_t::huffman;
        model.cities.flags = (model.cities.flags & ~0x10u) | 1 << 5;  // Matches by names; the first accelerator.
        model.streetIndex.flags = 2 << 8;
        model.streetIndex.records = {{"HI", 1}, {"QU", 4}};
        model.featureIndex.flags = 1 << 8;
        model.featureIndex.records = {{"I", 1}, {"M", 2}, {"T", 3}};
        model.subclasses.records = {{0x4541, {0x81, 0x02}}, {0x4560, {0x83}}};
        std::uint16_t const layout = 1 | (2 - 2 + 1) << 3 | 1 << 8;
        model.accelerators = {{layout, 0, {{layout, {{"AS", 1}, {"BR", 4}}}}},
                              {0x8000, 0, {{layout, {{"LE", 0}}}, {layout, {{"HI", 0}, {"QU", 2}}}}}};
        model.spelledStates.flags |= (1 << 3) | 0x20;
        model.spelledStates.records[1].accelStart = 3;
        for (auto& s : model.spelledStates.records) s.accelFlags = layout;
        std::map<std::string, std::uint32_t> const labels = test::WriteIndex(model).labels;
        test::IxSurvey_t survey;
        survey.levels[0] = {1, std::nullopt, {{{labels.at("Alba"), 24}, {1, 7}, {1, 2}, {2, 1}, {1, 1}}}};
        survey.levels[1] = {0, std::nullopt, {{{1, 1}, {2, 2}, {3, 9}, {1, 1}}}};
        survey.levels[2] = {0, std::nullopt, {{{1, 1}, {2, 2}, {1, 1}, {4, 9}, {1, 1}}}};
        survey.levels[3] = {0, std::nullopt, {{{5, 10}, {1, 1}}}};
        survey.levels[4] = {0, std::nullopt, {{{1, 2}, {1, 24}, {2, 24}, {3, 24}, {4, 24}, {1, 1}}}};
        model.survey = survey;
        // Japanese levels of a short record, of an overlong one, and with a coordinate that loads a map.
        test::IxJapan_t japan{0, huffman ? 12u : 28u};
        std::uint32_t const widths = 2u | 8u << 6 | 8u << 12 | 3u << 18 | 6u << 24 | 1u << 31;
        japan.levels = {{widths,
                         3u,
                         std::nullopt,
                         {{{1, 2}, {1, 8}, {0, 3}, {0x20, 6}, {5, 8}, {6, 8}},
                          {{2, 2}, {2, 8}, {1, 3}, {0x10, 6}, {7, 8}, {8, 8}}}},
                        {widths, 0u, 9u, {{{3, 2}, {0xFF, 8}}}}};
        model.japan = japan;
        test::Bytes_t const bytes = test::WriteIndex(model).bytes;
        test::ForEachDamagedWithin(bytes, 300, cIndexBuffers, [&](test::Bytes_t const& damaged) {
            test::MemoryMapsDatabase_t database;
            {
                test::Unwatched_t const copying;
                database = maps;
                database.Add(L"FAMILY.MDR", damaged);
            }
            MDB_user_hndl_type handle{.database = database};
            handle.open_map = [&handle](std::uint16_t, std::uint32_t id, MDB_work_area_tag_type& map) {
                std::string const name = "MAP" + std::to_string(id >> 8);
                return MDB_open(&map, name.c_str(), nullptr, handle);
            };
            MDB_mdr_work_area_type wa;
            if (MDB_mdr_open(&wa, "FAMILY", nullptr, handle) == 0) {
                MDB_mdr_init_huff_tbl(&wa);
                Walk(&wa);
                Search(&wa);
                Match(&wa);
            }
            EXPECT_EQ(wa.current_map.get(), nullptr);
            MDB_mdr_close(&wa);
        });
    }
}

}  // namespace
