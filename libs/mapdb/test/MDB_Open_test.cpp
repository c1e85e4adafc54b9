/*
 * Builds small maps in memory, opens them and checks what the open leaves in the work area:
 * offsets, counts, levels, map id and open files. A TestMap_t holds headers and tables; Opened_t
 * turns it into separate files or one VMP file, gives the database to a handle and opens the map
 * through it. Many cases run both ways, and their offsets differ just by the subfile's base in the
 * VMP file. A refused open must leave map id 0 and closed files, whereas a NET or NOD with a
 * malformed header is merely left out.
 */
#include <string>

#include <gtest/gtest.h>

#include "MPB_FileHooks.h"
#include "Test_MapBytes.h"
#include "Test_MapFiles.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Collation.h"
#include "core/MDB_Open.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using test::Bytes_t;
using test::TestMap_t;

// Widens char by char, which is enough for the plain ASCII names used here.
std::wstring Wide(std::string const& text) {
    return {text.begin(), text.end()};
}

// A map served as separate files or as one VMP file, opened into a work area.
struct Opened_t {
    // The subfiles are kept after the database is filled, because Base() and the cases that swap a
    // file need their bytes. Their keys carry the dot, as in ".NOD", so a file name is simply map
    // name plus key.
    explicit Opened_t(TestMap_t const& map, bool vmp = false, test::VmpLayout_t const& layout = {},
                      std::string const& mapName = "MAP00001")
        : database(vmp), subfiles(map.Subfiles()) {
        if (vmp) {
            database.Add(Wide(mapName) + L".VMP", test::PackVmp(subfiles, layout));
        } else {
            for (auto const& [extension, bytes] : subfiles) database.Add(Wide(mapName + extension), bytes);
        }
        // The handle takes a copy. A case that adds or replaces a file afterwards has to assign
        // the database again before Open(), or the open works with the earlier set of files.
        handle.database = database;
        wa = MDB_create_work_area(&storage);
        name = mapName;
    }
    ~Opened_t() { MDB_destroy_work_area(wa); }

    int Open(char const* sortName = nullptr) { return MDB_open(wa, name.c_str(), sortName, handle); }
    // Expected offsets are written as this base plus the value in the header. With separate files
    // the base is 0, so one expectation covers both layouts.
    std::uint32_t Base(std::string const& extension, bool vmp) const {
        return vmp ? test::VmpBase(subfiles, extension) : 0;
    }

    test::MemoryMapsDatabase_t database;
    std::map<std::string, Bytes_t> subfiles;
    MDB_user_hndl_type handle;
    std::string name;
    // The work area is created in these bytes, hence its size and alignment. They belong to the
    // object, so an Opened_t has to stay where it was made.
    alignas(MDB_work_area_tag_type) unsigned char storage[sizeof(MDB_work_area_tag_type)];
    MDB_work_area_tag_type* wa = nullptr;
};

