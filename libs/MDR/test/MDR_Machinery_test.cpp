/*
 * Exercises the trimmer's steps one at a time, on indexes written from a model and often damaged
 * in single bytes. InitHeaders comes first, then pack_map_id_tbl chooses the maps, and the lists
 * of fetch_rnums and the numbers of NewMapNumber follow from that choice. Steps that write run
 * between OpenOutput and CloseOutput, and record where their table went in the new header. Results
 * are compared with the model or with exact output bytes, and damaged input must fail in the step
 * that reads it, after the index itself has opened.
 */
#include <algorithm>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using mdrtest::Le32;
using mdrtest::Put32;
using test::Bytes_t;
using test::Hex;

// The old record numbers, in order, of the records of `section` in the kept maps.
template <typename Record>
std::vector<std::uint32_t> Owned(test::IndexSection_t<Record> const& section, std::vector<std::uint32_t> maps) {
    // Numbers count from 1, and kept numbers stay as they were in the source: records of maps 1,
    // 3, 1 with only map 1 kept give 1 and 3.
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t n = 1; n <= section.records.size(); ++n) {
        if (std::ranges::find(maps, section.records[n - 1].map) != maps.end()) numbers.push_back(n);
    }
    return numbers;
}

TEST(TrimmerMaps, KeptMapsKeepTheSourceOrderAndAreRenumberedFromOne) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    ASSERT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.InitHeaders();
    trimmer.OpenOutput(folder / L"out.mdr");
    // The ids are passed in reverse on purpose: the output must still hold 0x100 before 0x300. Two
    // ids of 4 bytes make the 8.
    EXPECT_EQ(trimmer.pack_map_id_tbl({0x300, 0x100}, false), 8u);
    trimmer.CloseOutput();
    EXPECT_EQ(test::ReadBytes(folder / L"out.mdr"), Hex("00 01 00 00 00 03 00 00"));
    EXPECT_EQ(trimmer.NewMapNumber(1), 1u);
    EXPECT_EQ(trimmer.NewMapNumber(3), 2u);
    EXPECT_GT(Failure([&] { trimmer.NewMapNumber(2); }), 0);  // Looked up, never inserted.
    // Map records in the output hold the id alone, so their size is 4 and flag bit 0 is off.
    EXPECT_EQ(trimmer.NewHeader().U16(37), 4);
    EXPECT_EQ(trimmer.NewHeader().U32(39) & 1, 0u);
    EXPECT_EQ(trimmer.NewMapRnumSize(), 1);
}

TEST(TrimmerMaps, MissingOrRepeatedIdsFailAndAnEarlierSelectionLeavesNoTrace) {
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.InitHeaders();
    // One id that the source lacks and one given twice. Both must end with a negative result,
    // unlike damaged data, which the other tests expect to give a positive one. The same trimmer
    // then has to work normally.
    for (std::vector<std::uint32_t> const& ids : {std::vector<std::uint32_t>{0x400}, {0x100, 0x100}}) {
        EXPECT_LT(Failure([&] { trimmer.pack_map_id_tbl(ids, true); }), 0);
    }
    trimmer.pack_map_id_tbl({0x100, 0x200, 0x300}, true);
    // If the first selection left anything behind, map 2 would still be number 2 and map 1 would
    // still be found.
    trimmer.pack_map_id_tbl({0x200}, true);
    ASSERT_EQ(trimmer.KeptMaps().size(), 1u);
    EXPECT_EQ(trimmer.KeptMaps()[0].old_map, 2u);
    EXPECT_EQ(trimmer.NewMapNumber(2), 1u);
    EXPECT_GT(Failure([&] { trimmer.NewMapNumber(1); }), 0);
}

