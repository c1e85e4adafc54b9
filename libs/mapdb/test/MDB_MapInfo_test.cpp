/*
 * Writes a one-map database in memory, opens it and compares the summary from MDB_get_map_info
 * with the header values put into the model. The test runs twice, without and with a fixed date,
 * and the second run also adds a marine subfile.
 */
#include <gtest/gtest.h>

#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_MapInfo.h"
#include "core/MDB_Open.h"

namespace {

TEST(MapInfo, SummaryOfTheHeaders) {
    for (bool fixed : {false, true}) {
        test::MapModel_t model = test::GridModel(1, 0);
        model.mapFlags = 0xFFFF;
        model.dateWord = 0x1234;
        model.series = 77;
        model.fixedDate = fixed;
        test::MemoryMapsDatabase_t database;
        for (auto const& [extension, bytes] : test::WriteMap(model).subfiles) {
            database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
        }
        if (fixed) database.Add(L"M.MAR", test::Bytes("marine"));
        MDB_user_hndl_type handle;
        handle.database = database;
        MDB_work_area_tag_type wa;
        MDB_map_info_type info;
        // Asked before MDB_open has run on the work area, the summary must fail with 1.
        EXPECT_EQ(MDB_get_map_info(&wa, &info, 0, nullptr), 1);
        ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
        ASSERT_EQ(MDB_get_map_info(&wa, &info, 0, nullptr), 0);
        // Levels 0 (24 bits) and 3 (18 bits); level 2 is not searched.
        EXPECT_EQ(info.level_count, 2);
        EXPECT_EQ(info.resolutions[0], 24);
        EXPECT_EQ(info.resolutions[1], 18);
        EXPECT_EQ(info.bbox, (MDB_bbox_type_tag{model.box.north, model.box.east, model.box.south, model.box.west}));
        EXPECT_EQ(info.series, fixed ? 11 : 77);
        EXPECT_EQ(info.date_word, 0x1234);
        // The model sets all sixteen flag bits, but the summary keeps bits 5, 12 and 13: 0x20 +
        // 0x1000 + 0x2000 = 0x3020.
        EXPECT_EQ(info.flags, 0x3020u);
        EXPECT_EQ(info.marks, fixed ? MDB_MAP_FIXED_DATE | MDB_MAP_MARINE : 0);
        MDB_close(&wa);
    }
}

}  // namespace
