#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrAccel.h"
#include "MDB_MdrCities.h"
#include "MDB_MdrCityTypeAhead.h"
#include "MDB_MdrFeatTypeAhead.h"
#include "MDB_MdrJapan.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrLocalities.h"
#include "MDB_MdrMergedTypeAhead.h"
#include "MDB_MdrPostcodeTypeAhead.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrRegionWalks.h"
#include "MDB_MdrStreetMatch.h"
#include "MDB_MdrStreetTokens.h"
#include "MDB_MdrStreetTypeAhead.h"
#include "MDB_MdrSurvey.h"
#include "MDB_MdrTestIndex.h"
#include "MDB_Open.h"
#include "MDB_TestMap.h"

namespace {

constexpr std::uint32_t cWalked = 40;  // Records of each section, and one beyond.

std::uint32_t Walked(std::uint32_t count) {
    return std::min(count, cWalked) + 1;
}

std::uint32_t CityCount(MDB_mdr_work_area_type const* wa) {
    return wa->mdr.values.tables[MDB_MDR_CITIES].count;
}

// Every getter over the first records of its section, with their labels; any status may come back.
void Walk(MDB_mdr_work_area_type* wa) {
    auto const& t = wa->mdr.values.tables;
    char text[151];
    auto const label = [&](void const* record, std::uint8_t kind, std::uint32_t options) {
        MDB_mdr_get_lbl(wa, record, kind, text, sizeof text, options);
    };
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_COUNTRIES].count); ++n) {
        MDB_mdr_ucountry_type country{};
        MDB_mdr_get_country(wa, &country, n);
        label(&country, MDB_MDR_LBL_COUNTRY, 0x800000);
        std::uint32_t l = 0;
        cntry2lbl_id(wa, country.map_rnum, country.cntry_id, &l);
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_STATES].count); ++n) {
        MDB_mdr_ustate_type state{};
        MDB_mdr_get_state(wa, &state, n);
        label(&state, MDB_MDR_LBL_STATE, 0);
        std::uint32_t s = 0, c = 0;
        state2lbl_id(wa, state.map_rnum, state.state_id, &s, &c);
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_CNTRIES_BY_NAME].count); ++n) {
        MDB_mdr_ucntry_alpha_type country{};
        MDB_mdr_get_cntry_alpha(wa, &country, n);
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_STATES_BY_NAME].count); ++n) {
        MDB_mdr_ustate_alpha_type state{};
        MDB_mdr_get_state_alpha(wa, &state, n);
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_SPELLED_CNTRIES].count); ++n) {
        MDB_mdr_ucntry_alpha_spl_type spelled{};
        MDB_mdr_get_cntry_alpha_spl(wa, &spelled, n);
        label(&spelled, MDB_MDR_LBL_SPELLED_CNTRY, 0x800000);
        std::vector<MDB_mdr_ucntry_alpha_type> countries;
        mdb_mdr_get_cntry_alpha_range(wa, n, &countries);
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_SPELLED_STATES].count); ++n) {
        MDB_mdr_ustate_alpha_spl_type spelled{};
        MDB_mdr_get_state_alpha_spl(wa, &spelled, n);
        label(&spelled, MDB_MDR_LBL_SPELLED_STATE, 0x800000);
        std::uint32_t first = 0, count = 0;
        mdb_mdr_get_state_spell_range(wa, n, &first, &count);
    }
    for (std::uint32_t n = 0; n <= cWalked; ++n) {
        std::uint32_t id = 0;
        MDB_mdr_get_cntry_city_id(wa, n, &id);
        MDB_mdr_get_cntry_state_id(wa, n, &id);
        MDB_mdr_get_state_city_id(wa, n, &id);
        MDB_mdr_get_cntry_pcode_fndr_id(wa, n, &id);
        MDB_mdr_get_state_pcode_fndr_id(wa, n, &id);
        MDB_mdr_cntry_zone_type zone{};
        MDB_mdr_get_cntry_zone(wa, n, &zone);
        MDB_mdr_addr_frmt_info_type format{};
        MDB_mdr_get_addr_frmt_info(wa, n, &format);
        MDB_mdr_upcode_type postcode{};
        MDB_mdr_get_pcode(wa, &postcode, n);
        label(&postcode, MDB_MDR_LBL_POSTCODE, 0);
        MDB_mdr_upcode_fndr_type finder{};
        MDB_mdr_get_pcode_fndr(wa, &finder, n);
        MDB_mdr_ufeat_hdr_type header{};
        MDB_mdr_get_feat_hdr_rec(wa, &header, n);
        MDB_mdr_ufeat_grp_type group{};
        MDB_mdr_get_feat_grp_rec(wa, &group, n);
        MDB_mdr_map_rnum_to_id(wa, n, &id);
        MDB_mdr_map_id_to_rnum(wa, n << 8, &id);
        MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &id, n, 0, static_cast<std::uint8_t>(n), n);
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_FEATURES].count); ++n) {
        MDB_mdr_ufeat_type feature{};
        MDB_mdr_get_feat_ex(wa, &feature, n, n % 2 == 0);
        label(&n, MDB_MDR_LBL_FEATURE, 0x800000);
        std::uint8_t type = 0, subtype = 0;
        std::uint32_t group = 0, c = 0, s = 0, k = 0;
        MDB_mdr_get_grp_stype_for_feat_id(wa, n, &type, &subtype, &group);
        MDB_mdr_get_city_st_cntry(wa, feature.map_rnum, feature.city_ref, &c, &s, &k, false);
    }
    using Streets = int (*)(MDB_mdr_work_area_type*, MDB_mdr_ustreet_type*, std::uint32_t);
    for (Streets get : {MDB_mdr_get_street, MDB_mdr_get_city_lloc, MDB_mdr_get_state_lloc, MDB_mdr_get_cntry_lloc}) {
        for (std::uint32_t n = 0; n <= cWalked; ++n) {
            MDB_mdr_ustreet_type street{};
            get(wa, &street, n);
            label(&street, MDB_MDR_LBL_STREET, 0x20000);
            label(&street, MDB_MDR_LBL_BODY, 0x2);
            label(&street, MDB_MDR_LBL_BODY, 0x20000);
        }
    }
    for (std::uint32_t n = 0; n <= Walked(t[MDB_MDR_CITIES].count); ++n) {
        MDB_mdr_ucity_type city{};
        MDB_mdr_get_city(wa, &city, n);
        label(&city, MDB_MDR_LBL_CITY, 0);
        std::uint32_t c = 0, s = 0, k = 0, id = 0, rnum = 0, run = 0;
        std::uint8_t flag = 0;
        MDB_mdr_get_city_st_cntry(wa, city.map_rnum, n, &c, &s, &k, true);
        mdb_mdr_get_zmap_id_for_map(wa, city.map_rnum, 1, t[MDB_MDR_CITIES].count, &id, 1, &flag, &rnum, &run);
    }
    for (std::uint32_t reference = 0; reference < 64; reference += 3) label(&reference, MDB_MDR_LBL_INDEX, 0);
    for (std::uint32_t number = 1; number <= 3; ++number) {
        MDB_mdr_splfnd_tbl_type table{};
        std::uint32_t first = 0, count = 0, at = 0;
        if (mdb_mdr_get_splfnd_tbl(wa, number, CityCount(wa), &table) == 0) {
            mdb_mdr_accel_srch(wa, &table, &first, &count, &at, "HI", 2, number == 2);
            for (std::uint8_t const kind : {std::uint8_t{9}, std::uint8_t{10}}) {
                for (std::uint32_t region = 1; region <= 3; ++region) {
                    MDB_mdr_splfnd_tbl_type copy = table;
                    mdb_mdr_csc_accel_srch(wa, &copy, &first, &count, &at, "QU", 2, region, kind, false);
                }
            }
        }
    }
    for (std::uint8_t kind = 0; kind <= 4; ++kind) {
        for (std::uint32_t n = 0; n <= 8; ++n) {
            MDB_mdr_ustreet_type street{};
            std::uint32_t first = 0, count = 0;
            std::int32_t a = 0, b = 0;
            mdb_mdr_get_lloc_rec(wa, &street, n, kind, false, nullptr);
            mdb_mdr_find_exact_strt_mtch_msb(wa, n, kind, &first, &count);
            mdb_mdr_get_csc_lloc_range(wa, n, kind, &a, &b);
            mdb_mdr_get_lloc_ndx_lloc_ids(wa, n, &first, &count);
            MDB_mdr_city_lloc_blk_info_type block{};
            if (kind == 1 && mdb_mdr_get_city_lloc_blk_info(wa, n, &block) == 0) {
                for (std::uint32_t e = 0; e <= std::min(block.entry_count, cWalked) + 1; ++e) {
                    mdb_mdr_get_lloc_rec(wa, &street, e, 1, true, &block);
                }
            }
            mdb_mdr_find_exact_city_matches(wa, n, &first, &count);
        }
    }
    MDB_mdr_get_delims(wa, text, sizeof text);
    for (std::uint32_t n = 0; n <= 6; ++n) {
        std::uint32_t first = 0, last = 0;
        MDB_mdr_pls_uobj_type object{};
        MDB_mdr_get_pls_obj(wa, n, &object);
        MDB_mdr_get_pls_state_range(wa, n, &first, &last);
        MDB_mdr_get_pls_township_range(wa, n, &first, &last);
        MDB_mdr_get_pls_range_range(wa, n, &first, &last);
        MDB_mdr_get_pls_section_range(wa, n, &first, &last);
    }
    MDB_mdr_japan_addr_sws_type japan{};
    if (MDB_mdr_init_japan_addr_sws(wa, &japan) == 0) {
        for (std::uint32_t level = 0; level <= 3; ++level) {
            for (std::uint32_t n = 0; n <= 5; ++n) {
                MDB_mdr_japan_addr_type entry{};
                MDB_mdr_get_japan_addr_rec(&japan, n, level, &entry);
            }
            japan.level = level;
            japan.first = 1;
            japan.last = 4;
            japan.text = "A2";
            japan.filter_on = static_cast<std::uint8_t>(level % 2);
            if (MDB_mdr_find_nrst_japan_addr(&japan) == 0) {
                for (int k = 0; k < 6 && MDB_mdr_find_nxt_japan_addr(&japan) == 0; ++k) {
                }
                for (int k = 0; k < 6 && MDB_mdr_find_prev_japan_addr(&japan) == 0; ++k) {
                }
            }
        }
    }
    char country[64];
    for (std::uint32_t const flags : {0u, MDB_MDR_WALK_WITH_STREETS}) {
        MDB_mdr_cntry_spell_sws_type countries{text, sizeof text, flags, 0, 0};
        for (int status = MDB_mdr_get_first_cntry(wa, &countries), k = 0; status == 0 && k < 50; ++k) {
            status = MDB_mdr_get_next_cntry(wa, &countries);
        }
        for (std::uint32_t const of : {0u, 1u, 3u}) {
            MDB_mdr_state_spell_sws_type states{text, sizeof text, flags, 0, 0, country, sizeof country, of};
            for (int status = MDB_mdr_get_first_state(wa, &states), k = 0; status == 0 && k < 50; ++k) {
                status = MDB_mdr_get_next_state(wa, &states);
            }
        }
    }
}

