/*
 * Writes model indexes to bytes, opens them and compares each record the getters unpack with one
 * worked out again from the model. The Check functions, run in turn by CheckAll on one opened
 * index, derive which fields a record has from its section's flags, so a test varies the layout by
 * changing the model alone. Ref turns a label text into the reference the writer gave it. Other
 * tests feed in loops, bad numbers and over-wide fields, and the last one unpacks hand-written
 * bytes, which checks the getters without the model writer.
 */
#include <functional>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrRecords.h"

namespace {

using test::IndexModel_t;
using test::WrittenIndex_t;

// The index label reference of a text as the model's labels switch writes it.
std::uint32_t Ref(WrittenIndex_t const& written, std::string const& text) {
    // A text that was not written gives 0, the value expected for the regions when the model is
    // written without labels.
    auto const found = written.labels.find(text);
    return found == written.labels.end() ? 0 : found->second;
}

std::uint32_t Bit(std::uint32_t flags, int bit) {
    return (flags >> bit) & 1;
}

// The expected records, worked out from the model by the layout's rules.
void CheckRegions(test::OpenedIndex_t& index, IndexModel_t const& m) {
    // Record numbers count from 1 in the getters and from 0 in the model, hence the n - 1
    // throughout.
    auto* wa = index.wa;
    for (std::uint32_t n = 1; n <= m.countries.records.size(); ++n) {
        auto const& r = m.countries.records[n - 1];
        MDB_mdr_ucountry_type got{};
        ASSERT_EQ(MDB_mdr_get_country(wa, &got, n), 0);
        EXPECT_EQ(got.map_rnum, r.map);
        EXPECT_EQ(got.cntry_id, r.id);
        EXPECT_EQ(got.lbl, Ref(index.written, r.label));
    }
    for (std::uint32_t n = 1; n <= m.states.records.size(); ++n) {
        auto const& r = m.states.records[n - 1];
        MDB_mdr_ustate_type got{};
        ASSERT_EQ(MDB_mdr_get_state(wa, &got, n), 0);
        EXPECT_EQ(got.map_rnum, r.map);
        EXPECT_EQ(got.state_id, r.id);
        EXPECT_EQ(got.cntry_id, r.country);
        EXPECT_EQ(got.lbl, Ref(index.written, r.label));
    }
    for (std::uint32_t n = 1; n <= m.countriesByName.records.size(); ++n) {
        auto const& r = m.countriesByName.records[n - 1];
        MDB_mdr_ucntry_alpha_type got{};
        ASSERT_EQ(MDB_mdr_get_cntry_alpha(wa, &got, n), 0);
        EXPECT_EQ(got.map_rnum, r.map);
        EXPECT_EQ(got.cntry_id, r.id);
        EXPECT_EQ(got.lbl_id, r.mapLabel);
    }
    for (std::uint32_t n = 1; n <= m.statesByName.records.size(); ++n) {
        auto const& r = m.statesByName.records[n - 1];
        MDB_mdr_ustate_alpha_type got{};
        ASSERT_EQ(MDB_mdr_get_state_alpha(wa, &got, n), 0);
        EXPECT_EQ(got.map_rnum, r.map);
        EXPECT_EQ(got.state_id, r.id);
        EXPECT_EQ(got.cntry_id, r.country);
        EXPECT_EQ(got.lbl_id, r.mapLabel);
    }
    // The flags say which optional fields a spelling has; a field that is absent must come out as
    // 0, not as what the model holds for it.
    std::uint32_t const f = m.spelledCountries.flags;
    for (std::uint32_t n = 1; n <= m.spelledCountries.records.size(); ++n) {
        auto const& r = m.spelledCountries.records[n - 1];
        MDB_mdr_ucntry_alpha_spl_type got{};
        ASSERT_EQ(MDB_mdr_get_cntry_alpha_spl(wa, &got, n), 0);
        // Without language bytes each spelling counts as the holder of its name. With them, bit 7
        // marks the holder, bit 6 the default name, and the low six bits are the language: 0x06 is
        // neither holder nor default and has language 6.
        bool const language = Bit(f, 7), holder = !language || (r.languageByte & 0x80);
        EXPECT_EQ(got.first_cntry_alpha, r.firstByName);
        EXPECT_EQ(got.lbl, Bit(f, 0) ? Ref(index.written, r.label) : 0);
        // One stored field with two meanings: it lands in first_cntry_lloc for a holder and in
        // sec_first_cntry_lloc otherwise, and the other one stays 0.
        EXPECT_EQ(got.first_cntry_lloc, Bit(f, 1) && holder ? r.firstLocality : 0);
        EXPECT_EQ(got.sec_first_cntry_lloc, Bit(f, 1) && !holder ? r.firstLocality : 0);
        EXPECT_EQ(got.first_cntry_city, Bit(f, 2) ? r.firstCity : 0);
        EXPECT_EQ(got.first_cntry_state, Bit(f, 3) ? r.firstState : 0);
        EXPECT_EQ(got.accel_start, ((f >> 4) & 3) ? r.accelStart : 0);
        EXPECT_EQ(got.accel_flags, Bit(f, 6) ? r.accelFlags : 0);
        EXPECT_EQ(got.name_holder, holder ? 1 : 0);
        EXPECT_EQ(got.default_name, !language || (r.languageByte & 0x40) ? 1 : 0);
        EXPECT_EQ(got.language, language ? r.languageByte & 0x3F : 0);
        EXPECT_EQ(got.first_pcode_fndr, Bit(f, 8) ? r.firstFinder : 0);
        EXPECT_EQ(got.second_first_cntry_lloc, Bit(f, 9) ? r.secondLocality : 0);
    }
    // Much like the countries, but there is no first state field, so the bits from 3 on sit one
    // lower: language is bit 6 here and bit 7 there.
    std::uint32_t const g = m.spelledStates.flags;
    for (std::uint32_t n = 1; n <= m.spelledStates.records.size(); ++n) {
        auto const& r = m.spelledStates.records[n - 1];
        MDB_mdr_ustate_alpha_spl_type got{};
        ASSERT_EQ(MDB_mdr_get_state_alpha_spl(wa, &got, n), 0);
        bool const language = Bit(g, 6), holder = !language || (r.languageByte & 0x80);
        std::size_t const formats = m.addressFormats.records.size();
        EXPECT_EQ(got.first_state_alpha, r.firstByName);
        EXPECT_EQ(got.lbl, Bit(g, 0) ? Ref(index.written, r.label) : 0);
        EXPECT_EQ(got.first_state_lloc, Bit(g, 1) && holder ? r.firstLocality : 0);
        EXPECT_EQ(got.sec_first_state_lloc, Bit(g, 1) && !holder ? r.firstLocality : 0);
        EXPECT_EQ(got.first_state_city, Bit(g, 2) ? r.firstCity : 0);
        EXPECT_EQ(got.accel_start, ((g >> 3) & 3) ? r.accelStart : 0);
        EXPECT_EQ(got.accel_flags, Bit(g, 5) ? r.accelFlags : 0);
        EXPECT_EQ(got.name_holder, holder ? 1 : 0);
        EXPECT_EQ(got.language, language ? r.languageByte & 0x3F : 0);
        EXPECT_EQ(got.first_pcode_fndr, Bit(g, 7) ? r.firstFinder : 0);
        // A single address format needs no number in the record, so 1 is implied; with two or more
        // the stored number counts, and without formats the result is 0.
        EXPECT_EQ(got.addr_frmt, !Bit(g, 8) ? 0 : formats == 1 ? 1 : formats >= 2 ? r.addressFormat : 0);
    }
    using Getter = int (*)(MDB_mdr_work_area_type*, std::uint32_t, std::uint32_t*);
    // These three getters share one signature and one rule, so a table of pairs checks them alike.
    std::pair<Getter, test::IndexSection_t<std::uint32_t> const*> const lists[] = {
        {MDB_mdr_get_cntry_city_id, &m.countryCities},
        {MDB_mdr_get_cntry_state_id, &m.countryStates},
        {MDB_mdr_get_state_city_id, &m.stateCities},
    };
    for (auto const& [get, list] : lists) {
        for (std::uint32_t n = 1; n <= list->records.size(); ++n) {
            // Starts from a value that is not expected, so a getter that succeeds without writing
            // would show up.
            std::uint32_t got = 0xFFFF;
            ASSERT_EQ(get(wa, n, &got), 0);
            EXPECT_EQ(got, list->records[n - 1]);
        }
        std::uint32_t got = 0xFFFF;
        // One past the end fails and also clears the output, which the finder lists below are not
        // asked to do.
        EXPECT_EQ(get(wa, static_cast<std::uint32_t>(list->records.size() + 1), &got), 1);
        EXPECT_EQ(got, 0u);
    }
    std::pair<Getter, test::IndexSection_t<std::uint32_t> const*> const finderLists[] = {
        {MDB_mdr_get_state_pcode_fndr_id, &m.stateFinders},
        {MDB_mdr_get_cntry_pcode_fndr_id, &m.countryFinders},
    };
    for (auto const& [get, list] : finderLists) {
        for (std::uint32_t n = 1; n <= list->records.size(); ++n) {
            std::uint32_t got = 0xFFFF;
            ASSERT_EQ(get(wa, n, &got), 0);
            EXPECT_EQ(got, list->records[n - 1]);
        }
        std::uint32_t got = 0;
        EXPECT_EQ(get(wa, static_cast<std::uint32_t>(list->records.size() + 1), &got), 1);
    }
    for (std::uint32_t n = 1; n <= m.finders.records.size(); ++n) {
        auto const& r = m.finders.records[n - 1];
        // A finder names its place by an index from 0, unlike the record numbers, and takes map,
        // index and region from there.
        auto const& place = m.finderPlaces.records[r.place];
        MDB_mdr_upcode_fndr_type got{};
        ASSERT_EQ(MDB_mdr_get_pcode_fndr(wa, &got, n), 0);
        EXPECT_EQ(got.map_rnum, place.map);
        EXPECT_EQ(got.fndr_ndx, place.index);
        EXPECT_EQ(got.region, place.region);
        EXPECT_EQ(got.code, r.code);
        // Finders report a missing label as MDB_MDR_NO_LABEL, where the spelled names report 0.
        EXPECT_EQ(got.lbl, Bit(m.finders.flags, 0) ? Ref(index.written, r.label) : MDB_MDR_NO_LABEL);
        EXPECT_EQ(got.extra, Bit(m.finders.flags, 1) ? r.extra : 0);
    }
    for (std::uint32_t n = 1; n <= m.postcodes.records.size(); ++n) {
        auto const& r = m.postcodes.records[n - 1];
        MDB_mdr_upcode_type got{};
        ASSERT_EQ(MDB_mdr_get_pcode(wa, &got, n), 0);
        EXPECT_EQ(got.map_rnum, r.map);
        // Bits 0 and 1 hold the id's width less one, so flags of 1 mean two bytes and a mask of
        // 0xFFFF.
        std::uint32_t const idBytes = (m.postcodes.flags & 3) + 1;
        // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined.
        EXPECT_EQ(got.pcode_id, idBytes >= 4 ? r.id : r.id & ((1u << (8 * idBytes)) - 1));
        EXPECT_EQ(got.lbl, Bit(m.postcodes.flags, 2) ? Ref(index.written, r.label) : MDB_MDR_NO_LABEL);
    }
    for (std::uint32_t n = 1; n <= m.zones.records.size(); ++n) {
        MDB_mdr_cntry_zone_type got{};
        ASSERT_EQ(MDB_mdr_get_cntry_zone(wa, n, &got), 0);
        // Both fields are optional on their own, so a record may hold either one, both or neither.
        EXPECT_EQ(got.zone, Bit(m.zones.flags, 0) ? m.zones.records[n - 1].first : 0);
        EXPECT_EQ(got.spelled_cntry, Bit(m.zones.flags, 1) ? m.zones.records[n - 1].second : 0);
    }
    for (std::uint32_t n = 1; n <= m.addressFormats.records.size(); ++n) {
        MDB_mdr_addr_frmt_info_type got{};
        ASSERT_EQ(MDB_mdr_get_addr_frmt_info(wa, n, &got), 0);
        EXPECT_EQ(got.first, Bit(m.addressFormats.flags, 0) ? m.addressFormats.records[n - 1].first : 0);
        EXPECT_EQ(got.second, Bit(m.addressFormats.flags, 1) ? m.addressFormats.records[n - 1].second : 0);
    }
}

// A point reference as the feature layout unpacks it.
std::uint32_t PointRef(std::uint32_t stored, bool four) {
    // The three-byte form keeps the low byte and moves the other two up to bit 16: 0x0A05 becomes
    // 0x000A0005.
    if (!four) return (stored & 0xFF) | ((stored >> 8) << 16);
    // Bits 28 to 30 of the four-byte form are dropped.
    return (stored & 0xFFF) | (((stored >> 12) & 0xFFFF) << 16) | ((stored >> 31) << 15);
}

std::uint32_t MapLabel(std::uint32_t stored, bool four) {
    // Bit 23 of a three-byte reference is a mark that moves to bit 31, so 0x800012 becomes
    // 0x80000012. A four-byte reference already has its mark there and passes unchanged.
    return !four && (stored & 0x800000) ? (stored & 0x7FFFFF) | 0x80000000u : stored;
}

// Feature n as the getter must give it: the last of its chain with `follow`.
MDB_mdr_ufeat_type ExpectedFeature(test::OpenedIndex_t const& index, IndexModel_t const& m, std::uint32_t n,
                                   bool follow) {
    // The flags give the layout: bits 0 and 1 the city and label, 8 and 9 the four-byte forms, 10
    // the language byte, 11 the extras, 14 to 16 and 17 to 19 the widths of the last two fields.
    std::uint32_t const e = m.features.flags;
    bool const four = Bit(e, 9);
    MDB_mdr_ufeat_type x{};
    // Each round overwrites the fields, so nothing of an earlier link remains. The chain in the
    // model must end with a 0, as this loop has no other way out when following.
    for (;;) {
        auto const& r = m.features.records[n - 1];
        x.map_rnum = r.map;
        x.pnt_ref = PointRef(r.point, Bit(e, 8));
        x.lbl_ref = MapLabel(r.mapLabel, four);
        x.city_ref = Bit(e, 0) ? r.city : 0;
        x.lbl = Bit(e, 1) ? Ref(index.written, r.label) : MDB_MDR_NO_LABEL;
        // Without a language byte a feature counts as holder and default name in language 0, which
        // is what 0xC0 spells.
        std::uint8_t byte = Bit(e, 10) ? r.languageByte : 0xC0;
        // The extras mark sits one bit below the top of the reference, at bit 22 or 30. The bits
        // under it then number an extras record from 1: 0x400001 names extra 1, whose label and
        // language byte replace the feature's own.
        std::uint32_t const extraBit = four ? 30 : 22;
        if (Bit(e, 11) && ((r.mapLabel >> extraBit) & 1)) {
            auto const& extra = m.featureExtras.records[(r.mapLabel & ((1u << extraBit) - 1)) - 1];
            x.lbl_ref = MapLabel(extra.mapLabel, four);
            byte = extra.languageByte;
        }
        x.language = byte & 0x3F;
        x.name_holder = byte >> 7;
        x.default_name = (byte >> 6) & 1;
        x.next_feat = (e >> 14) & 7 ? r.next : 0;
        x.extra = (e >> 17) & 7 ? r.extra : 0;
        if (!follow || x.next_feat == 0) return x;
        n = x.next_feat;
    }
}

void CheckFeatures(test::OpenedIndex_t& index, IndexModel_t const& m) {
    for (std::uint32_t n = 1; n <= m.features.records.size(); ++n) {
        // Both ways must agree with the model: without following, the record itself; with it, the
        // last of its chain.
        for (bool const follow : {false, true}) {
            MDB_mdr_ufeat_type got{};
            ASSERT_EQ(MDB_mdr_get_feat_ex(index.wa, &got, n, follow), 0) << n;
            MDB_mdr_ufeat_type const want = ExpectedFeature(index, m, n, follow);
            EXPECT_EQ(got.map_rnum, want.map_rnum) << n;
            EXPECT_EQ(got.pnt_ref, want.pnt_ref) << n;
            EXPECT_EQ(got.lbl_ref, want.lbl_ref) << n;
            EXPECT_EQ(got.city_ref, want.city_ref) << n;
            EXPECT_EQ(got.lbl, want.lbl) << n;
            EXPECT_EQ(got.language, want.language) << n;
            EXPECT_EQ(got.name_holder, want.name_holder) << n;
            EXPECT_EQ(got.default_name, want.default_name) << n;
            EXPECT_EQ(got.next_feat, want.next_feat) << n;
            EXPECT_EQ(got.extra, want.extra) << n;
        }
        // The type of each feature: the header whose run of groups names it.
        std::uint8_t type = 0, subtype = 0;
        std::uint32_t group = 0;
        ASSERT_EQ(MDB_mdr_get_grp_stype_for_feat_id(index.wa, n, &type, &subtype, &group), 0) << n;
        // The top bit of a one-byte reference is a mark and not part of the number. The mask suits
        // models with fewer than 128 features.
        std::uint32_t const markless = m.featureGroups[group - 1].reference & 0x7F;
        EXPECT_EQ(markless, n);
        EXPECT_EQ(subtype, m.featureGroups[group - 1].subtype);
        std::uint8_t wantType = 0;
        // The headers are in order of their first group, so the last one that starts at or before
        // the group wins.
        for (auto const& header : m.featureHeaders.records) {
            if (header.firstGroup <= group) wantType = header.type;
        }
        EXPECT_EQ(type, wantType) << n;
    }
}

MDB_mdr_ustreet_type ExpectedStreet(test::OpenedIndex_t const& index, test::IxStreet_t const& r, bool label,
                                    bool prefix, std::uint32_t partBytes, std::uint32_t k) {
    // Starts zeroed, so ref_rnum and ref_flags stay 0 for a full street record.
    MDB_mdr_ustreet_type s{};
    s.map_rnum = r.map;
    s.lbl_offset = r.labelOffset;
    s.lbl = label ? Ref(index.written, r.label) : MDB_MDR_NO_LABEL;
    s.prefix_len = prefix ? static_cast<std::uint8_t>(r.prefix) : 0;
    if (partBytes != 0) {
        // Keeps as many bytes as the record stores. Four are taken whole, again to keep the shift
        // below 32.
        std::uint32_t const parts = partBytes >= 4 ? r.parts : r.parts & ((1u << (8 * partBytes)) - 1);
        s.part_flag = parts & 1;
        // The lowest bit is a flag, the next k bits the low part and the rest the high part. 0x2B
        // with k = 3 gives flag 1, then 0b10101 splits into low 5 and high 2.
        s.low_part = (parts >> 1) & ((1u << k) - 1);
        s.high_part = (parts >> 1) >> k;
    }
    return s;
}

// Compares each field on its own and names the record, so a failure shows which field was unpacked
// wrongly.
void ExpectStreet(MDB_mdr_ustreet_type const& got, MDB_mdr_ustreet_type const& want, std::uint32_t n) {
    EXPECT_EQ(got.map_rnum, want.map_rnum) << n;
    EXPECT_EQ(got.lbl_offset, want.lbl_offset) << n;
    EXPECT_EQ(got.lbl, want.lbl) << n;
    EXPECT_EQ(got.prefix_len, want.prefix_len) << n;
    EXPECT_EQ(got.part_flag, want.part_flag) << n;
    EXPECT_EQ(got.low_part, want.low_part) << n;
    EXPECT_EQ(got.high_part, want.high_part) << n;
    EXPECT_EQ(got.ref_rnum, want.ref_rnum) << n;
    EXPECT_EQ(got.ref_flags, want.ref_flags) << n;
}

void CheckStreets(test::OpenedIndex_t& index, IndexModel_t const& m) {
    std::uint32_t const s = m.streets.flags;
    for (std::uint32_t n = 1; n <= m.streets.records.size(); ++n) {
        MDB_mdr_ustreet_type got{};
        // Streets keep the prefix in bit 5, the count of part bytes in bits 6 to 8 and k in bits 9
        // to 13.
        ASSERT_EQ(MDB_mdr_get_street(index.wa, &got, n), 0);
        ExpectStreet(
            got, ExpectedStreet(index, m.streets.records[n - 1], Bit(s, 0), Bit(s, 5), (s >> 6) & 7, (s >> 9) & 0x1F),
            n);
    }
    using Getter = int (*)(MDB_mdr_work_area_type*, MDB_mdr_ustreet_type*, std::uint32_t);
    // City localities have their two reference flags one bit lower than the state and country
    // ones, so the bit positions are part of the table.
    struct {
        Getter get;
        test::IndexSection_t<test::IxStreet_t> const* section;
        int a, b;  // The bits of the reference flags.
    } const localities[] = {
        {MDB_mdr_get_city_lloc, &m.cityLocalities, 15, 16},
        {MDB_mdr_get_state_lloc, &m.stateLocalities, 16, 17},
        {MDB_mdr_get_cntry_lloc, &m.countryLocalities, 16, 17},
    };
    for (auto const& l : localities) {
        std::uint32_t const f = l.section->flags;
        for (std::uint32_t n = 1; n <= l.section->records.size(); ++n) {
            auto const& r = l.section->records[n - 1];
            MDB_mdr_ustreet_type got{};
            ASSERT_EQ(l.get(index.wa, &got, n), 0) << n;
            MDB_mdr_ustreet_type want{};
            // A locality is either a reference to another record, with flags packed into its low
            // bits, or a full street record. A reference has no label, so the label field must
            // hold the no-label value.
            if (r.reference) {
                want.lbl = MDB_MDR_NO_LABEL;
                std::uint32_t v = *r.reference, shift = 0;
                // Each flag present in the layout takes one low bit, and the record number is what
                // lies above them.
                if (Bit(f, l.a)) want.ref_flags |= v & 1, shift = 1;
                // The second flag's value depends on the first one being stored: 4 with it, 2
                // without. With just the second, a stored 3 gives flag 2 and record 1.
                if (Bit(f, l.b))
                    want.ref_flags |= static_cast<std::uint8_t>(((v >> shift) & 1) << (shift + 1)), ++shift;
                want.ref_rnum = v >> shift;
            } else {
                // The locality layout has its prefix in bit 2, the part bytes in bits 3 to 5 and k
                // in bits 6 to 10.
                want = ExpectedStreet(index, r, Bit(f, 0), Bit(f, 2), (f >> 3) & 7, (f >> 6) & 0x1F);
            }
            ExpectStreet(got, want, n);
        }
    }
}

void CheckCities(test::OpenedIndex_t& index, IndexModel_t const& m) {
    std::uint32_t const f = m.cities.flags;
    std::size_t const formats = m.addressFormats.records.size();
    for (std::uint32_t n = 1; n <= m.cities.records.size(); ++n) {
        auto const& r = m.cities.records[n - 1];
        MDB_mdr_ucity_type got{};
        ASSERT_EQ(MDB_mdr_get_city(index.wa, &got, n), 0);
        // The top bit of an index field that is one to four bytes wide, 0x8000 for two. With flag
        // bit 9 it is a mark and is taken off, so 0x8001 becomes index 1 with the flag set;
        // without bit 9 it stays part of the index.
        std::uint32_t const top = 1u << (8 * ((f & 3) + 1) - 1);
        bool const flagged = Bit(f, 9) && (r.index & top);
        EXPECT_EQ(got.map_rnum, r.map);
        EXPECT_EQ(got.city_ndx, flagged ? r.index & ~top : r.index);
        EXPECT_EQ(got.index_flag, flagged ? 1 : 0);
        EXPECT_EQ(got.lbl_offset, r.labelOffset);
        EXPECT_EQ(got.field16, Bit(f, 2) ? r.field16 : 0);
        EXPECT_EQ(got.lbl, Bit(f, 3) ? Ref(index.written, r.label) : MDB_MDR_NO_LABEL);
        EXPECT_EQ(got.spelled_rnum, Bit(f, 10) ? r.spelled : 0);
        EXPECT_EQ(got.addr_frmt, !Bit(f, 13) ? 0 : formats == 1 ? 1 : formats >= 2 ? r.addressFormat : 0);
        // Without a flag byte a city is primary and its second flag is set as well. With one, bit
        // 7 means primary, bit 6 the second flag, and the low six bits are passed on.
        bool const primary = !Bit(f, 12) || (r.flagByte & 0x80);
        EXPECT_EQ(got.primary, primary ? 1 : 0);
        EXPECT_EQ(got.second_flag, !Bit(f, 12) || (r.flagByte & 0x40) ? 1 : 0);
        EXPECT_EQ(got.flag_byte, Bit(f, 12) ? r.flagByte & 0x3F : 0);
        std::uint32_t const locality = Bit(f, 8) ? r.firstLocality : 0;
        std::uint32_t blockStart = r.blockOffset;  // A block of the model lies after the blocks before it.
        if (r.block >= 0) {
            blockStart = 0;
            for (int k = 0; k < r.block; ++k) {
                auto const& b = m.cityBlocks[k];
                // Each block is padded to whole bytes: three entries of 5 bits are 15 bits and
                // take 2 bytes.
                blockStart += static_cast<std::uint32_t>((b.entries.size() * b.width + 7) / 8);
            }
        }
        // A block offset exists just where no first locality is stored, so the locality bit has
        // precedence.
        std::uint32_t const block = Bit(f, 11) && !Bit(f, 8) ? blockStart : 0;
        // A primary city names itself. For another city the locality or block field is read as the
        // number of its primary city instead.
        EXPECT_EQ(got.primary_rnum, primary ? n : Bit(f, 8) ? locality : block);
        // For a city that is not primary the field has been used up as that number, so no locality
        // is reported.
        EXPECT_EQ(got.first_city_lloc, primary ? locality : 0);
        EXPECT_EQ(got.block_offset, block);
    }
}

void CheckAll(IndexModel_t const& m) {
    test::OpenedIndex_t index(m);
    // Nothing can be compared on an index that did not open, so this stops here. A fatal failure
    // inside one of the checks ends that check alone, and the following ones still run.
    ASSERT_EQ(index.status, 0);
    ASSERT_EQ(index.huffman, 0);
    CheckRegions(index, m);
    CheckFeatures(index, m);
    CheckStreets(index, m);
    CheckCities(index, m);
}

// The family index under each switch of the writer.
TEST(MdrRecords, EveryRecordOfEverySectionEqualsTheModel) {
    // Each entry changes a fresh family index, so the changes do not add up, and the name appears
    // in the trace of a failure.
    std::pair<char const*, std::function<void(IndexModel_t&)>> const switches[] = {
        {"as written", [](IndexModel_t&) {}},
        {"Huffman-coded labels", [](IndexModel_t& m) { m.labels = test::IndexLabels_t::huffman; }},
        {"no labels", [](IndexModel_t& m) { m.labels = test::IndexLabels_t::none; }},
        {"spellings without language bytes",
         [](IndexModel_t& m) {
             // Bit 7 is left out, so the spelled countries have no language byte and all count as
             // holders. The fields 2 << 4, 0x40 and 0x200 add the accelerator start, its flags and
             // the second locality.
             m.spelledCountries.flags = 0x1 | 0x2 | 0x4 | 0x8 | (2 << 4) | 0x40 | 0x100 | 0x200;
             m.spelledCountries.records[2].accelStart = 0x1234;
             m.spelledCountries.records[2].accelFlags = 0xBEEF;
             m.spelledCountries.records[2].secondLocality = 3;
             // For states 0x40 is the language bit, so record 2 with byte 0x03 is no holder: its
             // locality 1 must arrive in sec_first_state_lloc.
             m.spelledStates.flags = 0x1 | 0x2 | 0x4 | (1 << 3) | 0x20 | 0x40 | 0x80 | 0x100;
             m.spelledStates.records[1] = {.firstByName = 2, .label = "North", .firstLocality = 1, .firstCity = 2,
                                           .accelStart = 9, .accelFlags = 0x1F01, .languageByte = 0x03,
                                           .firstFinder = 2, .addressFormat = 2};
         }},
        {"one address format",
         [](IndexModel_t& m) {
             // With one format left, each spelled state and city must report format 1, whatever
             // number its model record holds.
             m.addressFormats.records.resize(1);
             m.spelledStates.flags |= 0x100;
             m.cities.flags |= 0x2000;
         }},
        {"cities with every field",
         [](IndexModel_t& m) {
             // The block offset (0x800) is there without the first locality (0x100), since the
             // locality would hide it.
             m.cities.flags = 0x1 | 0x4 | 0x8 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x800;
             m.cityLocalities.recordSize = 4;
             for (std::size_t k = 0; k < m.cities.records.size(); ++k) {
                 auto& c = m.cities.records[k];
                 // Odd positions set the mark of the two-byte index and even ones use 0x7FFF, the
                 // largest index without it.
                 c.index = k % 2 ? 0x8000 | static_cast<std::uint32_t>(k) : 0x7FFF;
                 c.field16 = 0xABCD;
                 c.blockOffset = static_cast<std::uint32_t>(4 * k);
                 c.addressFormat = static_cast<std::uint32_t>(k % 2 + 1);
                 // 0x7F makes the second city non-primary with every other bit set; 0xC5 is
                 // primary, second flag, and 5.
                 c.flagByte = k == 1 ? 0x7F : 0xC5;
             }
             m.cities.records[1].blockOffset = 1;  // The primary city of a city that is not primary.
         }},
        {"cities without a flag byte", [](IndexModel_t& m) { m.cities.flags = 0x0; }},
        {"wide feature references",
         [](IndexModel_t& m) {
             // Map labels and points take four bytes, and the language byte (0x400) is absent, so
             // only an extras record can supply a language.
             m.features.flags = 0x1 | (2 << 2) | 0x2 | 0x100 | 0x200 | 0x800 | (3 << 14) | (4 << 17);
             m.features.records[0].point = 0x8ABCDEF1;
             // The top bit is set but bit 30 is not, so this is a plain reference and comes back
             // as stored.
             m.features.records[1].mapLabel = 0x80000032;
             // Bit 30 is set, so this is extra 1 and the expected label is the 0x12345678 given to
             // it below.
             m.features.records[2].mapLabel = 0x40000001;
             m.features.records[2].city = 0x800001;
             m.featureExtras.records[0].mapLabel = 0x12345678;
         }},
        {"features without extras or language", [](IndexModel_t& m) { m.features.flags = 0; }},
        {"streets of full localities",
         [](IndexModel_t& m) {
             // Four part bytes with k = 31 test the widest split: 0xFFFFFFFF gives flag 1, low
             // part 0x7FFFFFFF and high part 0.
             m.streets.flags = 0x2 | (4 << 6) | (31 << 9);
             m.streets.records[2].parts = 0xFFFFFFFF;
             // With k = 0 there is no low part. The 0x1234 set below gives flag 0 and high part
             // 0x91A.
             m.cityLocalities.flags = 0x1 | 0x4 | (2 << 3) | (0 << 6);
             m.cityLocalities.recordSize.reset();
             // Copied after the change to the third street, so its 0xFFFFFFFF comes along and is
             // cut to the two part bytes stored here.
             m.cityLocalities.records = m.streets.records;
             m.cityLocalities.records[0].parts = 0x1234;
             // Just the second reference flag is stored, so 0xFFFFFF in three bytes gives flag
             // value 2 and record 0x7FFFFF.
             m.countryLocalities.flags = 0x1000 | 0x20000;
             m.countryLocalities.recordSize = 3;
             m.countryLocalities.records[2].reference = 0xFFFFFF;
         }},
        {"city localities naming state localities",
         [](IndexModel_t& m) {
             m.cityLocalities.flags = 0x20000 | 0x10000;
             // Bit 16 is the first flag for state localities but the second for city localities,
             // so the same bit must come out as 1 here and as 2 there.
             m.stateLocalities.flags = 0x1000 | 0x10000;
             m.stateLocalities.recordSize = 1;
             for (std::uint32_t k = 0; k < m.stateLocalities.records.size(); ++k) {
                 // The record number lies above one flag bit: the first reference is 2, flag 0 and
                 // record 1, the second is 5, flag 1 and record 2.
                 m.stateLocalities.records[k] = {.reference = (k + 1) << 1 | (k % 2)};
             }
         }},
        {"finders without labels, places of one spelled country",
         [](IndexModel_t& m) {
             m.finders.flags = 0;
             m.finderPlaces.flags = 0x20 | 0x1F;
             m.finderPlaces.records = {{3, 0xFFFFFFFF, 2}};
             // The places were cut to one, so any other index would lie beyond them.
             for (auto& f : m.finders.records) f.place = 0;  // One place: a one-bit index.
         }},
        {"postcodes of 4-byte ids without labels",
         [](IndexModel_t& m) {
             // Flags of 3 mean ids of four bytes, and the label bit is clear. The id set below
             // uses its top byte, which a narrower read would lose.
             m.postcodes.flags = 3;
             m.postcodes.records[2].id = 0xFEDCBA98;
         }},
        {"more spellings than country localities",
         [](IndexModel_t& m) {
             // Pushes the spellings past 255 while the country localities stay few, so a width
             // taken from the wrong one of the two sections would misread the records.
             for (std::uint32_t k = 0; k < 297; ++k) {
                 m.spelledCountries.records.push_back({.firstByName = 3, .label = "Borea", .firstLocality = 3,
                                                       .languageByte = 0x02});  // Spellings of Borea.
             }
         }},
        {"one feature type",
         [](IndexModel_t& m) {
             // A single header starting at group 1 covers all groups, so each feature must get
             // type 0x2A.
             m.featureHeaders.records = {{0x2A, 1}};
             // Subtype and reference of each group. The last reference is feature 5 with the mark
             // bit set, which must not reach the feature number.
             m.featureGroups = {{1, 0x01}, {2, 0x02}, {3, 0x03}, {4, 0x04}, {5, 0x85}};
         }},
        {"more than 255 of everything",
         [](IndexModel_t& m) {
             // More than 255 maps make map fields two bytes wide in all sections that name a map,
             // not just in the ones enlarged below.
             for (std::uint32_t k = 0; k < 300; ++k) m.maps.push_back(0x1000 + k);
             // A map number that one byte cannot hold, in a section that itself stays small.
             m.cities.records[3].map = 301;
             for (std::uint32_t k = 0; k < 300; ++k) {
                 m.postcodes.records.push_back({k + 1, k, "P" + std::to_string(k)});
                 m.countriesByName.records.push_back({k + 3, 1, 0, 0x100 + k});
             }
             // 260 needs the wider field that the enlarged list of countries by name calls for.
             m.spelledCountries.records[2].firstByName = 260;
         }},
    };
    for (auto const& [name, change] : switches) {
        SCOPED_TRACE(name);
        IndexModel_t model = test::FamilyIndex();
        change(model);
        CheckAll(model);
    }
    // The same checks hold for the other form of the index; they read the layout from the model
    // and need no change.
    SCOPED_TRACE("second form");
    CheckAll(test::Version2Index());
}

// The record-number blocks that the map records name: each map's records of each section, as the trimmers read
// them. Map 2 holds feature 2, street 2, cities 2 and 3, postcode 2 and city localities through its streets.
TEST(MdrRecords, MapRecordsNameTheirRecordNumberBlocks) {
    IndexModel_t model = test::FamilyIndex();
    model.mapsFlags = 1;
    model.secondBlocks = true;
    test::OpenedIndex_t index(model);
    ASSERT_EQ(index.status, 0);
    // Three words of four bytes: the map's id, the offset of its block and, because second blocks
    // were asked for, the offset of that one.
    EXPECT_EQ(index.wa->mdr.values.tables[MDB_MDR_MAPS].record_size, 12);
    EXPECT_EQ(index.wa->mdr.values.tables[MDB_MDR_MAPS].count, 3u);
    std::uint32_t id = 0;
    ASSERT_EQ(MDB_mdr_map_rnum_to_id(index.wa, 2, &id), 0);
    EXPECT_EQ(id, 0x200u);
    auto const& bytes = index.written.bytes;
    auto const u32 = [&](std::size_t at) {
        // Low byte first. The last byte is widened to an unsigned 32-bit value before the shift,
        // since a set top bit would not fit a signed int.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
    };
    // 12 skips the record of map 1, and 4 skips the id of map 2. The block's offset counts from
    // the start of the file.
    std::uint32_t const block = u32(index.wa->mdr.values.tables[MDB_MDR_MAPS].offset + 12 + 4);
    // The block opens with its own length. The last pair listed below starts at 62 and takes 8
    // bytes, which ends at 70.
    EXPECT_EQ(bytes[block] | bytes[block + 1] << 8, 70);
    struct {
        std::size_t at;  // Of the offset; its count follows.
        std::vector<std::uint32_t> numbers;
    } const lists[] = {
        {2, {2}}, {14, {2}}, {22, {2, 3}}, {30, {2}}, {38, {2}}, {46, {3}}, {54, {2}}, {62, {2}},
    };
    for (auto const& list : lists) {
        // List offsets count from the block's start, not from the file's.
        std::uint32_t const offset = u32(block + list.at), count = u32(block + list.at + 4);
        // Fatal, so that the loop below cannot read past the expected numbers.
        ASSERT_EQ(count, list.numbers.size()) << list.at;
        // One byte per number is enough to read here, as the sections of the family index are
        // small.
        for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(bytes[block + offset + k], list.numbers[k]) << list.at;
    }
    // The second block is found through the third word of the same record; its length of 10 leaves
    // 8 bytes after the length itself.
    std::uint32_t const second = u32(index.wa->mdr.values.tables[MDB_MDR_MAPS].offset + 12 + 8);
    EXPECT_EQ(bytes[second] | bytes[second + 1] << 8, 10);
}

TEST(MdrRecords, GettersRefuseNumbersOutsideTheirSections) {
    IndexModel_t const model = test::FamilyIndex();
    test::OpenedIndex_t index(model);
    ASSERT_EQ(index.status, 0);
    auto* wa = index.wa;
    MDB_mdr_ucountry_type country{};
    MDB_mdr_ucity_type city{};
    MDB_mdr_ufeat_type feature{};
    MDB_mdr_ustreet_type street{};
    MDB_mdr_upcode_type postcode{};
    MDB_mdr_cntry_zone_type zone{};
    MDB_mdr_addr_frmt_info_type format{};
    // Zero is refused because records count from 1, and 99 because no section here is that long.
    for (std::uint32_t const n : {0u, 99u}) {
        EXPECT_EQ(MDB_mdr_get_country(wa, &country, n), 1);
        EXPECT_EQ(MDB_mdr_get_city(wa, &city, n), 1);
        EXPECT_EQ(city.lbl, MDB_MDR_NO_LABEL);
        EXPECT_EQ(MDB_mdr_get_feat(wa, &feature, n), 1);
        EXPECT_EQ(feature.lbl, MDB_MDR_NO_LABEL);
        EXPECT_EQ(MDB_mdr_get_street(wa, &street, n), 1);
        EXPECT_EQ(MDB_mdr_get_pcode(wa, &postcode, n), 1);
        EXPECT_EQ(postcode.lbl, MDB_MDR_NO_LABEL);
        // These two getters answer 3 where the ones above answer 1, so callers cannot treat all
        // refusals by one value.
        EXPECT_EQ(MDB_mdr_get_cntry_zone(wa, n, &zone), 3);
        EXPECT_EQ(MDB_mdr_get_addr_frmt_info(wa, n, &format), 3);
    }
    std::uint8_t type = 0, subtype = 0;
    std::uint32_t group = 0;
    // Feature 0 is refused in the same way, with the outputs passed as for a valid feature.
    EXPECT_EQ(MDB_mdr_get_grp_stype_for_feat_id(wa, 0, &type, &subtype, &group), 1);
}

TEST(MdrRecords, FindersWithoutPlacesOrBeyondThemAreRefused) {
    IndexModel_t model = test::FamilyIndex();
    // Places count from 0, so the valid ones are 0 to 2. Just the finder that names the bad place
    // fails; its neighbour is still read.
    model.finders.records[1].place = 3;  // Beyond the three places.
    test::OpenedIndex_t beyond(model);
    MDB_mdr_upcode_fndr_type finder{};
    EXPECT_EQ(MDB_mdr_get_pcode_fndr(beyond.wa, &finder, 1), 0);
    EXPECT_EQ(MDB_mdr_get_pcode_fndr(beyond.wa, &finder, 2), 1);
    // Without places even the finder that was read a moment ago is refused. The record still holds
    // that earlier result, so the no-label value shows that a failure resets it.
    model.finderPlaces.records.clear();
    test::OpenedIndex_t none(model);
    EXPECT_EQ(MDB_mdr_get_pcode_fndr(none.wa, &finder, 1), 1);
    EXPECT_EQ(finder.lbl, MDB_MDR_NO_LABEL);
}

TEST(MdrRecords, AChainOfNextFeaturesThatLoopsEndsWithAFailure) {
    IndexModel_t model = test::FamilyIndex();
    // Index 4 is feature 5. The getter has to stop by itself when following; read as a single
    // record, feature 4 is still good and names 5.
    model.features.records[4].next = 4;  // 4 → 5 → 4 …
    test::OpenedIndex_t index(model);
    MDB_mdr_ufeat_type feature{};
    EXPECT_EQ(MDB_mdr_get_feat_ex(index.wa, &feature, 4, true), 1);
    EXPECT_EQ(MDB_mdr_get_feat_ex(index.wa, &feature, 4, false), 0);
    EXPECT_EQ(feature.next_feat, 5u);
}

TEST(MdrRecords, FieldsWiderThanFourBytesAreRefused) {
    IndexModel_t model = test::FamilyIndex();
    model.features.flags |= 5 << 14;  // A next feature of 5 bytes.
    // The list's entries become too wide for a 32-bit result, so reading the list must fail
    // instead of dropping the top byte.
    model.countryCities.recordSize = 5;
    // Bit 2 gives the spelled countries their first city field, with which this getter too must
    // refuse the record.
    model.spelledCountries.flags |= 0x4;
    test::OpenedIndex_t index(model);
    MDB_mdr_ufeat_type feature{};
    MDB_mdr_ucntry_alpha_spl_type spelled{};
    std::uint32_t city = 0;
    EXPECT_EQ(MDB_mdr_get_feat_ex(index.wa, &feature, 1, false), 1);
    EXPECT_EQ(MDB_mdr_get_cntry_alpha_spl(index.wa, &spelled, 1), 1);
    EXPECT_EQ(MDB_mdr_get_cntry_city_id(index.wa, 1, &city), 1);
}

TEST(MdrRecords, BitPackedCityLocalityEntriesSpanUpToFiveBytes) {
    IndexModel_t model = test::FamilyIndex();
    model.cityLocalities.flags = 0x20000 | 0x40000;
    model.cityLocalities.recordSize = 1;
    model.cityLocalities.records.clear();
    // References of one byte each lay down the raw bytes E0 FF FF FF 1F 00, which the calls below
    // read as one stream of bits.
    for (std::uint32_t const byte : {0xE0u, 0xFFu, 0xFFu, 0xFFu, 0x1Fu, 0x00u}) {
        model.cityLocalities.records.push_back({.reference = byte});
    }
    test::OpenedIndex_t index(model);
    std::uint32_t value = 0;
    // Bits count from the lowest of the first byte, so 32 bits from the start read as a
    // little-endian word, 0xFFFFFFE0.
    EXPECT_EQ(MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(index.wa, &value, 0, 0, 32, 0), 0);
    EXPECT_EQ(value, 0xFFFFFFE0u);
    // Entry 1 of 20 bits: bits 20 to 39, the top half of byte 2, byte 3 and byte 4.
    EXPECT_EQ(MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(index.wa, &value, 0, 0, 20, 1), 0);
    EXPECT_EQ(value, 0x1FFFFu);
    // The offset moves the start by whole bytes: FF FF FF 1F reads as 0x1FFFFFFF.
    EXPECT_EQ(MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(index.wa, &value, 1, 0, 32, 0), 0);  // Block at byte 1.
    EXPECT_EQ(value, 0x1FFFFFFFu);
    // An entry cannot be wider than the 32-bit result.
    EXPECT_EQ(MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(index.wa, &value, 0, 0, 33, 0), 1);
    EXPECT_EQ(MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(index.wa, &value, 0, 0, 8, 6), 1);  // Past the section.
    MDB_mdr_ustreet_type street{};
    // A bit-packed section has no records to number, so the ordinary locality getter must refuse
    // it.
    EXPECT_EQ(MDB_mdr_get_city_lloc(index.wa, &street, 1), 1);
}

}  // namespace