TEST(MapOpen, OpensSeparateFilesAndVmpFilesAlike) {
    TestMap_t map;
    // An entry gives level, bits and number of subdivisions, and the fourth value marks the level
    // as inherited. Numbering starts at 1 with the highest level: level 2 takes 1 to 16, level 1
    // takes 17 to 20 and level 0 takes 21.
    map.levels = {{0, 24, 1}, {1, 22, 4}, {2, 20, 16, true}};
    map.rgn.Put(21, 0x40, 4).Put(25, 0x100, 4).Put(113, 0x200, 4).Put(117, 9, 4);
    map.lbl.Put(31, 0x300, 4).Put(35, 30, 4).Put(39, 3, 2);  // countries: 10 records of 3 bytes
    map.tre.Put(41, 0x500, 4).Put(63, 0x21, 4);
    for (bool vmp : {false, true}) {
        Opened_t opened(map, vmp);
        ASSERT_EQ(opened.Open(), 0) << vmp;
        MDB_work_area_tag_type const& wa = *opened.wa;
        EXPECT_EQ(wa.values.map_id, 0x00ABCDEFu);
        EXPECT_STREQ(wa.values.map_name, "MAP00001");
        EXPECT_EQ(wa.values.bbox.north, 0x10000000);
        EXPECT_EQ(wa.values.bbox.east, 0x08000000);
        auto const& tre = wa.tre.values;
        EXPECT_EQ(tre.first_subdivision[0], 21);
        EXPECT_EQ(tre.first_subdivision[1], 17);
        EXPECT_EQ(tre.first_subdivision[2], 1);
        EXPECT_EQ(tre.first_subdivision[3], 0);
        EXPECT_EQ(tre.subdivision_total, 21);
        // The bits of levels 0 and 1 are cleared. Bit 2 stays set, like the bits of levels the map
        // does not have.
        EXPECT_EQ(tre.level_mask, 0xFFFC);  // level 2 is inherited
        EXPECT_EQ(tre.lowest_level, 0);
        EXPECT_EQ(tre.highest_level, 2);
        EXPECT_EQ(tre.map_flags, 0x21u);
        std::uint32_t const treBase = opened.Base(".TRE", vmp);
        std::uint32_t const rgnBase = opened.Base(".RGN", vmp);
        std::uint32_t const lblBase = opened.Base(".LBL", vmp);
        EXPECT_EQ(tre.base_offset, static_cast<std::int32_t>(treBase));
        // Header offsets count from the start of the subfile; the open adds the base once, and the
        // work area holds positions in the file.
        EXPECT_EQ(tre.subdivision_table, static_cast<std::int32_t>(treBase + 0x500));
        EXPECT_EQ(wa.rgn.values.data_offset, rgnBase + 0x40);
        EXPECT_EQ(wa.rgn.values.huffman_offset, rgnBase + 0x200);
        EXPECT_EQ(wa.lbl.values.tables[MDB_LBL_COUNTRIES].offset, lblBase + 0x300);
        EXPECT_EQ(wa.lbl.values.tables[MDB_LBL_COUNTRIES].count, 10u);
        EXPECT_EQ(wa.lbl.values.code_page, 1252);
        // The map has none of these three subfiles, and their absence is no error.
        EXPECT_FALSE(MDB_fopen_chk(wa.net.files[0]) || MDB_fopen_chk(wa.nod.files[0]) || MDB_fopen_chk(wa.dem.file));
        EXPECT_EQ(wa.srch.values.current_level, 0);
        EXPECT_EQ(wa.srch.values.inner_box, *MDB_get_invalid_bbox());
        EXPECT_EQ(wa.srch.values.box.north, 1 << 30);
        EXPECT_EQ(MDB_close(opened.wa), 0);
        // The second close finds nothing open and says so with 1. FailuresLeaveItClosed relies on
        // this to show that a refused open left nothing behind.
        EXPECT_EQ(MDB_close(opened.wa), 1);
    }
}

TEST(MapOpen, HeaderGatesAtEachBoundary) {
    for (int length : {174, 199}) {  // The key at 170 takes four bytes.
        TestMap_t map;
        // Replacing the header drops the values the map came with, so the date, the map id and the
        // tables under test are written anew.
        map.tre = test::SubfileHeader_t("TRE", static_cast<std::uint16_t>(length));
        map.tre.Date(2005, 3, 4, 5, 6, 7).Put(116, 77, 4).Put(63, 5, 4);
        map.tre.Put(74, 0x10, 4).Put(78, 90, 4).Put(82, 9, 2).Put(84, 0xFF, 1);
        map.tre.Put(102, 0x20, 4).Put(106, 18, 4).Put(110, 9, 2);
        map.tre.Put(124, 0x30, 4).Put(128, 100, 4).Put(132, 10, 2).Put(134, 0x800, 4);
        Opened_t opened(map);
        ASSERT_EQ(opened.Open(), 0) << length;
        auto const& tre = opened.wa->tre.values;
        EXPECT_EQ(tre.map_flags, 5u);
        EXPECT_EQ(tre.flists[0].count, 10);
        // The header holds 0xFF at 84; only the low six bits are kept.
        EXPECT_EQ(tre.six_bit[0], 0x3F);
        EXPECT_EQ(tre.flists[2].count, 2);
        EXPECT_EQ(tre.ext_count, 9);  // 100 bytes of 10-byte records, less the closing one
        // The extended records belong to the last 9 of the 21 subdivisions, so the first one is
        // number 13.
        EXPECT_EQ(tre.ext_first, 21 - 9 + 1);
    }
    // Shorter headers of a map from before 2001, field by field, each ending where a field ends.
    struct {
        int length;
        std::uint32_t flags;
        std::uint16_t lines, points;
        // 0 means that the header is too short for an id, and the id has to come from name and
        // date.
        std::uint32_t mapId;
    } const old[] = {
        {63, 0, 0, 0, 0},   {67, 5, 0, 0, 0},   {74, 5, 0, 0, 0},   {85, 5, 10, 0, 0},
        {112, 5, 10, 0, 0}, {113, 5, 10, 2, 0}, {116, 5, 10, 2, 0}, {120, 5, 10, 2, 77},
    };
    // A value appears once the header covers it. The flags at 63 take four bytes and show at 67,
    // not at 63; the line list shows at 85, the point list at 113, and the map id at 116 shows at
    // 120. Until then the value stays 0, although the bytes were put there.
    for (auto const& c : old) {
        TestMap_t map;
        map.tre = test::SubfileHeader_t("TRE", static_cast<std::uint16_t>(c.length));
        map.tre.Date(1999, 3, 4, 5, 6, 7).Put(116, 77, 4).Put(63, 5, 4);
        map.tre.Put(74, 0x10, 4).Put(78, 90, 4).Put(82, 9, 2);
        map.tre.Put(102, 0x20, 4).Put(106, 18, 4).Put(110, 9, 2);
        Opened_t opened(map, false, {}, "12345");
        ASSERT_EQ(opened.Open(), 0) << c.length;
        auto const& tre = opened.wa->tre.values;
        EXPECT_EQ(tre.map_flags, c.flags) << c.length;
        EXPECT_EQ(tre.flists[0].count, c.lines) << c.length;
        EXPECT_EQ(tre.flists[2].count, c.points) << c.length;
        // The date is in March, hence the 3 above bit 18; the name is read as a decimal number.
        std::uint32_t const fromName = (3u << 18) + 12345;
        EXPECT_EQ(opened.wa->values.map_id, c.mapId ? c.mapId : fromName) << c.length;
    }
    // LBL: the country table needs 45 bytes.
    for (int length : {44, 45}) {
        TestMap_t map;
        map.lbl = test::SubfileHeader_t("LBL", static_cast<std::uint16_t>(length));
        map.lbl.Put(31, 0x300, 4).Put(35, 30, 4).Put(39, 3, 2);
        Opened_t opened(map);
        ASSERT_EQ(opened.Open(), 0);
        EXPECT_EQ(opened.wa->lbl.values.tables[MDB_LBL_COUNTRIES].count, length == 45 ? 10u : 0u);
        EXPECT_EQ(opened.wa->lbl.values.code_page, 1252);  // 0 when the header is too short to hold it
    }
}

