/*
 * Checks that Huffman tables are loaded by number from a section behind the RGN header, and that
 * table 1 is kept in the work area while table 2 goes to the caller's scratch table. The same map
 * is opened once as a single VMP file and once as separate subfiles. A kept table is valid only
 * until the map is closed.
 */
#include <gtest/gtest.h>

#include "Test_MapBytes.h"
#include "Test_MapFiles.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_HuffmanTables.h"
#include "core/MDB_Open.h"

namespace {

using test::Bytes_t;
using test::operator+;

TEST(MapHuffmanTables, LoadsTablesByNumberAndKeepsTheFirstTwo) {
    auto const first = test::HuffmanCode_t::FromLengths({{'a', 1}, {0, 1}});
    auto const second = test::HuffmanCode_t::FromLengths({{'x', 2}, {'y', 2}, {'z', 2}, {0, 2}});
    auto const third = test::HuffmanCode_t::FromLengths({{'q', 1}, {0, 1}});
    test::ByteWriter_t section;
    for (auto const* code : {&first, &second, &third}) {
        Bytes_t const table = code->Table();
        section.Append(test::Vs(static_cast<std::uint32_t>(table.size()), code == &second ? 3 : 0));
        section.Append(table);
    }
    section.Append(test::Vs(40));  // A fourth table that the section does not hold.
    test::TestMap_t map;
    map.rgn = test::SubfileHeader_t("RGN", 125);
    // The header is 125 bytes long, so the section appended to it starts at offset 125; its length
    // goes in at 117.
    map.rgn.Put(113, 125, 4).Put(117, static_cast<std::uint32_t>(section.Size()), 4);
    for (bool vmp : {false, true}) {
        auto subfiles = map.Subfiles();
        subfiles[".RGN"] = map.rgn.Bytes() + section.Bytes();
        test::MemoryMapsDatabase_t database(vmp);
        if (vmp) {
            database.Add(L"M.VMP", test::PackVmp(subfiles));
        } else {
            for (auto const& [extension, bytes] : subfiles)
                database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
        }
        MDB_user_hndl_type handle;
        handle.database = database;
        MDB_work_area_tag_type wa;
        ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
        MDB_huffman_tbl_type scratch;
        MDB_huffman_tbl_type const* table = nullptr;
        // Neither 0 nor 1, so both answers below must have been written by the call.
        std::uint8_t kept = 9;
        ASSERT_EQ(mdb_get_huffman_buffer(&wa, 1, &kept, &scratch, &table), 0);
        EXPECT_EQ(kept, 1);
        EXPECT_EQ(table, &wa.rgn.huffman[1]);
        // Codes of equal length are ordered by symbol, which puts 0 before the letters.
        EXPECT_EQ(table->symbols, (std::vector<std::uint32_t>{0, 'x', 'y', 'z'}));
        ASSERT_EQ(mdb_get_huffman_buffer(&wa, 2, &kept, &scratch, &table), 0);
        EXPECT_EQ(kept, 0);
        EXPECT_EQ(table, &scratch);
        EXPECT_EQ(table->symbols, (std::vector<std::uint32_t>{0, 'q'}));
        // Table 3 has a size of 40 but no bytes, and table 4 not even a size; both give status 1.
        EXPECT_EQ(mdb_get_huffman_buffer(&wa, 3, &kept, &scratch, &table), 1);
        EXPECT_EQ(mdb_get_huffman_tbl(&wa, 4, &scratch), 1);
        MDB_huffman_tbl_type loaded;
        ASSERT_EQ(mdb_get_huffman_tbl(&wa, 0, &loaded), 0);
        EXPECT_EQ(loaded.longest, 1);
        MDB_close(&wa);
        EXPECT_EQ(wa.rgn.huffman[1].longest, 0);  // Closing releases the tables it kept.
    }
}

}  // namespace
