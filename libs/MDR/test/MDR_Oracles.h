// The oracles of a trimmed index, for either form: its structure, and its records against the source's within the
// kept maps.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"
#include "index/MDB_MdrRecords.h"

namespace mdrtest {

using test::Bytes_t;
using Ids_t = std::vector<std::uint32_t>;

// Lowest byte first: 9C 02 reads as 0x29C, or 668. An offset beyond the bytes throws.
inline std::uint16_t Le16(Bytes_t const& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// The index trimmed to `ids`, as written.
inline Bytes_t Trim(test::IndexModel_t const& model, Ids_t const& ids, std::uint32_t* estimate = nullptr) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(model);
    EXPECT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    // The estimate comes from a trimmer of its own, so nothing it computes can help or disturb the
    // trim that follows.
    if (estimate != nullptr) *estimate = mdr::Trimmer_t(*index.wa).EstimateSize(ids);
    try {
        trimmer.TrimMdr(folder / L"out", ids, nullptr, nullptr);
    } catch (mdr::Exception_t const& error) {
        // The failure is recorded but the function goes on, so a caller gets whatever was written
        // up to the error.
        ADD_FAILURE() << "trimmer error at " << error.File() << ":" << error.Line();
    }
    return test::ReadBytes(folder / L"out");
}

// Every subset of the maps, but the empty one.
inline std::vector<Ids_t> Subsets(Ids_t const& maps) {
    std::vector<Ids_t> subsets;
    // Starting at 1 leaves out the empty subset. Three maps give 7 subsets, and 5, binary 101,
    // picks the first and third. The shift needs fewer than 32 maps.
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
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> Sections(Bytes_t const& b) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sections;
    for (std::size_t d : {29,  43,  57,  71,  85,  99,  113, 127, 141, 155, 167, 181, 195, 209, 246, 258, 272, 286, 300,
                          314, 328, 342, 356, 370, 384, 398, 412, 426, 448, 470, 484, 498, 568, 584, 600, 624, 644}) {
        sections.push_back({Le32(b, d), Le32(b, d + 4)});
    }
    sections.push_back({Le32(b, 223), Le32(b, 227)});
    // The second tables of the prefix and suffix tokens have their own offset and size behind the
    // flags.
    for (std::size_t d : {426, 448}) sections.push_back({Le32(b, d + 14), Le32(b, d + 18)});
    // The sizes of these four sections are in bits; 15 bits occupy 2 bytes. Taken as bytes they
    // would seem to run into their neighbours.
    for (std::size_t d : {512, 526, 540, 554}) sections.push_back({Le32(b, d), (Le32(b, d + 4) + 7) / 8});
    return sections;
}

// The structure of a trimmed index: the reader opens it, its sections lie behind the header without overlap, its
// record sizes are those of the fields its flags give (as the reader takes them for the output's counts), and its
// accelerator numbers name tables it holds.
inline void ExpectSound(Bytes_t const& b, std::string const& what) {
    SCOPED_TRACE(what);
    test::OpenedIndex_t output(b);
    ASSERT_EQ(output.status, 0);
    ASSERT_GE(b.size(), 668u);
    EXPECT_EQ(Le16(b, 0), 668);
    auto sections = Sections(b);
    // An empty section may share its offset with the next one or have none, so it says nothing
    // about overlap.
    std::erase_if(sections, [](auto const& s) { return s.second == 0; });
    std::sort(sections.begin(), sections.end());
    // In order of offset, each section must start at or after the end of the one before; gaps are
    // allowed. The sum is 64 bits wide so that a large size cannot wrap.
    std::uint64_t end = 668;
    for (auto const& [offset, size] : sections) {
        EXPECT_GE(offset, end) << "section at " << offset;
        end = std::uint64_t{offset} + size;
    }
    EXPECT_LE(end, b.size());
    for (std::size_t at : {223, 227, 195, 199, 209, 213, 660, 664}) EXPECT_EQ(Le32(b, at), 0u) << at;

    auto const count = [&](std::size_t d) { return Le16(b, d + 8) == 0 ? 0u : Le32(b, d + 4) / Le16(b, d + 8); };
    auto const bytesFor = [](std::uint64_t n) { return std::uint32_t(test::BytesFor(n)); };
    // The number of maps in the output, not in the source, sets the width of the map fields.
    std::uint32_t const map = bytesFor(count(29));
    auto const expectSize = [&](std::size_t d, std::uint32_t size) {
        // The record size of an empty section is not checked.
        if (Le32(b, d + 4) == 0) return;
        EXPECT_EQ(Le16(b, d + 8), size) << "record size of " << d;
        EXPECT_EQ(Le32(b, d + 4) % size, 0u) << "size of " << d;
    };
    expectSize(29, 4);
    bool const second = (Le32(b, 39) & 2) != 0;
    std::uint32_t const formats = Le32(b, 632) == 0 ? 0 : Le32(b, 628) / Le32(b, 632);
    // With fewer than two formats there is nothing to choose between, so records carry no format
    // field. With 600 formats it takes 2 bytes.
    std::uint32_t const formatField = formats >= 2 ? bytesFor(formats) : 0;
    std::uint32_t const c = Le32(b, 95);
    if (second) {
        // Cities of the second form: a block offset, a spelled region and a flag byte, no labels.
        std::uint32_t const spelled = count(398) != 0 ? count(398) : count(412);
        expectSize(85, map + (c & 3) + 1 + 3 + bytesFor(Le32(b, 290)) + bytesFor(spelled) + ((c & 0x1000) ? 1 : 0) +
                           ((c & 0x2000) ? formatField : 0));
        EXPECT_EQ(c & 0x10C, 0u);
        EXPECT_EQ(c & 0xC10, 0xC10u);
        EXPECT_EQ(Le32(b, 296), 0x60000u);
        EXPECT_EQ(Le32(b, 117), 0u);
    } else {
        // With a 1-byte map field, c & 3 equal to 1 and both optional fields off, this gives 1 + 1
        // + 1 + 3 = 6 bytes.
        expectSize(85, map + (c & 3) + 1 + 3 + ((c & 4) ? 2 : 0) + ((c & 0x100) ? bytesFor(count(286)) : 0));
        EXPECT_EQ(c & 0x3C08, 0u);
    }
    expectSize(99, map + (Le32(b, 109) & 3) + 1);
    std::uint32_t const s = Le32(b, 123);
    EXPECT_EQ(s & 1, 0u);
    // Bits 6 to 8 are the width of the body. Flags of 0x120 with a 1-byte map field give 1 + 3 + 1
    // + 4 = 9 bytes.
    expectSize(113, map + 3 + ((s & 0x20) ? 1 : 0) + ((s >> 6) & 7));
    for (std::size_t d : {286, 300, 314}) {
        std::uint32_t const f = Le32(b, d + 10);
        // Left out are sections with the layout of streets and city localities stored in another
        // way, whose widths do not follow from these flags.
        if (!(f & 0x1000) && !((f & 0x800) && d == 286) && !(second && d == 286)) {
            expectSize(d, map + 3 + ((f & 4) ? 1 : 0) + ((f >> 3) & 7));
        }
    }
    std::uint32_t const e = Le32(b, 177);
    EXPECT_EQ(e & 2, 0u);
    // Two reference fields of 3 or 4 bytes, then the optional ones. Flags of 5 switch on the city
    // field with width 1 + 2 = 3, so a 1-byte map field leads to 1 + 3 + 3 + 3 = 10 bytes.
    expectSize(167, map + ((e & 0x100) ? 4 : 3) + ((e & 0x200) ? 4 : 3) + ((e & 1) ? ((e >> 2) & 3) + 2 : 0) +
                        ((e & 0x400) ? 1 : 0) + ((e >> 14) & 7) + ((e >> 17) & 7));
    expectSize(328, map + 7);
    expectSize(342, map + 5);
    std::uint32_t const g = Le32(b, 408);
    EXPECT_EQ(g & (second ? 0x1 : 0x1E1), 0u);
    // Size and record size are both in bits here, so the division still gives a number of records.
    std::uint32_t const finders = Le16(b, 520) == 0 ? 0 : Le32(b, 516) / Le16(b, 520);
    // With flag 0x40 the field has to be wide enough for the larger of the two tables.
    std::uint32_t const stateLocalities = (g & 0x40) ? std::max(count(300), count(398)) : count(300);
    expectSize(398, bytesFor(count(328)) + ((g & 2) ? bytesFor(stateLocalities) : 0) + ((g & 4) ? Le16(b, 392) : 0) +
                        ((g >> 3) & 3) + ((g & 0x20) ? 2 : 0) + ((g & 0x40) ? 1 : 0) +
                        ((g & 0x80) ? bytesFor(finders) : 0) + ((g & 0x100) ? formatField : 0));
    std::uint32_t const k = Le32(b, 422);
    EXPECT_EQ(k & (second ? 0x1 : 0x3C1), 0u);
    std::uint32_t const countryLocalities = (k & 0x80) ? std::max(count(314), count(412)) : count(314);
    expectSize(412, bytesFor(count(342)) + ((k & 2) ? bytesFor(countryLocalities) : 0) + ((k & 4) ? Le16(b, 364) : 0) +
                        ((k & 8) ? Le16(b, 378) : 0) + ((k >> 4) & 3) + ((k & 0x40) ? 2 : 0) + ((k & 0x80) ? 1 : 0) +
                        ((k & 0x100) ? bytesFor(finders) : 0) + ((k & 0x200) ? bytesFor(count(314)) : 0));
    expectSize(181, ((Le32(b, 191) >> 8) & 0xFF) + bytesFor(count(167)));
    expectSize(127, ((Le32(b, 137) >> 8) & 0xFF) + bytesFor(count(113)));
    expectSize(141, bytesFor(count(167)) + 1);
    // Twice the number of features, so that the top bit of each reference stays free for a mark.
    expectSize(272, bytesFor(2ull * count(167)));
    EXPECT_EQ(Le32(b, 159), count(167) * (bytesFor(2ull * count(167)) + 1));

    // The accelerator tables, by their length fields.
    std::uint32_t tables = 0;
    // Each table starts with its own length, whose lowest set bit tells how many bytes the length
    // takes. A first byte of 0x0B has bit 0 set: one byte, value 0x0B >> 1 = 5, so the next table
    // starts 6 bytes on. In the 4-byte form the low three bits are all 0 and are shifted out. The
    // last table must end exactly at stop.
    for (std::uint32_t at = Le32(b, 246), stop = at + Le32(b, 250); at < stop; ++tables) {
        std::uint32_t const first = b.at(at);
        std::uint32_t const length = (first & 1) ? 1 : (first & 2) ? 2 : (first & 4) ? 3 : 4;
        std::uint32_t value = 0;
        for (std::uint32_t n = 0; n < length; ++n) value |= std::uint32_t{b.at(at + n)} << (8 * n);
        value >>= length == 4 ? 3 : length;
        at += length + value;
        ASSERT_LE(at, stop);
    }
    // Each 3-bit number counts tables from 1, and 0 names none, so the number of tables itself is
    // still allowed.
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
    // No count is needed: the getter's first failure ends the source's records. Should it fail at
    // once, the output must be empty too.
    for (std::uint32_t n = 1;; ++n) {
        Record_t r{};
        if (get(source, &r, n) != 0) break;
        // The map function returns the new map number, and 0 for a map that was not kept.
        if (mapOf(r) != 0) {
            kept.push_back(r);
            numbers.push_back(n);
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // The record at place k of the kept ones must be number k + 1 in the output, so order is
        // checked together with content. The comparisons run in that order, and the city check
        // relies on it.
        Record_t r{};
        ASSERT_EQ(get(output, &r, static_cast<std::uint32_t>(k + 1)), 0) << "record " << k + 1;
        same(kept[k], r, numbers[k]);
    }
    // One number past the end must fail, or the output would hold records nobody compared.
    Record_t extra{};
    EXPECT_NE(get(output, &extra, static_cast<std::uint32_t>(kept.size() + 1)), 0);
}

// The getters of the output give the source's records of the kept maps, renumbered.
inline void ExpectRecords(test::IndexModel_t const& model, Ids_t const& ids, Bytes_t const& b) {
    test::OpenedIndex_t source(model);
    test::OpenedIndex_t output(b);
    ASSERT_EQ(output.status, 0);
    std::map<std::uint32_t, std::uint32_t> newMap;
    // New numbers follow the order of the source's maps, whatever the order of the ids: of maps A,
    // B, C with C and A asked for, A becomes 1 and C becomes 2.
    for (std::uint32_t k = 0; k < model.maps.size(); ++k) {
        if (std::find(ids.begin(), ids.end(), model.maps[k]) != ids.end()) {
            auto const next = static_cast<std::uint32_t>(newMap.size() + 1);
            newMap[k + 1] = next;
        }
    }
    auto const renumber = [&](std::uint32_t map) { return newMap.contains(map) ? newMap.at(map) : 0; };
    // Only the low 22 bits of a label field are compared.
    constexpr std::uint32_t cLabel = 0x3FFFFF;
    bool const second = (model.mapsFlags & 2) != 0;
    ExpectKept<MDB_mdr_upcode_type>(
        "postcodes", source.wa, output.wa, MDB_mdr_get_pcode, [&](auto const& r) { return renumber(r.map_rnum); },
        [&](auto const& a, auto const& o, std::uint32_t) {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.pcode_id, a.pcode_id);
        });
    // Old city number to new one. It fills while the cities are compared and serves the feature
    // check further down, so cities have to come first.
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
            // A city that shares its streets names its owner's new number, 0 for an owner not kept.
            if (second) {
                EXPECT_EQ(o.primary, a.primary);
                // Only cities already compared are in the map, so an owner is found if its record
                // comes before that of the city; otherwise 0 is expected.
                std::uint32_t const owner = newCity.contains(a.primary_rnum) ? newCity.at(a.primary_rnum) : 0;
                EXPECT_EQ(o.primary_rnum, a.primary ? next : owner);
            }
        });
    // A trimmed index of the second form has an empty street section, as ExpectSound demands, so
    // there is nothing to compare.
    if (!second)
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
    if (second) {
        ExpectKept<MDB_mdr_ustreet_type>(
            "country localities", source.wa, output.wa, MDB_mdr_get_cntry_lloc,
            [&](auto const& r) { return renumber(r.map_rnum); },
            [&](auto const& a, auto const& o, std::uint32_t) {
                EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
                EXPECT_EQ(o.lbl_offset & cLabel, a.lbl_offset & cLabel);
            });
    }
    // Features: their links and cities follow the renumbering. The second form without extended features keeps
    // those of type group 1 alone, in the order of their group records.
    std::vector<std::uint32_t> order;
    std::uint32_t const features = static_cast<std::uint32_t>(model.features.records.size());
    if (second && !(model.features.flags & 0x1000)) {
        auto const& headers = model.featureHeaders.records;
        // firstGroup counts from 1: if the second header starts at group 6, the first covers the
        // indexes 0 to 4. With a single header, all groups belong to it.
        std::size_t const end = headers.size() > 1 ? headers[1].firstGroup - 1 : model.featureGroups.size();
        // The top bit of a reference is a mark and not part of the feature number. For 200
        // features, 2 * 200 needs 2 bytes, so the mark is 0x8000.
        std::uint32_t const mark = 1u << (8 * test::BytesFor(2ull * features) - 1);
        for (std::size_t g = 0; !headers.empty() && headers[0].type == 1 && g < end; ++g) {
            std::uint32_t const n = model.featureGroups[g].reference & ~mark;
            if (renumber(model.features.records[n - 1].map) != 0) order.push_back(n);
        }
    } else {
        for (std::uint32_t n = 1; n <= features; ++n) {
            if (renumber(model.features.records[n - 1].map) != 0) order.push_back(n);
        }
    }
    std::map<std::uint32_t, std::uint32_t> newFeature;
    for (std::uint32_t k = 0; k < order.size(); ++k) newFeature[order[k]] = k + 1;
    auto const getFeature = [](MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n) {
        return MDB_mdr_get_feat_ex(wa, out, n, false);
    };
    std::uint32_t const e = model.features.flags;
    // The extra pass at the end asks for one feature too many, which must fail.
    for (std::uint32_t k = 0; k <= order.size(); ++k) {
        SCOPED_TRACE("feature " + std::to_string(k + 1));
        MDB_mdr_ufeat_type a{}, o{};
        if (k == order.size()) {
            EXPECT_NE(getFeature(output.wa, &o, k + 1), 0);
            break;
        }
        ASSERT_EQ(getFeature(source.wa, &a, order[k]), 0);
        ASSERT_EQ(getFeature(output.wa, &o, k + 1), 0);
        {
            EXPECT_EQ(o.map_rnum, renumber(a.map_rnum));
            EXPECT_EQ(o.pnt_ref, a.pnt_ref);
            EXPECT_EQ(o.lbl_ref, a.lbl_ref);
            EXPECT_EQ(o.language, a.language);
            EXPECT_EQ(o.extra, a.extra);
            // A link to a feature that was not kept becomes 0, while the others take the new
            // number.
            EXPECT_EQ(o.next_feat, newFeature.contains(a.next_feat) ? newFeature.at(a.next_feat) : 0);
            // The highest bit of the city field, whose width is 2 bytes or more: 3 bytes give
            // 0x800000. With it set, the rest is a city's record number and is renumbered with the
            // bit kept. Any other value must come through unchanged. A reference to a city outside
            // the kept maps makes the lookup below throw.
            std::uint32_t const top = 1u << (8 * (((e >> 2) & 3) + 2) - 1);
            if ((e & 0x11) == 0x11 && (a.city_ref & top) && (a.city_ref & ~top)) {
                EXPECT_EQ(o.city_ref, newCity.at(a.city_ref & ~top) | top);
            } else {
                EXPECT_EQ(o.city_ref, a.city_ref);
            }
        }
    }
    // States and countries by name, like the sections above, keep their own ids; only their map
    // numbers change.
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

}  // namespace mdrtest
