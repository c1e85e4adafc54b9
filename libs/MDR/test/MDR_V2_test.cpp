#include <cctype>

#include <gtest/gtest.h>

#include "MDR_Oracles.h"
#include "index/MDB_MdrJapan.h"

namespace {

using mdrtest::Failure;
using mdrtest::Ids_t;
using mdrtest::Le16;
using mdrtest::Le32;
using mdrtest::Trim;
using test::Bytes_t;
using test::Hex;

bool Countries(test::IndexModel_t const& model) {
    return (model.stateLocalities.flags & 0x800) != 0;
}

// The bytes of the section of descriptor `d`; of a bit-packed one, its bytes that hold bits.
Bytes_t SectionAt(Bytes_t const& b, std::size_t d, bool bits = false) {
    std::uint32_t const offset = Le32(b, d), size = bits ? (Le32(b, d + 4) + 7) / 8 : Le32(b, d + 4);
    return Bytes_t(b.begin() + offset, b.begin() + offset + size);
}

// Both levels of the second form, over every subset of their maps.
TEST(TrimMdrSecondForm, EverySubsetGivesASoundIndexWithTheKeptRecords) {
    for (test::IndexModel_t const& model : {test::Version2CountrySource(), test::Version2StateSource()}) {
        for (Ids_t const& ids : mdrtest::Subsets(model.maps)) {
            std::uint32_t estimate = 0;
            Bytes_t const output = Trim(model, ids, &estimate);
            std::string what = Countries(model) ? "countries," : "states,";
            for (std::uint32_t id : ids) what += " " + std::to_string(id >> 8);
            mdrtest::ExpectSound(output, what);
            mdrtest::ExpectRecords(model, ids, output);
            std::printf("[ estimate ] %s: estimated %u, written %zu\n", what.c_str(), estimate, output.size());
        }
    }
}

// One record of each kind, worked out by hand from the sources for maps 1 and 2 (1 and 3 for the Japanese levels).
TEST(TrimMdrSecondForm, RecordsAsTheirLayoutsSpellThem) {
    Bytes_t const c = Trim(test::Version2CountrySource(), {0x100, 0x200});
    // Alba: its first by-name record, its first localities from 2 (its second ones hold 1), the first of its four
    // cities, its block at 0 of 2-letter keys with 1-byte indexes, its name flags, its first finder entry and its
    // second locality. Albe, an alias, names Alba's position in place of a locality, and has no block of its own.
    EXPECT_EQ(SectionAt(c, 412), Hex("01 02 01 00 0901 c4 01 01  03 01 00 06 0000 01 00 00"));
    EXPECT_EQ(Le16(c, 420), 9);
    EXPECT_EQ(Le32(c, 422), 0x46u | 1 << 4 | 0x80 | 0x100 | 0x200);
    EXPECT_EQ(Le32(c, 640), 1u);
    // The owners' blocks of 2-bit offsets into Alba's kept localities 2 to 4: High St; Ash Row and High St; High St.
    EXPECT_EQ(SectionAt(c, 286), Hex("01 08 01"));
    EXPECT_EQ(Le16(c, 294), 0);
    // Map, id, label with its run mark, block offset or owner, spelled entry, flag byte.
    EXPECT_EQ(SectionAt(c, 85), Hex("01 01 110080 00 01 80  02 01 110080 01 01 00"
                                    "02 02 120080 01 01 80  01 02 140080 02 01 80"));
    // Places of 2 + 4 + 2 bits: map, map-local number, spelled country.
    EXPECT_EQ(SectionAt(c, 526, true), Hex("55 66"));
    EXPECT_EQ(Le32(c, 530), 16u);
    EXPECT_EQ(Le16(c, 534), 8);
    EXPECT_EQ(Le32(c, 536), 0x23u);
    // Finders 1, 2 and 4 of 1 + 8 + 1 bits: place, code, the extra bit; the label reference is gone.
    EXPECT_EQ(SectionAt(c, 512, true), Hex("9c 9e a2 09"));
    EXPECT_EQ(Le32(c, 516), 30u);
    EXPECT_EQ(Le16(c, 520), 10);
    EXPECT_EQ(Le32(c, 522), 0x2u);
    // Alba's finder entries, renumbered to the three kept finders in 2 bits each.
    EXPECT_EQ(SectionAt(c, 554, true), Hex("39"));
    EXPECT_EQ(Le32(c, 558), 6u);

    Bytes_t const s = Trim(test::Version2StateSource(), {0x100, 0x200});
    // North and South: first by name, first locality, first state-city entry, block offset, accelerator word, name
    // flags, first finder entry, address format.
    EXPECT_EQ(SectionAt(s, 398), Hex("01 01 01 00 0901 c3 01 02  03 04 04 06 0901 80 03 01"));
    EXPECT_EQ(Le32(s, 408), 0x26u | 1 << 3 | 0x40 | 0x80 | 0x100);

    // Japanese levels for maps 1 and 3, level 2 first in the file, then level 1, then the directory.
    Bytes_t const j = Trim(test::Version2CountrySource(), {0x100, 0x300});
    std::uint32_t const directory = Le32(j, 600);
    ASSERT_EQ(Le32(j, 604), 40u);
    EXPECT_EQ(Le32(j, 608), 20u);
    auto const level = [&](int k) {
        std::uint32_t const at = directory + 20 * k;
        return Bytes_t(j.begin() + Le32(j, at), j.begin() + Le32(j, at) + Le32(j, at + 4));
    };
    EXPECT_LT(Le32(j, directory + 20), Le32(j, directory));
    // Prefectures 1, 3 and 4: children renumbered, the second's first child found past its dropped one.
    EXPECT_EQ(level(0), Hex("7d 14 21 15 13 65 5a 13 87"));
    // Areas 1, 2, 4, 5 and 6: area 2 links to area 5, now 4; area 4 loses its continuation mark, as area 3 went.
    EXPECT_EQ(level(1), Hex("01 10 41 01 10 00 02 00"));
    EXPECT_EQ(Le32(j, directory + 20 + 8), 12u);
}

}  // namespace