TEST(MapOpen, MapIdsFromNamesAndDates) {
    struct {
        char const* name;
        int month, day, hour, minute;
        std::uint32_t id;
    } const cases[] = {
        {"12345", 3, 1, 0, 0, (3u << 18) + 12345},
        {"300000", 1, 1, 0, 0, (1u << 18) + (300000 & 0x3FFFF)},
        {"X:I1A2B", 2, 1, 0, 0, (2u << 18) + 0x1A2B},
        {"X:1A2B", 6, 1, 0, 0, (2u << 18) + 0x1A2B},
        {"FAMILY", 2, 3, 4, 5, ((2 * 31 + 3) * 24 + 4) * 60 + 5 - 46080},
        {"ABCDEF0", 2, 3, 4, 5, (2u << 18) + (0xABCDEF0 & 0x3FFFF)},
        {"MAPG", 1, 1, 8, 0, 480},
    };
    for (auto const& c : cases) {
        TestMap_t map;
        // The header ends just before the id at 116, which forces the open to derive one.
        map.tre = test::SubfileHeader_t("TRE", 116);
        map.tre.Date(1999, c.month, c.day, c.hour, c.minute);
        Opened_t opened(map, false, {}, c.name);
        ASSERT_EQ(opened.Open(), 0) << c.name;
        EXPECT_EQ(opened.wa->values.map_id, c.id) << c.name;
    }
    // ((1 × 31 + 1) × 24 + 0) × 60 + 0 − 46080 is 0: it becomes 65535.
    TestMap_t map;
    map.tre = test::SubfileHeader_t("TRE", 116);
    map.tre.Date(1999, 1, 1, 0, 0);
    Opened_t opened(map, false, {}, "NOPE");
    ASSERT_EQ(opened.Open(), 0);
    // An id of 0 is what a closed work area shows, so an open map may not carry it.
    EXPECT_EQ(opened.wa->values.map_id, 65535u);
}

