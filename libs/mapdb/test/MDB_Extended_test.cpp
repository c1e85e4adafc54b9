/*
 * Checks how extended features and local field records are read, by writing small maps, opening
 * them and comparing what the MDB calls return. The feature tests add points, lines or areas to
 * the single subdivision of one shared model and read them back by id. The local field tests go
 * lower: they append raw bytes to the RGN subfile and aim the field readers at them. Expected
 * positions are a record's start plus a count of its bytes, so a change in the written layout
 * shifts them. Status 0 means a result, while 1 and 3 tell missing data from the end of a walk.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "features/MDB_Extended.h"
#include "features/MDB_Features.h"
#include "features/MDB_LocalFields.h"
#include "features/MDB_Points.h"

namespace {

using test::Bytes_t;
using test::ExtendedFeature_t;
using test::MapModel_t;

// Reads four bytes, least significant first, so bytes at to at + 3 must exist. The last one is
// widened before the shift because a byte of 0x80 or more, shifted by 24 as an int, would reach
// the sign bit.
std::uint32_t U32(Bytes_t const& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// One subdivision with an extended record, for extended features.
MapModel_t ExtendedModel() {
    MapModel_t model = test::OneSubdivision();
    model.subdivisions[0].regionBits = 0;
    model.subdivisions[0].centre = {0x1000, 0x2000};
    return model;
}

// A lamp: local fields alias block (0), replacement type (5) and local type table (8) behind a presence mask, and a
// light with one sector.
MapModel_t LampModel() {
    MapModel_t model = ExtendedModel();
    model.extraLabels = {"Leuchte"};
    // The first number has one bit for each defined field. The pairs then give a size code per
    // field: 3 is a block led by its own length, 1 is two bytes.
    model.localFields[2] = {1u << 0 | 1u << 5 | 1u << 8, true, {{0, 3}, {5, 1}, {8, 3}}};
    ExtendedFeature_t lamp;
    lamp.type = 0x115;
    lamp.subtype = 3;
    lamp.label = "Lamp";
    lamp.points = {{0x1000, 0x2000}};
    // The contents stand in the order of the definitions. The presence mask has one bit per
    // defined field, not per field number, so fields 0, 5 and 8 all being present gives binary
    // 111, not 0x121.
    lamp.fields = {{0, test::AliasBlock(5, {{6, 0, 2, false, true}})}, {5, {0x0D, 0x0E}}, {8, {0x07}}};
    lamp.classBlock = test::ClassBlock_t{1, 0, test::LightPayload({{1, 2, 3, 4, 5, 6, 7, 8}}, {})};
    model.subdivisions[0].extendedPoints = {lamp};
    return model;
}

TEST(ExtendedFeatures, PointWrittenByHand) {
    test::WrittenMap_t const written = test::WriteMap(LampModel());
    Bytes_t const& rgn = written.subfiles.at(".RGN");
    // The word at byte 85 of RGN gives the offset of the extended point data. The lamp is the only
    // such feature and ends the subfile, so the bytes from here to the end are its record.
    std::uint32_t const group = U32(rgn, 85);
    // Length 40; type 0x115, subtype 3, flags 3, label 1 ("Lamp"), the position; mask 7 in one byte; the alias block
    // (5 bytes: language 5 with entries, label 6 in language 2, the last); 0x0E0D; the type table (1 byte: 7); the
    // light block (12 bytes: kind 1, flags 0, one sector, no flash).
    EXPECT_EQ(Bytes_t(rgn.begin() + group, rgn.end()), test::Hex("51 1501 03 03 01000000 00100000 00200000"
                                                                 "0F 0B4506000082 0D0E 0307"
                                                                 "19 01 00 0100 0102030405060708"));
    // Both ways of packing the map must give the same values. Only the positions differ: with vmp
    // set they are shifted by the base of RGN.
    for (bool vmp : {false, true}) {
        test::OpenedMap_t map(LampModel(), vmp);
        ASSERT_EQ(map.status, 0);
        std::uint32_t const start = group + (vmp ? test::VmpBase(map.written.subfiles, ".RGN") : 0);
        MDB_upnt_type point;
        MDB_aux_info_type aux;
        // The upper half of an id is the subdivision. In the lower half 0x8000 marks an extended
        // feature and the rest is its number, counted from 1.
        point.values.point_id = 1u << 16 | 0x8001;
        ASSERT_EQ(MDB_get_pnt(map.wa, &point, &aux), 0);
        // The replacement type 0x0E0D makes the point type 0x10D with subtype 14.
        EXPECT_EQ(point.values.type, 0x10D);
        EXPECT_EQ(point.values.subtype, 14);
        EXPECT_EQ(point.values.label, 1u);
        EXPECT_EQ(point.values.position, (scposn_type{0x1000, 0x2000}));
        // Before the alias block come 1 byte of length, 2 of type, 1 of subtype, 1 of flags, 4 of
        // label, 8 of position and 1 of mask: 18 in all. The block takes 6 with its length and the
        // replacement type 2, which puts the type table at 26.
        EXPECT_EQ(point.values.references, (std::array<std::uint32_t, 3>{start + 18, start + 26, start}));
        EXPECT_EQ(aux.feature, 4);
        EXPECT_EQ(aux.fields.alias, start + 18);
        EXPECT_EQ(aux.fields.replacement, 0x0E0D);
        EXPECT_EQ(aux.class_kind, MDB_CLASS_LIGHT);
        // The type table ends at 28. The light block's length, kind and flags take three bytes, so
        // its payload starts at 31 and has 12 - 2 = 10 bytes: two counts and eight for the sector.
        EXPECT_EQ(aux.class_data, start + 31);
        EXPECT_EQ(aux.class_size, 10u);
        MDB_light_sctr_sws_type sectors;
        MDB_light_sctr_type sector;
        ASSERT_EQ(MDB_get_1st_light_sctr(map.wa, &aux, &sectors, &sector), 0);
        EXPECT_EQ(sector.bytes, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
        // A walk that has run out returns 3, and so does the first flash call below when the light
        // has a count of zero.
        EXPECT_EQ(MDB_get_nxt_light_sctr(map.wa, &sectors, &sector), 3);
        MDB_light_flash_sws_type flashes;
        MDB_light_flash_type flash;
        EXPECT_EQ(MDB_get_1st_light_flash(map.wa, &aux, &flashes, &flash), 3);
        // The walk finds it after the ordinary points, and a filter can turn it away.
        map.wa->srch.values.box = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
        ASSERT_EQ(MDB_get_1st_pnt(map.wa, &point), 0);
        EXPECT_EQ(point.values.point_id, 1u << 16 | 0x8001);
        EXPECT_EQ(MDB_get_nxt_pnt(map.wa, &point), 3);
        map.wa->srch.point_types = mpl::Filter_t(mpl::Filter_t::Inclusive);
        // The filter is compared with the replaced type. Subtype 13 turns the point away because
        // it now has 14; the written type 0x115 with subtype 3 plays no part.
        map.wa->srch.point_types.insert(0x10D, 13);
        // This call takes the plain number, without the 0x8000 bit that MDB_get_pnt needs. The id
        // is set again because the walk above used the same variable.
        point.values.point_id = 1u << 16 | 1;
        EXPECT_EQ(mdb_aux_get_pnt(map.wa, &point, &aux, true), 3);
        map.wa->srch.point_types.insert(0x10D, 14);
        EXPECT_EQ(mdb_aux_get_pnt(map.wa, &point, &aux, true), 0);
    }
}

TEST(ExtendedFeatures, LightsAndLandSurveyBlocks) {
    test::LandSurvey_t const survey{0x1234, 5, 1, 2, 300, 0, 3, 17, 36};
    // Least significant bit first: 16 bits of reference, 7 of meridian, then 1, 2 and 9 for the township and the
    // range, and a section of 10 bits.
    EXPECT_EQ(test::LandSurveyPayload(survey, true), test::Hex("3412 85 B2 74 04 12 00"));
    MapModel_t model = ExtendedModel();
    ExtendedFeature_t section;
    section.type = 0x301;
    section.points = {{0x1000, 0x2000}, {0x1100, 0x2000}, {0x1100, 0x2100}};
    auto const blocks = std::vector<test::ClassBlock_t>{
        {MDB_CLASS_LAND_SURVEY, 3, test::LandSurveyPayload(survey, true)},
        {MDB_CLASS_LAND_SURVEY, 0, test::LandSurveyPayload({7, 1, 0, 0, 1, 1, 1, 2, 63}, false)},
        {MDB_CLASS_LIGHT, 0, test::LightPayload({Bytes_t(8, 1), Bytes_t(8, 2)}, {Bytes_t(8, 3)})},
        {MDB_CLASS_LIGHT, 0, test::Hex("0201 0000000000000000")},  // Short of its counts.
        {0x07, 9, test::Hex("AABB")},
    };
    // The areas share type and shape and differ only in the class block. They are added in the
    // order of blocks, so area n below belongs to blocks[n - 1].
    for (auto const& block : blocks) {
        section.classBlock = block;
        model.subdivisions[0].extendedAreas.push_back(section);
    }
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    std::vector<MDB_aux_info_type> read;
    for (std::uint32_t n = 1; n <= blocks.size(); ++n) {
        mdb_ual_type_tag area;
        area.values.area_id = 1u << 16 | 0x8000 | n;
        read.emplace_back();
        // Reading an area succeeds whatever its class block holds. The light that is too short and
        // the unknown kind 0x07 still report their kind and size; only the light calls further
        // down reject them.
        ASSERT_EQ(MDB_get_area(map.wa, &area, 2, &read.back()), 0) << n;
        EXPECT_EQ(test::Points(area.shape), section.points);
        EXPECT_EQ(read.back().class_kind, blocks[n - 1].kind);
        EXPECT_EQ(read.back().class_size, blocks[n - 1].payload.size());
    }
    EXPECT_EQ(read[0].survey, (MDB_pls_type{0x1234, 5, 1, 2, 300, 0, 3, 17, 36, 1}));
    EXPECT_EQ(read[1].survey, (MDB_pls_type{7, 1, 0, 0, 1, 1, 1, 2, 63, 0}));
    std::vector<int> kinds;
    MDB_light_sctr_sws_type sectors;
    MDB_light_sctr_type sector;
    // The loops end on any status but 0, so a failure halfway shows up as missing entries in
    // kinds. The flash walk starts again from the aux record and must find its entry behind both
    // sectors.
    for (int status = MDB_get_1st_light_sctr(map.wa, &read[2], &sectors, &sector); status == 0;
         status = MDB_get_nxt_light_sctr(map.wa, &sectors, &sector)) {
        kinds.push_back(sector.bytes[0]);
    }
    MDB_light_flash_sws_type flashes;
    MDB_light_flash_type flash;
    for (int status = MDB_get_1st_light_flash(map.wa, &read[2], &flashes, &flash); status == 0;
         status = MDB_get_nxt_light_flash(map.wa, &flashes, &flash)) {
        kinds.push_back(flash.bytes[7]);
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3}));
    // The counts promise two sectors and one flash, 24 bytes, but only 8 follow. The first call
    // already fails with 1, although one whole sector would fit.
    EXPECT_EQ(MDB_get_1st_light_sctr(map.wa, &read[3], &sectors, &sector), 1);
    EXPECT_EQ(MDB_get_1st_light_sctr(map.wa, &read[4], &sectors, &sector), 1);  // No light.
    EXPECT_EQ(read[4].class_flags, 9);
}

TEST(ExtendedFeatures, HuffmanCodedGeometry) {
    MapModel_t model = ExtendedModel();
    model.rgnFlags = 2 << 1;  // Table 1.
    // The symbols are the sizes of the deltas used below, without sign: 0, 1, 2, 3 and 6. Three
    // codes of 2 bits and two of 3 bits fill the code exactly (3/4 + 2/8 = 1), so a delta of
    // another size needs a new symbol and new lengths.
    model.geometryCode = test::HuffmanCode_t::FromLengths({{0, 2}, {1, 2}, {2, 2}, {3, 3}, {6, 3}});
    ExtendedFeature_t line;
    line.type = 0x201;
    line.points = {{0x1000, 0x2000}};
    // Each delta gives the second coordinate first: {1, -2} moves the point by -0x200 and +0x100.
    // No delta of the first coordinate is positive, which is what allows one common negative sign
    // for it; the other coordinate mixes signs.
    line.huffman = test::AuxGeometry_t{.latSign = test::SignMode_t::Negative, .deltas = {{1, -2}, {3, -6}, {-2, 0}}};
    model.subdivisions[0].extendedLines = {line};
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    // Deltas in units of 2^(32 - 24), from the first point.
    std::vector<test::Point_t> const expected = {
        {0x1000, 0x2000}, {0x1000 - 0x200, 0x2100}, {0x1000 - 0x800, 0x2400}, {0x1000 - 0x800, 0x2200}};
    // The capacity limits the points returned, not the result: with room for 0 or 1 the call still
    // succeeds and the bounding box still covers all four points. Its east edge comes from the
    // third point, not the last.
    for (std::uint16_t capacity : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{10}}) {
        MDB_uline_type read;
        read.values.line_id = 1u << 16 | 0x8001;
        ASSERT_EQ(MDB_get_line(map.wa, &read, capacity), 0) << capacity;
        EXPECT_EQ(test::Points(read.points),
                  std::vector<test::Point_t>(expected.begin(), expected.begin() + std::min<std::size_t>(capacity, 4)));
        EXPECT_EQ(read.values.bbox.north, 0x1000);
        EXPECT_EQ(read.values.bbox.south, 0x1000 - 0x800);
        EXPECT_EQ(read.values.bbox.east, 0x2400);
        EXPECT_EQ(read.values.bbox.west, 0x2000);
    }
}

// A map whose RGN subfile ends in the given bytes, and where they start.
struct RawFields_t {
    explicit RawFields_t(Bytes_t const& bytes) {
        test::WrittenMap_t const written = test::WriteMap(test::OneSubdivision());
        for (auto const& [extension, subfile] : written.subfiles) {
            Bytes_t content = subfile;
            if (extension == ".RGN") {
                // Taken before the insert, so that it is the offset of the first added byte.
                at = static_cast<std::uint32_t>(content.size());
                content.insert(content.end(), bytes.begin(), bytes.end());
            }
            database.Add(L"M" + std::wstring(extension.begin(), extension.end()), content);
        }
        // The subfiles are all added before the database goes to the handle, and the handle is
        // complete before the map is opened with it. Tests check status before they use wa.
        handle.database = database;
        status = MDB_open(&wa, "M", nullptr, handle);
    }
    ~RawFields_t() { MDB_close(&wa); }

    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    std::uint32_t at = 0;
    int status = -1;
};

// Sets only the two members that matter here. definitions has a bit per field, and bit 29 says
// that a presence mask leads the record. codes has two bits per defined field, packed without
// gaps: 0 is one byte, 1 two bytes, 3 a block with its length. So Table(0x20, 1) gives field 5 two
// bytes.
MDB_aux_table_type Table(std::uint32_t definitions, std::uint32_t codes) {
    return {0, 0, 0, 0, definitions, codes, 0, 0};
}

TEST(LocalFields, SizesMasksAndKinds) {
    constexpr std::uint32_t N = MDB_LCL_NONE;
    struct {
        char const* name;
        MDB_aux_table_type table;
        // Decides which member a field number ends up in: the alias block is field 2 for kind 2
        // but field 0 for kind 4.
        std::uint8_t kind;
        Bytes_t bytes;
        std::uint32_t length;                              // Passed.
        std::vector<std::uint32_t> a_b_c_alias_d_e_types;  // Offsets from the start, N for none, 99 untouched.
        std::uint32_t value;
        std::uint16_t replacement;
    } const cases[] = {
        {"sizes 1, 2, vs, 1 without a mask",
         Table(0xF, 0 | 1 << 2 | 3 << 4),
         2,
         test::Hex("11 2222 05 3333 44"),
         7,
         {0, 6, 99, 3, 1, N, N},
         99,
         0},
        {"mask 2: the second field only",
         Table(0x20000003, 0),
         0,
         test::Hex("05 AA"),
         2,
         {99, 99, 99, N, 1, N, N},
         99,
         0},
        {"a two-byte mask 0x40: field 6",
         Table(0x2000007F, 0),
         0,
         test::Hex("0201 5A"),
         3,
         {99, 99, 99, N, N, N, N},
         0x5A,
         0},
        {"replacement 0x0E0D", Table(0x20, 1), 4, test::Hex("0D0E"), 2, {99, 99, 99, N, N, N, N}, 99, 0x0E0D},
        {"replacement 0x0E0C is none", Table(0x20, 1), 4, test::Hex("0C0E"), 2, {99, 99, 99, N, N, N, N}, 99, 0},
        {"point fields", Table(0x1CF, 3), 4, test::Hex("03AA 0B 0C 0D 0E 0F 10"), 8, {3, 4, 6, 0, 2, 5, 7}, 99, 0},
        {"area field 6 sized by the LBL",
         Table(0x40, 3),
         0,
         test::Hex("07 2C01FF"),
         4,
         {99, 99, 99, N, N, N, N},
         0x12C,
         0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        RawFields_t raw(c.bytes);
        ASSERT_EQ(raw.status, 0);
        // A count of 300 does not fit in one byte, so the last case reads two, 0x012C, from its
        // block of three. The position must still pass the third byte, 0xFF.
        raw.wa.lbl.values.infos[3][1] = 300;
        MDB_lcl_field_type fields;
        fields.kind = c.kind;
        // 99 marks members the call leaves alone, as opposed to those it sets to MDB_LCL_NONE.
        fields.a = fields.b = fields.c = fields.value = 99;
        std::uint32_t position = raw.at;
        ASSERT_EQ(mdb_get_lcl_flds(&raw.wa, &c.table, &position, &fields), 0);
        EXPECT_EQ(position, raw.at + c.length);
        // Turns positions in the subfile into offsets from the record, and lets the two markers
        // through unchanged.
        auto const offset = [&](std::uint32_t value) { return value == N || value == 99 ? value : value - raw.at; };
        EXPECT_EQ(
            (std::vector<std::uint32_t>{offset(fields.a), offset(fields.b), offset(fields.c), offset(fields.alias),
                                        offset(fields.d), offset(fields.e), offset(fields.types)}),
            c.a_b_c_alias_d_e_types);
        EXPECT_EQ(fields.value, c.value);
        EXPECT_EQ(fields.replacement, c.replacement);
        position = raw.at;  // Without a record the position still passes every present field.
        ASSERT_EQ(mdb_get_lcl_flds(&raw.wa, &c.table, &position, nullptr), 0);
        EXPECT_EQ(position, raw.at + c.length);
    }
}

TEST(LocalFields, StyleValues) {
    RawFields_t raw(test::Hex("C3A5 0D 05000000 0102 07 C7 01 2A 0B 18 78563412 3412"));
    ASSERT_EQ(raw.status, 0);
    MDB_work_area_tag_type* const wa = &raw.wa;
    std::uint32_t const at = raw.at;
    // A reference into the open map, so each change below alters how the next calls read the same
    // bytes. The order of the steps therefore matters.
    auto& groups = wa->rgn.values.groups;
    std::uint8_t x = 0, y = 0, z = 0;
    EXPECT_EQ(MDB_get_lcl_color_style(wa, at, &x, &y), 1);  // The first line field is not of 2 bytes.
    groups[1][5] = 1;
    // Position 0 stands for no field, even now that the size is right.
    EXPECT_EQ(MDB_get_lcl_color_style(wa, 0, &x, &y), 1);
    ASSERT_EQ(MDB_get_lcl_color_style(wa, at, &x, &y), 0);
    // The two bytes read as 0xA5C3, which gives 7 and 3. The fill style below splits the same
    // value into 41, 3 and 7.
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{0xA5C3 >> 6 & 0xF, 0xA5C3 & 0x3F}));
    EXPECT_EQ(MDB_get_lcl_fill_style(wa, at, &x, &y, &z), 1);
    groups[0][5] = 2;
    ASSERT_EQ(MDB_get_lcl_fill_style(wa, at, &x, &y, &z), 0);
    EXPECT_EQ((std::vector<int>{x, y, z}), (std::vector<int>{0xA5C3 >> 10, 0xA5C3 & 0x3F, 0xA5C3 >> 6 & 0xF}));
    // A block of 6 bytes: W = 5, whose bits 1-2 give the first value 2 bytes and the others none.
    MDB_lcl_clear_info_type clear;
    ASSERT_EQ(MDB_get_lcl_clear_info(wa, at + 2, &clear), 0);
    EXPECT_EQ(clear.flags, 5u);
    EXPECT_EQ(clear.values, (std::array<std::uint32_t, 4>{0x0201, 0, 0, 0}));
    // No field is not an error here: the call returns 0 and clears what the previous read left in
    // the record.
    EXPECT_EQ(MDB_get_lcl_clear_info(wa, MDB_LCL_NONE, &clear), 0);
    EXPECT_EQ(clear.flags, 0u);
    MDB_lcl_txtfnt_type font;
    ASSERT_EQ(MDB_get_lcl_txtfnt(wa, at + 9, &font), 0);  // vs 1, S 0xC7, G 1, X 0x2A.
    EXPECT_EQ((std::vector<std::uint32_t>{font.style, font.size, font.weight, font.extra}),
              (std::vector<std::uint32_t>{7, 0, 3, 0x2A}));
    MDB_lcl_hgtdepth_type height;
    ASSERT_EQ(MDB_get_lcl_hgtdepth(wa, at + 13, &height), 0);  // vs 1, F 0x18: a value of 4 bytes.
    EXPECT_EQ(height.flags, 0x18u);
    EXPECT_EQ(height.value, 0x12345678u);
    std::uint32_t symbol = 0;
    ASSERT_EQ(MDB_get_lcl_pnt_symbol(wa, at + 19, &symbol), 0);
    EXPECT_EQ(symbol, 0x34u);
    // Bits 6-7 hold the size of the symbol. Clear, they gave one byte, 0x34; 0x40 gives two,
    // 0x1234; 0x80 is refused and sets the symbol to 0.
    groups[2][5] = 0x40;
    ASSERT_EQ(MDB_get_lcl_pnt_symbol(wa, at + 19, &symbol), 0);
    EXPECT_EQ(symbol, 0x1234u);
    groups[2][5] = 0x80;
    EXPECT_EQ(MDB_get_lcl_pnt_symbol(wa, at + 19, &symbol), 1);
    EXPECT_EQ(symbol, 0u);
    RawFields_t empty(test::Hex("01"));  // A vs block of length 0.
    EXPECT_EQ(MDB_get_lcl_hgtdepth(&empty.wa, empty.at, &height), 1);
    EXPECT_EQ(MDB_get_lcl_txtfnt(&empty.wa, empty.at, &font), 1);
}

}  // namespace
