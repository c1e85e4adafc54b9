#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_Oracles.h"
#include "index/MDB_MdrRecords.h"

namespace {

using mdrtest::ExpectRecords;
using mdrtest::ExpectSound;
using mdrtest::Failure;
using mdrtest::Le16;
using mdrtest::Le32;
using mdrtest::Subsets;
using mdrtest::Trim;
using test::Bytes_t;
using Ids_t = std::vector<std::uint32_t>;

TEST(TrimMdr, EverySubsetGivesASoundIndex) {
    for (test::IndexModel_t const& model : {mdrtest::FullIndex(), mdrtest::WideIndex()})
        for (Ids_t const& ids : Subsets(model.maps)) {
            std::uint32_t estimate = 0;
            Bytes_t const output = Trim(model, ids, &estimate);
            std::string what = "maps";
            for (std::uint32_t id : ids) what += " " + std::to_string(id >> 8);
            ExpectSound(output, what);
            ExpectRecords(model, ids, output);
            std::printf("[ estimate ] %s: estimated %u, written %zu\n", what.c_str(), estimate, output.size());
        }
}

}  // namespace
namespace {

// The bytes of the section of descriptor `d`.
Bytes_t SectionAt(Bytes_t const& b, std::size_t d) {
    std::uint32_t const offset = Le32(b, d), size = Le32(b, d + 4);
    return Bytes_t(b.begin() + offset, b.begin() + offset + size);
}

// The rebuilt sections of the fuller index, worked out by hand from its model.
TEST(TrimMdr, RebuiltSectionsHoldTheKeptRecordsRenumbered) {
    using test::Hex;
    Bytes_t const b = Trim(mdrtest::FullIndex(), {0x100, 0x200});
    // States by name: map, state, country and the label, marked where state or country change.
    EXPECT_EQ(SectionAt(b, 328), Hex("01 0100 0100 400080  02 0100 0100 400000  02 0200 0100 500080"));
    EXPECT_EQ(Le16(b, 336), 8);
    // North starts at its first kept by-name record, its first kept locality, the first of the state-cities list
    // and the first accelerator entry; South has no locality and so no accelerator position.
    EXPECT_EQ(SectionAt(b, 398), Hex("01 01 01 01  03 00 03 00"));
    EXPECT_EQ(Le32(b, 408), 0x2u | 0x4 | 1 << 3);
    EXPECT_EQ(SectionAt(b, 384), Hex("01 04 03"));
    // Only Alba's second spelling keeps a by-name record; it names no locality, city or state of its own.
    EXPECT_EQ(SectionAt(b, 342), Hex("01 0100 100080  02 0100 100000"));
    EXPECT_EQ(SectionAt(b, 412), Hex("01 00 00 00 00"));
    // Features 1, 2, 4 and 5 become 1 to 4; the chain 1 → 4 → 5 becomes 1 → 3 → 4.
    EXPECT_EQ(SectionAt(b, 167), Hex("01 010203 310080 0180 c0 03 0000  02 050100 320000 0140 85 00 0000"
                                     "01 010000 340000 0580 00 04 0000  01 020000 350000 0580 41 00 0000"));
    EXPECT_EQ(Le16(b, 175), 13);
    EXPECT_EQ(SectionAt(b, 181), Hex("494e 01  4d49 02  544f 03  4e45 04"));
    // Headers of groups 2 and 3, then each feature's subtype and number, marked at each run's start.
    EXPECT_EQ(SectionAt(b, 141), Hex("02 01  03 04"));
    EXPECT_EQ(Bytes_t(b.begin() + Le32(b, 155), b.begin() + Le32(b, 155) + Le32(b, 159)),
              Hex("01 81 02 83 00 84 03 82"));
    EXPECT_EQ(SectionAt(b, 272), Hex("84 81 83 82"));
    EXPECT_EQ(SectionAt(b, 258), Hex("4045 01  4145 02  4245 03  6345 04  ffff 05"));
    // Phone records 1 and 3 with their maps renumbered; the index names the next kept record for a dropped one.
    EXPECT_EQ(SectionAt(b, 568), Hex("41 69 90  43 f3 a0"));
    EXPECT_EQ(Le32(b, 576), 24u);
    EXPECT_EQ(Le32(b, 580), 8u << 5 | 3 << 11 | 2 << 24);
    EXPECT_EQ(SectionAt(b, 584), Hex("00 02 02 01"));

    Bytes_t const east = Trim(mdrtest::FullIndex(), {0x300});
    // The tower names the first copied extras record; its map field and the phone map field narrow to one bit.
    EXPECT_EQ(SectionAt(east, 167), Hex("01 0c0b0a 010040 0100 00 00 3412"));
    EXPECT_EQ(SectionAt(east, 498), Hex("360080 82"));
    EXPECT_EQ(SectionAt(east, 568), Hex("42 5a 0c"));
    EXPECT_EQ(Le32(east, 576), 23u);
    // Record 1 lies before the first kept one.
    EXPECT_EQ(SectionAt(east, 584), Hex("00 01 02 00"));
    EXPECT_EQ(SectionAt(east, 412), Hex("01 01 01 01 01"));
    EXPECT_EQ(SectionAt(east, 356), Hex("01"));
    EXPECT_EQ(SectionAt(east, 370), Hex("01"));
}

}  // namespace

