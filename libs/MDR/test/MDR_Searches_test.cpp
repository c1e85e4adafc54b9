#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_Oracles.h"
#include "MDR_TestSupport.h"
#include "index/MDB_MdrCityTypeAhead.h"
#include "index/MDB_MdrFeatTypeAhead.h"
#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrStreetMatch.h"
#include "index/MDB_MdrStreetTypeAhead.h"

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
    for (Ids_t const& kept : mdrtest::Subsets(model.maps)) {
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

namespace {

// A source of the second form over the family's maps, named as the maps name its records. The features by name:
// Inn, Mill, New Inn (the old inn, which continues in it), New Inn, Shed (the tower's extras).
test::IndexModel_t LinkedSecondForm(test::IndexModel_t m, std::vector<test::MapModel_t>& maps) {
    for (test::MapModel_t& map : maps) map.extraLabels.push_back("Ash Row");
    std::vector<std::map<std::string, std::uint32_t>> labels;
    for (test::MapModel_t const& map : maps) labels.push_back(test::WriteMap(map).labels);
    auto const label = [&](std::uint32_t map, std::string const& text) { return labels.at(map - 1).at(text); };
    for (auto& c : m.countriesByName.records) c.mapLabel = label(c.map, c.map == 3 ? "Borea" : "Alba");
    std::string const stateNames[] = {"East", "North", "North", "South"};
    for (std::size_t k = 0; k < m.statesByName.records.size(); ++k) {
        m.statesByName.records[k].mapLabel = label(m.statesByName.records[k].map, stateNames[k]);
    }
    for (auto& c : m.cities.records) c.labelOffset = 0x800000 | label(c.map, c.label);
    for (auto& l : m.countryLocalities.flags & 0x800 ? m.stateLocalities.records : m.countryLocalities.records) {
        if (l.label == "Le Mill Rd") l.label = "Le\x1EMill Rd";
        l.labelOffset = (l.labelOffset & 0x800000) | label(l.map, l.label);
    }
    std::vector<test::IxFeature_t> features = m.features.records;
    features[0].next = 0;
    features[1].mapLabel = label(2, "Mill");
    features[2].label = "Shed";
    features[3].label = "New Inn";
    m.featureExtras.records[1].mapLabel = label(3, "Shed");
    std::uint32_t const order[] = {1, 2, 4, 5, 3};  // Old numbers in the new order.
    m.features.records.clear();
    for (std::uint32_t old : order) {
        test::IxFeature_t f = features[old - 1];
        if (old != 3) f.mapLabel = label(f.map, old == 4 ? "Old Inn" : f.label);
        if (f.next == 5) f.next = 4;
        m.features.records.push_back(f);
    }
    m.featureGroups = {{1, 0x81}, {2, 0x82}, {2, 0x83}, {2, 0x04}, {3, 0x85}};
    return m;
}

// Every street within locality `n` of a kind (1 a city, 9 a spelled state, 10 a spelled country) that matches
// `text`, in the maps `kept`: its map, label offset and name.
std::vector<Found_t> StreetsOf(MDB_mdr_work_area_type* wa, std::string const& text, std::uint32_t n, std::uint32_t kind,
                               Ids_t const& ids, Ids_t const& kept) {
    char name[MDB_MDR_TA_TEXT_SIZE] = {};
    MDB_mdr_street_sws_type s{};
    s.text = name;
    s.text_size = sizeof name;
    s.typed_length = static_cast<std::uint8_t>(text.size());
    s.flags = MDB_MDR_TA_MATCHING;
    s.current = 0xFFFFFFFF;
    s.kind = kind == 1 ? MDB_LLOC_CITIES : kind == 9 ? MDB_LLOC_STATES : MDB_LLOC_COUNTRIES;
    s.locality = n;
    s.locality_kind = kind;
    std::vector<Found_t> found;
    for (int status = MDB_mdr_splfnd_nrst_street(wa, text.c_str(), &s, 0); status == 0 && found.size() < 50;
         status = MDB_mdr_splfnd_nxt_street(wa, &s)) {
        // Every record of the name found.
        for (std::uint32_t r = s.run_first + 1; r <= s.run_first + std::max(s.exact_count, 1u); ++r) {
            MDB_mdr_ustreet_type street{};
            EXPECT_EQ(mdb_mdr_get_lloc_rec(wa, &street, r, s.kind, s.use_block != 0, &s.block), 0);
            std::uint32_t const id = ids.at(street.map_rnum - 1);
            if (std::find(kept.begin(), kept.end(), id) != kept.end()) {
                found.emplace_back(id, street.lbl_offset & 0x3FFFFF, name);
            }
        }
    }
    return found;
}

// The searches of one level's source against those of its outputs, for every subset of the maps.
void SecondFormSearches(bool countries) {
    std::vector<test::MapModel_t> maps = test::FamilyMaps();
    test::IndexModel_t const model =
        LinkedSecondForm(countries ? test::Version2CountrySource() : test::Version2StateSource(), maps);
    test::IndexFamily_t source(model, maps);
    ASSERT_EQ(source.status, 0);
    std::vector<std::string> const texts = Texts();
    int matches = 0;
    for (Ids_t const& kept : mdrtest::Subsets(model.maps)) {
        test::TempFolder_t folder;
        mdr::Trimmer_t(*source.wa).TrimMdr(folder / L"out", kept, nullptr, nullptr);
        std::vector<test::MapModel_t> keptMaps;
        auto const isKept = [&](std::uint32_t map) {
            return std::find(kept.begin(), kept.end(), model.maps[map - 1]) != kept.end();
        };
        for (std::uint32_t k = 1; k <= model.maps.size(); ++k) {
            if (isKept(k)) keptMaps.push_back(maps[k - 1]);
        }
        test::IndexFamily_t output(test::ReadBytes(folder / L"out"), keptMaps, kept);
        ASSERT_EQ(output.status, 0);
        // The kept cities and spelled countries: their old numbers in new order.
        std::vector<std::uint32_t> cities, regions;
        for (std::uint32_t n = 1; n <= model.cities.records.size(); ++n) {
            if (isKept(model.cities.records[n - 1].map)) cities.push_back(n);
        }
        auto const& spelled = countries ? model.spelledCountries.records : model.spelledStates.records;
        auto const& byName = countries ? model.countriesByName.records : model.statesByName.records;
        for (std::uint32_t n = 1; n <= spelled.size(); ++n) {
            std::uint32_t const end =
                n < spelled.size() ? spelled[n].firstByName : static_cast<std::uint32_t>(byName.size() + 1);
            bool keeps = false;
            for (std::uint32_t b = spelled[n - 1].firstByName; b < end; ++b) keeps |= isKept(byName[b - 1].map);
            if (keeps) regions.push_back(n);
        }
        for (std::string const& text : texts) {
            SCOPED_TRACE(text);
            std::vector<Found_t> const found = Cities(source.wa, text, model.maps, kept);
            EXPECT_EQ(Cities(output.wa, text, kept, kept), found);
            std::vector<Found_t> features = Features(source.wa, text, model.maps, kept);
            std::erase_if(features, [](Found_t const& f) { return std::get<2>(f) == "Shed"; });
            EXPECT_EQ(Features(output.wa, text, kept, kept), features);
            matches += static_cast<int>(found.size() + features.size());
            for (std::size_t k = 0; k < cities.size(); ++k) {
                // A city that shares its owner's streets is searched in the source as its owner: the records name
                // no streets of their own for it, where the blocks lead to the owner's.
                test::IxCity_t const& city = model.cities.records[cities[k] - 1];
                std::uint32_t const owner = (city.flagByte & 0x80) ? cities[k] : city.firstLocality;
                std::vector<Found_t> const streets = StreetsOf(source.wa, text, owner, 1, model.maps, kept);
                EXPECT_EQ(StreetsOf(output.wa, text, static_cast<std::uint32_t>(k + 1), 1, kept, kept), streets)
                    << "city " << cities[k];
                matches += static_cast<int>(streets.size());
            }
            std::uint32_t const kind = countries ? 10 : 9;
            for (std::size_t k = 0; k < regions.size(); ++k) {
                std::vector<Found_t> const streets = StreetsOf(source.wa, text, regions[k], kind, model.maps, kept);
                EXPECT_EQ(StreetsOf(output.wa, text, static_cast<std::uint32_t>(k + 1), kind, kept, kept), streets)
                    << "region " << regions[k];
                matches += static_cast<int>(streets.size());
            }
        }
    }
    EXPECT_GT(matches, 20);
}

// The second form's searches: cities and features by name, and streets within each kept city and spelled region,
// by the city blocks and the region blocks of keys. The tower is of the second type group, which goes.
TEST(TrimmedSearches, TheSecondFormsAreTheSourcesWithinTheKeptMaps) {
    for (bool const countries : {true, false}) {
        SCOPED_TRACE(countries ? "countries" : "states");
        SecondFormSearches(countries);
    }
}

}  // namespace