TEST(MapOpen, FailuresLeaveItClosed) {
    struct Case_t {
        char const* why;
        // A plain function pointer suffices because the lambdas capture nothing. Each starts from
        // a fresh, valid map and spoils one thing, so that a refusal can be put down to it.
        void (*spoil)(TestMap_t&);
    };
    Case_t const cases[] = {
        {"TRE magic", [](TestMap_t& m) { m.tre.Magic("TALDEX TRF"); }},
        {"TRE version", [](TestMap_t& m) { m.tre.Put(12, 2, 2); }},
        {"RGN version", [](TestMap_t& m) { m.rgn.Put(12, 0x8001, 2); }},
        {"LBL magic", [](TestMap_t& m) { m.lbl.Magic("taldex LBL"); }},
        {"a year after 2000 in 170 bytes",
         [](TestMap_t& m) {
             // The key at 170 would need a header of 174 bytes.
             m.tre = test::SubfileHeader_t("TRE", 170);
             m.tre.Date(2001, 1, 1);
         }},
        {"ten levels",
         [](TestMap_t& m) {
             // The tables per level have nine places, for levels 0 to 8. Ten entries are too many
             // even though they name a valid level, and in the next case a single entry is refused
             // because its level is 9.
             m.levels.assign(10, {0, 24, 1});
         }},
        {"level 9",
         [](TestMap_t& m) {
             m.levels = {{9, 24, 1}};
         }},
        {"more than 65535 subdivisions",
         [](TestMap_t& m) {
             // 40000 + 30000 = 70000 does not fit the 16-bit subdivision numbers.
             m.levels = {{0, 24, 40000}, {1, 20, 30000}};
         }},
        {"an RGN extension behind a header of 126 bytes",
         [](TestMap_t& m) {
             m.rgn = test::SubfileHeader_t("RGN", 126);
             m.rgn.Put(121, 1, 4);
         }},
        {"map id 0", [](TestMap_t& m) { m.tre.Put(116, 0xF0000000, 4); }},
        {"a NOD beside 170 TRE bytes",
         [](TestMap_t& m) {
             m.tre = test::SubfileHeader_t("TRE", 170);
             // The year 2000 and the id 5 are both acceptable with this header length, which
             // leaves the NOD as the reason for the refusal.
             m.tre.Date(2000, 1, 1).Put(116, 5, 4);
             m.nod.emplace("NOD", 127);
         }},
        {"a DEM that is no DEM",
         [](TestMap_t& m) {
             // Unlike a NET or NOD with a wrong header, a DEM with a wrong one fails the whole
             // open.
             m.dem.emplace("DEM", 28);
             m.dem->Magic("TALDEX DEN");
         }},
    };
    for (Case_t const& c : cases) {
        TestMap_t map;
        c.spoil(map);
        for (bool vmp : {false, true}) {
            Opened_t opened(map, vmp);
            EXPECT_NE(opened.Open(), 0) << c.why;
            // Checked after the failure, because parts of the map may have been read before the
            // fault was met.
            EXPECT_EQ(opened.wa->values.map_id, 0u) << c.why;
            EXPECT_FALSE(MDB_fopen_chk(opened.wa->tre.file) || MDB_fopen_chk(opened.wa->rgn.file) ||
                         MDB_fopen_chk(opened.wa->lbl.file) || MDB_fopen_chk(opened.wa->nod.files[0]))
                << c.why;
            EXPECT_EQ(MDB_close(opened.wa), 1) << c.why;
        }
    }
    // 40000 subdivisions read as unsigned.
    TestMap_t many;
    many.levels = {{0, 24, 40000}};
    Opened_t opened(many);
    ASSERT_EQ(opened.Open(), 0);
    // Taken as a signed 16-bit number, it would come out as −25536.
    EXPECT_EQ(opened.wa->tre.values.subdivision_total, 40000);
}

TEST(MapOpen, OptionalSubfiles) {
    TestMap_t map;
    map.net.emplace("NET", 100);
    // The first location table, described from 39 on, has length 0, so the open turns to the
    // second one, described from 76 on.
    map.net->Put(21, 0x40, 4).Put(25, 8, 4).Put(29, 2, 1).Put(39, 0x50, 4).Put(43, 0, 4).Put(47, 0, 2);
    map.net->Put(55, 3, 4).Put(76, 0x60, 4).Put(80, 10, 4).Put(84, 4, 2);
    map.nod.emplace("NOD", 127);
    map.nod->Put(21, 0x70, 4).Put(29, 0x100, 4).Put(37, 0x80, 4).Put(103, 0x90, 4);
    map.levels = {{1, 22, 2}, {2, 20, 4}, {4, 18, 1}};
    for (bool vmp : {false, true}) {
        Opened_t opened(map, vmp);
        ASSERT_EQ(opened.Open(), 0);
        MDB_work_area_tag_type const& wa = *opened.wa;
        std::uint32_t const netBase = opened.Base(".NET", vmp);
        std::uint32_t const nodBase = opened.Base(".NOD", vmp);
        EXPECT_TRUE(MDB_fopen_chk(wa.net.files[0]) && MDB_fopen_chk(wa.net.files[1]));
        EXPECT_EQ(wa.net.values.link_offset, netBase + 0x40);
        EXPECT_EQ(wa.net.values.location_offset, static_cast<std::int32_t>(netBase + 0x60));  // the second table
        EXPECT_EQ(wa.net.values.location_count, 20u);                                         // 8 × 10 / 4
        EXPECT_EQ(wa.net.values.flags, 3u);
        // Maps a level to its place among the levels present: 1, 2 and 4 get 0, 1 and 2, and 255
        // marks a level the map does not have.
        EXPECT_EQ(wa.net.values.level_index, (std::array<std::uint8_t, 9>{255, 0, 1, 255, 2, 255, 255, 255, 255}));
        EXPECT_EQ(mdb_nod_u32(&wa.nod, 21), nodBase + 0x70);
        EXPECT_EQ(mdb_nod_u32(&wa.nod, 37), nodBase + 0x80);
        EXPECT_EQ(mdb_nod_u32(&wa.nod, 103), nodBase + 0x90);
        EXPECT_EQ(wa.tre.values.map_flags & 0x20, 0x20u);  // NOD flag bit 8
        // −1 marks a cache entry that holds no block yet.
        EXPECT_EQ(wa.nod.values.caches.types[0].blk_id, -1);
    }
    // A NOD header that is no NOD header: the map opens without routing, both handles closed.
    TestMap_t spoilt = map;
    // Only the copy is changed; map keeps its valid NOD.
    spoilt.nod->Put(12, 3, 2);
    Opened_t opened(spoilt);
    ASSERT_EQ(opened.Open(), 0);
    EXPECT_FALSE(MDB_fopen_chk(opened.wa->nod.files[0]) || MDB_fopen_chk(opened.wa->nod.files[1]));
    // The NOD array: eight values from 71.
    test::MemoryMapsDatabase_t database;
    TestMap_t values;
    values.nod.emplace("NOD", 127);
    // Value i lies at 71 + 4 × i and holds 100 + i, so three[2] has to be 102 and twelve[7] 107.
    for (int i = 0; i < 8; ++i) values.nod->Put(71 + 4 * i, 100 + i, 4);
    database.Add(L"M.NOD", values.Subfiles().at(".NOD"));
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_nod_wa_type nod;
    std::uint32_t three[3];
    ASSERT_EQ(MDB_open_nod_file(&nod, "M", handle, three, 3), 0);
    EXPECT_EQ(three[2], 102u);
    std::uint32_t twelve[12];
    // Filled with 7 beforehand, so that the 0 expected at index 8 proves that the call clears
    // places beyond the eight values and does not leave them alone.
    std::fill(std::begin(twelve), std::end(twelve), 7u);
    ASSERT_EQ(MDB_open_nod_file(&nod, "M", handle, twelve, 12), 0);
    EXPECT_EQ(twelve[7], 107u);
    EXPECT_EQ(twelve[8], 0u);
}