namespace {

TEST(TrimMdr, ProgressRisesToAHundredAndAFalseAnswerStopsTheRun) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::FullIndex());
    struct Progress_t {
        std::vector<int> reports;
        std::size_t stopAt = 1000;
    };
    auto const callback = [](unsigned char percent, void* context) {
        auto& p = *static_cast<Progress_t*>(context);
        p.reports.push_back(percent);
        return p.reports.size() < p.stopAt;
    };
    Progress_t all;
    mdr::Trimmer_t(*index.wa).TrimMdr(folder / L"all", {0x100, 0x300}, callback, &all);
    ASSERT_GE(all.reports.size(), 3u);
    EXPECT_EQ(all.reports.front(), 0);
    EXPECT_EQ(all.reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(all.reports.begin(), all.reports.end()));

    // Stopped at the first report the output is empty; stopped later it holds the placeholder header and what
    // followed. Either way it is closed, so it can be replaced.
    for (std::size_t stop : {std::size_t{1}, all.reports.size() / 2}) {
        Progress_t some{.reports = {}, .stopAt = stop};
        std::wstring const path = folder / (L"part" + std::to_wstring(stop));
        EXPECT_THROW(mdr::Trimmer_t(*index.wa).TrimMdr(path, {0x100, 0x300}, callback, &some), mdr::Abort_t);
        EXPECT_EQ(some.reports.size(), stop);
        Bytes_t const part = test::ReadBytes(path);
        if (stop == 1) {
            EXPECT_TRUE(part.empty());
        } else {
            ASSERT_GT(part.size(), 668u);
            EXPECT_LT(part.size(), test::ReadBytes(folder / L"all").size());
        }
        mdr::Trimmer_t(*index.wa).TrimMdr(path, {0x100}, nullptr, nullptr);
        EXPECT_EQ(test::ReadBytes(path), Trim(mdrtest::FullIndex(), {0x100}));
    }
}

// A trimmed index of the second form keeps its city localities in blocks, which the reader cannot give as records:
// it is no source.
TEST(TrimMdr, RefusesMapsTheIndexDoesNotHoldAndATrimmedSecondForm) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::FullIndex());
    EXPECT_LT(Failure([&] { mdr::Trimmer_t(*index.wa).TrimMdr(folder / L"a", {0x100, 0x400}, nullptr, nullptr); }), 0);
    EXPECT_LT(Failure([&] { mdr::Trimmer_t(*index.wa).TrimMdr(folder / L"b", {0x100, 0x100}, nullptr, nullptr); }), 0);
    test::IndexModel_t second = test::Version2Index();
    second.mapsFlags |= 1;
    test::OpenedIndex_t v2(second);
    EXPECT_GT(Failure([&] { mdr::Trimmer_t(*v2.wa).TrimMdr(folder / L"c", {0x100}, nullptr, nullptr); }), 0);
}

