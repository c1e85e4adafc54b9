// What the search-index tests share: an index written from a model, served from a maps database and opened.
#pragma once

#include <string>

#include "Test_Allocations.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrWorkArea.h"

namespace test {

// Holds everything the open index uses, so that one object's lifetime covers the database, the
// handle and the work area. A test checks status first; huffman is only set when the open returned
// 0.
struct OpenedIndex_t {
    explicit OpenedIndex_t(Bytes_t const& bytes, char const* sortName = nullptr) { Open(bytes, sortName); }
    explicit OpenedIndex_t(IndexModel_t const& model, char const* sortName = nullptr) : written(WriteIndex(model)) {
        Open(written.bytes, sortName);
    }
    // Runs before the members are destroyed, so the area is closed while the database and handle
    // still exist.
    ~OpenedIndex_t() { MDB_mdr_close(wa); }
    // wa points at the object's own area, so a member-wise copy would work on, and close, the area
    // of the object it was copied from.
    OpenedIndex_t(OpenedIndex_t const&) = delete;
    OpenedIndex_t& operator=(OpenedIndex_t const&) = delete;

    void Open(Bytes_t const& bytes, char const* sortName) {
        {
            // The inner scope ends the guard before the open, so it covers only the copying of the
            // bytes.
            Unwatched_t const copying;
            database.Add(L"FAMILY.MDR", bytes);
        }
        handle.database = database;
        status = MDB_mdr_open(wa, "FAMILY", sortName, handle);
        if (status == 0) huffman = MDB_mdr_init_huff_tbl(wa);
    }

    MemoryMapsDatabase_t database;
    WrittenIndex_t written;
    MDB_user_hndl_type handle;
    MDB_mdr_work_area_type area;
    MDB_mdr_work_area_type* wa = &area;
    int status = -1;
    int huffman = -1;
};

}  // namespace test

#include "MDB_TestMap.h"
#include "Test_MapWriter.h"
#include "core/MDB_Open.h"

namespace test {

// An index with its maps: map record number k (from 1) is the map written from maps[k − 1], named "MAPk", and the
// index's open-map callback opens it by its id in the index.
struct IndexFamily_t {
    // With sort file bytes the index opens them as its collation file.
    IndexFamily_t(IndexModel_t const& model, std::vector<MapModel_t> const& maps, Bytes_t const& sort = {})
        : written(WriteIndex(model)) {
        // The map ids come from the model: maps[k] answers to model.maps[k].
        Open(written.bytes, maps, model.maps, sort);
    }
    // An index written elsewhere, over maps whose ids are `ids`.
    IndexFamily_t(Bytes_t const& index, std::vector<MapModel_t> const& maps, std::vector<std::uint32_t> const& ids) {
        Open(index, maps, ids, {});
    }
    // Over maps given by their subfiles (by extension), such as maps with a road network.
    IndexFamily_t(IndexModel_t const& model, std::vector<std::map<std::string, Bytes_t>> const& maps)
        : written(WriteIndex(model)) {
        OpenFiles(written.bytes, maps, model.maps, {});
    }
    IndexFamily_t(Bytes_t const& index, std::vector<std::map<std::string, Bytes_t>> const& maps,
                  std::vector<std::uint32_t> const& ids) {
        OpenFiles(index, maps, ids, {});
    }
    ~IndexFamily_t() { MDB_mdr_close(wa); }
    IndexFamily_t(IndexFamily_t const&) = delete;
    IndexFamily_t& operator=(IndexFamily_t const&) = delete;

    void Open(Bytes_t const& index, std::vector<MapModel_t> const& maps, std::vector<std::uint32_t> const& ids,
              Bytes_t const& sort) {
        std::vector<std::map<std::string, Bytes_t>> files;
        for (MapModel_t const& model : maps) {
            WrittenMap_t map = WriteMap(model);
            // Both parts are moved out of the written map; labels grows in step with files, so
            // labels[k] belongs to maps[k].
            files.push_back(std::move(map.subfiles));
            labels.push_back(std::move(map.labels));
        }
        OpenFiles(index, files, ids, sort);
    }
    // All constructors end here. The files are added before the handle is given the database, and
    // the callback is set before MDB_mdr_open receives the handle.
    void OpenFiles(Bytes_t const& index, std::vector<std::map<std::string, Bytes_t>> const& maps,
                   std::vector<std::uint32_t> const& ids, Bytes_t const& sort) {
        {
            Unwatched_t const copying;
            database.Add(L"FAMILY.MDR", index);
            if (!sort.empty()) database.Add(L"SORT.SRT", sort);
            for (std::size_t k = 0; k < maps.size(); ++k) {
                std::string const name = "MAP" + std::to_string(k + 1);
                for (auto const& [extension, bytes] : maps[k]) {
                    database.Add(
                        std::wstring(name.begin(), name.end()) + std::wstring(extension.begin(), extension.end()),
                        bytes);
                }
                // at() throws when there are fewer ids than maps. If an id is repeated, the later
                // map replaces the earlier name.
                names[ids.at(k)] = name;
            }
        }
        handle.database = database;
        // Captures this, so the object must stay where it was built. Each call counts in opened,
        // even when the id is unknown and the result is 1.
        handle.open_map = [this](std::uint16_t, std::uint32_t id, MDB_work_area_tag_type& map) {
            ++opened;
            auto const found = names.find(id);
            return found == names.end() ? 1 : MDB_open(&map, found->second.c_str(), nullptr, handle);
        };
        status = MDB_mdr_open(wa, "FAMILY", sort.empty() ? nullptr : "SORT", handle);
        if (status == 0) huffman = MDB_mdr_init_huff_tbl(wa);
    }