namespace {

bool Kept(Ids_t const& ids, test::IndexModel_t const& model, std::uint32_t map) {
    return map >= 1 && map <= model.maps.size() && std::find(ids.begin(), ids.end(), model.maps[map - 1]) != ids.end();
}

// The keys of each kept spelled region's block, worked out from the model: its kept localities (its second ones
// when it keeps none of its first), a key at each change of their first two letters.
std::vector<std::vector<std::pair<std::string, std::uint32_t>>> ModelKeys(test::IndexModel_t const& m,
                                                                          Ids_t const& ids) {
    bool const countries = Countries(m);
    auto const& spelled = countries ? m.spelledCountries.records : m.spelledStates.records;
    auto const& byName = countries ? m.countriesByName.records : m.statesByName.records;
    auto const& localities = countries ? m.countryLocalities.records : m.stateLocalities.records;
    auto const holder = [](test::IxSpelled_t const& s) { return (s.languageByte & 0x80) != 0; };
    // The first localities of a record and of the next that has some, or the end.
    auto const range = [&](std::size_t k, bool second) -> std::pair<std::uint32_t, std::uint32_t> {
        auto const first = [&](std::size_t i) {
            return second ? spelled[i].secondLocality : holder(spelled[i]) ? spelled[i].firstLocality : 0;
        };
        if (first(k) == 0) return {0, 0};
        std::uint32_t end = second ? m.rangeEnd + 1 : static_cast<std::uint32_t>(localities.size() + 1);
        for (std::size_t i = k + 1; i < spelled.size(); ++i) {
            if (first(i) != 0) {
                end = first(i);
                break;
            }
        }
        return {first(k), end};
    };
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> keys;
    for (std::size_t k = 0; k < spelled.size(); ++k) {
        std::uint32_t const end =
            k + 1 < spelled.size() ? spelled[k + 1].firstByName : static_cast<std::uint32_t>(byName.size() + 1);
        bool kept = false;
        for (std::uint32_t n = spelled[k].firstByName; n < end; ++n) kept |= Kept(ids, m, byName[n - 1].map);
        if (!kept) continue;
        std::vector<std::string> names;
        for (bool second : {false, true}) {
            auto const [from, to] = range(k, second);
            for (std::uint32_t n = from; n < to && n != 0; ++n) {
                // A key is taken of the name's body, behind its prefix.
                test::IxStreet_t const& l = localities[n - 1];
                if (Kept(ids, m, l.map))
                    names.push_back(l.label.substr(std::min<std::size_t>(l.prefix, l.label.size())));
            }
            if (!names.empty()) break;
        }
        std::vector<std::pair<std::string, std::uint32_t>> block;
        for (std::uint32_t j = 0; j < names.size(); ++j) {
            std::string key = names[j].substr(0, 2);
            for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (block.empty() || block.back().first != key) block.push_back({key, j});
        }
        keys.push_back(block);
    }
    return keys;
}

// The keys of each spelled region's block in the output, by its spelled record's block offset and layout.
std::vector<std::vector<std::pair<std::string, std::uint32_t>>> OutputKeys(Bytes_t const& b, bool countries) {
    test::OpenedIndex_t output(b);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> regions;  // Block offset and layout.
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t start = 0;
        std::uint16_t layout = 0;
        if (countries) {
            MDB_mdr_ucntry_alpha_spl_type r{};
            if (MDB_mdr_get_cntry_alpha_spl(output.wa, &r, s) != 0) break;
            start = r.accel_start, layout = r.accel_flags;
        } else {
            MDB_mdr_ustate_alpha_spl_type r{};
            if (MDB_mdr_get_state_alpha_spl(output.wa, &r, s) != 0) break;
            start = r.accel_start, layout = r.accel_flags;
        }
        regions.push_back({start, layout});
    }
    // The table of region blocks: behind its length field and its two words.
    std::uint32_t entries = 0, total = 0;
    for (std::uint32_t at = Le32(b, 246), stop = at + Le32(b, 250); at < stop;) {
        std::uint32_t const first = b.at(at);
        std::uint32_t const length = (first & 1) ? 1 : (first & 2) ? 2 : (first & 4) ? 3 : 4;
        std::uint32_t value = 0;
        for (std::uint32_t n = 0; n < length; ++n) value |= std::uint32_t{b.at(at + n)} << (8 * n);
        value >>= length == 4 ? 3 : length;
        if (Le16(b, at + length) & 0x8000) {
            entries = at + length + 4;
            total = value - 4;
        }
        at += length + value;
    }
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> keys;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        auto const [start, layout] = regions[k];
        std::vector<std::pair<std::string, std::uint32_t>> block;
        if (layout & 1) {
            std::uint32_t const end = k + 1 < regions.size() ? regions[k + 1].first : total;
            std::uint32_t const length = ((layout >> 8) & 0xF) + 1, width = ((layout >> 1) & 3) + 1;
            for (std::uint32_t at = entries + start; at < entries + end; at += length + width) {
                std::uint32_t index = 0;
                for (std::uint32_t n = 0; n < width; ++n) index |= std::uint32_t{b.at(at + length + n)} << (8 * n);
                std::string key(b.begin() + at, b.begin() + at + length);
                for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                block.push_back({key, index});
            }
        }
        keys.push_back(block);
    }
    return keys;
}

