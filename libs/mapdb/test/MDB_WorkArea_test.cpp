/*
 * Checks who owns what in the work areas of a map, a route and an index when they are copied,
 * reset, closed or destroyed. Most tests start from Fill(), which opens small in-memory files and
 * puts recognisable values into the buffers, lists and filters. They then change or end one work
 * area and look at what it, or a copy of it, still holds. The letter at the end of each file's
 * content shows that a handle still reads the right data.
 */
#include <cstring>
#include <memory>

#include "MPB_FileHooks.h"
#include "Test_Expect.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_MapWorkArea.h"
#include "core/MDB_WorkArea.h"
#include "index/MDB_MdrWorkArea.h"
#include "roads/MDB_RouteWorkArea.h"

namespace {

// Each file holds eight characters and then the third character of its name, so M.TRE reads "data
// of T". M.NET and M.NOD both end in N, and M.SRT in S.
test::MemoryMapsDatabase_t Database() {
    test::MemoryMapsDatabase_t database;
    for (wchar_t const* name : {L"M.TRE", L"M.RGN", L"M.LBL", L"M.NET", L"M.NOD", L"M.SRT", L"M.DEM"}) {
        database.Add(name, test::Bytes(std::string("data of ") + static_cast<char>(name[2])));
    }
    return database;
}

// As an open of the reader leaves it, with every owned member in use.
void Fill(MDB_work_area_tag_type& wa) {
    // The handle comes first, because the opens below look their names up in its database.
    wa.user_hndl = {.database = Database(), .base_path = L"/maps/", .family_id = 7};
    auto const open = [&](fil::FilePtr_t& file, char const* name) {
        // ASSERT_EQ leaves only the lambda, so a failed open is reported and the rest of Fill()
        // still runs.
        ASSERT_EQ(mdb_fopen(wa.user_hndl, &file, name), 0);
    };
    open(wa.tre.file, "M.TRE");
    open(wa.rgn.file, "M.RGN");
    open(wa.lbl.file, "M.LBL");
    open(wa.net.files[0], "M.NET");
    open(wa.net.files[1], "M.NET");
    open(wa.nod.files[0], "M.NOD");
    open(wa.nod.files[1], "M.NOD");
    open(wa.srt.file, "M.SRT");
    open(wa.dem.file, "M.DEM");
    std::strcpy(wa.values.map_name, "M");
    wa.values.map_id = 100;
    wa.rgn.buffers[2] = {.bytes = {1, 2, 3}, .flag = 1};
    wa.rgn.huffman[1].symbols = {4, 5};
    wa.lbl.buffers[0] = {6};
    wa.net.buffer = {7};
    wa.nod.huffman.symbols = {8};
    wa.dem.line_buffer[0] = {9};
    wa.flist[MDB_FLIST_POINTS] = {.types = {0x2A}, .subtypes = {1}, .region_filters = {{0x2A, 3, 1}}};
    std::uint16_t const types[] = {1, 2};
    MDB_vts_init(wa.srch.line_types, types, nullptr, 2);
    // The active filter is stored as a choice between the members, not as a pointer, so a copied
    // work area resolves it to its own filter.
    wa.srch.values.active_filter = MDB_active_filter_type::lines;
}

// Reads the nine bytes of a test file and returns the last, the letter that tells which file it
// is.
char ReadFirst(fil::FilePtr_t const& file) {
    std::string bytes(9, '\0');
    EXPECT_EQ(mdb_fread(file, 0, bytes.data(), 9, nullptr), 0);
    return bytes[8];
}

// The source is built in raw heap memory so that it can be closed, destroyed and its memory freed
// while the copy lives on. Anything that the copy merely pointed to in the source would then be
// gone.
TEST(WorkArea, ACopyOutlivesItsSource) {
    auto storage =
        std::make_unique<std::aligned_storage_t<sizeof(MDB_work_area_tag_type), alignof(MDB_work_area_tag_type)>>();
    MDB_work_area_tag_type* const source = MDB_create_work_area(storage.get());
    Fill(*source);
    MDB_work_area_tag_type copy;
    EXPECT_EQ(MDB_copy_work_area(&copy, source), &copy);
    EXPECT_EQ(MDB_close(source), 0);
    // This must come before the storage is released: freeing raw storage runs no destructor for
    // the work area inside it.
    MDB_destroy_work_area(source);
    storage.reset();

    EXPECT_EQ(copy.values.map_id, 100u);
    EXPECT_STREQ(copy.values.map_name, "M");
    EXPECT_EQ(ReadFirst(copy.tre.file), 'T');
    EXPECT_EQ(ReadFirst(copy.nod.files[1]), 'N');
    EXPECT_EQ(ReadFirst(copy.dem.file), 'D');
    EXPECT_EQ(copy.rgn.buffers[2].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(copy.rgn.huffman[1].symbols, (std::vector<std::uint32_t>{4, 5}));
    EXPECT_EQ(copy.flist[MDB_FLIST_POINTS].region_filters.size(), 1u);
    EXPECT_EQ(MDB_active_filter(copy.srch), &copy.srch.line_types);  // Its own, not the source's.
    EXPECT_TRUE(copy.user_hndl.database.FileExists(L"M.LBL"));
    EXPECT_EQ(copy.user_hndl.family_id, 7);
}

// Changes go to the copy alone: it ends with types 2 and 3, while the source must still hold 1 and
// 2.
TEST(WorkArea, ACopyHasFiltersOfItsOwn) {
    MDB_work_area_tag_type source;
    Fill(source);
    MDB_work_area_tag_type copy = source;
    copy.srch.line_types.insert(3);
    copy.srch.line_types.erase(1);
    EXPECT_TRUE(source.srch.line_types.has(1, 0));
    EXPECT_FALSE(source.srch.line_types.has(3, 0));
    EXPECT_EQ(source.srch.line_types.size(), 2u);
}

TEST(WorkArea, CloseReleasesEverythingAndTellsWhetherAMapWasOpen) {
    MDB_work_area_tag_type wa;
    Fill(wa);
    // Taken before the close, so that the last check can show that closing one work area does not
    // close the files of another.
    MDB_work_area_tag_type const copy = wa;
    EXPECT_EQ(MDB_close(&wa), 0);
    EXPECT_EQ(wa.values.map_id, 0u);
    for (fil::FilePtr_t const* file : {&wa.tre.file, &wa.rgn.file, &wa.lbl.file, &wa.net.files[0], &wa.net.files[1],
                                       &wa.nod.files[0], &wa.nod.files[1], &wa.srt.file, &wa.dem.file}) {
        EXPECT_FALSE(*file);
    }
    EXPECT_TRUE(wa.rgn.buffers[2].bytes.empty());
    EXPECT_EQ(wa.rgn.buffers[2].flag, 0);
    EXPECT_TRUE(wa.rgn.huffman[1].symbols.empty());
    EXPECT_TRUE(wa.lbl.buffers[0].empty());
    EXPECT_TRUE(wa.net.buffer.empty());
    EXPECT_TRUE(wa.nod.huffman.symbols.empty());
    EXPECT_TRUE(wa.flist[MDB_FLIST_POINTS].types.empty());
    // A second close finds nothing open and reports 1, so closing twice is allowed.
    EXPECT_EQ(MDB_close(&wa), 1);
    EXPECT_EQ(ReadFirst(copy.lbl.file), 'L');  // The copy's files stay open.
}

TEST(WorkArea, InitKeepsTheHandlesAndEmptiesTheRest) {
    MDB_work_area_tag_type wa;
    Fill(wa);
    // Comparing the address, not just whether a file is there, shows that the reset keeps the same
    // open file rather than opening it anew.
    fil::FileIntf_t const* const tre = wa.tre.file.Get();
    MDB_init_work_area(&wa);
    EXPECT_EQ(wa.tre.file.Get(), tre);
    EXPECT_TRUE(wa.nod.files[1]);
    EXPECT_TRUE(wa.dem.file);
    EXPECT_EQ(wa.user_hndl.family_id, 7);
    EXPECT_EQ(wa.user_hndl.base_path, L"/maps/");
    EXPECT_EQ(wa.values.map_id, 0u);
    EXPECT_STREQ(wa.values.map_name, "");
    EXPECT_TRUE(wa.rgn.buffers[2].bytes.empty());
    EXPECT_TRUE(wa.dem.line_buffer[0].empty());
    EXPECT_TRUE(wa.flist[MDB_FLIST_POINTS].types.empty());
    EXPECT_EQ(MDB_active_filter(wa.srch), nullptr);
    // After the reset each filter is empty and exclusive, so it shuts nothing out; an empty
    // inclusive one would let nothing through.
    for (mpl::Filter_t const* filter : {&wa.srch.point_types, &wa.srch.line_types, &wa.srch.area_types}) {
        EXPECT_TRUE(filter->empty());
        EXPECT_TRUE(filter->exclusive());
    }
}

TEST(WorkArea, CreateOnNullDoesNothing) {
    EXPECT_EQ(MDB_create_work_area(nullptr), nullptr);
    EXPECT_EQ(MDB_create_rte_map_info(nullptr), nullptr);
    EXPECT_EQ(MDB_create_rte_nod_wa(nullptr), nullptr);
    MDB_destroy_work_area(nullptr);
    MDB_destroy_rte_map_info(nullptr);
    MDB_destroy_rte_nod_wa(nullptr);
}

TEST(WorkArea, RouteRecordsKeepTheirHandleAcrossAReset) {
    // The record is built in a plain byte array, which needs the type's alignment and an explicit
    // destroy call, as the array itself runs no destructor for it.
    alignas(MDB_rte_map_info_type) unsigned char storage[sizeof(MDB_rte_map_info_type)];
    MDB_rte_map_info_type* const info = MDB_create_rte_map_info(storage);
    info->user_hndl.family_id = 3;
    info->values.map_id = 9;
    MDB_rte_map_info_type copy;
    // Copied before the reset, so map id 9 must survive in the copy while the original goes back
    // to 0.
    MDB_copy_rte_map_info(&copy, info);
    EXPECT_EQ(MDB_init_rte_map_info(info), 0);
    EXPECT_EQ(info->values.map_id, 0u);
    EXPECT_EQ(info->user_hndl.family_id, 3);
    EXPECT_EQ(copy.values.map_id, 9u);
    MDB_destroy_rte_map_info(info);

    mdb_ual_type_tag area{.shape = {{1, 2}, {3, 4}}};
    mdb_ual_type_tag other;
    MDB_ual_copy(&other, &area);
    // Emptying the source's shape shows that the copy has points of its own.
    area.shape.clear();
    EXPECT_EQ(other.shape.size(), 2u);
}

// A loaded map stays with the index that loaded it. Copy construction and assignment both carry
// over the header values, such as code page 1250, but leave the copy with no current map.
TEST(WorkArea, AnIndexOwnsItsLoadedMapAndACopyStartsWithout) {
    MDB_mdr_work_area_type index;
    index.mdr.code_page = 1250;
    std::strcpy(index.values.mdr_name, "FAMILY");
    Fill(index.current_map.emplace());
    MDB_mdr_work_area_type copy = index;
    EXPECT_EQ(copy.current_map.get(), nullptr);
    EXPECT_EQ(copy.mdr.code_page, 1250);
    copy = index;
    EXPECT_EQ(copy.current_map.get(), nullptr);

    // The reset drops the loaded map and the name but keeps the header's code page.
    MDB_init_mdr_work_area(&index);
    EXPECT_EQ(index.current_map.get(), nullptr);
    EXPECT_EQ(index.mdr.code_page, 1250);
    EXPECT_STREQ(index.values.mdr_name, "");
}

TEST(WorkArea, AMapWorkAreaIsOpenUntilClosed) {
    auto map = glo::MakeSmart<mpl::MapWorkArea_t>();
    EXPECT_FALSE(map->IsOpen());
    Fill(map->WorkArea());
    EXPECT_TRUE(map->IsOpen());
    MDB_close(&map->WorkArea());
    EXPECT_FALSE(map->IsOpen());
    // The same work area can be filled again after a close. This time it is left open, so that
    // dropping the last reference has files to release.
    Fill(map->WorkArea());
    map = {};  // Closes it.
}

}  // namespace
