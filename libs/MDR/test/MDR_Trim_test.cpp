#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrRecords.h"
#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using mdrtest::Le32;
using test::Bytes_t;
using Ids_t = std::vector<std::uint32_t>;

std::uint16_t Le16(Bytes_t const& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// The index trimmed to `ids`, as written.
Bytes_t Trim(test::IndexModel_t const& model, Ids_t const& ids, std::uint32_t* estimate = nullptr) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(model);
    EXPECT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    if (estimate != nullptr) *estimate = mdr::Trimmer_t(*index.wa).EstimateSize(ids);
    try {
        trimmer.TrimMdr(folder / L"out", ids, nullptr, nullptr);
    } catch (mdr::Exception_t const& error) {
        ADD_FAILURE() << "trimmer error at " << error.File() << ":" << error.Line();
    }
    return test::ReadBytes(folder / L"out");
}

// Every subset of the maps, but the empty one.
std::vector<Ids_t> Subsets(Ids_t const& maps) {
    std::vector<Ids_t> subsets;
    for (std::uint32_t bits = 1; bits < (1u << maps.size()); ++bits) {
        Ids_t ids;
        for (std::size_t k = 0; k < maps.size(); ++k) {
            if (bits >> k & 1) ids.push_back(maps[k]);
        }
        subsets.push_back(ids);
    }
    return subsets;
}

// Where the sections of a trimmed index lie, in bytes, by the offset and size fields of their descriptors.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Sections(Bytes_t const& b) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sections;
    for (std::size_t d :
         {29,  43,  57,  71,  85,  99,  113, 127, 141, 155, 167, 181, 195, 209, 246, 258, 272, 286, 300, 314,
          328, 342, 356, 370, 384, 398, 412, 426, 448, 470, 484, 498, 512, 526, 568, 584, 600, 624, 644}) {
        sections.push_back({Le32(b, d), Le32(b, d + 4)});
    }
    sections.push_back({Le32(b, 223), Le32(b, 227)});
    for (std::size_t d : {426, 448}) sections.push_back({Le32(b, d + 14), Le32(b, d + 18)});
    for (std::size_t d : {540, 554}) sections.push_back({Le32(b, d), (Le32(b, d + 4) + 7) / 8});
    return sections;
}

