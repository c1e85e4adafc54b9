#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrCityTypeAhead.h"
#include "MDB_MdrFeatTypeAhead.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreetMatch.h"
#include "MDB_MdrStreetTypeAhead.h"
#include "MDR_TestSupport.h"

namespace {

using Ids_t = std::vector<std::uint32_t>;
// A record found: its map's id, its map-local number (0 for a street) and its name.
using Found_t = std::tuple<std::uint32_t, std::uint32_t, std::string>;

// The family index over its maps, with names from the maps, and what the trimmer needs.
test::IndexModel_t LinkedTrimmable(std::vector<test::MapModel_t> const& maps) {
    test::IndexModel_t m = test::LinkedIndex(maps);
    m.mapsFlags |= 1;
    m.cities.flags |= 0x4;
    std::uint32_t const states[] = {1, 1, 2, 1, 1};
    for (std::size_t k = 0; k < m.cities.records.size(); ++k) m.cities.records[k].field16 = states[k];
    m.featureHeaders.records = {{2, 1}, {3, 4}, {7, 5}};
    // A feature's index name is the one its map gives it: the tower's from its extras record, the old inn's from
    // the feature it continues in.
    m.features.records[2].label = "Shed";
    m.features.records[3].label = "New Inn";
    // The features by name, as the searches need them: Inn, Mill, New Inn twice, Shed.
    std::uint32_t const order[] = {1, 2, 4, 5, 3};  // Old numbers in the new order.
    std::uint32_t renumbered[6] = {};
    std::vector<test::IxFeature_t> features;
    for (std::uint32_t k = 0; k < 5; ++k) {
        renumbered[order[k]] = k + 1;
        features.push_back(m.features.records[order[k] - 1]);
    }
    for (test::IxFeature_t& f : features) f.next = renumbered[f.next];
    m.features.records = features;
    for (test::IxFeatureGroup_t& g : m.featureGroups)
        g.reference = (g.reference & 0x80) | renumbered[g.reference & 0x7F];
    return m;
}

// Every city that matches `text`: the records of each name found, with its namesakes, in the maps `kept`.
std::vector<Found_t> Cities(MDB_mdr_work_area_type* wa, std::string const& text, Ids_t const& ids, Ids_t const& kept) {
    char name[MDB_MDR_TA_TEXT_SIZE] = {};
    MDB_mdr_city_sws_type s{};
    s.text = name;
    s.text_size = sizeof name;
    s.typed_length = static_cast<std::uint8_t>(text.size());
    s.flags = MDB_MDR_TA_MATCHING;
    s.region = 0xFFFFFFFF;
    std::vector<Found_t> found;
    for (int status = MDB_mdr_splfnd_nrst_city(wa, text.c_str(), &s, 0); status == 0 && found.size() < 50;
         status = MDB_mdr_splfnd_nxt_city(wa, &s, 0)) {
        for (std::uint32_t n = s.current; n < s.current + std::max(s.run_length, 1u); ++n) {
            MDB_mdr_ucity_type city{};
            EXPECT_EQ(MDB_mdr_get_city(wa, &city, n), 0);
            std::uint32_t const id = ids.at(city.map_rnum - 1);
            if (std::find(kept.begin(), kept.end(), id) != kept.end()) found.emplace_back(id, city.city_ndx, name);
        }
    }
    return found;
}

// Every street that matches `text`, each name with all its records and their street matches, in the maps `kept`.
std::vector<Found_t> Streets(MDB_mdr_work_area_type* wa, std::string const& text, Ids_t const& ids, Ids_t const& kept) {
    char name[MDB_MDR_TA_TEXT_SIZE] = {};
    MDB_mdr_street_sws_type s{};
    s.text = name;
    s.text_size = sizeof name;
    s.typed_length = static_cast<std::uint8_t>(text.size());
    s.flags = MDB_MDR_TA_MATCHING;
    s.current = 0xFFFFFFFF;
    s.kind = MDB_LLOC_STREETS;
    std::vector<Found_t> found;
    for (int status = MDB_mdr_splfnd_nrst_street(wa, text.c_str(), &s, 0); status == 0 && found.size() < 50;
         status = MDB_mdr_splfnd_nxt_street(wa, &s)) {
        for (std::uint32_t n = s.run_first + 1; n <= s.run_first + std::max(s.exact_count, 1u); ++n) {
            MDB_mdr_ustreet_type street{};
            EXPECT_EQ(MDB_mdr_get_street(wa, &street, n), 0);
            std::uint32_t const id = ids.at(street.map_rnum - 1);
            if (std::find(kept.begin(), kept.end(), id) == kept.end()) continue;
            found.emplace_back(id, street.lbl_offset & 0x3FFFFF, name);
            // Its matches over the maps, each marked by an empty name.
            MDB_mdr_strt_mtch_type matches[16] = {};
            std::uint32_t count = 0;
            MDB_csc_type const none{0, 0};
            EXPECT_EQ(MDB_mdr_get_street_mtch_list(wa, n, matches, &count, 16, nullptr, 0, false, &none, true), 0);
            for (std::uint32_t k = 0; k < count; ++k) {
                std::uint32_t const map = ids.at(matches[k].map_rnum - 1);
                if (std::find(kept.begin(), kept.end(), map) != kept.end()) {
                    found.emplace_back(map, matches[k].lbl_offset | std::uint32_t{matches[k].exact} << 24, "");
                }
            }
        }
    }
    return found;
}

// Every feature whose name matches `text`, over the whole features section, in the maps `kept`.
std::vector<Found_t> Features(MDB_mdr_work_area_type* wa, std::string const& text, Ids_t const& ids,
                              Ids_t const& kept) {
    char name[MDB_MDR_TA_TEXT_SIZE] = {};
    MDB_mdr_feat_sws_type s{};
    s.text = name;
    s.text_size = sizeof name;
    s.typed_length = static_cast<std::uint8_t>(text.size());
    s.flags = MDB_MDR_TA_MATCHING;
    std::vector<Found_t> found;
    for (int status = MDB_mdr_splfnd_nrst_feat(wa, text.c_str(), &s, 0); status == 0 && found.size() < 50;
         status = MDB_mdr_splfnd_next_feat(wa, &s)) {
        MDB_mdr_ufeat_type feature{};
        EXPECT_EQ(MDB_mdr_get_feat_ex(wa, &feature, s.current, false), 0);
        std::uint32_t const id = ids.at(feature.map_rnum - 1);
        if (std::find(kept.begin(), kept.end(), id) != kept.end()) found.emplace_back(id, feature.pnt_ref, name);
    }
    return found;
}

// The texts of one to three letters over the letters that begin the names, and one more.
std::vector<std::string> Texts() {
    std::string const letters = "ABCEHILMNOQTZ";
    std::vector<std::string> texts;
    for (char a : letters) {
        texts.push_back({a});
        for (char b : letters) {
            texts.push_back({a, b});
            for (char c : std::string("ABDEGHILNOSUW")) texts.push_back({a, b, c});
        }
    }
    return texts;
}

// The searches of a trimmed index give those of its source within the kept maps, record by record.
TEST(TrimmedSearches, TypeAheadOfTheOutputIsTheSourcesWithinTheKeptMaps) {
    std::vector<test::MapModel_t> const maps = test::FamilyMaps();
    test::IndexModel_t const model = LinkedTrimmable(maps);
    test::IndexFamily_t source(model, maps);
    ASSERT_EQ(source.status, 0);
    std::vector<std::string> const texts = Texts();
    int matches = 0;
    for (Ids_t const& kept : {Ids_t{0x100}, Ids_t{0x200}, Ids_t{0x300}, Ids_t{0x100, 0x200}, Ids_t{0x100, 0x300},
                              Ids_t{0x200, 0x300}, Ids_t{0x100, 0x200, 0x300}}) {
        test::TempFolder_t folder;
        mdr::Trimmer_t(*source.wa).TrimMdr(folder / L"out", kept, nullptr, nullptr);
        std::vector<test::MapModel_t> keptMaps;
        for (std::size_t k = 0; k < model.maps.size(); ++k) {
            if (std::find(kept.begin(), kept.end(), model.maps[k]) != kept.end()) keptMaps.push_back(maps[k]);
        }
        test::IndexFamily_t output(test::ReadBytes(folder / L"out"), keptMaps, kept);
        ASSERT_EQ(output.status, 0);
        for (std::string const& text : texts) {
            SCOPED_TRACE(text);
            std::vector<Found_t> const cities = Cities(source.wa, text, model.maps, kept);
            EXPECT_EQ(Cities(output.wa, text, kept, kept), cities);
            std::vector<Found_t> const streets = Streets(source.wa, text, model.maps, kept);
            EXPECT_EQ(Streets(output.wa, text, kept, kept), streets);
            std::vector<Found_t> const features = Features(source.wa, text, model.maps, kept);
            EXPECT_EQ(Features(output.wa, text, kept, kept), features);
            matches += static_cast<int>(cities.size() + streets.size() + features.size());
        }
    }
    EXPECT_GT(matches, 20);
}

}  // namespace