TEST(TrimMdrSecondForm, RegionBlocksKeyTheKeptStreetsOfEachRegion) {
    for (test::IndexModel_t const& model : {test::Version2CountrySource(), test::Version2StateSource()}) {
        for (Ids_t const& ids : mdrtest::Subsets(model.maps)) {
            SCOPED_TRACE(std::to_string(ids.size()) + " maps from " + std::to_string(ids.front() >> 8));
            Bytes_t const output = Trim(model, ids);
            EXPECT_EQ(OutputKeys(output, Countries(model)), ModelKeys(model, ids));
        }
    }
}

// The Japanese levels against the model: kept records renumbered in order, each prefecture's children counted and
// its link on the first kept one (searched one past the count), housing-area links on their targets' new numbers,
// and a continuation mark kept only behind the record it continues.
TEST(TrimMdrSecondForm, JapaneseLevelsFollowTheKeptRecords) {
    test::IndexModel_t const model = test::Version2CountrySource();
    auto const& top = model.japan->levels[0].entries;
    auto const& areas = model.japan->levels[1].entries;
    for (Ids_t const& ids : mdrtest::Subsets(model.maps)) {
        SCOPED_TRACE(std::to_string(ids.size()) + " maps from " + std::to_string(ids.front() >> 8));
        std::map<std::uint32_t, std::uint32_t> newMap, newArea;
        for (std::uint32_t k = 1; k <= model.maps.size(); ++k) {
            if (Kept(ids, model, k)) newMap[k] = static_cast<std::uint32_t>(newMap.size() + 1);
        }
        for (std::uint32_t n = 1; n <= areas.size(); ++n) {
            if (newMap.contains(areas[n - 1][0].first)) newArea[n] = static_cast<std::uint32_t>(newArea.size() + 1);
        }
        Bytes_t const b = Trim(model, ids);
        test::OpenedIndex_t output(b);
        ASSERT_EQ(output.status, 0);
        MDB_mdr_japan_addr_sws_type state{};
        ASSERT_EQ(MDB_mdr_init_japan_addr_sws(output.wa, &state), 0);
        ASSERT_EQ(state.level_count, 2u);
        std::uint32_t n = 0;
        for (auto const& r : top) {
            if (!newMap.contains(r[0].first)) continue;
            // Its coordinates want the map, which is not at hand; the fields before them are read all the same.
            MDB_mdr_japan_addr_type out{};
            MDB_mdr_get_japan_addr_rec(&state, ++n, 1, &out);
            std::uint32_t const link = r[2].first, children = r[3].first;
            std::uint32_t first = 0, count = 0;
            for (std::uint32_t k = 0; k <= children; ++k) {
                if (newArea.contains(link + k) && first == 0) first = newArea.at(link + k);
                if (newArea.contains(link + k) && k < children) ++count;
            }
            EXPECT_EQ(out.map_rnum, newMap.at(r[0].first));
            EXPECT_EQ(out.linked, first);
            EXPECT_EQ(out.key, count);
            EXPECT_EQ(out.flags, r[4].first);
        }
        EXPECT_EQ(state.levels[0].count, n);
        n = 0;
        bool openKept = true;
        for (auto const& r : areas) {
            bool const continues = (r[2].first & 0x10) != 0;
            if (!newMap.contains(r[0].first)) {
                if (!continues) openKept = false;
                continue;
            }
            MDB_mdr_japan_addr_type out{};
            ASSERT_EQ(MDB_mdr_get_japan_addr_rec(&state, ++n, 2, &out), 0);
            std::uint32_t const link = r[1].first;
            EXPECT_EQ(out.linked, link != 0 && newArea.contains(link) ? newArea.at(link) : 0) << "area " << n;
            EXPECT_EQ(out.flags, continues && !openKept ? r[2].first & ~0x10u : r[2].first) << "area " << n;
            EXPECT_EQ(out.first_code, r[3].first);
            if (!(out.flags & 0x10)) openKept = true;
        }
        EXPECT_EQ(state.levels[1].count, n);
    }
}

}  // namespace

