#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

// The largest buffer allocated whole while an index is trimmed: the output stream's, BUFSIZ bytes in libstdc++.
constexpr std::size_t cTrimmerBuffers = BUFSIZ;

// Estimates and packs every section built so far from a damaged source: each step either works or raises the
// trimmer's error; nothing crashes or hangs.
TEST(TrimmerDamage, CutAndFlippedSourcesFailCleanly) {
    test::TempFolder_t folder;
    test::Bytes_t const source = test::WriteIndex(mdrtest::TrimmableIndex()).bytes;
    int opened = 0, trimmed = 0;
    test::ForEachDamagedWithin(source, 400, cTrimmerBuffers, [&](test::Bytes_t const& damaged) {
        test::OpenedIndex_t index(damaged);
        if (index.status != 0) return;
        ++opened;
        try {
            mdr::Trimmer_t trimmer(*index.wa);
            std::uint32_t const estimate = trimmer.EstimateSize({0x100, 0x300});
            trimmer.SetProgress([](unsigned char, void*) { return true; }, nullptr, estimate);
            trimmer.OpenOutput(folder / L"out");
            trimmer.UpdateHeader();
            trimmer.WriteFileBytes(0, trimmer.NewHeader().bytes.data(), mdr::Header_t::cSize);
            trimmer.pack_map_id_tbl({0x100, 0x300}, false);
            trimmer.pack_addr_pcode_tbl();
            mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
            lists.firstLlocRnums.emplace();
            lists.cityLlocRnums.emplace();
            trimmer.fetch_rnums(*lists.cityLlocRnums, mdr::Rnums_t::cityLocalities, 0);
            lists.cntryFirstCityMap.emplace();
            lists.stateFirstCityMap.emplace();
            trimmer.pack_addr_city_tbl();
            lists.streetRnums.emplace();
            lists.regionAccCounts.emplace();
            trimmer.pack_addr_lloc_tbl(mdr::Rnums_t::streets);
            trimmer.pack_addr_lloc_ndx();
            lists.stateLlocRnums.emplace();
            lists.cntryLlocRnums.emplace();
            lists.firstLlocRnums2.emplace();
            lists.stateRnums.emplace();
            lists.stateRnums2.emplace();
            lists.cntryRnums.emplace();
            lists.cntryRnums2.emplace();
            trimmer.fill_state_rnum_list();
            trimmer.fill_cntry_rnum_list();
            for (mdr::Rnums_t kind :
                 {mdr::Rnums_t::cityLocalities, mdr::Rnums_t::stateLocalities, mdr::Rnums_t::countryLocalities}) {
                try {
                    trimmer.pack_addr_lloc_tbl(kind);
                } catch (mdr::Exception_t const&) {
                }
            }
            lists.pcodeFndrRnums.emplace();
            trimmer.fetch_rnums(*lists.pcodeFndrRnums, mdr::Rnums_t::postcodeFinders, 0);
            lists.statePcodeFndrRnums.emplace();
            lists.cntryPcodeFndrRnums.emplace();
            trimmer.pack_state_pcode_fndr_tbl();
            trimmer.pack_cntry_pcode_fndr_tbl();
            for (int kind : {0, 4, 2, 3, 5}) trimmer.pack_feat_list_tbl(static_cast<std::uint8_t>(kind));
            trimmer.pack_prefix_token_tbls();
            trimmer.pack_suffix_token_tbls();
            trimmer.pack_word_delim_str();
            trimmer.pack_addr_frmt_tbl();
            trimmer.pack_accel_tbls();
            trimmer.CloseOutput();
            ++trimmed;
        } catch (mdr::Exception_t const&) {
        }
    });
    EXPECT_GT(opened, 0);
    EXPECT_GT(trimmed, 0);
}

}  // namespace

namespace {

// Trims every damaged copy of `source`: a trimmer's error, or an output that the reader opens.
void DamagedTrims(test::Bytes_t const& source) {
    test::TempFolder_t folder;
    int opened = 0, trimmed = 0;
    test::ForEachDamagedWithin(source, 300, cTrimmerBuffers, [&](test::Bytes_t const& damaged) {
        test::OpenedIndex_t index(damaged);
        if (index.status != 0) return;
        ++opened;
        try {
            mdr::Trimmer_t trimmer(*index.wa);
            trimmer.EstimateSize({0x200});
            trimmer.TrimMdr(
                folder / L"out", {0x100, 0x300}, [](unsigned char, void*) { return true; }, nullptr);
        } catch (mdr::Exception_t const&) {
            return;
        }
        test::Bytes_t written;
        {
            test::Unwatched_t const reading;
            written = test::ReadBytes(folder / L"out");
        }
        test::OpenedIndex_t output(written);
        EXPECT_EQ(output.status, 0);
        ++trimmed;
    });
    EXPECT_GT(opened, 0);
    EXPECT_GT(trimmed, 0);
}

// The whole run over damaged sources of either form: a trimmer's error, or an output that the reader opens.
TEST(TrimmerDamage, DamagedSourcesTrimToAnIndexOrFail) {
    for (test::IndexModel_t const& model :
         {mdrtest::FullIndex(), test::Version2CountrySource(), test::Version2StateSource()}) {
        DamagedTrims(test::WriteIndex(model).bytes);
    }
}

}  // namespace
