#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using test::Bytes_t;
using test::Hex;

struct Packed_t {
    Bytes_t bytes;
    std::uint32_t flags = 0;
    std::uint16_t recordSize = 0;
    std::vector<mdr::Trimmer_t::pckd_acc_tbl_t> accelerators;
    std::map<std::uint32_t, std::uint32_t> cityNumbers;
    std::size_t countryRuns = 0;
};

// The cities (or with `postcodes` the postcodes) of the maps `ids` as the trimmer packs them.
Packed_t Pack(test::IndexModel_t const& model, std::vector<std::uint32_t> const& ids, bool postcodes = false) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(model);
    EXPECT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize(ids);
    trimmer.OpenOutput(folder / L"out");
    mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
    lists.firstLlocRnums.emplace();
    lists.cityLlocRnums.emplace();
    trimmer.fetch_rnums(*lists.cityLlocRnums, mdr::Rnums_t::cityLocalities, 0);
    lists.cntryFirstCityMap.emplace();
    lists.stateFirstCityMap.emplace();
    Packed_t packed;
    std::size_t const at = postcodes ? 99 : 85;
    std::uint32_t const size = postcodes ? trimmer.pack_addr_pcode_tbl() : trimmer.pack_addr_city_tbl();
    EXPECT_EQ(size, trimmer.NewHeader().U32(at + 4));
    trimmer.CloseOutput();
    packed.bytes = test::ReadBytes(folder / L"out");
    packed.flags = trimmer.NewHeader().U32(at + 10);
    packed.recordSize = trimmer.NewHeader().U16(at + 8);
    packed.accelerators = trimmer.AccelTables();
    packed.cityNumbers = trimmer.CityRnumMap();
    packed.countryRuns = lists.cntryFirstCityMap->size();
    return packed;
}

TEST(TrimmerPostcodes, KeptRecordsGetNewMapNumbersAndKeepTheirOwn) {
    Packed_t const p = Pack(mdrtest::TrimmableIndex(), {0x100, 0x300}, true);
    EXPECT_EQ(p.bytes, Hex("01 01 01  02 ff 02"));
    EXPECT_EQ(p.recordSize, 3);
    Packed_t const none = Pack(mdrtest::TrimmableIndex(), {0x200, 0x300}, true);
    EXPECT_EQ(none.bytes.size(), 6u);  // Map 2 has a postcode too.
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.postcodes.records.pop_back();
    EXPECT_EQ(Pack(model, {0x300}, true).bytes, Bytes_t{});
    EXPECT_EQ(Pack(model, {0x300}, true).recordSize, 3);
}

// A record size from the file is allocated only when records are kept, and then the section holds one of them.
TEST(TrimmerPostcodes, ARecordSizeBeyondTheFileIsNotAllocated) {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.postcodes.records.pop_back();  // Map 3 has no postcode.
    for (std::vector<std::uint32_t> const& ids : {std::vector<std::uint32_t>{0x300}, {0x100, 0x300}}) {
        Bytes_t bytes = test::WriteIndex(model).bytes;
        bytes.at(99 + 8) = 0xF0;  // The record size: 0xFFF0 bytes, in a file of a few hundred.
        bytes.at(99 + 9) = 0xFF;
        test::TempFolder_t folder;
        test::OpenedIndex_t index(bytes);
        ASSERT_EQ(index.status, 0);
        mdr::Trimmer_t trimmer(*index.wa);
        trimmer.EstimateSize(ids);
        trimmer.OpenOutput(folder / L"out");
        test::AllocationWatch_t const watch;
        int const failure = Failure([&] { trimmer.pack_addr_pcode_tbl(); });
        EXPECT_EQ(failure != 0, ids.size() > 1) << failure;  // Map 1's postcode does not fit in its section.
        EXPECT_LE(watch.Largest(), bytes.size()) << ids.size();
    }
}

TEST(TrimmerCities, RunsLocalitiesAndTheAcceleratorOfTheKeptCities) {
    struct {
        char const* name;
        std::vector<std::uint32_t> ids;
        bool sharedLocality;  // Brook starts at the first locality of Ashford.
        char const* bytes;
    } const cases[] = {
        {"maps 1 and 3", {0x100, 0x300}, false, "01 01 11 00 80 01  02 01 13 00 80 03  01 02 14 00 80 04"},
        {"every map",
         {0x100, 0x200, 0x300},
         false,
         // The second Ashford of North shares the first one's data, so it names no locality.
         "01 01 11 00 80 01  02 01 11 00 00 00  02 02 12 00 80 03  03 01 13 00 80 04  01 02 14 00 80 05"},
        {"a run without localities of its own",
         {0x100, 0x300},
         true,
         "01 01 11 00 80 00  02 01 13 00 80 01  01 02 14 00 80 04"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test::IndexModel_t model = mdrtest::TrimmableIndex();
        if (c.sharedLocality) model.cities.records[3].firstLocality = 1;
        Packed_t const p = Pack(model, c.ids);
        EXPECT_EQ(p.bytes, Hex(c.bytes));
        EXPECT_EQ(p.recordSize, 6);
        // Bits 5-7 name the new table; the flags of the region, the index label, the spelled region and the flag
        // byte go.
        EXPECT_EQ(p.flags, 0x10u | 0x100 | 1 << 5);
        ASSERT_EQ(p.accelerators.size(), 1u);
        EXPECT_EQ(p.accelerators[0].flags, 0x109);
        std::vector<std::uint32_t> records;
        for (auto const& e : p.accelerators[0].entries) records.push_back(e.record);
        std::vector<std::uint32_t> const keyed =
            c.ids.size() == 2 ? std::vector<std::uint32_t>{1, 2, 3} : std::vector<std::uint32_t>{1, 4, 5};
        EXPECT_EQ(records, keyed);
        EXPECT_EQ(p.accelerators[0].entries[0].key[0], 'A');
        EXPECT_EQ(p.accelerators[0].entries[0].key[1], 's');
        EXPECT_EQ(p.countryRuns, c.ids.size() == 2 ? 3u : 4u);
    }
    // Features name cities by their map-local numbers here.
    EXPECT_EQ(Pack(mdrtest::TrimmableIndex(), {0x100, 0x300}).cityNumbers,
              (std::map<std::uint32_t, std::uint32_t>{{1, 1}, {4, 1}, {5, 2}}));
}

TEST(TrimmerCities, WithoutKeptLocalitiesTheFieldGoes) {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.cityLocalities.records.resize(1);  // Only map 1 has a city locality.
    for (auto& city : model.cities.records) city.firstLocality = city.map == 1 ? 1 : 0;
    Packed_t const p = Pack(model, {0x300});
    EXPECT_EQ(p.bytes, Hex("01 01 13 00 80"));
    EXPECT_EQ(p.recordSize, 5);
    EXPECT_EQ(p.flags & 0x100, 0u);
}

TEST(TrimmerCities, MissingListsAndFlagsFail) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    trimmer.OpenOutput(folder / L"out");
    EXPECT_GT(Failure([&] { trimmer.pack_addr_city_tbl(); }), 0);

    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.cities.flags &= ~0x8u;  // No index labels to name the cities by.
    test::OpenedIndex_t unlabelled(model);
    mdr::Trimmer_t other(*unlabelled.wa);
    other.EstimateSize({0x100});
    other.OpenOutput(folder / L"out");
    EXPECT_LT(Failure([&] { other.pack_addr_city_tbl(); }), 0);
}

}  // namespace
