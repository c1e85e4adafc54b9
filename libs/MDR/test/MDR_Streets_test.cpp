/*
 * Runs the trimmer's street index step on its own, outside a whole trim, over one source large
 * enough to earn a second entry and one too small for any. The map ids enter only through
 * EstimateSize, so it comes before fetch_rnums, whose list of kept streets the packing reads. The
 * output is closed before its bytes are compared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using test::Bytes_t;
using test::Hex;

// 2100 streets, alternately of maps 1 and 2, with an index entry at every hundredth and an interval of 1024.
test::IndexModel_t ManyStreets() {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.streets.records.clear();
    for (std::uint32_t n = 1; n <= 2100; ++n) {
        model.streets.records.push_back(
            {.map = 2 - n % 2, .labelOffset = 0x800000 | n, .label = "S" + std::to_string(n)});
    }
    model.streetIndex.flags = 2 << 8 | 1;
    // Two key bytes and two for the street number, as 2100 does not fit in one.
    model.streetIndex.recordSize = 4;
    model.streetIndex.records.clear();
    for (std::uint32_t n = 1; n <= 2100; n += 100) {
        // Streets 1, 101 to 2001 give the keys Ka to Ku in rising order.
        model.streetIndex.records.push_back({std::string{'K', static_cast<char>('a' + n / 100)}, n});
    }
    return model;
}

TEST(TrimmerStreetIndex, AnEntryOnceNineTenthsOfAnIntervalOfKeptStreetsHavePassed) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(ManyStreets());
    ASSERT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    trimmer.Lists().streetRnums.emplace();
    trimmer.fetch_rnums(*trimmer.Lists().streetRnums, mdr::Rnums_t::streets, 0);
    // Map 1 holds the odd streets, so street n becomes (n + 1) / 2.
    ASSERT_EQ(trimmer.Lists().streetRnums->size(), 1050u);
    trimmer.OpenOutput(folder / L"index");
    // Street 1801 has only 900 kept streets behind it, short of 921.6; street 2001 comes just 50
    // after 1901.
    EXPECT_EQ(trimmer.pack_addr_lloc_ndx(), 8u);
    trimmer.CloseOutput();
    // After the entry of street 1901, 950 kept streets lie behind: the first entry, then 1901 as kept street 951.
    EXPECT_EQ(test::ReadBytes(folder / L"index"), Hex("'Ka' 01 00 'Kt' b7 03"));
    EXPECT_EQ(trimmer.NewHeader().U16(135), 4);
    EXPECT_EQ(trimmer.NewHeader().U32(131), 8u);
}

TEST(TrimmerStreetIndex, FewKeptStreetsOrNoIndexWriteNothing) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());  // Four streets.
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100, 0x200});
    trimmer.OpenOutput(folder / L"index");
    if (trimmer.OldHeader().U32(131) != 0) {
        // A positive result means Exception_t was thrown, not Assert_t.
        EXPECT_GT(Failure([&] { trimmer.pack_addr_lloc_ndx(); }), 0);  // The kept streets are missing.
        trimmer.Lists().streetRnums.emplace();
        trimmer.fetch_rnums(*trimmer.Lists().streetRnums, mdr::Rnums_t::streets, 0);
    }
    EXPECT_EQ(trimmer.pack_addr_lloc_ndx(), 0u);
    trimmer.CloseOutput();
    EXPECT_EQ(test::ReadBytes(folder / L"index"), Bytes_t{});
}

}  // namespace