TEST(TrimmerRecordNumbers, ListsHoldTheKeptMapsRecordsSorted) {
    test::IndexModel_t const model = mdrtest::TrimmableIndex();
    test::OpenedIndex_t index(model);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.InitHeaders();
    struct {
        std::vector<std::uint32_t> ids, maps;
    } const cases[] = {{{0x100}, {1}}, {{0x100, 0x300}, {1, 3}}, {{0x200, 0x300}, {2, 3}}};
    for (auto const& c : cases) {
        trimmer.pack_map_id_tbl(c.ids, true);
        std::vector<std::uint32_t> list;
        // The list is reused from call to call without being cleared, so fetch_rnums must replace
        // its content rather than add to it. The last argument 0 asks for the records of all kept
        // maps together, 1 for those of the first.
        trimmer.fetch_rnums(list, mdr::Rnums_t::streets, 0);
        EXPECT_EQ(list, Owned(model.streets, c.maps));
        trimmer.fetch_rnums(list, mdr::Rnums_t::cities, 0);
        EXPECT_EQ(list, Owned(model.cities, c.maps));
        trimmer.fetch_rnums(list, mdr::Rnums_t::features, 0);
        EXPECT_EQ(list, Owned(model.features, c.maps));
        trimmer.fetch_rnums(list, mdr::Rnums_t::cities, 1);  // The first kept map alone.
        EXPECT_EQ(list, Owned(model.cities, {c.maps[0]}));
        std::uint32_t at = 0;
        if (!list.empty()) {
            // The position found counts from 1, so 0 is free to mean not found. The list is
            // sorted, which makes its last number plus one certain to be missing, and the 1 left
            // in at by the first search must be reset.
            EXPECT_TRUE(mdr::Trimmer_t::find_old_rnum_idx(list, list.front(), at));
            EXPECT_EQ(at, 1u);
            EXPECT_EQ(mdr::Trimmer_t::find_old_rnum_idx(list, list.back() + 1, at), false);
            EXPECT_EQ(at, 0u);
        }
    }
}