// The type-ahead searches from typed texts that match, that match nothing and that are all delimiters; then steps.
void Search(MDB_mdr_work_area_type* wa) {
    std::string const delimiters(150, ' ');
    char text[151], state[151], country[151];
    std::uint32_t const maps[] = {1, 3};
    for (char const* typed : {"AS", "ZZ\x01", delimiters.c_str()}) {
        for (std::uint32_t flags = 0; flags < 16; flags += 3) {
            for (int filter = 0; filter < 3; ++filter) {
                MDB_mdr_city_sws_type city{text, static_cast<std::uint8_t>(std::strlen(typed)), sizeof text, flags};
                city.state_name = state, city.state_name_size = sizeof state;
                city.country_name = country, city.country_name_size = sizeof country;
                city.region = filter == 1 ? 2 : 0xFFFFFFFF;
                city.region_kind = 9;
                city.region_filter.kind = filter == 2 ? 5 : 0;
                city.region_filter.word(3).text = "North";
                city.map_filter = maps, city.map_count = filter == 2 ? 2 : 0;
                MDB_mdr_city_sws_type const start = city;
                if (MDB_mdr_splfnd_nrst_city(wa, typed, &city, 1) != 0) continue;
                for (int k = 0; k < 8 && MDB_mdr_splfnd_nxt_city(wa, &city, 0) == 0; ++k) {
                }
                for (int k = 0; k < 8 && MDB_mdr_splfnd_prev_city(wa, &city, 0) == 0; ++k) {
                }
                city = start;
            }
            // Streets: the whole section, a state's localities and a city's; delimiters standing for one another.
            for (std::uint32_t filter = 0; filter < 3; ++filter) {
                MDB_mdr_street_sws_type street{text, sizeof text, static_cast<std::uint8_t>(std::strlen(typed)), flags};
                street.locality = filter == 0 ? 0xFFFFFFFF : filter == 1 ? 2 : 1;
                street.locality_kind = filter == 1 ? 9 : 1;
                street.delims = " -";
                street.map_filter = maps, street.map_count = filter == 0 ? 2 : 0;
                if (MDB_mdr_splfnd_nrst_street(wa, typed, &street, MDB_MDR_STREET_DELIMITERS | 2) != 0) continue;
                MDB_mdr_street_sws_type const start = street;
                for (int k = 0; k < 8 && MDB_mdr_splfnd_nxt_street(wa, &street) == 0; ++k) {
                }
                for (int k = 0; k < 8 && MDB_mdr_splfnd_prev_body(wa, &street) == 0; ++k) {
                }
                street = start;
                for (int k = 0; k < 8 && MDB_mdr_splfnd_prev_street(wa, &street) == 0; ++k) {
                }
                for (int k = 0; k < 8 && MDB_mdr_splfnd_nxt_body(wa, &street) == 0; ++k) {
                }
            }
            // Postcodes with a map filter, and postcode finders in the section and in a state.
            {
                MDB_mdr_pcode_sws_type postcode{text, static_cast<std::uint8_t>(std::strlen(typed)), sizeof text,
                                                flags};
                postcode.map_filter = maps, postcode.map_count = 1;
                if (MDB_mdr_splfnd_nrst_pcode(wa, typed, &postcode) == 0) {
                    MDB_mdr_pcode_sws_type const start = postcode;
                    for (int k = 0; k < 8 && MDB_mdr_splfnd_nxt_pcode(wa, &postcode) == 0; ++k) {
                    }
                    postcode = start;
                    for (int k = 0; k < 8 && MDB_mdr_splfnd_prev_pcode(wa, &postcode) == 0; ++k) {
                    }
                }
                for (std::uint32_t const region : {0xFFFFFFFFu, 2u}) {
                    MDB_mdr_pcode_fndr_sws_type finder{text, postcode.typed_length, sizeof text, flags};
                    finder.region = region, finder.region_kind = 9;
                    if (MDB_mdr_splfnd_nrst_pcode_fndr(wa, typed, &finder) != 0) continue;
                    for (int k = 0; k < 8 && MDB_mdr_splfnd_nxt_pcode_fndr(wa, &finder) == 0; ++k) {
                    }
                    for (int k = 0; k < 8 && MDB_mdr_splfnd_prev_pcode_fndr(wa, &finder) == 0; ++k) {
                    }
                }
                std::uint8_t flag = 0;
                char out[8];
                MDB_mdr_get_poss_pcode_str(wa, typed, 1, &flag, out, sizeof out);
            }
            // Cities and postcode finders merged.
            {
                char city[151], finder[151];
                MDB_mdr_merged_city_sws_type merged{};
                merged.city = {.text = city,
                               .typed_length = static_cast<std::uint8_t>(std::strlen(typed)),
                               .text_size = sizeof city,
                               .flags = flags};
                merged.city.region = merged.finder.region = 0xFFFFFFFF;
                merged.finder = {.text = finder, .typed_length = merged.city.typed_length, .text_size = sizeof finder};
                merged.finder.region = 0xFFFFFFFF;
                if (MDB_mdr_splfnd_nrst_merged_city(wa, typed, &merged, 1) == 0) {
                    for (int k = 0; k < 6 && MDB_mdr_splfnd_nxt_merged_city(wa, &merged) == 0; ++k) {
                    }
                    for (int k = 0; k < 6 && MDB_mdr_splfnd_prev_merged_city(wa, &merged) == 0; ++k) {
                    }
                }
            }
            // Features: no type filter, one subclass, two groups.
            for (std::uint32_t filter = 0; filter < 3; ++filter) {
                MDB_mdr_feat_grp_sws_type entries[2] = {
                    {.type = static_cast<std::uint8_t>(filter == 1 ? 2 : 0x2A), .subtype_mask = filter == 1 ? 2u : 0u},
                    {.type = 0x2F}};
                MDB_mdr_feat_sws_type feature{text, static_cast<std::uint8_t>(std::strlen(typed)), sizeof text,
                                              flags | (filter == 2 ? MDB_MDR_FEAT_SKIP_RUNS : 0)};
                feature.entries = entries;
                feature.entry_count = filter;
                feature.region_filter.kind = static_cast<std::uint8_t>(filter == 2 ? 1 : 0);
                feature.region_filter.word(2).number = 1;
                if (MDB_mdr_splfnd_nrst_feat(wa, typed, &feature, 1) != 0) continue;
                MDB_mdr_feat_sws_type const start = feature;
                for (int k = 0; k < 8 && MDB_mdr_splfnd_next_feat(wa, &feature) == 0; ++k) {
                }
                feature = start;
                for (int k = 0; k < 8 && MDB_mdr_splfnd_prev_feat(wa, &feature) == 0; ++k) {
                }
            }
        }
    }
}