TEST(MapOpen, AnOptionalSubfileThatIsThereAndCannotBeReadFailsTheOpen) {
    TestMap_t map;
    map.net.emplace("NET", 100);
    map.net->Put(21, 0x40, 4);
    map.nod.emplace("NOD", 127);
    map.dem.emplace("DEM", 41);
    map.dem->Put(24, 41, 4);  // No layers: a map without elevation.
    // Expects exactly 1, no map id and closed handles. The label names the file and the operation
    // that was made to fail, as the cases run in loops.
    auto const expectClosed = [](Opened_t& opened, std::string const& label) {
        EXPECT_EQ(opened.Open(), 1) << label;
        EXPECT_EQ(opened.wa->values.map_id, 0u) << label;
        EXPECT_FALSE(MDB_fopen_chk(opened.wa->tre.file) || MDB_fopen_chk(opened.wa->net.files[0]) ||
                     MDB_fopen_chk(opened.wa->net.files[1]) || MDB_fopen_chk(opened.wa->nod.files[0]))
            << label;
    };
    // Separate files: either open of NET or NOD and the open of DEM, then the first read of each.
    for (std::string const extension : {".NET", ".NOD", ".DEM"}) {
        // NET and NOD are each opened twice, for their two handles, and DEM once; n picks the open
        // that fails.
        for (std::uint32_t n = 1; n <= (extension == ".DEM" ? 1U : 2U); ++n) {
            Opened_t opened(map);
            opened.database.Add(Wide("MAP00001" + extension), opened.subfiles.at(extension)).failAtOpen = n;
            opened.handle.database = opened.database;
            expectClosed(opened, extension + " open " + std::to_string(n));
        }
        Opened_t opened(map);
        opened.database.Add(Wide("MAP00001" + extension), opened.subfiles.at(extension)).failAtRead = 1;
        // The failure was set in the fixture's own database, so the handle needs a new copy.
        opened.handle.database = opened.database;
        expectClosed(opened, extension + " read");
    }
    // One VMP file: each of its opens.
    Opened_t whole(map, true);
    ASSERT_EQ(whole.Open(), 0);
    // The count is read from the fixture's database although the opens went through the handle's
    // copy. It also sets the range of the loop below, which lets one open after another fail.
    int const opens = whole.database.OpenCount();
    EXPECT_EQ(opens, 8);  // TRE, RGN, LBL, NET twice, NOD twice, DEM.
    for (int n = 1; n <= opens; ++n) {
        Opened_t opened(map, true);
        opened.database.Add(L"MAP00001.VMP", test::PackVmp(opened.subfiles)).failAtOpen = n;
        opened.handle.database = opened.database;
        expectClosed(opened, "VMP open " + std::to_string(n));
    }
    // A routing view with files of its own opens the NOD again: when that open fails, so does the view.
    {
        Opened_t opened(map);
        opened.database.Add(L"MAP00001.NOD", opened.subfiles.at(".NOD")).failAtOpen = 3;  // After the map's two.
        opened.handle.database = opened.database;
        ASSERT_EQ(opened.Open(), 0);
        MDB_rte_nod_wa_type view;
        EXPECT_EQ(MDB_open_rte_nod_work_area(opened.wa, &view, 1, 0), 1);
        // The view is closed even though its open failed, so a failed open has to leave it in a
        // state that can be closed.
        MDB_close_rte_nod_work_area(&view);
    }
    // A NET or NOD cut short in its header is malformed, not unreadable: the map opens without it.
    for (std::string const extension : {".NET", ".NOD"}) {
        // One byte and thirty bytes both end inside the header.
        for (std::uint32_t const cut : {1U, 30U}) {
            Opened_t opened(map);
            opened.database.Add(Wide("MAP00001" + extension), opened.subfiles.at(extension)).cutAt = cut;
            opened.handle.database = opened.database;
            ASSERT_EQ(opened.Open(), 0) << extension << " " << cut;
            bool const netCut = extension == ".NET";
            // Shows that the damage stays with the subfile concerned: a cut NET leaves the routing
            // handle open, and a cut NOD leaves the NET offset at 0x40.
            EXPECT_EQ(opened.wa->net.values.link_offset, netCut ? 0U : 0x40U) << cut;
            EXPECT_EQ(MDB_fopen_chk(opened.wa->nod.files[0]), netCut) << cut;
        }
    }
}

