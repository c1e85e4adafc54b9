// What the trimmer tests share: a family index with record-number blocks, opened, and a place for outputs.
#pragma once

#include <cstdint>
#include <string>

#include "MDB_MdrTestIndex.h"
#include "MDR_Trimmer.h"
#include "Test_Files.h"

namespace mdrtest {

// The family index with the blocks that say which records each map owns, and its feature types listed.
inline test::IndexModel_t TrimmableIndex() {
    test::IndexModel_t model = test::FamilyIndex();
    model.mapsFlags |= 1;
    model.typeLists[0].records = {{0x2A}, {0x2B}};
    model.typeLists[1].records = {{0x2F}};
    model.typeLists[2].records = {{0x2A, 0x01}, {0x2A, 0x02}, {0x2B, 0x00}};
    model.typeLists[3].records = {{0x2F, 0x05}};
    model.typeLists[4].records = {{0x2A}};
    // The feature headers name their groups: 2, 3 and 7 hold the types 0x2A, 0x2B and 0x2F.
    model.featureHeaders.records = {{2, 1}, {3, 4}, {7, 5}};
    // The cities name their map-local states, so that their regions come from the index alone.
    model.cities.flags |= 0x4;
    std::uint32_t const states[] = {1, 1, 2, 1, 1};
    for (std::size_t k = 0; k < model.cities.records.size(); ++k) model.cities.records[k].field16 = states[k];
    return model;
}

// The trimmable index with a chain of three linked features, a feature index that names every feature, phone
// numbers with their index and a land survey besides.
inline test::IndexModel_t FullIndex() {
    test::IndexModel_t model = TrimmableIndex();
    model.features.records[0].next = 4;  // Inn, Old Inn, New Inn.
    model.featureIndex.flags = 2 << 8;   // Keys of 2 bytes, every one written.
    model.featureIndex.records = {{"IN", 1}, {"MI", 2}, {"TO", 3}, {"OL", 4}, {"NE", 5}};
    // Phone records of a key of 8 bits, a field of 3, the map in 2, two fields of 5 and one bit more.
    model.word616 = 5;
    model.phones.emplace();
    model.phones->flags = 8 << 5 | 3 << 11 | 2 << 24;
    model.phones->records = {{{0x41, 8}, {1, 3}, {1, 2}, {3, 5}, {4, 5}, {1, 1}},
                             {{0x42, 8}, {2, 3}, {3, 2}, {5, 5}, {6, 5}},
                             {{0x43, 8}, {3, 3}, {2, 2}, {7, 5}, {8, 5}, {1, 1}}};
    model.phones->index = {0, 2, 3, 1};
    model.survey.emplace();
    model.survey->levels[0].records = {{{1, 4}, {2, 4}}};
    return model;
}

// The fuller index with about 300 features, cities and streets, so that keeping map 1, or maps 1 and 2, keeps 255
// or 256 features (and streets), and maps 1 and 3, or 1 and 2, keep 255 or 256 cities: every field narrows or
// widens across those counts.
inline test::IndexModel_t WideIndex() {
    test::IndexModel_t model = FullIndex();
    for (std::uint32_t k = 0; k < 252; ++k) {
        std::string const n = std::to_string(1000 + k).substr(1);
        model.features.records.push_back(
            {.map = 1, .point = 0x100 + k, .mapLabel = 0x100 + k, .city = 1, .label = "Pub " + n, .languageByte = 1});
        auto const feature = static_cast<std::uint32_t>(model.features.records.size());
        model.featureGroups.push_back({5, feature});
    }
    for (std::uint32_t k = 0; k < 252; ++k) {
        std::string const n = std::to_string(1000 + k).substr(1);
        model.cities.records.push_back({.map = 1,
                                        .index = 3 + k,
                                        .labelOffset = 0x800000 | (0x100 + k),
                                        .field16 = 1,
                                        .label = "Town " + n,
                                        .spelled = 2});
    }
    for (std::uint32_t k = 0; k < 253; ++k) {
        std::string const n = std::to_string(1000 + k).substr(1);
        model.streets.records.push_back(
            {.map = 1, .labelOffset = 0x800000 | (0x100 + k), .label = "Way " + n, .prefix = 0, .parts = 1});
    }
    return model;
}

// The source line of the trimmer's error that `action` raises, 0 for none; Assert_t answers its negative.
template <typename Action_t>
int Failure(Action_t&& action) {
    try {
        action();
    } catch (mdr::Assert_t const& error) {
        return -int{error.Line()};
    } catch (mdr::Exception_t const& error) {
        return error.Line();
    }
    return 0;
}

inline std::uint32_t Le32(test::Bytes_t const& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 | std::uint32_t{bytes.at(at + 3)} << 24;
}

inline void Put32(test::Bytes_t& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes.at(at + k) = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace mdrtest