// Street match lists of the first streets, with and without the prefix rule and a state filter; postcodes.
void Match(MDB_mdr_work_area_type* wa) {
    MDB_mdr_strt_mtch_type entries[4];
    for (std::uint32_t n = 0; n <= 5; ++n) {
        for (std::uint8_t const kind : {std::uint8_t{0}, std::uint8_t{2}}) {
            MDB_csc_type const filter{2, kind};
            std::uint32_t count = 0;
            for (bool const rule : {false, true}) {
                MDB_mdr_get_street_mtch_list(wa, n, entries, &count, 4, nullptr, 0, false, &filter, rule,
                                             rule ? "AEIOU" : nullptr);
            }
            MDB_mdr_get_max_street_mtch_cnt(wa, n, 0, &filter, false, &count);
        }
        std::uint32_t first = 0, count = 0;
        mdb_mdr_find_exact_pcode_matches(wa, n, &first, &count);
        for (std::uint32_t const locality : {0xFFFFFFFFu, 2u}) {
            char text[151];
            MDB_mdr_prefix_suffix_sws_type tokens{text, sizeof text, MDB_MDR_TOKEN_WRAP, locality};
            tokens.locality_kind = 9;
            for (bool const prefix : {true, false}) {
                if ((prefix ? MDB_mdr_splfnd_first_prefix(wa, n, &tokens)
                            : MDB_mdr_splfnd_first_suffix(wa, n, &tokens)) != 0) {
                    continue;
                }
                for (int k = 0; k < 4 && MDB_mdr_splfnd_nxt_prefix_suffix(wa, &tokens, prefix) == 0; ++k) {
                }
                for (int k = 0; k < 4 && MDB_mdr_splfnd_prev_prefix_suffix(wa, &tokens, prefix) == 0; ++k) {
                }
            }
        }
    }
}