namespace {

using test::Bytes_t;
using test::Hex;

// An index of literal bytes: a header of 700 bytes naming one map and labels of 0x100 bytes, and one section of the
// given records at offset 700, its descriptor at `at`.
Bytes_t LiteralIndex(std::size_t at, Bytes_t const& records, std::uint16_t recordSize, std::uint32_t flags,
                     std::uint32_t size = 0) {
    // The header is exactly 700 bytes, a length at which opening reads nothing from byte 620 on,
    // so `at` has to name a descriptor before that.
    Bytes_t bytes(700, 0);
    auto const put = [&](std::size_t where, std::uint32_t value, int width) {
        for (int k = 0; k < width; ++k) bytes[where + k] = static_cast<std::uint8_t>(value >> (8 * k));
    };
    put(0, 700, 2);
    Bytes_t const magic = Hex("'TALDEX MDR' 01 00");
    std::copy(magic.begin(), magic.end(), bytes.begin() + 2);
    // Offset 0, size 4 and record size 4 make one map, enough to fix the width of the map field in
    // every record below.
    put(29, 0, 4), put(33, 4, 4), put(37, 4, 2);  // One map: map fields of 1 byte.
    put(227, 0x100, 4);                           // Labels: references of 3 bytes.
    put(at, 700, 4);
    // A caller gives the size when it is not counted in bytes, as for the bit-packed finders; 0
    // stands for the length of the records.
    put(at + 4, size != 0 ? size : static_cast<std::uint32_t>(records.size()), 4);
    put(at + 8, recordSize, 2);
    put(at + 10, flags, 4);
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

// One record of each kind, from literal bytes, and the fields it unpacks to.
TEST(MdrRecords, OneRecordOfEachKindFromLiteralBytes) {
    {
        // One byte of map, two of id and three of label, each low byte first, make up the record
        // size of 6.
        test::OpenedIndex_t index(LiteralIndex(209, Hex("02 34 12 56 34 12"), 6, 0));
        MDB_mdr_ucountry_type c{};
        ASSERT_EQ(MDB_mdr_get_country(index.wa, &c, 1), 0);
        EXPECT_EQ(c.map_rnum, 2u);
        EXPECT_EQ(c.cntry_id, 0x1234u);
        EXPECT_EQ(c.lbl, 0x123456u);
    }
    {
        // Map 1, index 0x8005 with its flag bit, label offset with the run mark, 16-bit field, label, flag byte
        // 0x45 (not primary, second flag) and a first city locality of 3, which is then the primary city.
        test::OpenedIndex_t index(LiteralIndex(85, Hex("01 05 80 11 22 83 cd ab 10 00 00 03 45"), 13,
                                               0x1 | 0x4 | 0x8 | 0x100 | 0x200 | 0x1000));
        // The fields take 1 + 2 + 3 + 2 + 3 + 1 + 1 = 13 bytes. A getter that misjudged one width
        // would shift all the fields after it.
        MDB_mdr_ucity_type c{};
        ASSERT_EQ(MDB_mdr_get_city(index.wa, &c, 1), 0);
        EXPECT_EQ(c.city_ndx, 5u);
        EXPECT_EQ(c.index_flag, 1);
        EXPECT_EQ(c.lbl_offset, 0x832211u);
        EXPECT_EQ(c.field16, 0xABCDu);
        EXPECT_EQ(c.lbl, 0x10u);
        EXPECT_EQ(c.primary, 0);
        EXPECT_EQ(c.second_flag, 1);
        EXPECT_EQ(c.flag_byte, 5);
        EXPECT_EQ(c.primary_rnum, 3u);
        // The stored 3 went to the primary city, so the city must not also claim it as its own
        // locality.
        EXPECT_EQ(c.first_city_lloc, 0u);
    }
    {
        // Point 01 02 03: index 1, subdivision 0x0302. Label 0x800031 becomes 0x80000031; city reference 0x8002;
        // language byte 0x85; a next feature of one byte, 0.
        test::OpenedIndex_t index(
            LiteralIndex(167, Hex("01 01 02 03 31 00 80 02 80 85 00"), 11, 0x1 | 0x400 | (1 << 14)));
        // Following is asked for, but the next feature of 0 ends the chain at this record.
        MDB_mdr_ufeat_type f{};
        ASSERT_EQ(MDB_mdr_get_feat_ex(index.wa, &f, 1, true), 0);
        EXPECT_EQ(f.pnt_ref, 0x03020001u);
        EXPECT_EQ(f.lbl_ref, 0x80000031u);
        EXPECT_EQ(f.city_ref, 0x8002u);
        EXPECT_EQ(f.lbl, MDB_MDR_NO_LABEL);
        EXPECT_EQ(f.name_holder, 1);
        EXPECT_EQ(f.default_name, 0);
        EXPECT_EQ(f.language, 5);
    }
    {
        // A 4-byte point reference 0x8ABCDEF1: bits 0-11 stay, 12-27 move up by 4, bit 31 becomes bit 15.
        test::OpenedIndex_t index(LiteralIndex(167, Hex("01 f1 de bc 8a 00 00 00"), 8, 0x100));
        // One byte of map, four of point and three of label: the wide point does not widen the
        // label reference.
        MDB_mdr_ufeat_type f{};
        ASSERT_EQ(MDB_mdr_get_feat(index.wa, &f, 1), 0);
        EXPECT_EQ(f.pnt_ref, 0xABCD8EF1u);
    }
    {
        // Map 1, label offset, label 0x20, prefix 3, name parts 0x0B41 with k = 5: flag 1, low 0, high 0x2D.
        test::OpenedIndex_t index(
            LiteralIndex(113, Hex("01 21 00 80 20 00 00 03 41 0b"), 10, 0x1 | 0x20 | (2 << 6) | (5 << 9)));
        // 0x0B41 without its flag bit is 0x5A0. Its low 5 bits are 0 and the rest is 0x2D.
        MDB_mdr_ustreet_type s{};
        ASSERT_EQ(MDB_mdr_get_street(index.wa, &s, 1), 0);
        EXPECT_EQ(s.lbl_offset, 0x800021u);
        EXPECT_EQ(s.lbl, 0x20u);
        EXPECT_EQ(s.prefix_len, 3);
        EXPECT_EQ(s.part_flag, 1);
        EXPECT_EQ(s.low_part, 0x00u);
        EXPECT_EQ(s.high_part, 0x2Du);
    }
    {
        // A state locality by reference, both flags: 7 gives flags 0b101 and record 1.
        test::OpenedIndex_t index(LiteralIndex(300, Hex("07"), 1, 0x1000 | 0x10000 | 0x20000));
        MDB_mdr_ustreet_type s{};
        ASSERT_EQ(MDB_mdr_get_state_lloc(index.wa, &s, 1), 0);
        EXPECT_EQ(s.ref_flags, 0b101);
        EXPECT_EQ(s.ref_rnum, 1u);
    }
    {
        // A spelled country with its label and a language byte that is no name holder's: field 3 names the holder.
        test::OpenedIndex_t index(LiteralIndex(412, Hex("01 40 00 00 02 06"), 6, 0x1 | 0x2 | 0x80));
        // Map width plays no part here: the record is one byte of first name, three of label, one
        // of locality and the language byte.
        MDB_mdr_ucntry_alpha_spl_type s{};
        ASSERT_EQ(MDB_mdr_get_cntry_alpha_spl(index.wa, &s, 1), 0);
        EXPECT_EQ(s.first_cntry_alpha, 1u);
        EXPECT_EQ(s.lbl, 0x40u);
        EXPECT_EQ(s.sec_first_cntry_lloc, 2u);
        EXPECT_EQ(s.first_cntry_lloc, 0u);
        EXPECT_EQ(s.name_holder, 0);
        EXPECT_EQ(s.language, 6);
    }
    {
        // A postcode of 2-byte id with a label.
        test::OpenedIndex_t index(LiteralIndex(99, Hex("01 02 01 33 00 00"), 6, 0x1 | 0x4));
        // The id bytes 02 01 read as 0x0102, so a getter that took the high byte first would give
        // 0x201.
        MDB_mdr_upcode_type p{};
        ASSERT_EQ(MDB_mdr_get_pcode(index.wa, &p, 1), 0);
        EXPECT_EQ(p.pcode_id, 0x102u);
        EXPECT_EQ(p.lbl, 0x33u);
    }
    {
        // State finders of 3 bits: 0b011, 0b110, 0b101 in 9 bits.
        test::OpenedIndex_t index(LiteralIndex(540, Hex("73 01"), 3, 0, 9));
        // The bytes 73 01 form 0b101110011, read three bits at a time from the low end. The third
        // value crosses from the first byte into the second.
        std::uint32_t const want[] = {3, 6, 5};
        for (std::uint32_t n = 1; n <= 3; ++n) {
            std::uint32_t got = 0;
            ASSERT_EQ(MDB_mdr_get_state_pcode_fndr_id(index.wa, n, &got), 0);
            EXPECT_EQ(got, want[n - 1]);
        }
        std::uint32_t got = 0;
        EXPECT_EQ(MDB_mdr_get_state_pcode_fndr_id(index.wa, 4, &got), 1);  // Its last bit is beyond the 9.
    }
}

}  // namespace