    MemoryMapsDatabase_t database;
    WrittenIndex_t written;
    std::map<std::uint32_t, std::string> names;
    std::vector<std::map<std::string, std::uint32_t>> labels;  // Of each map.
    MDB_user_hndl_type handle;
    MDB_mdr_work_area_type area;
    MDB_mdr_work_area_type* wa = &area;
    int opened = 0;
    int status = -1;
    int huffman = -1;
};

// The three maps of the family index: Alba with North (map 1), Alba with North and South (map 2), Borea with East.
inline std::vector<MapModel_t> FamilyMaps() {
    std::vector<MapModel_t> maps(3);
    maps[0].countries = {{"Alba"}};
    maps[0].states = {{"North", 0, 1}};
    maps[0].cities = {{"Ashford", 0, 0, 1}, {"Cley", 0, 0, 1}};
    maps[1].countries = {{"Alba"}};
    maps[1].states = {{"North", 0, 1}, {"South", 0, 1}};
    maps[1].cities = {{"Ashford", 0, 0, 1}, {"Ashford", 0, 0, 2}};
    maps[2].countries = {{"Borea"}};
    maps[2].states = {{"East", 0, 1}};
    maps[2].cities = {{"Brook", 0, 0, 1}};
    maps[0].postcodes = {"AB1"};
    for (MapModel_t& map : maps) {
        // All three maps get the same texts, because LinkedIndex finds the label offsets by text
        // and its at() throws for one that is missing.
        map.extraLabels = {"High St", "Quay", "Le\x1EMill Rd", "Inn", "Old Inn", "New Inn", "Mill", "Tower", "Shed"};
        map = OneSubdivision(map);
    }
    return maps;
}

// The family index with the map label ids of its maps.
inline IndexModel_t LinkedIndex(std::vector<MapModel_t> const& maps) {
    std::vector<std::map<std::string, std::uint32_t>> labels;
    // Writing a map is what fixes its label offsets, so the index fits only maps written from the
    // same models.
    for (MapModel_t const& map : maps) labels.push_back(WriteMap(map).labels);
    IndexModel_t m = FamilyIndex();
    auto const label = [&](std::uint32_t map, std::string const& text) { return labels.at(map - 1).at(text); };
    for (auto& c : m.countriesByName.records) c.mapLabel = label(c.map, c.map == 3 ? "Borea" : "Alba");
    // In the order of statesByName.records, one name for each record.
    std::string const stateNames[] = {"East", "North", "North", "South"};
    for (std::size_t k = 0; k < m.statesByName.records.size(); ++k) {
        m.statesByName.records[k].mapLabel = label(m.statesByName.records[k].map, stateNames[k]);
    }
    // Bit 23 of the old value is kept and the rest replaced: 0x800010 with a label at 0x25 becomes
    // 0x800025.
    for (auto& c : m.cities.records) c.labelOffset = (c.labelOffset & 0x800000) | label(c.map, c.label);
    // The text has to change before the loop below, which looks the offset up by it.
    m.streets.records[2].label = m.stateLocalities.records[0].label = "Le\x1EMill Rd";
    for (auto* section : {&m.streets, &m.stateLocalities}) {
        for (auto& s : section->records) s.labelOffset = (s.labelOffset & 0x800000) | label(s.map, s.label);
    }
    for (auto& f : m.features.records) f.mapLabel = label(f.map, f.label);
    // Set after the loop, which would overwrite it.
    m.features.records[2].mapLabel = 0x400001;
    m.featureExtras.records[0].mapLabel = label(3, "Shed");
    m.postcodes.records[0].id = 1;
    // The literals are split after each escape, since the next letter is a hex digit: "\x08B" in
    // one piece would be the single character 0x8B.
    m.extraLabels = {
        "A\x08"
        "B\x1A"
        "C\x7F"
        "D\x01"
        "E\x1B"
        "F"};
    return m;
}

}  // namespace test