// Sources that the text leaves open or gets wrong, each in the smallest change of the fuller index.
TEST(TrimMdr, SourcesTheFieldsOfWhichTheTextLeavesOpen) {
    // Features without index labels: their fields back to back, no accelerator, and the source's accelerator
    // number gone.
    test::IndexModel_t noLabels = mdrtest::FullIndex();
    noLabels.features.flags = (noLabels.features.flags & ~0x2u) | 3 << 5;
    Bytes_t const plain = Trim(noLabels, {0x100, 0x200});
    ExpectSound(plain, "features without labels");
    ExpectRecords(noLabels, {0x100, 0x200}, plain);
    EXPECT_EQ(Le32(plain, 177) & 0xE0, 0u);
    EXPECT_EQ(SectionAt(plain, 167).size(), 4u * 13);

    // Spelled states without their locality field: the field is not written.
    test::IndexModel_t noLocality = mdrtest::FullIndex();
    noLocality.spelledStates.flags &= ~0x2u;
    Bytes_t const spelled = Trim(noLocality, {0x100, 0x200});
    ExpectSound(spelled, "spelled states without localities");
    EXPECT_EQ(SectionAt(spelled, 398), test::Hex("01 01 00  03 03 00"));
    EXPECT_EQ(Le32(spelled, 408), 0x4u | 1 << 3);

    // An index without postcode finders has no finder places to narrow for fewer maps.
    test::IndexModel_t noFinders = mdrtest::FullIndex();
    noFinders.finders = {};
    noFinders.finderPlaces = {};
    noFinders.stateFinders = {};
    noFinders.countryFinders = {};
    ExpectSound(Trim(noFinders, {0x100}), "no postcode finders");

    // Sections that only the second form rewrites, and the land survey, name nothing in the output.
    Bytes_t const full = Trim(mdrtest::FullIndex(), {0x100});
    for (std::size_t at : {604, 620, 624, 628, 640, 644, 648, 660, 664}) EXPECT_EQ(Le32(full, at), 0u) << at;
}

}  // namespace

namespace {

// Across 255 and 256 kept records every width that counts them changes; the type-ordered index closes with the
// count + 1, which at 255 features already needs two bytes.
TEST(TrimMdr, WidthsFollowTheKeptCounts) {
    test::IndexModel_t const model = mdrtest::WideIndex();
    Bytes_t const f255 = Trim(model, {0x100});
    Bytes_t const f256 = Trim(model, {0x100, 0x200});
    EXPECT_EQ(Le32(f255, 171) / Le16(f255, 175), 255u);
    EXPECT_EQ(Le32(f256, 171) / Le16(f256, 175), 256u);
    EXPECT_EQ(Le16(f255, 141 + 8), 2);
    EXPECT_EQ(Le16(f256, 141 + 8), 3);
    EXPECT_EQ(Le16(f255, 181 + 8), 3);
    EXPECT_EQ(Le16(f256, 181 + 8), 4);
    for (Bytes_t const* b : {&f255, &f256}) {
        EXPECT_EQ(Le16(*b, 258 + 8), 4);
        EXPECT_EQ(Le32(*b, 268) & 3, 1u);
        EXPECT_EQ(Le16(*b, 272 + 8), 2);
    }
    Bytes_t const notes = SectionAt(f255, 258);
    EXPECT_EQ(Bytes_t(notes.end() - 4, notes.end()), test::Hex("ffff 0001"));
    Bytes_t const c255 = Trim(model, {0x100, 0x300});
    Bytes_t const c256 = Trim(model, {0x100, 0x200});
    EXPECT_EQ(Le32(c255, 89) / Le16(c255, 93), 255u);
    EXPECT_EQ(Le32(c256, 89) / Le16(c256, 93), 256u);
    EXPECT_EQ(Le16(c255, 356 + 8), 1);
    EXPECT_EQ(Le16(c256, 384 + 8), 2);
}

}  // namespace

namespace {

TEST(TrimMdr, FeatureTypesOfEachGroup) {
    using Type_t = mdr::Trimmer_t::flist_info_type;
    struct {
        std::uint8_t group, subtype;
        bool extended;
        Type_t type;
    } const cases[] = {
        {1, 7, false, {2, 7, 0}},     {1, 7, true, {3, 0x14, 7}},  {2, 3, false, {2, 0x2A, 3}},
        {8, 3, true, {3, 0x11, 3}},   {9, 5, false, {2, 5, 0}},    {9, 5, true, {255, 0, 0}},
        {10, 1, false, {2, 0x59, 1}}, {10, 1, true, {3, 0x10, 1}}, {14, 2, false, {2, 0x12, 2}},
        {16, 2, true, {255, 0, 0}},   {64, 4, false, {4, 4, 0}},   {66, 4, true, {5, 0x0B, 4}},
        {17, 0, false, {255, 0, 0}},  {65, 1, true, {5, 0x0B, 1}}, {11, 0, false, {2, 0x64, 0}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(mdr::Trimmer_t::set_flist_entry(c.group, c.subtype, c.extended), c.type)
            << int{c.group} << " " << int{c.subtype} << " " << c.extended;
    }
}

}  // namespace