TEST(MapOpen, VmpSlots) {
    TestMap_t map;
    map.nod.emplace("NOD", 127);
    // A slot at or beyond the header length, or holding 0, is absent.
    struct {
        test::VmpLayout_t layout;
        int status;
        bool routing;
    } const cases[] = {
        {{53, 1, 0, ""}, 0, true},      {{41, 1, 0, ""}, 0, false},  {{45, 1, 0, ""}, 0, true},
        {{53, 1, 0, "N"}, 0, false},    {{53, 1, 0, "L"}, 1, false}, {{33, 1, 0, ""}, 1, false},
        {{53, 0x8001, 1, ""}, 0, true}, {{53, 2, 0, ""}, 1, false},  {{53, 1, 2, ""}, 1, false},
    };
    // The NOD slot is there with a header of 45 bytes and gone with 41, which costs only routing.
    // At 33 bytes a subfile the map cannot do without is missing, so the open fails, as it does
    // when the LBL slot holds 0. A 2 in the second or third place is refused, while 0x8001
    // together with 1 is accepted.
    for (auto const& c : cases) {
        Opened_t opened(map, true, c.layout);
        ASSERT_EQ(opened.Open(), c.status) << c.layout.headerLength << " " << c.layout.zeroSlots;
        EXPECT_EQ(MDB_fopen_chk(opened.wa->nod.files[0]), c.routing) << c.layout.headerLength;
    }
    Opened_t opened(map, true);
    fil::FilePtr_t file;
    std::int32_t base = 0;
    // The extension is given in lower case and still finds the slot.
    ASSERT_EQ(mdb_open_db_file(&file, "MAP00001", ".nod", opened.handle, &base), 0);
    EXPECT_EQ(base, static_cast<std::int32_t>(opened.Base(".NOD", true)));
    fil::FilePtr_t other;
    EXPECT_EQ(mdb_open_db_file(&other, "MAP00001", ".XYZ", opened.handle, &base), 1);
    EXPECT_FALSE(MDB_fopen_chk(other));
    // base held the NOD's offset from the call before; a failed open sets it back to 0.
    EXPECT_EQ(base, 0);
}

TEST(MapOpen, ScrambledLevelsAndResolutionTables) {
    TestMap_t map;
    map.levelKey = 0x9E3779B9;
    // The table starts at 202 + 12 because three levels of four bytes lie between header and tail.
    // Its 6 bytes make three records, one for each level.
    map.tre.Put(188, 202 + 12, 4).Put(192, 6, 4).Put(196, 2, 2);  // records of 2 bytes behind the level table
    map.treTail = test::Hex("17 00 00 00 15 00");
    Opened_t opened(map);
    ASSERT_EQ(opened.Open(), 0);
    auto const& tre = opened.wa->tre.values;
    EXPECT_EQ(tre.first_subdivision[0], 21);
    EXPECT_EQ(tre.resolution_bits[1], 22);
    // A record replaces the level's own resolution unless it is 0: level 0 gets 0x17 and level 2
    // gets 0x15, while level 1 keeps its 22 bits.
    EXPECT_EQ(tre.effective_resolution, (std::array<std::uint8_t, 9>{0x17, 22, 0x15, 0, 0, 0, 0, 0, 0}));
    // A record size of 0 is ignored.
    TestMap_t zero = map;
    zero.tre.Put(196, 0, 2);
    Opened_t ignored(zero);
    ASSERT_EQ(ignored.Open(), 0);
    // Back to the 24 bits of level 0 itself.
    EXPECT_EQ(ignored.wa->tre.values.effective_resolution[0], 24);
}