namespace {

// The descriptor word at `at` of the index written from `model`, patched.
Bytes_t Patched(test::IndexModel_t const& model, std::size_t at, std::uint32_t value) {
    Bytes_t bytes = test::WriteIndex(model).bytes;
    mdrtest::Put32(bytes, at, value);
    return bytes;
}

int TrimFailure(Bytes_t const& source, Ids_t const& ids) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(source);
    EXPECT_EQ(index.status, 0);
    return Failure([&] { mdr::Trimmer_t(*index.wa).TrimMdr(folder / L"out", ids, nullptr, nullptr); });
}

// The faults of the text, each in the smallest change of a source that shows it.
TEST(TrimMdrSecondForm, FaultsOfTheTextAreMended) {
    // The state level keeps no zones, no count of second localities and, without extended features, no feature
    // index of the source.
    test::IndexModel_t states = test::Version2StateSource();
    states.rangeEnd = 7;
    states.zones = {0x3, {{1, 1}}, 2};
    states.featureIndex = {2 << 8, {{"IN", 1}, {"MI", 2}}, std::nullopt};
    Bytes_t const s = Trim(states, {0x100});
    for (std::size_t at : {640, 648, 652, 656, 185, 189}) EXPECT_EQ(Le32(s, at), 0u) << at;
    EXPECT_EQ(Le16(s, 189), 0);

    // A zone that names a spelled country the index lacks is damage, not the end of the zones.
    test::IndexModel_t zones = test::Version2CountrySource();
    zones.zones.records.push_back({1, 9});
    EXPECT_GT(TrimFailure(test::WriteIndex(zones).bytes, {0x100}), 0);

    // Japanese levels: a level whose records the file does not hold, an entry size below 20, a width above 32, more
    // levels than six.
    test::IndexModel_t const japan = test::Version2CountrySource();
    Bytes_t const plain = test::WriteIndex(japan).bytes;
    std::uint32_t const directory = Le32(plain, 600);
    EXPECT_GT(TrimFailure(Patched(japan, directory + 4, 0x10000), {0x100}), 0);
    EXPECT_GT(TrimFailure(Patched(japan, 608, 16), {0x100}), 0);
    EXPECT_GT(TrimFailure(Patched(japan, directory + 12, 33), {0x100}), 0);
    EXPECT_GT(TrimFailure(Patched(japan, 604, 7 * 20), {0x100}), 0);  // Seven levels.

    // Regions whose localities descend.
    test::IndexModel_t descending = test::Version2CountrySource();
    descending.spelledCountries.records[2].firstLocality = 1;
    EXPECT_GT(TrimFailure(test::WriteIndex(descending).bytes, {0x100}), 0);

    // A finder that names a place of a dropped map names place 0, and no place is added for it.
    test::IndexModel_t finders = test::Version2CountrySource();
    Bytes_t moved = test::WriteIndex(finders).bytes;
    moved.at(Le32(moved, 512)) = static_cast<std::uint8_t>((moved.at(Le32(moved, 512)) & ~3) | 2);
    Bytes_t const f = [&] {
        test::TempFolder_t folder;
        test::OpenedIndex_t index(moved);
        mdr::Trimmer_t(*index.wa).TrimMdr(folder / L"out", {0x100}, nullptr, nullptr);
        return test::ReadBytes(folder / L"out");
    }();
    EXPECT_EQ(Le32(f, 530), 7u);  // One place.
    EXPECT_EQ(Le16(f, 520), 10);  // Finders of a 1-bit place, the code and the extra bit.
    EXPECT_EQ(SectionAt(f, 512, true), Hex("9c 6a 02"));

    // The owner that a city names must fit the field that the city localities' size gives.
    test::IndexModel_t owners = test::Version2CountrySource();
    for (std::uint32_t k = 0; k < 256; ++k) {
        owners.cities.records.insert(owners.cities.records.begin(), {.map = 1,
                                                                     .index = 10 + k,
                                                                     .labelOffset = 0x800000 | (0x100 + k),
                                                                     .field16 = 0x4001,
                                                                     .label = "Aa" + std::to_string(1000 + k),
                                                                     .spelled = 1});
    }
    // Ashford of map 1 becomes city 257; the city of map 2 that shares its streets, and a third that does, follow.
    owners.cities.records[257].firstLocality = 257;
    owners.cities.records.push_back({.map = 1,
                                     .index = 9,
                                     .labelOffset = 0x800000 | 0x15,
                                     .field16 = 0x4001,
                                     .label = "Dene",
                                     .firstLocality = 257,
                                     .spelled = 1,
                                     .flagByte = 0x00});
    owners.features.flags &= ~0x10u;  // Features name their cities by map-local numbers.
    // The source's owner field is as wide as its city localities' count.
    owners.cityLocalities.records.insert(owners.cityLocalities.records.end(), 256, {.reference = 3});
    EXPECT_GT(TrimFailure(test::WriteIndex(owners).bytes, {0x100}), 0);
    Bytes_t const few = Trim(owners, {0x200});
    mdrtest::ExpectSound(few, "owners of map 2");
}