// The largest buffer allocated whole while an index is read: the work area of the map that a label is loaded from.
// The maps have no routing nodes, so no node caches.
constexpr std::size_t cIndexBuffers = sizeof(MDB_work_area_tag_type);

// Its maps are whole: map k of the index is served as "MAPk", each with a few places and labels.
TEST(MdrDamage, ADamagedIndexIsOpenedAndWalkedWithoutHarm) {
    test::MemoryMapsDatabase_t maps;
    for (int k = 1; k <= 3; ++k) {
        test::MapModel_t model;
        model.countries = {{"Alba"}};
        model.states = {{"North", 0, 1}};
        model.cities = {{"Ashford", 0, 0, 1}};
        model.postcodes = {"AB1"};
        model.extraLabels = {"High St", "Inn"};
        for (auto const& [extension, bytes] : test::WriteMap(test::OneSubdivision(model)).subfiles) {
            maps.Add(L"MAP" + std::to_wstring(k) + std::wstring(extension.begin(), extension.end()), bytes);
        }
    }
    for (bool const huffman : {false, true}) {
        test::IndexModel_t model = test::FamilyIndex();
        if (huffman) model.labels = test::IndexLabels_t::huffman;
        model.cities.flags = (model.cities.flags & ~0x10u) | 1 << 5;  // Matches by names; the first accelerator.
        model.streetIndex.flags = 2 << 8;
        model.streetIndex.records = {{"HI", 1}, {"QU", 4}};
        model.featureIndex.flags = 1 << 8;
        model.featureIndex.records = {{"I", 1}, {"M", 2}, {"T", 3}};
        model.subclasses.records = {{0x4541, {0x81, 0x02}}, {0x4560, {0x83}}};
        std::uint16_t const layout = 1 | (2 - 2 + 1) << 3 | 1 << 8;
        model.accelerators = {{layout, 0, {{layout, {{"AS", 1}, {"BR", 4}}}}},
                              {0x8000, 0, {{layout, {{"LE", 0}}}, {layout, {{"HI", 0}, {"QU", 2}}}}}};
        model.spelledStates.flags |= (1 << 3) | 0x20;
        model.spelledStates.records[1].accelStart = 3;
        for (auto& s : model.spelledStates.records) s.accelFlags = layout;
        std::map<std::string, std::uint32_t> const labels = test::WriteIndex(model).labels;
        test::IxSurvey_t survey;
        survey.levels[0] = {1, std::nullopt, {{{labels.at("Alba"), 24}, {1, 7}, {1, 2}, {2, 1}, {1, 1}}}};
        survey.levels[1] = {0, std::nullopt, {{{1, 1}, {2, 2}, {3, 9}, {1, 1}}}};
        survey.levels[2] = {0, std::nullopt, {{{1, 1}, {2, 2}, {1, 1}, {4, 9}, {1, 1}}}};
        survey.levels[3] = {0, std::nullopt, {{{5, 10}, {1, 1}}}};
        survey.levels[4] = {0, std::nullopt, {{{1, 2}, {1, 24}, {2, 24}, {3, 24}, {4, 24}, {1, 1}}}};
        model.survey = survey;
        // Japanese levels of a short record, of an overlong one, and with a coordinate that loads a map.
        test::IxJapan_t japan{0, huffman ? 12u : 28u};
        std::uint32_t const widths = 2u | 8u << 6 | 8u << 12 | 3u << 18 | 6u << 24 | 1u << 31;
        japan.levels = {{widths,
                         3u,
                         std::nullopt,
                         {{{1, 2}, {1, 8}, {0, 3}, {0x20, 6}, {5, 8}, {6, 8}},
                          {{2, 2}, {2, 8}, {1, 3}, {0x10, 6}, {7, 8}, {8, 8}}}},
                        {widths, 0u, 9u, {{{3, 2}, {0xFF, 8}}}}};
        model.japan = japan;
        test::Bytes_t const bytes = test::WriteIndex(model).bytes;
        test::ForEachDamagedWithin(bytes, 300, cIndexBuffers, [&](test::Bytes_t const& damaged) {
            test::MemoryMapsDatabase_t database;
            {
                test::Unwatched_t const copying;
                database = maps;
                database.Add(L"FAMILY.MDR", damaged);
            }
            MDB_user_hndl_type handle{.database = database};
            handle.open_map = [&handle](std::uint16_t, std::uint32_t id, MDB_work_area_tag_type& map) {
                std::string const name = "MAP" + std::to_string(id >> 8);
                return MDB_open(&map, name.c_str(), nullptr, handle);
            };
            MDB_mdr_work_area_type wa;
            if (MDB_mdr_open(&wa, "FAMILY", nullptr, handle) == 0) {
                MDB_mdr_init_huff_tbl(&wa);
                Walk(&wa);
                Search(&wa);
                Match(&wa);
            }
            EXPECT_EQ(wa.current_map.get(), nullptr);
            MDB_mdr_close(&wa);
        });
    }
}

}  // namespace
