/*
 * Tests MDB_get_pcode_fndr_info against maps whose content is known beforehand: one record
 * compared byte by byte, seeded random records, and records or sections the call must refuse. A
 * test describes the map as a MapModel_t, lets the test writer turn it into bytes, opens the
 * result and compares each answer with the model. FinderModel supplies the common base of the
 * models, and Read makes the call and gathers its outputs in one Read_t. Status 0 means found, 1
 * means no such entry or unusable data, and 2 means a text buffer without room.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "labels/MDB_PostcodeFinders.h"

namespace {

using test::FinderPostcode_t;
using test::MapModel_t;
using test::Point_t;
using test::PostcodeFinder_t;

// With this bit the text comes back as single bytes, which the tests can compare as a std::string.
// Without it the last part of TextsAndRefusedRecords reads 32-bit characters.
constexpr std::uint32_t cMapCodePage = 0x800000;
// Bit 0x100 switches the extended block on, 0x200 and 0x400 add the first and second reference,
// 0x800 adds the step and 0x1000 a stored item count. Bit 0x2000, which widens that count from 4
// to 8 bits, is not part of this set and is added by one case.
constexpr std::uint32_t cAllExtended = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;

// The 6-bit label alphabet, for the trailing characters.
char SixBit(std::uint8_t code) {
    // Indexed by code - 27, so codes 27 to 31 reach these five bytes and the closing null is out
    // of reach.
    static char const cSpecial[] = "\xFC\xFD\x1D\x1E\x1F";
    // Must come first: code 0 would otherwise fall into the letters as 'A' - 1, and 48 or more
    // into the last line. The rest runs 1 to 26 as A to Z, 32 to 41 as 0 to 9, and 42 to 47 as the
    // bytes 1 to 6. Code 39 is therefore '7'.
    if (code == 0 || code >= 48) return ' ';
    if (code <= 26) return static_cast<char>('A' + code - 1);
    if (code <= 31) return cSpecial[code - 27];
    if (code <= 41) return static_cast<char>('0' + code - 32);
    return static_cast<char>(code - 41);
}

// Bits 3 to 5 of the flags give the number of trailing characters per postcode, so 2 << 3 means
// two. A record names its postcode by a number counted from 1, which makes record number 4 "GH4".
// Five postcodes need a 3-bit field for that number.
MapModel_t FinderModel(std::uint32_t flags, std::vector<PostcodeFinder_t> records) {
    MapModel_t model = test::OneSubdivision();
    model.lblLength = 346;
    model.postcodes = {"AB1", "CD2", "EF3", "GH4", "IJ5"};
    model.finderFlags = flags;
    model.postcodeFinders = std::move(records);
    return model;
}

// Two postcodes of record 4 with every extended field, written by hand below.
MapModel_t PinnedModel() {
    // The step is left at its default of zero, so the extended position read back equals the
    // postcode's own.
    FinderPostcode_t first{{1, 2}, {0x1000, 0x2000}, 5, 6};
    // Lies one unit of 256 south and three units east of the first. The reference 0x3FFFFF has all
    // 22 bits set, so a field read one bit short or shifted shows at once.
    FinderPostcode_t second{{39, 0}, {0xF00, 0x2300}, 0x3FFFFF, 1, {-0x300, 0x100}};
    // Forces a length that would fit in one byte into two, so that both forms stand in the same
    // record.
    second.lengthBytes = 2;
    return FinderModel(2 << 3 | cAllExtended, {{true, 4, false, {first, second}}});
}

// Status starts at -1, which none of the tests expects, and postcode at 0, which no record uses
// because the numbers count from 1.
struct Read_t {
    int status = -1;
    scposn_type position;
    std::uint32_t postcode = 0;
    std::uint8_t flag = 0;
    std::string text;
    MDB_pcode_fndr_ext_info_type extended;
};

// Passing false for position hands the call a null pointer for it, which tests that the call still
// walks the steps it no longer reports.
Read_t Read(test::OpenedMap_t& map, std::uint32_t offset, std::uint16_t entry, bool position = true,
            bool extended = true) {
    Read_t read;
    char text[40];
    read.status =
        MDB_get_pcode_fndr_info(map.wa, offset, entry, position ? &read.position : nullptr, &read.postcode, &read.flag,
                                text, sizeof text, cMapCodePage, extended ? &read.extended : nullptr);
    read.text = text;
    return read;
}

TEST(PostcodeFinders, RecordWrittenByHand) {
    test::WrittenMap_t const written = test::WriteMap(PinnedModel());
    test::Bytes_t const& lbl = written.subfiles.at(".LBL");
    // The finder section is the last in the subfile, so the bytes from its start to the end are
    // the one record. In them the longitude stands before the latitude, both divided by 256:
    // 0x2000 gives 000020 and 0x1000 gives 000010.
    test::Bytes_t const record(lbl.begin() + written.finderSection, lbl.end());
    // Flag, N - 1 = 1 ("0"), record 4 in 3 bits, "AB", "7 ", padding; the start; signs "10" and "11", steps 3 ("11")
    // and 1 ("0"); then the extended block: 24 bits, and for each postcode a 4-bit count of 1 and one item, so that
    // the items lie half a byte off: length 6 in one byte (0D), references 5 and 6 and steps "10" "10"; length 7 in
    // two bytes (1E 00), references 3FFFFF and 1, steps "00" and "111".
    EXPECT_EQ(record, test::Hex("98214E00 000020 000010 BC 000000"
                                "10D00001400006A1 1E00 FFFFFC00001380"));
    for (bool vmp : {false, true}) {
        test::OpenedMap_t map(PinnedModel(), vmp);
        ASSERT_EQ(map.status, 0);
        // The extended block starts after 4 bytes of head, 3 + 3 of start position and 1 of signs
        // and steps, hence 11. In the vmp form the expected position is moved by the base of the
        // label subfile.
        std::uint32_t const block =
            written.finderSection + 11 + (vmp ? test::VmpBase(map.written.subfiles, ".LBL") : 0);
        Read_t read = Read(map, 0, 0);
        ASSERT_EQ(read.status, 0);
        EXPECT_EQ(read.position, (scposn_type{0x1000, 0x2000}));
        EXPECT_EQ(read.postcode, 4u);
        EXPECT_EQ(read.flag, 1);
        EXPECT_EQ(read.text, "GH4AB");
        EXPECT_EQ(read.extended.items, 1u);
        EXPECT_EQ(read.extended.position, block);
        EXPECT_EQ(read.extended.first, 5u);
        EXPECT_EQ(read.extended.second, 6u);
        EXPECT_EQ(read.extended.lat, 0x1000);
        EXPECT_EQ(read.extended.lon, 0x2000);
        read = Read(map, 0, 1);
        ASSERT_EQ(read.status, 0);
        EXPECT_EQ(read.position, (scposn_type{0xF00, 0x2300}));
        EXPECT_EQ(read.text, "GH47 ");
        EXPECT_EQ(read.extended.first, 0x3FFFFFu);
        EXPECT_EQ(read.extended.second, 1u);
        // The extended position is relative to the postcode itself: 0xF00 - 0x300 = 0xC00 and
        // 0x2300 + 0x100 = 0x2400.
        EXPECT_EQ(read.extended.lat, 0xC00);
        EXPECT_EQ(read.extended.lon, 0x2400);
        // Asked without the position, the block is still found behind the steps.
        Read_t const alone = Read(map, 0, 1, false);
        EXPECT_EQ(alone.status, 0);
        EXPECT_EQ(alone.extended.first, 0x3FFFFFu);
        EXPECT_EQ(alone.extended.lat, 0xC00);
        EXPECT_EQ(Read(map, 0, 2).status, 1);
        EXPECT_EQ(Read(map, static_cast<std::uint32_t>(record.size()), 0).status, 1);  // Beyond the section.
    }
}

TEST(PostcodeFinders, AgainstTheModel) {
    struct {
        std::uint32_t flags;
        int table;
        int postcodes;  // K
    } const cases[] = {
        {0, 1, 1},                                  // No characters; K = 1: a 1-bit record field.
        {3 << 3, 1, 2},                             // K = 2: 1 bit.
        {1 << 3 | 0x100 | 0x200, 3, 5},             // One item each, no count; K = 5: 3 bits.
        {0x100 | 0x400 | 0x800 | 0x1000, 2, 300},   // A 4-bit count.
        {7 << 3 | cAllExtended | 0x2000, 7, 1000},  // An 8-bit count.
    };
    // A fixed seed makes a failure repeatable. The generator runs on through the cases, so a new
    // case or an extra draw changes the records of those after it.
    std::mt19937 random(11);
    for (auto const& c : cases) {
        MapModel_t model = FinderModel(c.flags, {});
        model.finderTable = c.table;
        model.postcodes.clear();
        for (int i = 0; i < c.postcodes; ++i) model.postcodes.push_back("P" + std::to_string(i));
        bool const counted = c.flags & 0x1000;
        for (int r = 0; r < 6; ++r) {
            PostcodeFinder_t record;
            record.flag = random() % 2;
            record.postcode = 1 + static_cast<std::uint32_t>(random() % c.postcodes);
            record.ownSigns = r == 1;
            // Record 0 has a single postcode and therefore no steps, and record 5 has 256, the
            // largest count accepted, as 257 is refused further down. The others have 1 to 9.
            int const count = r == 0 ? 1 : r == 5 ? 256 : 1 + static_cast<int>(random() % 9);
            // Coordinates are multiples of 256 because a position is stored in 24 bits and the low
            // 8 would be lost. Latitudes run from 0 to 0xFFFF00 and longitudes from -0x800000 to
            // 0x7FFF00.
            Point_t at{static_cast<std::int32_t>(random() % 0x10000) * 256,
                       static_cast<std::int32_t>(random() % 0x10000) * 256 - 0x800000};
            for (int i = 0; i < count; ++i) {
                FinderPostcode_t p;
                for (std::uint32_t k = 0; k < (c.flags >> 3 & 7); ++k)
                    p.trailing.push_back(static_cast<std::uint8_t>(random() % 64));
                // Records 2 and 3 step one way only; the rest either way, with steps of 0 too.
                auto const step = [&] {
                    // Sizes 0 to 39 give steps of 0 to 39 units in record 2, -39 to 0 in record 3
                    // and -20 to 19 elsewhere.
                    auto const size = static_cast<std::int32_t>(random() % 40);
                    return (r == 2 ? size : r == 3 ? -size : size - 20) * 256;
                };
                // The first postcode sits at the start position itself. Later ones add up their
                // steps, so one step read wrongly moves all that follow.
                if (i > 0) at = {at.lat + step(), at.lon + step()};
                p.at = at;
                p.first = static_cast<std::uint32_t>(random() % 0x400000);
                p.second = static_cast<std::uint32_t>(random() % 0x400000);
                p.step = {step(), step()};
                // A new FinderPostcode_t already holds one item, as the pinned record shows, so it
                // has to go before the drawn number is added.
                p.items.clear();
                // Without a stored count there is exactly one item. With one there may be none,
                // which makes the reader fall back to its "no value" answers.
                int const items = counted ? static_cast<int>(random() % (c.flags & 0x2000 ? 5 : 3)) : 1;
                // Items carry 0 to 3 bytes, but the second one 200 more. The next postcode's block
                // is found only if the reader skips by the stored length.
                for (int k = 0; k < items; ++k) p.items.push_back(test::Bytes_t(random() % 4 + (k == 1 ? 200 : 0), 7));
                // Varies how the length is written. The answers must not depend on it.
                p.lengthBytes = static_cast<int>(random() % 5);
                record.postcodes.push_back(p);
            }
            model.postcodeFinders.push_back(record);
        }
        for (bool vmp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags << " vmp " << vmp);
            test::OpenedMap_t map(model, vmp);
            ASSERT_EQ(map.status, 0);
            for (std::size_t r = 0; r < model.postcodeFinders.size(); ++r) {
                PostcodeFinder_t const& record = model.postcodeFinders[r];
                // Entries 0, 51 and so on to 255 stand for the long record, which keeps the first
                // and the last in the sample.
                for (std::size_t i = 0; i < record.postcodes.size(); i += r == 5 ? 51 : 1) {
                    FinderPostcode_t const& p = record.postcodes[i];
                    Read_t const read = Read(map, map.written.finderOffsets[r], static_cast<std::uint16_t>(i));
                    ASSERT_EQ(read.status, 0) << r << " " << i;
                    EXPECT_EQ(read.position, (scposn_type{p.at.lat, p.at.lon}));
                    EXPECT_EQ(read.postcode, record.postcode);
                    EXPECT_EQ(read.flag, record.flag ? 1 : 0);
                    std::string expected = model.postcodes[record.postcode - 1];
                    for (std::uint8_t code : p.trailing) expected += SixBit(code);
                    EXPECT_EQ(read.text, expected);
                    // The model fills the references and items whatever the flags say, so the
                    // expectation has to mask what the writer was told to leave out. A missing
                    // reference reads as 0xFFFFFFFF.
                    bool const items = (c.flags & 0x100) && !p.items.empty();
                    EXPECT_EQ(read.extended.items, c.flags & 0x100 ? p.items.size() : 0u);
                    EXPECT_EQ(read.extended.first, items && (c.flags & 0x200) ? p.first : 0xFFFFFFFF);
                    EXPECT_EQ(read.extended.second, items && (c.flags & 0x400) ? p.second : 0xFFFFFFFF);
                    bool const stepped = items && (c.flags & 0x800);
                    // With the block switched on but no step to apply, the position is still the
                    // postcode's own. Only without the block is it 0.
                    EXPECT_EQ(read.extended.lat, c.flags & 0x100 ? p.at.lat + (stepped ? p.step.lat : 0) : 0);
                    EXPECT_EQ(read.extended.lon, c.flags & 0x100 ? p.at.lon + (stepped ? p.step.lon : 0) : 0);
                }
                EXPECT_EQ(
                    Read(map, map.written.finderOffsets[r], static_cast<std::uint16_t>(record.postcodes.size())).status,
                    1);
            }
        }
    }
}

TEST(PostcodeFinders, TextsAndRefusedRecords) {
    FinderPostcode_t const p{{1, 2}, {0x1000, 0x2000}};
    test::OpenedMap_t map(FinderModel(2 << 3, {{false, 2, false, {p}}}));
    ASSERT_EQ(map.status, 0);
    char text[8];
    // Filled with a letter, so the comparison with "CD2" holds only if the call wrote the
    // terminator itself. The full text "CD2AB" is cut to three characters by a size of 4.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(MDB_get_pcode_fndr_info(map.wa, 0, 0, nullptr, nullptr, nullptr, text, 4, cMapCodePage, nullptr), 0);
    EXPECT_EQ(std::string(text), "CD2");
    EXPECT_EQ(MDB_get_pcode_fndr_info(map.wa, 0, 0, nullptr, nullptr, nullptr, text, 0, cMapCodePage, nullptr), 2);
    // Without 0x800000 the text is in the system form.
    alignas(4) char wide[40];
    ASSERT_EQ(MDB_get_pcode_fndr_info(map.wa, 0, 0, nullptr, nullptr, nullptr, wide, sizeof wide, 0, nullptr), 0);
    std::uint32_t characters[6];
    std::memcpy(characters, wide, sizeof characters);
    EXPECT_EQ(std::vector<std::uint32_t>(characters, characters + 6),
              (std::vector<std::uint32_t>{'C', 'D', '2', 'A', 'B', 0}));

    // These maps open without error, so the refusal must come from the call on the record and not
    // from the opening.
    struct {
        char const* name;
        MapModel_t model;
    } const refused[] = {
        {"flags bit 6", FinderModel(0x40, {{false, 1, false, {{}}}})},
        {"flags bit 7", FinderModel(0x80, {{false, 1, false, {{}}}})},
        {"257 postcodes", FinderModel(0, {{false, 1, false, std::vector<FinderPostcode_t>(257)}})},
        {"no postcode table",
         [] {
             MapModel_t model = FinderModel(0, {{false, 1, false, {{}}}});
             model.postcodes.clear();
             return model;
         }()},
    };
    for (auto const& c : refused) {
        test::OpenedMap_t refusing(c.model);
        ASSERT_EQ(refusing.status, 0);
        scposn_type position;
        EXPECT_EQ(MDB_get_pcode_fndr_info(refusing.wa, 0, 0, &position, nullptr, nullptr, nullptr, 0, 0, nullptr), 1)
            << c.name;
    }
}

TEST(PostcodeFinders, ReadsPastTheSectionFail) {
    // Every read can pass the end, not only the steps: the section cut anywhere before the last byte, which holds
    // the sign of the second postcode's step.
    test::WrittenMap_t const written = test::WriteMap(PinnedModel());
    // The record has 31 bytes, so 30 cuts are tried. Entry 1 is asked for because reading it
    // passes through the whole of entry 0 first.
    std::size_t const size = written.subfiles.at(".LBL").size() - written.finderSection;
    for (std::size_t cut = 1; cut < size; ++cut) {
        test::MapModel_t const model = PinnedModel();
        test::OpenedMap_t map(model);
        ASSERT_EQ(map.status, 0);
        // Shortens the section only after opening. The bytes behind the cut are still there, so
        // the reader fails as expected only if it checks against the section's length.
        map.wa->lbl.values.postcode_finder[1] = static_cast<std::uint32_t>(cut);
        EXPECT_EQ(Read(map, 0, 1).status, 1) << cut;
    }
}

}  // namespace
