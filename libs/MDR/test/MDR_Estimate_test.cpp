/*
 * Recomputes the estimated size of a trimmed index from the source header's fields and the
 * trimmer's kept counts, and holds EstimateSize to the same number for each subset of three maps.
 * Expected carries the arithmetic. It takes its counts from the trimmer, so the first test also
 * checks the street, city, feature and postcode counts against the model; KeptCounts is read once
 * EstimateSize has run. The other tests compare the two forms and patch sizes in written bytes,
 * where a section ending with the file must pass and one a byte longer must fail.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using test::Bytes_t;

// Bytes needed to hold x, with 0 for 0: 255 takes 1 byte, 256 takes 2. A field that numbers an
// empty table thus adds no width.
std::uint64_t BytesOf(std::uint64_t x) {
    std::uint64_t bytes = 0;
    for (; x != 0; x >>= 8) ++bytes;
    return bytes;
}

// The maps are given as numbers from 1, as the records carry them, not as map ids.
template <typename Record>
std::uint32_t OwnedCount(test::IndexSection_t<Record> const& section, std::vector<std::uint32_t> const& maps) {
    return static_cast<std::uint32_t>(std::ranges::count_if(
        section.records, [&](Record const& r) { return std::ranges::find(maps, r.map) != maps.end(); }));
}

// The estimate of a first-form index as its formulas give it, from the header and the kept counts. The family index
// has no Japanese table and no phone numbers.
std::uint64_t Expected(Bytes_t const& source, mdr::Trimmer_t::Counts_t const& c, std::uint32_t kept, std::uint32_t maps,
                       bool noStates) {
    auto const u32 = [&](std::size_t at) { return std::uint64_t{mdrtest::Le32(source, at)}; };
    auto const u16 = [&](std::size_t at) {
        return std::uint64_t{source.at(at)} | std::uint64_t{source.at(at + 1)} << 8;
    };
    // Old and new width of the map field, and the 3 bytes of a label field. The sums are unsigned,
    // so a step that dips below zero still comes out right as long as the final width is positive.
    std::uint64_t const w = BytesOf(maps), wNew = BytesOf(kept), l = 3;
    double const ratio = double(kept) / maps;
    std::uint64_t a = 668 + 4 * kept + u32(61) + u32(47) + u32(75) + u32(474) + u32(628);
    a += (wNew + (u32(95) & 3) + BytesOf(c.cityLloc) + 4) * c.city;
    a += (wNew + (u32(109) & 3) + 1) * c.pcode;
    std::uint64_t const body = ((u32(123) >> 6) & 7) == 0 ? 4 : 0;
    // A source record of 7 bytes with 1-byte map fields and no body width in its flags becomes 7 -
    // 1 + 1 - 3 + 4 = 8 bytes.
    a += (u16(121) - w + wNew - l + body) * c.street;
    std::uint64_t const b = u32(137) & 0xFF, k = (u32(137) >> 8) & 0xFF;
    // One entry, of k bytes and a street number, for each b * 1024 streets begun: with b = 1, 1500
    // streets give 1500 / 1024 + 1 = 2 entries. A b of 0 would divide by zero.
    if (b != 0 && c.street != 0) a += (BytesOf(c.street) + k) * (c.street / (b * 1024) + 1);
    std::uint64_t const ff = u32(177);
    a += (wNew + 6 + ((ff & 1) ? ((ff >> 2) & 3) + 2 : 0)) * c.feat;
    std::uint64_t const fb = u32(191) & 0xFF, fk = (u32(191) >> 8) & 0xFF;
    if (fb != 0) a += (BytesOf(c.feat) + fk) * (c.feat / (fb * 1024) + 1);
    // Doubling the count keeps the top bit of the number free as a mark: 127 features still fit 1
    // byte, 128 need 2.
    a += c.feat * (BytesOf(2ull * c.feat) + 1);
    a += (u16(149) == 0 ? 0 : u32(145) / u16(149)) * (BytesOf(c.feat) + 1);
    std::uint64_t const streetBody = ((u32(123) >> 6) & 7) == 0 ? 4 : (u32(123) >> 6) & 7;
    // Flag 0x1000 gives the localities the layout of streets; otherwise their own record width is
    // adjusted as for streets above.
    auto const locality = [&](std::size_t d, std::uint64_t count) {
        if (u32(d + 10) & 0x1000) return (wNew + 3 + ((u32(123) >> 5) & 1) + streetBody) * count;
        return (u16(d + 8) - w + wNew - l + ((u32(d + 10) & 0x38) == 0 ? 4 : 0)) * count;
    };
    if (u32(296) & 0x800) {  // City localities as street-sized records of their own.
        a += (wNew + 3 + streetBody + ((u32(123) >> 5) & 1)) * c.cityLloc;
    } else if (u32(296) & 0x20000) {
        // Here a city locality is only a record number, as wide as the count of the table it
        // points into: the state localities, or the country ones if the state section is empty.
        a += (u32(304) != 0 ? BytesOf(c.stateLloc) : BytesOf(c.cntryLloc)) * c.cityLloc;
    } else {
        a += locality(286, c.cityLloc);
    }
    a += locality(314, c.cntryLloc);
    if (!noStates) a += locality(300, c.stateLloc);
    // Each product is cut to whole bytes on its own, so adding the sizes first could differ by a
    // few bytes. With 2 of 3 maps kept, 100 bytes count as 66.
    auto const scaled = [&](std::size_t at) { return std::uint64_t(double(u32(at)) * ratio); };
    if (!noStates) a += u32(402) + scaled(332) + scaled(388);
    a += u32(416) + scaled(346) + scaled(648) + scaled(360);
    if (!noStates) a += scaled(374);
    // The margin of 15 percent covers only what has been added so far; the parts below are added
    // without it. The product is cut, so 1001 gives 1151.
    std::uint64_t result = std::uint64_t(double(a) * 1.15);
    auto const count = [&](std::size_t at) { return u16(at + 8) == 0 ? 0 : u32(at + 4) / u16(at + 8); };
    result += (count(43) + count(57) + count(71)) * (BytesOf(2ull * c.feat) + 1) + BytesOf(2ull * c.feat) * c.feat;
    result += u32(430) + u32(444) + u32(452) + u32(466) + u32(588);
    // Unlike BytesOf this is at least 1, even for 0; 8 needs 4 bits.
    auto const bits = [](std::uint64_t x) {
        std::uint64_t n = 1;
        while (x >>= 1) ++n;
        return n;
    };
    std::uint64_t const places = u16(548) == 0 ? 0 : u32(544) / u16(548);
    std::uint64_t const x = std::uint64_t(double(places) * ratio);
    // Packed bits, rounded up to whole bytes: 3 records with x = 8 take (4 + 1) * 3 = 15 bits, so
    // 2 bytes.
    result += (bits(x) + 1) * c.pcodeFndr / 8 + ((bits(x) + 1) * c.pcodeFndr % 8 != 0);
    // The record width at 534 is in bits. Only its map number changes width: keeping 1 map of 3
    // saves one bit a record, as 3 needs 2 bits and 1 needs 1.
    std::uint64_t const placeBits = (bits(kept) + u16(534) - bits(maps)) * x;
    result += (placeBits + 7) / 8;
    std::uint64_t const region = (bits(c.pcodeFndr) * c.pcodeFndr + 7) / 8;
    result += region * (noStates ? 1 : 2);
    return result;
}

TEST(TrimmerEstimate, FollowsItsFormulasForEverySubsetOfMaps) {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    for (bool const noStates : {false, true}) {
        // The flag stays set in the model, so the run with states has to come first.
        if (noStates) model.stateLocalities.flags |= 0x800;
        test::OpenedIndex_t index(model);
        ASSERT_EQ(index.status, 0);
        std::vector<std::uint32_t> const ids = {0x100, 0x200, 0x300};
        for (unsigned subset = 0; subset < 8; ++subset) {
            std::vector<std::uint32_t> kept, maps;
            for (std::uint32_t m = 0; m < 3; ++m) {
                // Bit m stands for map m + 1: subset 5 keeps ids 0x100 and 0x300, which are maps 1
                // and 3.
                if (subset & (1u << m)) {
                    kept.push_back(ids[m]);
                    maps.push_back(m + 1);
                }
            }
            SCOPED_TRACE(testing::Message() << "subset " << subset << (noStates ? " without states" : ""));
            mdr::Trimmer_t trimmer(*index.wa);
            std::uint32_t const estimate = trimmer.EstimateSize(kept);
            mdr::Trimmer_t::Counts_t const& c = trimmer.KeptCounts();
            EXPECT_EQ(c.street, OwnedCount(model.streets, maps));
            EXPECT_EQ(c.city, OwnedCount(model.cities, maps));
            EXPECT_EQ(c.feat, OwnedCount(model.features, maps));
            EXPECT_EQ(c.pcode, OwnedCount(model.postcodes, maps));
            EXPECT_EQ(estimate, Expected(index.written.bytes, c, static_cast<std::uint32_t>(kept.size()), 3, noStates));
        }
    }
}

TEST(TrimmerEstimate, TheSecondFormTakesTheSmallerMargin) {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.features.flags |= 0x1000;  // Its features as in the first form.
    std::uint32_t estimates[2] = {};
    for (int form = 0; form < 2; ++form) {
        if (form == 1) model.mapsFlags |= 2;
        test::OpenedIndex_t index(model);
        ASSERT_EQ(index.status, 0);
        mdr::Trimmer_t trimmer(*index.wa);
        estimates[form] = trimmer.EstimateSize({});
    }
    // With no map kept, every part but the type lists and the taken-whole sections is 0.
    EXPECT_LT(estimates[1], estimates[0]);
    // Even an empty selection pays for the 668 bytes of the header.
    EXPECT_GE(estimates[1], 668u);
}

TEST(TrimmerEstimate, RefusesWhatCannotBeTrimmed) {
    test::IndexModel_t model = test::FamilyIndex();  // Without record-number blocks.
    test::OpenedIndex_t plain(model);
    mdr::Trimmer_t trimmer(*plain.wa);
    EXPECT_LT(Failure([&] { trimmer.EstimateSize({0x100}); }), 0);

    model = mdrtest::TrimmableIndex();
    model.maps.clear();
    test::OpenedIndex_t empty(model);
    ASSERT_EQ(empty.status, 0);
    mdr::Trimmer_t none(*empty.wa);
    EXPECT_GT(Failure([&] { none.EstimateSize({}); }), 0);  // A source without maps.

    Bytes_t narrow = test::WriteIndex(mdrtest::TrimmableIndex()).bytes;
    // With a 1-byte map field and a 3-byte label, 2 - 1 - 3 falls below zero, which unsigned
    // arithmetic would turn into a huge record width.
    narrow[121] = 2;  // Street records narrower than their map and label fields.
    narrow[122] = 0;
    test::OpenedIndex_t cut(narrow);
    ASSERT_EQ(cut.status, 0);
    mdr::Trimmer_t small(*cut.wa);
    EXPECT_GT(Failure([&] { small.EstimateSize({0x100}); }), 0);
}

// Lowest byte first, so 0x100 is stored as 00 01 00 00.
void Put32(Bytes_t& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(TrimmerEstimate, RefusesSizesThatTheFileCannotHold) {
    Bytes_t const written = test::WriteIndex(mdrtest::TrimmableIndex()).bytes;
    auto const failure = [](Bytes_t const& bytes) {
        test::OpenedIndex_t index(bytes);
        EXPECT_EQ(index.status, 0);
        mdr::Trimmer_t trimmer(*index.wa);
        return Failure([&] { trimmer.EstimateSize({0x100, 0x200}); });
    };
    // The undamaged bytes must pass, or the refusals below would prove nothing.
    ASSERT_EQ(failure(written), 0);
    // The high byte of the size of a type list: as damaged, not as an index of 4 GB.
    Bytes_t flipped = written;
    // The size field at 61 is little-endian, so byte 64 is its highest.
    flipped.at(64) ^= 0xFF;
    EXPECT_GT(failure(flipped), 0);
    // A section that ends with the file is estimated; one that ends a byte beyond it is refused. By the place of
    // the size: type lists, the sub-tables of prefix and suffix tokens, spelled states, address formats, phone numbers.
    auto const file = static_cast<std::uint32_t>(written.size());
    for (std::size_t const at : {47, 61, 75, 444, 466, 402, 628, 572}) {
        Bytes_t bytes = written;
        // In each of these descriptors the offset sits just before the size. The offset must lie
        // inside the file, or file - offset would wrap. In a file of 5000 bytes, an offset of 4800
        // allows a size of 200 but not 201.
        std::uint32_t const offset = mdrtest::Le32(bytes, at - 4);
        ASSERT_LT(offset, file) << at;
        Put32(bytes, at, file - offset);
        EXPECT_EQ(failure(bytes), 0) << at;
        Put32(bytes, at, file - offset + 1);
        EXPECT_GT(failure(bytes), 0) << at;
    }
}

TEST(TrimmerEstimate, RefusesJapaneseLevelsThatTheFileCannotHold) {
    test::IndexModel_t const model = test::Version2CountrySource();
    Bytes_t const written = test::WriteIndex(model).bytes;
    std::vector<std::uint32_t> const& maps = model.maps;
    auto const failure = [&](Bytes_t const& bytes) {
        test::OpenedIndex_t index(bytes);
        EXPECT_EQ(index.status, 0);
        mdr::Trimmer_t trimmer(*index.wa);
        return Failure([&] { trimmer.EstimateSize({maps.front()}); });
    };
    ASSERT_EQ(failure(written), 0);
    // The size of the first level, in the first record of the levels' directory.
    std::size_t const directory = mdrtest::Le32(written, 600);
    auto const file = static_cast<std::uint32_t>(written.size());
    std::uint32_t const offset = mdrtest::Le32(written, directory);
    // A level that is empty to begin with would not show that its size is read.
    ASSERT_NE(mdrtest::Le32(written, directory + 4), 0u);
    Bytes_t bytes = written;
    Put32(bytes, directory + 4, file - offset);
    EXPECT_EQ(failure(bytes), 0);
    Put32(bytes, directory + 4, file - offset + 1);
    EXPECT_GT(failure(bytes), 0);
}

}  // namespace