// The structure of a trimmed index: the reader opens it, its sections lie behind the header without overlap, its
// record sizes are those of the fields its flags give, and its accelerator numbers name tables it holds.
void ExpectSound(Bytes_t const& b, std::string const& what) {
    SCOPED_TRACE(what);
    test::OpenedIndex_t output(b);
    ASSERT_EQ(output.status, 0);
    ASSERT_GE(b.size(), 668u);
    EXPECT_EQ(Le16(b, 0), 668);
    auto sections = Sections(b);
    std::erase_if(sections, [](auto const& s) { return s.second == 0; });
    std::sort(sections.begin(), sections.end());
    std::uint64_t end = 668;
    for (auto const& [offset, size] : sections) {
        EXPECT_GE(offset, end) << "section at " << offset;
        end = std::uint64_t{offset} + size;
    }
    EXPECT_LE(end, b.size());
    for (std::size_t at : {223, 227, 195, 199, 209, 213, 660, 664}) EXPECT_EQ(Le32(b, at), 0u) << at;

    auto const count = [&](std::size_t d) { return Le16(b, d + 8) == 0 ? 0u : Le32(b, d + 4) / Le16(b, d + 8); };
    auto const bytesFor = [](std::uint64_t n) { return std::uint32_t(test::BytesFor(n)); };
    std::uint32_t const map = bytesFor(count(29));
    auto const expectSize = [&](std::size_t d, std::uint32_t size) {
        if (Le32(b, d + 4) == 0) return;
        EXPECT_EQ(Le16(b, d + 8), size) << "record size of " << d;
        EXPECT_EQ(Le32(b, d + 4) % size, 0u) << "size of " << d;
    };
    expectSize(29, 4);
    std::uint32_t const c = Le32(b, 95);
    expectSize(85, map + (c & 3) + 1 + 3 + ((c & 4) ? 2 : 0) + ((c & 0x100) ? bytesFor(count(286)) : 0));
    EXPECT_EQ(c & 0x3C08, 0u);
    expectSize(99, map + (Le32(b, 109) & 3) + 1);
    std::uint32_t const s = Le32(b, 123);
    EXPECT_EQ(s & 1, 0u);
    expectSize(113, map + 3 + ((s & 0x20) ? 1 : 0) + ((s >> 6) & 7));
    for (std::size_t d : {286, 300, 314}) {
        std::uint32_t const f = Le32(b, d + 10);
        if (!(f & 0x1000) && !((f & 0x800) && d == 286)) {
            expectSize(d, map + 3 + ((f & 4) ? 1 : 0) + ((f >> 3) & 7));
        }
    }
    std::uint32_t const e = Le32(b, 177);
    EXPECT_EQ(e & 2, 0u);
    expectSize(167, map + ((e & 0x100) ? 4 : 3) + ((e & 0x200) ? 4 : 3) + ((e & 1) ? ((e >> 2) & 3) + 2 : 0) +
                        ((e & 0x400) ? 1 : 0) + ((e >> 14) & 7) + ((e >> 17) & 7));
    expectSize(328, map + 7);
    expectSize(342, map + 5);
    std::uint32_t const g = Le32(b, 408);
    EXPECT_EQ(g & 0x1E1, 0u);
    expectSize(398, bytesFor(count(328)) + ((g & 2) ? bytesFor(count(300)) : 0) + ((g & 4) ? Le16(b, 392) : 0) +
                        ((g >> 3) & 3));
    std::uint32_t const k = Le32(b, 422);
    EXPECT_EQ(k & 0x3C1, 0u);
    expectSize(412, bytesFor(count(342)) + ((k & 2) ? bytesFor(count(314)) : 0) + ((k & 4) ? Le16(b, 364) : 0) +
                        ((k & 8) ? Le16(b, 378) : 0) + ((k >> 4) & 3));
    expectSize(181, ((Le32(b, 191) >> 8) & 0xFF) + bytesFor(count(167)));
    expectSize(127, ((Le32(b, 137) >> 8) & 0xFF) + bytesFor(count(113)));
    expectSize(141, bytesFor(count(167)) + 1);
    expectSize(272, bytesFor(2ull * count(167)));
    EXPECT_EQ(Le32(b, 159), count(167) * (bytesFor(2ull * count(167)) + 1));

    // The accelerator tables, by their length fields.
    std::uint32_t tables = 0;
    for (std::uint32_t at = Le32(b, 246), stop = at + Le32(b, 250); at < stop; ++tables) {
        std::uint32_t const first = b.at(at);
        std::uint32_t const length = (first & 1) ? 1 : (first & 2) ? 2 : (first & 4) ? 3 : 4;
        std::uint32_t value = 0;
        for (std::uint32_t n = 0; n < length; ++n) value |= std::uint32_t{b.at(at + n)} << (8 * n);
        value >>= length == 4 ? 3 : length;
        at += length + value;
        ASSERT_LE(at, stop);
    }
    for (auto [at, shift] : {std::pair{95, 5}, {177, 5}, {123, 2}, {310, 13}, {324, 18}}) {
        EXPECT_LE((Le32(b, at) >> shift) & 7, tables) << "accelerator of " << at;
    }
}

// The records of a section that the kept maps own, read from the source with `get` and compared with the output's
// through `same`, which also renumbers.
template <typename Record_t, typename Get_t, typename Map_t, typename Same_t>
void ExpectKept(char const* section, MDB_mdr_work_area_type* source, MDB_mdr_work_area_type* output, Get_t get,
                Map_t mapOf, Same_t same) {
    SCOPED_TRACE(section);
    std::vector<Record_t> kept;
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t n = 1;; ++n) {
        Record_t r{};
        if (get(source, &r, n) != 0) break;
        if (mapOf(r) != 0) {
            kept.push_back(r);
            numbers.push_back(n);
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        Record_t r{};
        ASSERT_EQ(get(output, &r, static_cast<std::uint32_t>(k + 1)), 0) << "record " << k + 1;
        same(kept[k], r, numbers[k]);
    }
    Record_t extra{};
    EXPECT_NE(get(output, &extra, static_cast<std::uint32_t>(kept.size() + 1)), 0);
}

