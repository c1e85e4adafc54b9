// What the search-index tests share: an index written from a model, served from a maps database and opened.
#pragma once

#include <string>

#include "MDB_MdrOpen.h"
#include "MDB_MdrWorkArea.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"

namespace test {

struct OpenedIndex_t {
    explicit OpenedIndex_t(Bytes_t const& bytes, char const* sortName = nullptr) { Open(bytes, sortName); }
    explicit OpenedIndex_t(IndexModel_t const& model, char const* sortName = nullptr) : written(WriteIndex(model)) {
        Open(written.bytes, sortName);
    }
    ~OpenedIndex_t() { MDB_mdr_close(wa); }
    OpenedIndex_t(OpenedIndex_t const&) = delete;
    OpenedIndex_t& operator=(OpenedIndex_t const&) = delete;

    void Open(Bytes_t const& bytes, char const* sortName) {
        database.Add(L"FAMILY.MDR", bytes);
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

#include "MDB_Open.h"
#include "Test_MapWriter.h"

namespace test {

// An index with its maps: map record number k (from 1) is the map written from maps[k − 1], named "MAPk", and the
// index's open-map callback opens it by its id in the index.
struct IndexFamily_t {
    IndexFamily_t(IndexModel_t const& model, std::vector<MapModel_t> const& maps) : written(WriteIndex(model)) {
        database.Add(L"FAMILY.MDR", written.bytes);
        for (std::size_t k = 0; k < maps.size(); ++k) {
            WrittenMap_t map = WriteMap(maps[k]);
            std::string const name = "MAP" + std::to_string(k + 1);
            for (auto const& [extension, bytes] : map.subfiles) {
                database.Add(std::wstring(name.begin(), name.end()) + std::wstring(extension.begin(), extension.end()),
                             bytes);
            }
            names[model.maps.at(k)] = name;
            labels.push_back(map.labels);
        }
        handle.database = database;
        handle.open_map = [this](std::uint16_t, std::uint32_t id, MDB_work_area_tag_type& map) {
            ++opened;
            auto const found = names.find(id);
            return found == names.end() ? 1 : MDB_open(&map, found->second.c_str(), nullptr, handle);
        };
        status = MDB_mdr_open(wa, "FAMILY", nullptr, handle);
        if (status == 0) huffman = MDB_mdr_init_huff_tbl(wa);
    }
    ~IndexFamily_t() { MDB_mdr_close(wa); }
    IndexFamily_t(IndexFamily_t const&) = delete;
    IndexFamily_t& operator=(IndexFamily_t const&) = delete;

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

}  // namespace test