// With 257 kept spelled countries and a name-flags byte, the by-name and locality fields take 2 bytes each, while
// the second locality and the finder entry keep the widths of their own counts, as the reader takes them.
TEST(TrimMdrSecondForm, SpelledFieldsTakeTheReadersWidths) {
    test::IndexModel_t many = test::Version2CountrySource();
    for (std::uint32_t k = 0; k < 255; ++k) {
        std::string const name = "Cc" + std::to_string(1000 + k);
        many.countries.records.push_back({1, 2 + k, name});
        many.countriesByName.records.push_back({1, 2 + k, 0, 0x40 + k});
        many.spelledCountries.records.push_back(
            {.firstByName = static_cast<std::uint32_t>(many.countriesByName.records.size()),
             .label = name,
             .languageByte = 0x80});
    }
    Bytes_t const b = Trim(many, {0x100});
    mdrtest::ExpectSound(b, "257 spelled countries");
    // By name, locality, city, block offset, accelerator word, name flags, finder entry, second locality.
    EXPECT_EQ(Le16(b, 420), 2 + 2 + 1 + 1 + 2 + 1 + 1 + 1);
    test::OpenedIndex_t output(b);
    MDB_mdr_ucntry_alpha_spl_type alba{}, last{};
    ASSERT_EQ(MDB_mdr_get_cntry_alpha_spl(output.wa, &alba, 1), 0);
    EXPECT_EQ(alba.first_cntry_lloc, 2u);
    EXPECT_EQ(alba.first_pcode_fndr, 1u);
    EXPECT_EQ(alba.second_first_cntry_lloc, 1u);
    ASSERT_EQ(MDB_mdr_get_cntry_alpha_spl(output.wa, &last, 257), 0);
    EXPECT_EQ(last.first_cntry_alpha, 257u);
    EXPECT_EQ(last.first_cntry_lloc, 0u);
}