// The getters of the output give the source's records of the kept maps, renumbered.
void ExpectRecords(test::IndexModel_t const& model, Ids_t const& ids, Bytes_t const& b) {
    test::OpenedIndex_t source(model);
    test::OpenedIndex_t output(b);
    ASSERT_EQ(output.status, 0);
    std::map<std::uint32_t, std::uint32_t> newMap;
    for (std::uint32_t k = 0; k < model.maps.size(); ++k) {
        if (std::find(ids.begin(), ids.end(), model.maps[k]) != ids.end()) {
            auto const next = static_cast<std::uint32_t>(newMap.size() + 1);
            newMap[k + 1] = next;
        }
    }
    auto const renumber = [&](std::uint32_t map) { return newMap.contains(map) ? newMap.at(map) : 0; };
    constexpr std::uint32_t cLabel = 0x3FFFFF;
    ExpectKept<MDB_mdr_upcode_type>(
        "postcodes", source.wa, output.wa, MDB_mdr_get_pcode, [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.pcode_id, a.pcode_id);
        });
    std::map<std::uint32_t, std::uint32_t> newCity;
    ExpectKept<MDB_mdr_ucity_type>(
        "cities", source.wa, output.wa, MDB_mdr_get_city, [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t n) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.city_ndx, a.city_ndx);
            EXPECT_EQ(o.lbl_offset & cLabel, a.lbl_offset & cLabel);
            EXPECT_EQ(o.lbl, MDB_MDR_NO_LABEL);
            auto const next = static_cast<std::uint32_t>(newCity.size() + 1);
            newCity[n] = next;
        });
    ExpectKept<MDB_mdr_ustreet_type>(
        "streets", source.wa, output.wa, MDB_mdr_get_street, [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.lbl_offset & cLabel, a.lbl_offset & cLabel);
            EXPECT_EQ(o.prefix_len, a.prefix_len);
            EXPECT_EQ(o.low_part, a.low_part);
            EXPECT_EQ(o.high_part, a.high_part);
        });
    ExpectKept<MDB_mdr_ustreet_type>(
        "state localities", source.wa, output.wa, MDB_mdr_get_state_lloc,
        [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.lbl_offset & cLabel, a.lbl_offset & cLabel);
        });
    // Features: their links and cities follow the renumbering.
    std::map<std::uint32_t, std::uint32_t> newFeature;
    auto const getFeature = [](MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n) {
        return MDB_mdr_get_feat_ex(wa, out, n, false);
    };
    for (std::uint32_t n = 1;; ++n) {
        MDB_mdr_ufeat_type f{};
        if (getFeature(source.wa, &f, n) != 0) break;
        if (renumber(f.map_rnum) != 0) {
            auto const next = static_cast<std::uint32_t>(newFeature.size() + 1);
            newFeature[n] = next;
        }
    }
    std::uint32_t const e = model.features.flags;
    ExpectKept<MDB_mdr_ufeat_type>(
        "features", source.wa, output.wa, getFeature, [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.pnt_ref, a.pnt_ref);
            EXPECT_EQ(o.lbl_ref, a.lbl_ref);
            EXPECT_EQ(o.language, a.language);
            EXPECT_EQ(o.extra, a.extra);
            EXPECT_EQ(o.next_feat, newFeature.contains(a.next_feat) ? newFeature.at(a.next_feat) : 0);
            std::uint32_t const top = 1u << (8 * (((e >> 2) & 3) + 2) - 1);
            if ((e & 0x11) == 0x11 && (a.city_ref & top) && (a.city_ref & ~top)) {
                EXPECT_EQ(o.city_ref, newCity.at(a.city_ref & ~top) | top);
            } else {
                EXPECT_EQ(o.city_ref, a.city_ref);
            }
        });
    ExpectKept<MDB_mdr_ustate_alpha_type>(
        "states by name", source.wa, output.wa, MDB_mdr_get_state_alpha,
        [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.state_id, a.state_id);
            EXPECT_EQ(o.cntry_id, a.cntry_id);
            EXPECT_EQ(o.lbl_id & cLabel, a.lbl_id & cLabel);
        });
    ExpectKept<MDB_mdr_ucntry_alpha_type>(
        "countries by name", source.wa, output.wa, MDB_mdr_get_cntry_alpha,
        [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.cntry_id, a.cntry_id);
            EXPECT_EQ(o.lbl_id & cLabel, a.lbl_id & cLabel);
        });
}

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

TEST(TrimMdr, RefusesMapsTheIndexDoesNotHoldAndTheSecondForm) {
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
