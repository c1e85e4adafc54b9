/*
 * Each test writes a small map holding chosen labels, opens it, and compares what the label reader
 * gives for a record, a kind and a set of option bits. Labelled puts the same labels on lines and
 * areas, so record n of either sort carries the n-th label. LabelMap_t opens that model and wraps
 * the two steps the tests share, fetching a line and then reading its label as bytes. The six-bit
 * alphabet alone is checked without a map.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "features/MDB_Features.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Nearest.h"

namespace {

using test::MapModel_t;
using test::MapShape_t;

// One subdivision whose lines and areas carry the given labels, written and opened.
MapModel_t Labelled(std::vector<std::string> const& labels, int coding, int shift) {
    MapModel_t model = test::OneSubdivision();
    model.labelCoding = coding;
    model.labelShift = shift;
    test::MapSubdivision_t& s = model.subdivisions[0];
    for (std::size_t i = 0; i < labels.size(); ++i) {
        MapShape_t line;
        // Types cycle through 1 to 9, so the second line has type 2, the eighth type 8 and a tenth
        // type 1 again. The generic-name test relies on this.
        line.type = static_cast<std::uint8_t>(1 + i % 9);
        line.label = labels[i];
        line.points = {{model.box.south, model.box.west}};
        s.lines.push_back(line);
        MapShape_t area = line;
        area.type = 0x4C;
        s.areas.push_back(area);
    }
    return model;
}

struct LabelMap_t : test::OpenedMap_t {
    LabelMap_t(std::vector<std::string> const& labels, int coding, int shift, bool vmp = false)
        : OpenedMap_t(Labelled(labels, coding, shift), vmp) {}

    MDB_uline_type Line(std::uint32_t number) {
        MDB_uline_type line;
        // The upper half picks the map's one subdivision and the lower half the record, counted
        // from 1: Line(2) asks for 0x10002.
        line.values.line_id = 1 << 16 | number;
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // recorded and the test goes on.
        EXPECT_EQ(MDB_get_line(wa, &line, 1), 0);
        return line;
    }

    std::string Label(void* record, std::uint8_t kind, std::uint32_t options, std::uint32_t length = 200) {
        // One byte more than the reader is told of, filled with a marker that shows a write past
        // the length.
        std::vector<char> buffer(length + 1, 'x');
        // 0x800000 asks for byte text. Without it the characters come out 32 bits wide, as
        // SystemFormIsWide shows.
        EXPECT_EQ(MDB_get_lbl_id(wa, record, kind, buffer.data(), length, options | 0x800000), 0);
        EXPECT_EQ(buffer[length], 'x');  // Nothing past the length.
        return buffer.data();
    }
};

// A code below 0x07 is a shield in front of the name. 0x1E and 0x1F split the parts and become
// spaces under 0x4, while 0x1B and 0x1C in the next label split without leaving one.
std::string const cUsRoad = "\x02Old\x1EMain\x1FRoad";
std::string const cQuiet = "Rue\x1BHaute\x1CNord";
// Split in two because a hex escape takes every hex digit after it: "\x0512" would be one
// character.
std::string const cHighway =
    "\x05"
    "12";

TEST(Labels, PartsAndShieldsByOption) {
    struct {
        std::uint32_t line;
        std::uint32_t options;
        std::string expected;
    } const cases[] = {
        {1, 0, cUsRoad},          {1, 0x2, " Main"},       {1, 0x4, "US Old Main Road"},
        {1, 0x6, " Main"},        {1, 0x20000, "\x02Old"}, {1, 0x40000, "\x02 Road"},
        {1, 0x20002, " Main"},    {1, 0x20100, cUsRoad},  // Elevation labels keep their parts.
        {2, 0x4, "RueHauteNord"}, {2, 0x2, "Haute"},       {2, 0x20000, "Rue"},
        {2, 0x40000, "Nord"},     {3, 0x4, " 12"},         {3, 0x80004, "HWY 12"},
        {3, 0x2, " 12"},          {3, 0x40000, "\x05"},
    };
    // The expected text depends on neither coding, shift nor file form, so the same cases run over
    // all eight combinations.
    for (int coding : {0, 1}) {
        for (int shift : {0, 2}) {
            for (bool vmp : {false, true}) {
                LabelMap_t map({cUsRoad, cQuiet, cHighway}, coding, shift, vmp);
                ASSERT_EQ(map.status, 0);
                for (auto const& c : cases) {
                    SCOPED_TRACE(testing::Message() << "coding " << coding << " shift " << shift << " vmp " << vmp
                                                    << " line " << c.line << " options " << std::hex << c.options);
                    MDB_uline_type line = map.Line(c.line);
                    EXPECT_EQ(map.Label(&line, MDB_LBL_LINE, c.options), c.expected);
                }
            }
        }
    }
}

TEST(Labels, ByKindGenericNamesAndTitleCase) {
    // Eight labels are needed to reach a line of type 8. The seven empty ones leave their records
    // unnamed, so that a generic name can take their place.
    LabelMap_t map({"MAIN ST", "", "", "", "", "", "", ""}, 0, 0);
    ASSERT_EQ(map.status, 0);
    MDB_uline_type line = map.Line(1);
    EXPECT_EQ(map.Label(&line, MDB_LBL_LINE, 0x800), "Main St");
    mdb_ual_type_tag area;
    area.values.area_id = 1 << 16 | 2;
    ASSERT_EQ(MDB_get_area(map.wa, &area, 1), 0);
    // An unnamed record stays empty until an option asks for the generic name.
    EXPECT_EQ(map.Label(&area, MDB_LBL_AREA, 0), "");
    EXPECT_EQ(map.Label(&area, MDB_LBL_AREA, 0x8), "Intermittent Water");
    MDB_uline_type road = map.Line(2);  // Type 2.
    EXPECT_EQ(map.Label(&road, MDB_LBL_LINE, 0x8), "Road");
    MDB_uline_type ramp = map.Line(8);  // Type 8 asks for 0x40.
    EXPECT_EQ(map.Label(&ramp, MDB_LBL_LINE, 0x8), "");
    EXPECT_EQ(map.Label(&ramp, MDB_LBL_LINE, 0x40), "Ramp");
    // For this kind the record pointer leads to a bare label offset, here the one the writer
    // reported.
    std::uint32_t offset = map.written.labels.at("MAIN ST");
    EXPECT_EQ(map.Label(&offset, MDB_LBL_OFFSET, 0), "MAIN ST");
    // The length counts the ending zero, so five bytes leave room for four characters.
    EXPECT_EQ(map.Label(&offset, MDB_LBL_OFFSET, 0, 5), "MAIN");
}

TEST(Labels, StatusesOfWhatCannotBeRead) {
    LabelMap_t map({"Main"}, 0, 0);
    ASSERT_EQ(map.status, 0);
    char buffer[20];
    MDB_uline_type line = map.Line(1);
    // A zero length is refused with 2 when there is a buffer, yet accepted when the buffer is
    // null.
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &line, MDB_LBL_LINE, buffer, 0, 0), 2);
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &line, MDB_LBL_LINE, nullptr, 0, 0), 0);
    line.values.label = 0xFFFFFFFF;  // A link names it.
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &line, MDB_LBL_LINE, buffer, sizeof buffer, 0), 1);
    for (int kind : {1, 7}) {
        EXPECT_EQ(MDB_get_lbl_id(map.wa, &line, static_cast<std::uint8_t>(kind), buffer, 20, 0), 1);
    }
    std::uint32_t beyond = 0x7FFFFF;
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &beyond, MDB_LBL_OFFSET, buffer, sizeof buffer, 0), 1);
    // The failed read still leaves an empty string in the buffer.
    EXPECT_EQ(buffer[0], 0);
    std::uint32_t postcode = 1;
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &postcode, MDB_LBL_POSTCODE, buffer, sizeof buffer, 0), 3);
}

TEST(Labels, SystemFormIsWide) {
    LabelMap_t map({"Caf\xE9"}, 0, 0);
    ASSERT_EQ(map.status, 0);
    MDB_uline_type line = map.Line(1);
    // The reader stores 4-byte characters here, hence the alignment. They are copied out below
    // because a char array may not be read through a wider type.
    alignas(4) char buffer[40];
    ASSERT_EQ(MDB_get_lbl_id(map.wa, &line, MDB_LBL_LINE, buffer, sizeof buffer, 0), 0);
    std::uint32_t wide[5];
    std::memcpy(wide, buffer, sizeof wide);
    EXPECT_EQ(std::vector<std::uint32_t>(wide, wide + 5), (std::vector<std::uint32_t>{'C', 'a', 'f', 0xE9, 0}));
}

// The cases take the ends of each run: 1 to 26 give A to Z, 32 to 41 the digits, and 42 to 47 the
// shield codes 0x01 to 0x06.
TEST(Labels, SixBitAlphabet) {
    struct {
        int code;
        char character;
    } const cases[] = {{0, ' '},     {1, 'A'},  {26, 'Z'}, {27, '\xFC'}, {28, '\xFD'}, {29, '\x1D'}, {30, '\x1E'},
                       {31, '\x1F'}, {32, '0'}, {41, '9'}, {42, '\x01'}, {47, '\x06'}, {48, ' '},    {63, ' '}};
    for (auto const& c : cases) {
        char character = 0;
        EXPECT_EQ(mdb_lbl_get_6bit_prim(static_cast<std::uint8_t>(c.code), &character), 0);
        EXPECT_EQ(character, c.character) << c.code;
    }
    char character = 0;
    // 64 is the first value that does not fit in six bits.
    EXPECT_EQ(mdb_lbl_get_6bit_prim(64, &character), 1);
}

TEST(Labels, NearestLineRecordsAreNamedAsLines) {
    LabelMap_t map({cQuiet, ""}, 0, 0);
    ASSERT_EQ(map.status, 0);
    MDB_nrst_linfo_type nearest;
    nearest.label = map.written.labels.at(cQuiet);
    nearest.line_type = 1;
    EXPECT_EQ(map.Label(&nearest, MDB_LBL_NEAREST_LINE, 0x2), "Haute");
    // Unnamed, it takes the generic name of its line type as a line has it.
    MDB_uline_type line = map.Line(2);
    nearest.label = 0;
    nearest.line_type = line.values.type;
    EXPECT_EQ(map.Label(&nearest, MDB_LBL_NEAREST_LINE, 0x8), map.Label(&line, MDB_LBL_LINE, 0x8));
    // Needed beside the comparison above, which two empty strings would also pass.
    EXPECT_NE(map.Label(&nearest, MDB_LBL_NEAREST_LINE, 0x8), "");
    // A link's label comes with the road network.
    nearest.label = 0xFFFFFFFF;
    char buffer[20];
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &nearest, MDB_LBL_NEAREST_LINE, buffer, sizeof buffer, 0), 1);
}

}  // namespace