TEST(TrimmerRecordNumbers, BlocksThatClaimMoreThanTheirSectionFail) {
    test::IndexModel_t const model = mdrtest::TrimmableIndex();
    Bytes_t const source = test::WriteIndex(model).bytes;
    // The second word of the first map record is the file offset of that map's block. Inside the
    // block, the word at 14 is the offset of the street list, counted from the start of the block,
    // and the word at 18 is the number of streets.
    std::size_t const block = Le32(source, Le32(source, 29) + 4);  // Of map 1.
    std::uint32_t const streets = Le32(source, block + 14) + static_cast<std::uint32_t>(block);
    // The cases below overwrite the first number in the list, so there has to be one.
    ASSERT_NE(Le32(source, block + 18), 0u);
    std::uint32_t const sectionCount = static_cast<std::uint32_t>(model.streets.records.size());
    struct {
        char const* name;
        std::size_t at;
        std::uint32_t value;
        // A width of 1 patches a single byte, as record numbers take one byte in an index this
        // small. The values near 2^32 are there because a 32-bit sum of offset and length could
        // wrap round and seem to lie within the file.
        int width;
    } const cases[] = {
        {"count beyond the section", block + 18, sectionCount + 1, 4},
        {"huge count", block + 18, 0xFFFFFFF0, 4},
        {"record number 0", streets, 0, 1},
        {"record number beyond the section", streets, sectionCount + 1, 1},
        {"list beyond the file", block + 14, 0xFFFFFF00, 4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes_t damaged = source;
        if (c.width == 4) {
            Put32(damaged, c.at, c.value);
        } else {
            damaged.at(c.at) = static_cast<std::uint8_t>(c.value);
        }
        test::OpenedIndex_t index(damaged);
        ASSERT_EQ(index.status, 0);
        mdr::Trimmer_t trimmer(*index.wa);
        trimmer.InitHeaders();
        trimmer.pack_map_id_tbl({0x100}, true);
        std::vector<std::uint32_t> list;
        EXPECT_GT(Failure([&] { trimmer.fetch_rnums(list, mdr::Rnums_t::streets, 0); }), 0);
    }
}

TEST(TrimmerHeader, LongHeadersAreCutAndTheRebuiltFieldsCleared) {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.headerLength = 700;
    model.delimiters = ",";
    model.addressFormats.flags = 3;
    model.addressFormats.records = {{1, 2}};
    model.rangeEnd = 7;
    test::OpenedIndex_t index(model);
    ASSERT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.InitHeaders();
    Bytes_t const& source = index.written.bytes;
    mdr::Header_t const& old = trimmer.OldHeader();
    EXPECT_EQ(old.U16(0), 700);
    // Of a header of 700 bytes only the first 572 are taken over; the rest of the old header reads
    // as zero, so the fields from 572 on count as absent.
    EXPECT_TRUE(std::equal(old.bytes.begin(), old.bytes.begin() + 572, source.begin()));
    EXPECT_TRUE(std::all_of(old.bytes.begin() + 572, old.bytes.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(trimmer.NewHeader().U16(0), 668);

    model.headerLength = 668;
    test::OpenedIndex_t full(model);
    mdr::Trimmer_t second(*full.wa);
    second.InitHeaders();
    // These fields must be filled in the source, or finding them zero after UpdateHeader would say
    // nothing.
    ASSERT_NE(second.OldHeader().U32(620), 0u);
    ASSERT_NE(second.OldHeader().U32(624), 0u);
    ASSERT_NE(second.OldHeader().U32(640), 0u);
    second.UpdateHeader();
    mdr::Header_t const& h = second.NewHeader();
    // Start and length in bytes. A length of 14 covers a whole descriptor: offset, size, record
    // size and flags. A length of 8 covers offset and size only, and 28 two descriptors in a row.
    struct {
        std::size_t at, length;
    } const cleared[] = {{223, 9}, {232, 14}, {195, 28}, {356, 14}, {370, 14}, {384, 14},
                         {620, 4}, {624, 16}, {640, 4},  {644, 16}, {498, 8},  {484, 8},
                         {470, 8}, {426, 8},  {512, 8},  {526, 8},  {540, 8},  {554, 8}};
    for (auto const& c : cleared) {
        for (std::size_t k = 0; k < c.length; ++k) EXPECT_EQ(h.U8(c.at + k), 0) << c.at + k;
    }
    std::uint32_t const o = [&] { return second.OldHeader().U32(123); }();
    // Bits 0 and 14 are dropped and the remaining flags must survive.
    EXPECT_EQ(h.U32(123), o & ~0x4001u);
    EXPECT_EQ(h.U32(39), second.OldHeader().U32(39) & ~1u);
    // A year, then a month counted from 1: a month counted from 0 would fail here in January.
    EXPECT_GE(h.U16(14), 2024);
    EXPECT_GE(h.U8(16), 1);
    EXPECT_LE(h.U8(16), 12);
}

TEST(TrimmerBits, QueuePopsLeastSignificantFirstAndStopsAtItsExtraBits) {
    std::uint8_t const data[] = {0xB5, 0x0F};  // 1011 0101, then 3 extra bits 111.
    // One whole byte and 3 bits of the next, 11 bits in all. The second byte has a fourth 1 bit,
    // so reading too far would show in the last pops.
    mdr::BitQueue_t queue(data, 1, 3);
    std::uint8_t popped = 0;
    EXPECT_EQ(queue.pop_uintx(3, popped), 0x5u);
    EXPECT_EQ(popped, 3);
    EXPECT_EQ(queue.pop_uintx(7, popped), 0x76u);  // 10110 then 11.
    EXPECT_EQ(popped, 7);
    // Of the 11 bits 10 are gone, so a request for 8 gets the one that is left, and popped tells
    // how many bits are valid.
    EXPECT_EQ(queue.pop_uintx(8, popped), 0x1u);
    EXPECT_EQ(popped, 1);
    EXPECT_TRUE(queue.end());
    EXPECT_EQ(queue.pop_uintx(8, popped), 0u);
    EXPECT_EQ(popped, 0);
}

TEST(TrimmerBits, StringsChangeOnlyTheirBitsOverEveryByteTheySpan) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    struct {
        std::uint32_t byte;
        std::uint8_t bit;
        std::uint32_t value, bits;
        char const* expected;
    } const cases[] = {
        {0, 5, 0x5, 3, "bf ff ff ff ff ff"},          // 101 into the top 3 bits of byte 0.
        {1, 6, 0x2AAAA, 20, "ff bf aa aa fc ff"},     // Across four bytes, which 16 bits could not reach.
        {0, 0, 0x12345678, 32, "78 56 34 12 ff ff"},  // A whole word.
        {2, 3, 0, 5, "ff ff 07 ff ff ff"},            // Ends at the byte's end: the next is untouched.
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        trimmer.OpenOutput(folder / L"bits");
        // Over a background of ones, merely setting bits would leave the zeros of the value
        // unwritten, and a zero written outside the string would show.
        Bytes_t const ones(6, 0xFF);
        trimmer.WriteFileBytes(0, ones.data(), 6);
        // The value is laid out lowest byte first by hand, so the test does not depend on the byte
        // order of the machine.
        std::uint8_t const value[4] = {static_cast<std::uint8_t>(c.value), static_cast<std::uint8_t>(c.value >> 8),
                                       static_cast<std::uint8_t>(c.value >> 16),
                                       static_cast<std::uint8_t>(c.value >> 24)};
        trimmer.UpdateFileBits({c.byte, c.bit}, value, c.bits);
        trimmer.CloseOutput();
        EXPECT_EQ(test::ReadBytes(folder / L"bits"), Hex(c.expected));
    }
}

TEST(TrimmerTypeLists, OnlyRecordedTypesSurviveAndBadRecordSizesFail) {
    test::TempFolder_t folder;
    test::IndexModel_t const model = mdrtest::TrimmableIndex();
    test::OpenedIndex_t index(model);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.InitHeaders();
    mdr::Header_t const& old = trimmer.OldHeader();
    std::uint32_t const r = old.U16(71 + 8);
    ASSERT_GE(old.U32(71 + 4) / r, 2u);
    Bytes_t const& source = index.written.bytes;
    std::size_t const second = old.U32(71) + r;  // Keep the second record of type list 71 alone.
    trimmer.FeatureTypes().insert({2, source[second], source[second + r - 1]});
    // A second recorded type that differs in its last byte only; the list must still yield a
    // single record.
    trimmer.FeatureTypes().insert({2, source[second], static_cast<std::uint8_t>(source[second + r - 1] + 1)});
    trimmer.OpenOutput(folder / L"lists");
    // No type was recorded for list 0, so it writes nothing and list 2 starts at offset 0.
    EXPECT_EQ(trimmer.pack_feat_list_tbl(0), 0u);
    EXPECT_EQ(trimmer.pack_feat_list_tbl(2), r);
    trimmer.CloseOutput();
    EXPECT_EQ(test::ReadBytes(folder / L"lists"), Bytes_t(source.begin() + second, source.begin() + second + r));
    EXPECT_EQ(trimmer.NewHeader().U32(71), 0u);
    EXPECT_EQ(trimmer.NewHeader().U32(75), r);
    EXPECT_LT(Failure([&] { trimmer.pack_feat_list_tbl(1); }), 0);

    // The section size is set to 8 below. A record size of 0 would divide by zero, and neither 17
    // nor 3 divides 8 evenly.
    for (int bad : {0, 17, 3}) {
        Bytes_t damaged = source;
        damaged[71 + 8] = static_cast<std::uint8_t>(bad);
        Put32(damaged, 71 + 4, 8);
        test::OpenedIndex_t opened(damaged);
        mdr::Trimmer_t other(*opened.wa);
        other.InitHeaders();
        other.OpenOutput(folder / L"bad");
        EXPECT_GT(Failure([&] { other.pack_feat_list_tbl(2); }), 0) << bad;
    }
}

TEST(TrimmerOutput, CopiesReportProgressAndACancelStops) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    std::vector<int> reports;
    auto const record = [](unsigned char percent, void* context) {
        static_cast<std::vector<int>*>(context)->push_back(percent);
        return percent < 60;
    };
    // With a total of 2000 bytes, 1000 are 50 percent. The callback lets the trimmer go on below
    // 60.
    trimmer.SetProgress(record, &reports, 2000);
    trimmer.OpenOutput(folder / L"copy");
    EXPECT_EQ(trimmer.copy_tbl(0, 1000, 0), 1000u);  // One piece in, the next reaches 50%.
    EXPECT_EQ(reports, (std::vector<int>{50}));
    EXPECT_THROW(trimmer.copy_tbl(0, 1200, 1000), mdr::Abort_t);  // 100% answers false.
    trimmer.CloseOutput();
    Bytes_t const copied = test::ReadBytes(folder / L"copy");
    ASSERT_GE(copied.size(), 1000u);
    EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + 1000, index.written.bytes.begin()));
    // The percentage stops at 100 even past the total, and fractions are cut: 999 of 2000 is
    // 49.95, reported as 49.
    EXPECT_EQ(trimmer.GetCompletionPercentage(5000), 100);
    EXPECT_EQ(trimmer.GetCompletionPercentage(999), 49);
}