TEST(MapOpen, AnEmptyLevelTableOpensWithoutLevels) {
    TestMap_t map;
    map.levels.clear();
    // A per-level resolution table of two records, which no level takes.
    map.tre.Put(188, 202, 4).Put(192, 4, 4).Put(196, 2, 2);
    map.treTail = test::Hex("17 00 15 00");
    for (bool vmp : {false, true}) {
        Opened_t opened(map, vmp);
        ASSERT_EQ(opened.Open(), 0) << vmp;
        auto const& tre = opened.wa->tre.values;
        // With no level to move them, lowest and highest stay at opposite ends; a lowest above the
        // highest is how an open map without levels looks.
        EXPECT_EQ(tre.lowest_level, 8);
        EXPECT_EQ(tre.highest_level, 0);
        EXPECT_EQ(tre.subdivision_total, 0);
        EXPECT_EQ(tre.level_mask, 0xFFFF);
        EXPECT_EQ(tre.first_subdivision, (std::array<std::uint16_t, 9>{}));
        EXPECT_EQ(tre.effective_resolution, (std::array<std::uint8_t, 9>{}));
        // The id tells this open map from a refused one.
        EXPECT_NE(opened.wa->values.map_id, 0u);
    }
}

TEST(MapOpen, ElevationAndCollation) {
    TestMap_t map;
    map.dem.emplace("DEM", 28);
    map.dem->Put(21, 1, 1).Put(22, 1, 1).Put(23, 1, 1);
    map.demLayers = {test::DemLayer(0, 100, 200, 0, 0, 2, 3, 64, 64, 0x99), test::DemLayer(1, 10, 20, 0, 0)};
    map.lbl.Put(172, 7, 2).Put(174, 0x8002, 2);
    for (bool vmp : {false, true}) {
        Opened_t opened(map, vmp);
        opened.database.Add(L"WEST.SRT", test::SrtFile_t{{test::WesternTable()}, {}}.Bytes());
        opened.handle.database = opened.database;  // A copy of the database, now with the sort file.
        ASSERT_EQ(opened.Open("WEST"), 0);
        auto const& dem = opened.wa->dem.values;
        EXPECT_EQ(dem.metres, 1);
        EXPECT_EQ(dem.layers[0][0].columns, 2);
        // The tile offset too is counted from the start of the DEM subfile, and gets the base
        // added.
        EXPECT_EQ(dem.layers[0][0].tiles, opened.Base(".DEM", vmp) + 0x99);
        EXPECT_EQ(dem.layers[1][0].box.north, 10);
        // Capitals and the accented letter, byte E9 in code page 1252, make no difference at this
        // level of comparison, which shows that the table from WEST.SRT is in use.
        EXPECT_EQ(mdb_chr_strncmp_lvls(&opened.wa->srt, "RESUME", "r\xe9sum\xe9", 0xFFFFFFFF, 0), 0);
        EXPECT_EQ(opened.Open("NONE"), 1);  // no such sort file
    }
    // No elevation layer: the map opens without elevation.
    TestMap_t flat = map;
    // A count of 0 means no elevation, and the file is closed again. The next case differs: a
    // layer is there but cannot be used, and that fails the open.
    flat.dem->Put(22, 0, 1);
    Opened_t opened(flat);
    ASSERT_EQ(opened.Open(), 0);
    EXPECT_FALSE(MDB_fopen_chk(opened.wa->dem.file));
    // A layer one sample wide refuses the DEM and fails the open.
    TestMap_t narrow = map;
    narrow.demLayers[0] = test::DemLayer(0, 100, 200, 0, 0, 1, 1, 1, 64);
    Opened_t refused(narrow);
    EXPECT_EQ(refused.Open(), 1);
}

TEST(MapOpen, DamagedSubfilesFailSafely) {
    TestMap_t map;
    map.net.emplace("NET", 100);
    map.nod.emplace("NOD", 127);
    map.dem.emplace("DEM", 28);
    map.dem->Put(22, 1, 1);
    map.demLayers = {test::DemLayer(0, 100, 200, 0, 0, 2, 2)};
    map.rgn.Put(121, 1, 4);
    // The subfiles take turns at being damaged while the others stay intact, so that the open gets
    // past them and reaches the damaged one.
    for (auto const& [extension, bytes] : map.Subfiles()) {
        test::ForEachDamaged(bytes, 60, [&, replaced = extension](Bytes_t const& damaged) {
            test::MemoryMapsDatabase_t database;
            for (auto const& [other, good] : map.Subfiles())
                database.Add(L"M" + Wide(other), other == replaced ? damaged : good);
            MDB_user_hndl_type handle;
            handle.database = database;
            alignas(MDB_work_area_tag_type) unsigned char storage[sizeof(MDB_work_area_tag_type)];
            MDB_work_area_tag_type* wa = MDB_create_work_area(storage);
            // Either outcome is accepted, since some damage does not matter to the open. What has
            // to hold is that a failed open leaves no map id and that close and destroy work
            // afterwards in both cases.
            if (MDB_open(wa, "M", nullptr, handle) != 0) {
                EXPECT_EQ(wa->values.map_id, 0u);
            }
            MDB_close(wa);
            MDB_destroy_work_area(wa);
        });
    }
}

}  // namespace

