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