// An index of the second form has one region level: both or neither cannot be trimmed.
TEST(TrimMdrSecondForm, RefusesBothRegionLevelsAndNeither) {
    test::IndexModel_t both = test::Version2StateSource();
    both.countryLocalities.flags = 0;
    EXPECT_GT(TrimFailure(test::WriteIndex(both).bytes, {0x100}), 0);
    test::IndexModel_t neither = test::Version2CountrySource();
    neither.countryLocalities.flags = 0x800;
    EXPECT_GT(TrimFailure(test::WriteIndex(neither).bytes, {0x100}), 0);
}

// A block offset of 2^24 or more does not fit the width its 2-bit flags field gives.
TEST(TrimMdrSecondForm, BlockOffsetsBeyondThreeBytesFail) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(test::Version2CountrySource());
    mdr::Trimmer_t trimmer(*index.wa);
    std::vector<std::uint32_t> const ids = {0x100};
    trimmer.EstimateSize(ids);
    trimmer.OpenOutput(folder / L"out");
    trimmer.UpdateHeader();
    trimmer.pack_map_id_tbl(ids, false);
    mdr::Trimmer_t::Lists_t& l = trimmer.Lists();
    for (auto* list : {&l.firstLlocRnums, &l.firstLlocRnums2, &l.cntryRnums, &l.cntryRnums2, &l.cntryLlocRnums,
                       &l.cntryCityRnums, &l.cntryPcodeFndrRnums}) {
        list->emplace();
    }
    l.cntryFirstCityMap.emplace();
    ASSERT_EQ(trimmer.fill_cntry_rnum_list(true), 0);
    trimmer.fetch_rnums(*l.cntryLlocRnums, mdr::Rnums_t::countryLocalities, 0);
    trimmer.set_v2_cntry_ranges();
    std::uint32_t byName = 0, spelled = 0;
    trimmer.V2Spelled().back().acc_blk_ofs = 0xFFFFFF;
    EXPECT_EQ(Failure([&] { trimmer.pack_v2_cntry_alpha_and_spell_tbls(byName, spelled); }), 0);
    trimmer.V2Spelled().back().acc_blk_ofs = 0x1000000;
    EXPECT_GT(Failure([&] { trimmer.pack_v2_cntry_alpha_and_spell_tbls(byName, spelled); }), 0);
    trimmer.CloseOutput();
}

}  // namespace

