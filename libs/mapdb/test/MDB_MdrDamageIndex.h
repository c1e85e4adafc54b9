// The damaged search index that its damage test and its fuzz harness share: its maps, the index model they damage, and
// the open and walk of an index whose maps are served by number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "MDB_MdrWalk.h"
#include "Test_IndexWriter.h"
#include "Test_MapWriter.h"
#include "core/MDB_Open.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrWorkArea.h"

namespace mdrdamage {

// A map of the index with a few places and labels; the index's map k is served as "MAPk".
inline test::MapModel_t MapModel() {
    test::MapModel_t model;
    model.countries = {{"Alba"}};
    model.states = {{"North", 0, 1}};
    model.cities = {{"Ashford", 0, 0, 1}};
    model.postcodes = {"AB1"};
    model.extraLabels = {"High St", "Inn"};
    return model;
}

// The family's index with accelerators, a land survey and Japanese levels besides.
inline test::IndexModel_t IndexModel(bool huffman) {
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
    japan.levels = {
        {widths,
         3u,
         std::nullopt,
         {{{1, 2}, {1, 8}, {0, 3}, {0x20, 6}, {5, 8}, {6, 8}}, {{2, 2}, {2, 8}, {1, 3}, {0x10, 6}, {7, 8}, {8, 8}}}},
        {widths, 0u, 9u, {{{3, 2}, {0xFF, 8}}}}};
    model.japan = japan;
    return model;
}

// Opens "FAMILY" through the handle, which is to serve map k of the index as "MAPk", and walks, searches and matches
// it when it opens. The caller closes the work area, whether or not it opened.
inline void OpenAndWalk(MDB_mdr_work_area_type* wa, MDB_user_hndl_type& handle) {
    handle.open_map = [&handle](std::uint16_t, std::uint32_t id, MDB_work_area_tag_type& map) {
        std::string const name = "MAP" + std::to_string(id >> 8);
        return MDB_open(&map, name.c_str(), nullptr, handle);
    };
    if (MDB_mdr_open(wa, "FAMILY", nullptr, handle) == 0) {
        MDB_mdr_init_huff_tbl(wa);
        mdrwalk::Walk(wa);
        mdrwalk::Search(wa);
        mdrwalk::Match(wa);
    }
}

}  // namespace mdrdamage
