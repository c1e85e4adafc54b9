/*
 * Feeds damaged index bytes to the trimmer and accepts two outcomes: the trimmer's own exception,
 * or a finished output. The first test drives the packing steps by hand, in an order where each
 * step finds the lists it needs. The others run the whole of TrimMdr through TrimDamaged, which
 * also reopens the output with the reader. Both sweeps count opened and trimmed copies, so that
 * they cannot pass by having every copy refused. The largest single allocation is held to the
 * source's size plus one stream buffer.
 */
#include <chrono>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"
#include "Test_Allocations.h"

namespace {

// The largest buffer allocated whole while an index is trimmed: the output stream's, BUFSIZ bytes in libstdc++.
constexpr std::size_t cTrimmerBuffers = BUFSIZ;

// Estimates and packs every section built so far from a damaged source: each step either works or raises the
// trimmer's error; nothing crashes or hangs.
TEST(TrimmerDamage, CutAndFlippedSourcesFailCleanly) {
    // One folder serves the whole sweep, and each run writes to the same file name in it.
    test::TempFolder_t folder;
    test::Bytes_t const source = test::WriteIndex(mdrtest::TrimmableIndex()).bytes;
    int opened = 0, trimmed = 0;
    test::ForEachDamagedWithin(source, 400, cTrimmerBuffers, [&](test::Bytes_t const& damaged) {
        test::OpenedIndex_t index(damaged);
        // A copy that the reader refuses never reaches the trimmer, so it counts neither as opened
        // nor as trimmed.
        if (index.status != 0) return;
        ++opened;
        // Only the trimmer's exception type counts as a clean failure. Anything unrelated to it,
        // such as std::bad_alloc, passes this handler and is not taken for an accepted result.
        try {
            mdr::Trimmer_t trimmer(*index.wa);
            // The estimate has to come first: it sets the kept maps for the packing steps that
            // take no ids, and its result goes to SetProgress.
            std::uint32_t const estimate = trimmer.EstimateSize({0x100, 0x300});
            trimmer.SetProgress([](unsigned char, void*) { return true; }, nullptr, estimate);
            trimmer.OpenOutput(folder / L"out");
            trimmer.UpdateHeader();
            // The header is written at offset 0 before any section is packed, so the sections land
            // behind it.
            trimmer.WriteFileBytes(0, trimmer.NewHeader().bytes.data(), mdr::Header_t::cSize);
            trimmer.pack_map_id_tbl({0x100, 0x300}, false);
            trimmer.pack_addr_pcode_tbl();
            mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
            // The lists are optionals, and an empty list differs from a missing one:
            // pack_addr_city_tbl raises an error when its lists were never emplaced. Without these
            // lines a run would stop there and leave the later sections untested.
            lists.firstLlocRnums.emplace();
            lists.cityLlocRnums.emplace();
            // This fills the list through the dereferenced optional, so it must follow the emplace
            // above, and it must come before the cities are packed.
            trimmer.fetch_rnums(*lists.cityLlocRnums, mdr::Rnums_t::cityLocalities, 0);
            lists.cntryFirstCityMap.emplace();
            lists.stateFirstCityMap.emplace();
            trimmer.pack_addr_city_tbl();
            // The same pattern repeats below: the lists of a step are emplaced just before the
            // step that works with them.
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
            // Both fills come after their lists are emplaced and before the loop that packs the
            // state and country localities.
            trimmer.fill_state_rnum_list();
            trimmer.fill_cntry_rnum_list();
            for (mdr::Rnums_t kind :
                 {mdr::Rnums_t::cityLocalities, mdr::Rnums_t::stateLocalities, mdr::Rnums_t::countryLocalities}) {
                // Each kind has its own handler, so a failure in one does not end the run. The
                // other kinds and all later sections are still tried, and the copy can still count
                // as trimmed.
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
            // The kinds are packed in this order, not by rising number, and 1 is not among them.
            for (int kind : {0, 4, 2, 3, 5}) trimmer.pack_feat_list_tbl(static_cast<std::uint8_t>(kind));
            trimmer.pack_prefix_token_tbls();
            trimmer.pack_suffix_token_tbls();
            trimmer.pack_word_delim_str();
            trimmer.pack_addr_frmt_tbl();
            // The accelerators go last because earlier steps add to the tables written here;
            // packing the cities, for one, leaves a table in AccelTables.
            trimmer.pack_accel_tbls();
            trimmer.CloseOutput();
            // Reached only when each step outside the inner handler has returned and the output is
            // closed.
            ++trimmed;
        } catch (mdr::Exception_t const&) {
        }
    });
    // If damage made every copy unreadable, or every trim failed, the sweep would prove nothing
    // about the later steps. These two checks rule that out.
    EXPECT_GT(opened, 0);
    EXPECT_GT(trimmed, 0);
}

}  // namespace

namespace {

// NotOpened says nothing about the trimmer, since the reader refused the bytes first. Failed and
// Trimmed are the two accepted results of a trim.
enum class Trim_t { NotOpened, Failed, Trimmed };

// Trims a damaged index into the folder: a trimmer's error, or an output that the reader opens.
Trim_t TrimDamaged(test::TempFolder_t const& folder, test::Bytes_t const& damaged) {
    // The trimmer works on this index's data, so the index is declared outside the try block and
    // outlives it.
    test::OpenedIndex_t index(damaged);
    if (index.status != 0) return Trim_t::NotOpened;
    try {
        mdr::Trimmer_t trimmer(*index.wa);
        // The estimate is made for map 0x200, but 0x100 and 0x300 are trimmed. TrimMdr therefore
        // starts on a trimmer that still holds another selection, and has to replace it.
        trimmer.EstimateSize({0x200});
        trimmer.TrimMdr(
            folder / L"out", {0x100, 0x300}, [](unsigned char, void*) { return true; }, nullptr);
    } catch (mdr::Exception_t const&) {
        return Trim_t::Failed;
    }
    test::Bytes_t written;
    {
        // Reading the output back allocates a buffer for the test itself, not for the trimmer, so
        // it is kept out of the allocation watch. The inner block ends this exemption before the
        // output is opened, which is why `written` is declared outside it.
        test::Unwatched_t const reading;
        written = test::ReadBytes(folder / L"out");
    }
    test::OpenedIndex_t output(written);
    // An output that the reader refuses fails the test here, but the function goes on and still
    // returns Trimmed.
    EXPECT_EQ(output.status, 0);
    return Trim_t::Trimmed;
}

// Trims every damaged copy of `source`.
void DamagedTrims(test::Bytes_t const& source) {
    test::TempFolder_t folder;
    int opened = 0, trimmed = 0;
    test::ForEachDamagedWithin(source, 300, cTrimmerBuffers, [&](test::Bytes_t const& damaged) {
        Trim_t const trim = TrimDamaged(folder, damaged);
        // The comparisons add 0 or 1: NotOpened raises neither counter, Failed only `opened`, and
        // Trimmed both.
        opened += trim != Trim_t::NotOpened;
        trimmed += trim == Trim_t::Trimmed;
    });
    EXPECT_GT(opened, 0);
    EXPECT_GT(trimmed, 0);
}

// Sources that harmed the trimmer once, each within the allowance of the sweeps and in a fraction of a second.
TEST(TrimmerDamage, FoundSourcesTrimToAnIndexOrFail) {
    // `what` labels a case in the failure messages, and `hex` is the whole source index as text
    // for test::Hex.
    struct {
        char const* what;
        char const* hex;
    } const cases[] = {
        {"record lists reserved by the header's counts",
         "c3 00 54 41 4c 44 45 58 20 4d 44 52 01 00*8 e4 04 01 00 00 00 0e 00 fd 00 00 00 18 00 00 00 08 00 03 "
         "00*23 9c 00*13 9b 00 00 00 c0 02 00 00 02 00*6 bc 04 00*12 bc 01 00 01 dd ff ff ff 03 00 ff ff 7e 68 db "
         "5a 42 88 00*6 01 00*17 03 00*7 01 00 00 01 00*14 01 00 01 00 00 01 00 00 00 03 00*7 01 00 00 01 00*14 "
         "01 00 00 01 00*12 01 00 01 00 00 01 01 00 00 00 01 00 00 01 03 00*7 01 00 00 01 01 00 00 02 00 00 00 01 "
         "00 00 00 03 00*7 01 00 00 01 00 00 00 "},
        {"Japanese levels sized by the header's entry size",
         "a8 02 54 41 4c 44 45 58 20 4d 44 52 01 00 00 d4 01 00 00 00 01 00 00 00 00 ff ff ff 3b a8 02 00 00 18 "
         "00 00 00 08 00 03 00*31 c0 02 00 00 06 00 00 00 02 00 00 00 00 00 c6 02 00 00 41 00 00 00 0d 00 1c 15 "
         "00 00 07 03 00 00 12 00 00 00 06 00 05 00 00 00 19 03 00 00 32 00 00 00 0a 00 a3 0a 00*16 4b 03 00 00 "
         "04 00 00 00 02 00 00 00 00 00 4f 03 00 00 0a 00*7 59 03 00 00 50 00 00 00 10 00 13 4c 04 00*23 84 04 00 "
         "00 1b 00 ff f7 09 00 87 03 00*60 f8 ff 00*12 9f 04 00 00 08 00 00 00 04 00 00 00 00 00 a7 04 00*6 08 00 "
         "00 3b 04 7f ff*6 fc cd 00*17 68 04 00 00 18 00 00 00 06 00 00 00 00 00 80 04 00 00 04 00 00 00 01 00*11 "
         "40 00*30 3d 00 00 00 00 84 04 00 00 1b 00 00 00 09 00 87 03 00*74 9f 04 00 00 08 00 00 00 04 00 00 00 "
         "00 00 a7 04 00 00 8c 00 00 00 23 00 03 00 00 00 b9 04 00 00 18 00 00 00 08 00 23 00 00 00 bc 04 00*12 "
         "bc 04 00 00 0c 00 00 00 03 00*37 d3 04 00 7e 0a 96 1d ac 7f 00 00 2f 00*8 fb 04 00 00 ff 04 00 00 10 00 "
         "00 00 08 00 00 00 03 00 00 00 01 00 00 00 0f fb ff ff 01 00 00 00 02 00 00 00 03 00*24 01 00 00 11 05 "
         "00 00 00 02 00 00 68 00 00 00 00 03 00 00 ba 00*6 4e 31 30 5f 5f 63 78 78 61 62 69 76 31 31 37 5f 5f 63 "
         "6c 61 73 73 5f 74 79 70 65 5f 69 6e 66 6f 45 00 00 00 08 00 23 00*18 3f 06 e8 03 42 9c 3a 03 e9 03 88 "
         "01 00 03 ea 03 e8 08 00 00 00 04 00 00 00 00 00 a7 04 00*6 08 00 00 3b 04 00 00 2d 00 00 00 09 00 cd "
         "00*10 18 00 00 00 06 00 00 00 00 00 80 04 00 00 04 00 00 00 01 00*36 3a 00*12 4e 31 30 5f 5f 63 78 78 "
         "61 62 69 76 31 31 37 5f 5f 63 79 70 65 5f 69 6e 66 6f 45 00 00 00 08 00 23 00*11 fb 04 00 00 ff 04 00 "
         "00 10 00 00 00 08 00 00 00 03 00 00 00 01 00 00 00 0f fb ff ff 01 00 00 00 02 00 00 00 03 00*11 01 00 "
         "00 11 05 00*20 ff 04 00 00 10 00 00 00 08 00 00 00 03 00 00 00 01 00 00 00 0f fb ff ff 01 00 00 00 02 "
         "00 00 00 03 00*24 01 00 00 11 05 00*28 18 00 00 00 06 00 00 00 00 00 80 04 00 00 04 00 00 00 01 00*38 "
         "3a 00 00 00 3d 00 00 00 04 84 00 00 00 1b 00 00 00 09 00 87 03 00*74 4e 31 30 5f 5f 63 78 78 61 62 69 "
         "76 31 31 37 5f 5f 63 6c 61 73 73 5f 74 79 70 65 5f 69 6e 00*19 "},
        {"a feature group of width 0",
         "a8 02 54 41 4c 44 45 58 20 4d 44 52 01 00*8 e4 04 01 00 00 00 00 00 a8 02 00 00 18 00 00 00 08 00 03 "
         "00*31 c0 02 00 00 06 00 00 00 02 00 00 00 00 00 c6 02 00 00 41 00 00 00 0d 00 1c 15 00 00 07 03 00 00 "
         "12 00 00 00 06 00 05 00 00 00 19 03 00 00 32 00 00 00 0a 00 a3 0a 00*16 4b 03 00 00 04 00 00 00 01 00 "
         "50 60 00 05 a6 a8 00 00 0a 00*7 59 03 10 00 50 00 00 00 00 00 13 4c 04 00*29 a9 03 00 00 12 00 00 00 06 "
         "00 00 00 00 00 bb 03 00 00 7b 00*58 36 04 00 00 05 00 00 00 01 00 00 00 02 00*12 08 00 00 3b 04 00 00 "
         "51 e3 38 df d9 7f 00*18 68 04 00 00 18 00 00 00 06 00 00 00 00 00 80 04 00 00 04 00 00 00 01 00*47 84 "
         "04 00 00 1b 00 00 00 09 00 87 03 00*74 9f 04 00 00 08 00 00 00 04 00 00 00 00 00 a7 04 00 00 8c 00 00 "
         "00 23 00 03 00 00 00 b9 04 00 00 18 00 00 00 08 00 23 00 00 00 bc 04 00*12 bc 04 00 00 0c 00 00 00 03 "
         "00*37 d3 04 00 00 28 00 00 00 14 00*11 fb 04 00 00 ff 04 00 00 10 00 00 00 08 00 00 00 03 00 00 00 11 "
         "00 00 00 0f 05 00 00 02 00 00 00 02 21 00 00 03 00*24 01 00 00 11 05 00 00 00 02 00 00 68 05 00 00 00 "
         "03 00 00 ba 05 00 00 01 00 02 00 03 00 01 01 11 01 a8 02 54 41 4c 44 45 58 20 4d 44 52 01 00*8 e4 04 01 "
         "00 00 00 00 00 a8 02 00 00 18 00 00 00 08 00 03 00*25 80 01 40 1b 00 00 01 01 80 02 01 11 00 00 01 40 "
         "1b 00 00 01 01 00 02 02 92 00 80 01 40 1b 00 00 02 01 80 03 01 13 00 80 01 40 29 00 00 04 03 80 01 02 "
         "14 00 80 01 40 2f 00 00 05 01 80 01 01 01 01 00 00 02 02 01 05 00 00 03 ff 02 77 00 00 02 00*42 ff*12 "
         "00*10 9f 04 00 00 08 00 00 00 04 00 00 00 00 00 a7 04 00 00 8c 00 03 0c 0b 0a 02 00 40 01 00 71 00 00 "
         "00 00 34 12 01 01 00 00 34 00 00 05 80 61 00 00 00 05 00 00 01 02 00 00 35 00 00 00 80 59 00 00 41 00 "
         "00 00 01 01 00 09 00 00 02 01 00 09 00 00 03 01 00 23 00 00 00 41 42 31 00 41 42 32 00 00 00 00 41 73 "
         "68 66 02 00 00 00 42 6f 06 00*7 59 03 10 00 50 00 00 00 00 13 4c 04 00*29 a9 03 00 00 12 00 00 00 06 "
         "00*59 36 04 00 00 05 00 00 00 01 00 00 00 02 00*12 08 00 00 3b 04 00 00 51 e3 38 df d9 7f 00*18 68 04 "
         "00 00 18 00 00 00 06 00 00 00 00 00 80 04 00 00 04 00 00 00 01 00*47 84 04 00 00 1b 00 00 00 09 00 87 "
         "03 00*64 ff*12 00*10 9f 04 00 00 08 00 00 00 04 00 00 00 00 00 a7 04 00 00 8c 00 03 0c 0b 0a 02 00 40 "
         "01 00 71 00 00 00 00 34 12 01 01 00 00 34 00 00 01 02 00 00 35 00 00 00 80 59 00 00 41 00 00 00 01 01 "
         "00 09 00 00 02 01 00 09 00 00 03 01 00 23 00 00 00 41 42 31 00 41 42 32 00 00 00 41 73 68 66 02 00 00 "
         "00 42 6f 06 "},
    };
    test::TempFolder_t folder;
    for (auto const& c : cases) {
        // The text is decoded before the clock and the watch start, so the test's own work on it
        // counts against neither limit.
        test::Bytes_t const source = test::Hex(c.hex);
        auto const start = std::chrono::steady_clock::now();
        test::AllocationWatch_t const watch;
        // The result is dropped on purpose, as not opening, failing and trimming are all
        // acceptable here. What matters is the reader's check inside the call and the two limits
        // below.
        TrimDamaged(folder, source);
        // The bound grows with the source, so a size field inside it cannot justify a larger
        // buffer. With a BUFSIZ of 8192, a source of 1000 bytes allows at most 9192 bytes in one
        // allocation.
        EXPECT_LE(watch.Largest(), source.size() + cTrimmerBuffers) << c.what;
        // The time covers the whole call, including reading the output back and reopening it. The
        // steady clock is not moved by changes to the system time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
    }
}

// The whole run over damaged sources of either form: a trimmer's error, or an output that the reader opens.
TEST(TrimmerDamage, DamagedSourcesTrimToAnIndexOrFail) {
    // Each model gets a sweep with its own folder and counters, so each one has to yield at least
    // one opened and one trimmed copy. A model whose copies all fail cannot hide behind the
    // others.
    for (test::IndexModel_t const& model :
         {mdrtest::FullIndex(), test::Version2CountrySource(), test::Version2StateSource()}) {
        DamagedTrims(test::WriteIndex(model).bytes);
    }
}

}  // namespace