TEST(TrimmerOutput, AFailedWriteOrFlushIsAnError) {
    // On Linux this device refuses each write as if the disk were full. Systems without it skip
    // the test.
    std::ifstream probe("/dev/full");
    if (!probe) GTEST_SKIP() << "no /dev/full";
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.OpenOutput(L"/dev/full");
    Bytes_t const bytes(100, 1);
    trimmer.WriteFileBytes(0, bytes.data(), 100);  // Buffered, so not yet refused.
    // The buffered bytes reach the device only now, so closing must report the error, or a cut
    // file would pass as complete.
    EXPECT_GT(Failure([&] { trimmer.CloseOutput(); }), 0);
}

}  // namespace

namespace {

TEST(TrimmerCopiedTables, TokensDelimitersAndFormatsMoveUnchanged) {
    test::TempFolder_t folder;
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    // Flags, record size, main table and second table: here two records of 3 bytes and 2 bytes
    // more, hence the 8 returned below.
    model.tokens[0] = {0x5, 3, Hex("'AB' 01 'CD' 02"), Hex("'x' 00")};
    model.tokens[1] = {0x7, 2, Hex("'S' 01"), {}};
    model.addressFormats.records.resize(600, {0x31, 0x32});  // Beyond one piece of 4096 bytes.
    test::OpenedIndex_t index(model);
    ASSERT_EQ(index.status, 0);
    Bytes_t const& source = index.written.bytes;
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.InitHeaders();
    trimmer.OpenOutput(folder / L"copied");
    // Ten bytes in front keep the first table away from offset 0, which could not be told from a
    // field that was never set.
    trimmer.WriteFileBytes(0, source.data(), 10);
    EXPECT_EQ(trimmer.pack_prefix_token_tbls(), 8u);
    EXPECT_EQ(trimmer.pack_suffix_token_tbls(), 2u);
    EXPECT_EQ(trimmer.pack_word_delim_str(), 4u);
    std::uint32_t const formats = trimmer.OldHeader().U32(628);
    EXPECT_EQ(trimmer.pack_addr_frmt_tbl(), formats);
    trimmer.CloseOutput();
    mdr::Header_t const& h = trimmer.NewHeader();
    Bytes_t const out = test::ReadBytes(folder / L"copied");
    EXPECT_EQ(Bytes_t(out.begin() + 10, out.begin() + 24), Hex("'AB' 01 'CD' 02 'x' 00 'S' 01 ' -/' 00"));
    // Offset, size, record size, flags, second offset, second size.
    EXPECT_EQ(Bytes_t(h.bytes.begin() + 426, h.bytes.begin() + 470),
              Hex("0a 00 00 00 06 00 00 00 03 00 05 00 00 00 10 00 00 00 02 00 00 00 "
                  "12 00 00 00 02 00 00 00 02 00 07 00 00 00 14 00 00 00 00 00 00 00"));
    EXPECT_EQ(h.U32(620), 20u);
    EXPECT_EQ(h.U32(624), 24u);
    for (std::size_t at : {628, 632, 636}) EXPECT_EQ(h.U32(at), trimmer.OldHeader().U32(at));
    std::uint32_t const from = trimmer.OldHeader().U32(624);
    EXPECT_TRUE(std::equal(out.begin() + 24, out.end(), source.begin() + from, source.begin() + from + formats));
    EXPECT_EQ(out.size(), 24u + formats);
}

TEST(TrimmerCopiedTables, CutSourcesFailInsteadOfClaimingFullSizes) {
    test::TempFolder_t folder;
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    // Five bytes with a record size of 3 leave a remainder of 2.
    model.tokens[0] = {0x5, 3, Hex("'AB' 01 'CD'"), {}};  // Part of a record.
    test::OpenedIndex_t index(model);
    Bytes_t const& source = index.written.bytes;
    struct {
        char const* name;
        std::size_t at;
        std::uint32_t value;
        std::uint32_t (mdr::Trimmer_t::*pack)();
    } const cases[] = {
        {"token section of part of a record", 0, 0, &mdr::Trimmer_t::pack_prefix_token_tbls},
        {"delimiters without their NUL", 620, static_cast<std::uint32_t>(source.size() - 1),
         &mdr::Trimmer_t::pack_word_delim_str},
        {"address formats beyond the file", 628, static_cast<std::uint32_t>(source.size()),
         &mdr::Trimmer_t::pack_addr_frmt_tbl},
    };
    for (auto const& c : cases) {
        Bytes_t damaged = source;
        if (c.at != 0) Put32(damaged, c.at, c.value);
        damaged.back() = 'z';
        test::OpenedIndex_t opened(damaged);
        ASSERT_EQ(opened.status, 0) << c.name;
        mdr::Trimmer_t trimmer(*opened.wa);
        trimmer.InitHeaders();
        trimmer.OpenOutput(folder / L"cut");
        EXPECT_NE(Failure([&] { (trimmer.*c.pack)(); }), 0) << c.name;
    }
}

}  // namespace