namespace {

TEST(MapOpen, FixedDateSeriesAndRoadTypes) {
    struct {
        int year, month, day, series;
        std::uint32_t mapId;
        bool fixed;
    } const cases[] = {
        {2001, 2, 2, 11, 5, true},  {2001, 2, 2, 11, 2125566, false}, {2001, 2, 3, 11, 5, false},
        {2002, 2, 2, 11, 5, false}, {2001, 2, 2, 12, 5, false},
    };
    // One combination of day and series counts as fixed, except for a single map id. The other
    // rows change the day, the year or the series alone and lose the property.
    for (auto const& c : cases) {
        test::SubfileHeader_t header("TRE", 202);
        header.Date(c.year, c.month, c.day).Put(69, static_cast<std::uint32_t>(c.series), 2).Put(116, c.mapId, 4);
        mdb_pckd_tre_hdr_type packed{};
        Bytes_t const bytes = header.Bytes();
        // The function looks at the packed header itself, so no file is opened; the 202 header
        // bytes are copied in as they are.
        std::copy(bytes.begin(), bytes.end(), packed.bytes.begin());
        EXPECT_EQ(mdb_is_fixed_date_map(&packed), c.fixed) << c.year << " " << c.day << " " << c.mapId;
    }
    // The list has no length of its own: a 0 ends it, and the loop counts up to that.
    std::uint16_t const* types = MDB_get_rd_line_typs();
    int count = 0;
    while (types[count] != 0) ++count;
    EXPECT_EQ(count, 21);
    EXPECT_EQ(types[8], 11);
    EXPECT_EQ(types[20], 27);
}

}  // namespace

namespace {

TEST(MapOpen, RoadNetworkGatesAndTheWholeGlobe) {
    struct {
        int netLength;
        std::uint32_t locations, flags;
        int nodLength;
        std::uint32_t linkTypes;
    } const cases[] = {
        {55, 5, 0, 103, 0},  // the location table, not yet the flags; no format-2 values
        {56, 5, 3, 104, 0x20},
    };
    // The NET flags start at 55 and the NOD value at 103. A header that ends exactly there lacks
    // the field, and one byte more is enough to have it read. The location table lies before both
    // limits and gives 20 / 4 = 5 records each time.
    for (auto const& c : cases) {
        TestMap_t map;
        map.tre.Put(21, 0x100000, 3).Put(24, 0x050000, 3).Put(27, 0x0F0000, 3).Put(30, 0x050000, 3);  // west = east
        map.net.emplace("NET", static_cast<std::uint16_t>(c.netLength));
        map.net->Put(39, 0x40, 4).Put(43, 20, 4).Put(47, 4, 2).Put(55, 3, 4);
        map.nod.emplace("NOD", static_cast<std::uint16_t>(c.nodLength));
        map.nod->Put(103, 0x20, 4);
        Opened_t opened(map);
        ASSERT_EQ(opened.Open(), 0);
        EXPECT_EQ(opened.wa->net.values.location_count, c.locations) << c.netLength;
        EXPECT_EQ(opened.wa->net.values.flags, c.flags) << c.netLength;
        EXPECT_EQ(mdb_nod_u32(&opened.wa->nod, 103), c.linkTypes) << c.nodLength;
        EXPECT_EQ(opened.wa->nod.values.caches.types[0].blk_id, -1) << c.nodLength;
        EXPECT_EQ(opened.wa->values.bbox.west, 0x05000000);
        // Coordinates are stored in 24 bits and shifted up by 8. East equal to west would make a
        // box without width, so east is moved to one unit short of west, all the way round.
        EXPECT_EQ(opened.wa->values.bbox.east, 0x05000000 - 1);  // the map spans the whole globe
    }
    // A NET subfile that is no NET subfile is silent: the map opens, its road network values stay 0.
    TestMap_t map;
    map.net.emplace("NET", 100);
    map.net->Put(12, 2, 2).Put(21, 0x40, 4);
    Opened_t opened(map);
    ASSERT_EQ(opened.Open(), 0);
    // The file does hold 0x40 here, and with separate files the base is 0, so a header that had
    // been accepted would show 0x40.
    EXPECT_EQ(opened.wa->net.values.link_offset, 0u);
}

}  // namespace
