/*
 * Checks byte for byte how the trimmer encodes its accelerators section. The first two tests call
 * static helpers for key lengths, flags words and length fields. The others build tables with
 * Entry and pass them to Written, which packs them through a real trimmer and hands back the
 * section's bytes. There a table is a length field, a flags word, a second word for region blocks,
 * and then the entries, with numbers stored low byte first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using test::Bytes_t;
using test::Hex;
using Table_t = mdr::Trimmer_t::pckd_acc_tbl_t;

// The key is copied without a terminator and has to fit the entry's fixed array, as its length is
// not checked here.
mdr::Trimmer_t::pckd_acc_type Entry(std::string const& key, std::uint32_t record) {
    mdr::Trimmer_t::pckd_acc_type entry;
    std::copy(key.begin(), key.end(), entry.key.begin());
    entry.record = record;
    return entry;
}

// The accelerators section of `tables` as the trimmer writes it after 3 bytes of something else.
Bytes_t Written(std::vector<Table_t> const& tables, std::uint32_t* start = nullptr,
                std::vector<mdr::Trimmer_t::v2_sc_spell_type> const& spelled = {}, std::uint32_t spellSize = 0) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.OpenOutput(folder / L"acc");
    Bytes_t const lead = {9, 9, 9};
    // The lead bytes move the section off offset 0, so the start kept at 246 of the new header has
    // to come out as 3 and cannot pass as a plain zero.
    trimmer.WriteFileBytes(0, lead.data(), 3);
    trimmer.AccelTables() = tables;
    trimmer.V2Spelled() = spelled;
    trimmer.SetV2SpellSize(spellSize);
    std::uint32_t const size = trimmer.pack_accel_tbls();
    // Closing comes before the file is read back, so that buffered output has reached it.
    trimmer.CloseOutput();
    if (start) *start = trimmer.NewHeader().U32(246);
    Bytes_t bytes = test::ReadBytes(folder / L"acc");
    EXPECT_EQ(trimmer.NewHeader().U32(250), size);
    return Bytes_t(bytes.begin() + 3, bytes.end());
}

TEST(TrimmerAccelerators, KeyLengthsAndFlagsWords) {
    // The values sit on both sides of each border, so a comparison that is off by one shows: 69999
    // still gives 2 and 70000 gives 3.
    struct {
        std::uint32_t n, expected;
    } const lengths[] = {{69999, 2}, {70000, 3}, {124999, 3}, {125000, 4}, {1999999, 4}, {2000000, 5}};
    for (auto const& c : lengths) EXPECT_EQ(mdr::Trimmer_t::get_acc_elem_cnt_needed(c.n), c.expected) << c.n;
    // 300 records: 2-byte numbers; 4-byte keys: entries of 6.
    EXPECT_EQ(mdr::Trimmer_t::get_acc_flags(300, 4, 4), 0x0300 | 4 << 3 | 1 << 1 | 1);
    // 255 records fit 1-byte numbers, so bit 1 stays clear and an entry takes 5 bytes. Bits 3 and
    // up hold the entry size less 2, here 3; 0x0300 is the key length less 1; 0x2000 is the count
    // of key bytes beyond the significant ones, 2, shifted by 12.
    EXPECT_EQ(mdr::Trimmer_t::get_acc_flags(255, 4, 2), 0x2000 | 0x0300 | 3 << 3 | 1);
    // Refused arguments give a negative code, whereas the failures while writing, further down,
    // give a positive one.
    EXPECT_LT(Failure([] { mdr::Trimmer_t::get_acc_flags(10, 16, 16); }), 0);
    EXPECT_LT(Failure([] { mdr::Trimmer_t::get_acc_flags(10, 9, 8); }), 0);
    EXPECT_LT(Failure([] { mdr::Trimmer_t::get_acc_flags(0, 2, 2); }), 0);
}

TEST(TrimmerAccelerators, LengthFieldsTakeOneToFourBytes) {
    struct {
        std::uint32_t value;
        char const* bytes;
    } const cases[] = {
        {127, "ff"},          {128, "02 02"},         {0x3FFF, "fe ff"},
        {0x4000, "04 00 02"}, {0x1FFFFF, "fc ff ff"}, {0x200000, "00 00 00 01"},
    };
    // The low bits tell the field's length and the value sits above them: 1 for one byte, 10 for
    // two, 100 for three, 000 for four. So 128 becomes 128 << 2 | 2 = 0x0202, and 0x4000 becomes
    // 0x4000 << 3 | 4 = 0x020004.
    for (auto const& c : cases) {
        std::array<std::uint8_t, 4> field{};
        std::uint32_t const length = mdr::Trimmer_t::form_var_sz_fld(c.value, field);
        EXPECT_EQ(Bytes_t(field.begin(), field.begin() + length), Hex(c.bytes)) << c.value;
    }
}

TEST(TrimmerAccelerators, TablesFollowEachOtherBehindTheirLengths) {
    std::uint32_t start = 0;
    EXPECT_EQ(Written({}, &start), Bytes_t{});
    EXPECT_EQ(start, 3u);

    // Entries of 2 bytes: 62 give L = 126, one byte; 63 give L = 128, two bytes.
    for (std::size_t count : {62, 63}) {
        Table_t table{mdr::Trimmer_t::get_acc_flags(200, 1, 1), 0, 0, {}};
        for (std::size_t k = 0; k < count; ++k) table.entries.push_back(Entry("A", static_cast<std::uint32_t>(k)));
        Bytes_t const bytes = Written({table});
        // L counts the flags word too: 2 + 62 * 2 = 126, stored as 126 << 1 | 1 = 0xfd.
        Bytes_t const head = count == 62 ? Hex("fd 01 00") : Hex("02 02 01 00");
        ASSERT_EQ(bytes.size(), head.size() + 2 * count);
        EXPECT_EQ(Bytes_t(bytes.begin(), bytes.begin() + head.size()), head);
        EXPECT_EQ(Bytes_t(bytes.end() - 2, bytes.end()), (Bytes_t{0x41, static_cast<std::uint8_t>(count - 1)}));
    }

    Table_t const whole{mdr::Trimmer_t::get_acc_flags(300, 4, 4), 0, 0, {Entry("ABCD", 0x102), Entry("ABDE", 0x1FF)}};
    Table_t const cut{mdr::Trimmer_t::get_acc_flags(300, 4, 2), 0, 0, {Entry("ABCD", 7)}};
    Table_t const empty{mdr::Trimmer_t::get_acc_flags(3, 2, 2), 0, 0, {}};
    EXPECT_EQ(Written({whole, cut, empty}),
              Hex("1d 23 03 'ABCD' 02 01 'ABDE' ff 01 "  // L = 14.
                  "11 23 23 'AB' 00 00 07 00 "           // Keys beyond the significant two are zeros.
                  "05 09 01"));                          // No entries: the flags word alone.
}

TEST(TrimmerAccelerators, RegionBlockTablesFillTheSpelledRegionsSpans) {
    std::vector<mdr::Trimmer_t::v2_sc_spell_type> spelled(3);
    // A region's span runs from its start to the next region's start, and the last one's to
    // spellSize. With a spellSize of 9 the spans are 6, 0 and 3 bytes: two entries of 2 + 1 bytes,
    // none, and one of 1 + 2.
    for (auto [k, length, width, start] : {std::array{0, 2, 1, 0}, {1, 0, 0, 6}, {2, 1, 2, 6}}) {
        spelled[k].acc_key_len = static_cast<std::uint8_t>(length);
        spelled[k].acc_ndx_size = static_cast<std::uint8_t>(width);
        spelled[k].acc_blk_ofs = static_cast<std::uint32_t>(start);
    }
    Table_t table{0x8000, 1, 6, {Entry("AB", 1), Entry("CD", 2), Entry("E", 0x304)}};
    EXPECT_EQ(Written({table}, nullptr, spelled, 9), Hex("1b 00 80 01 00 'AB' 01 'CD' 02 'E' 04 03"));

    // The spans ask for exactly three entries, so 2 and 4 both fail. With a spellSize of 10 the
    // last span is 4 bytes, which entries of 3 cannot fill.
    struct {
        char const* name;
        std::uint8_t kind;
        std::uint16_t second;
        std::size_t entries;
        std::uint32_t spellSize;
    } const bad[] = {
        {"fixed kind", 1, 1, 3, 9},        {"second word bit 0 clear", 6, 0, 3, 9}, {"too few entries", 7, 1, 2, 9},
        {"entries left over", 7, 1, 4, 9}, {"span not a multiple", 6, 1, 3, 10},
    };
    for (auto const& c : bad) {
        Table_t t{0x8000, c.second, c.kind, {}};
        for (std::size_t k = 0; k < c.entries; ++k) t.entries.push_back(Entry("A", 1));
        EXPECT_GT(Failure([&] { Written({t}, nullptr, spelled, c.spellSize); }), 0) << c.name;
    }
}

TEST(TrimmerAccelerators, ARecordNumberWiderThanItsFieldFails) {
    // A count of 200 gives 1-byte record numbers, so 256 has to raise an error rather than be cut
    // to 0.
    Table_t const table{mdr::Trimmer_t::get_acc_flags(200, 2, 2), 0, 0, {Entry("AB", 256)}};
    EXPECT_GT(Failure([&] { Written({table}); }), 0);
}

}  // namespace
