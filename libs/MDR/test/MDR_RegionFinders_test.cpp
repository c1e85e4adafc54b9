/*
 * Packs the state or country list of postcode finders through a trimmer and checks the bytes, the
 * kept entries and the header fields. Pack does the shared work on a fresh index and trimmer for
 * each call, so the cases share no lists. The last test drives a trimmer directly, because Pack
 * supplies the lists whose absence it checks.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using test::Bytes_t;
using test::Hex;

struct Packed_t {
    std::uint32_t bits = 0;
    Bytes_t bytes;
    // One-based positions, in the source list, of the entries that were kept.
    std::vector<std::uint32_t> entries;
    std::uint16_t width = 0;
};

// The family's state (or country) finder lists, of 3-bit entries 4 1 2 3 (5-bit entries 1 4 2 3), over the kept
// postcode finders `finders`.
Packed_t Pack(test::IndexModel_t const& model, std::vector<std::uint32_t> const& finders, bool country) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(model);
    EXPECT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    trimmer.OpenOutput(folder / L"finders");
    trimmer.Lists().pcodeFndrRnums = finders;
    auto& kept = country ? trimmer.Lists().cntryPcodeFndrRnums : trimmer.Lists().statePcodeFndrRnums;
    // The list must exist, even if empty, before packing fills it.
    kept.emplace();
    Packed_t p;
    p.bits = country ? trimmer.pack_cntry_pcode_fndr_tbl() : trimmer.pack_state_pcode_fndr_tbl();
    // Closed before reading, so that the file is complete.
    trimmer.CloseOutput();
    p.bytes = test::ReadBytes(folder / L"finders");
    p.entries = *kept;
    p.width = trimmer.NewHeader().U16(country ? 562 : 548);
    EXPECT_EQ(trimmer.NewHeader().U32(country ? 558 : 544), p.bits);
    return p;
}

// Finders 2 and 3 become 1 and 2. In the state list 4 1 2 3 they stand at positions 3 and 4, so
// the entries are {3, 4} and the byte is 1 | 2 << 2 = 0x09.
TEST(TrimmerRegionFinders, EntriesOfKeptFindersAreRenumberedInTheirOwnWidth) {
    test::IndexModel_t const model = mdrtest::TrimmableIndex();
    struct {
        char const* name;
        bool country;
        std::vector<std::uint32_t> finders;
        std::uint32_t bits;
        char const* bytes;
        std::vector<std::uint32_t> entries;
    } const cases[] = {
        {"states, two finders", false, {2, 3}, 4, "09", {3, 4}},    // 01 10
        {"countries, two finders", true, {2, 3}, 4, "09", {3, 4}},  // From 5-bit entries.
        {"one finder: single bits", false, {4}, 1, "01", {1}},
        {"no entry kept", true, {5}, 0, "", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Packed_t const p = Pack(model, c.finders, c.country);
        EXPECT_EQ(p.bits, c.bits);
        EXPECT_EQ(p.bytes, Hex(c.bytes));
        EXPECT_EQ(p.entries, c.entries);
        // New numbers start at 1, so two finders need two bits; the width stays 1 even when no
        // entry is kept.
        EXPECT_EQ(p.width, c.finders.size() == 2 ? 2 : 1);
    }
}

TEST(TrimmerRegionFinders, DroppedLevelsAndMissingListsWriteNothing) {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.stateLocalities.flags |= 0x800;  // No state level.
    EXPECT_EQ(Pack(model, {2, 3}, false).bytes, Bytes_t{});
    // An empty finder list is present and valid, unlike the missing lists below, which make the
    // packer fail.
    EXPECT_EQ(Pack(mdrtest::TrimmableIndex(), {}, false).bits, 0u);

    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    trimmer.OpenOutput(folder / L"finders");
    EXPECT_GT(Failure([&] { trimmer.pack_state_pcode_fndr_tbl(); }), 0);
}

}  // namespace