namespace {

// The state index with "Nord", an alias spelling of North on map 1, between East and North.
test::IndexModel_t WithAliasState() {
    test::IndexModel_t m = test::Version2StateSource();
    auto& byName = m.statesByName.records;
    byName.insert(byName.begin() + 1, {1, 1, 1, 0x41});
    auto& spelled = m.spelledStates.records;
    for (test::IxSpelled_t& s : spelled) {
        if (s.firstByName >= 2) ++s.firstByName;
    }
    spelled.insert(spelled.begin() + 1, {.firstByName = 2, .label = "Nord", .firstLocality = 3, .languageByte = 0x03});
    for (test::IxCity_t& c : m.cities.records) {
        if (c.spelled >= 2) ++c.spelled;
    }
    return m;
}

// An alias names its state through the name holder, whose label its records by name resolve to: each subset of the
// maps that keeps the alias's map keeps the alias, and points it at the holder's new place.
TEST(TrimMdrSecondForm, AStateSpelledAsAnAliasIsKeptWithItsState) {
    test::IndexModel_t const model = WithAliasState();
    for (Ids_t const& ids : mdrtest::Subsets(model.maps)) {
        std::string what = "states with an alias,";
        for (std::uint32_t id : ids) what += " " + std::to_string(id >> 8);
        Bytes_t const output = Trim(model, ids);
        mdrtest::ExpectSound(output, what);
        if (std::ranges::find(ids, 0x100u) == ids.end()) continue;  // Nord's one record by name lies on map 1.
        // East when map 3 is kept, then Nord, whose locality field names North right after it.
        bool const keepsEast = std::ranges::find(ids, 0x300u) != ids.end();
        std::uint32_t const nord = keepsEast ? 2 : 1;
        test::OpenedIndex_t index(output);
        ASSERT_EQ(index.status, 0) << what;
        MDB_mdr_ustate_alpha_spl_type alias{}, holder{};
        ASSERT_EQ(MDB_mdr_get_state_alpha_spl(index.wa, &alias, nord), 0) << what;
        ASSERT_EQ(MDB_mdr_get_state_alpha_spl(index.wa, &holder, nord + 1), 0) << what;
        EXPECT_FALSE(alias.name_holder) << what;
        EXPECT_TRUE(holder.name_holder) << what;
        EXPECT_EQ(alias.sec_first_state_lloc, nord + 1) << what;
        EXPECT_EQ(holder.first_state_alpha, alias.first_state_alpha + 1) << what;
    }
}

}  // namespace
