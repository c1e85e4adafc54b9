// The address family of the index's address searches, shared by their tests and their fuzz harness.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "MDB_MdrTestIndex.h"
#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "index/MDB_MdrAddressSearch.h"
#include "index/MDB_MdrRegionWalks.h"

namespace addressfamily {

inline constexpr std::uint32_t cNone = 0xFFFFFFFF;
inline constexpr char const* cStreet = "STREET 1";

// Two street names whose links meet at a node of the model.
inline std::pair<std::string, std::string> Crossing(test::NetworkModel_t const& network) {
    for (test::NetLink_t const& a : network.links) {
        for (test::NetLink_t const& b : network.links) {
            if (a.name == b.name) continue;
            for (std::uint32_t n : a.nodes) {
                if (std::find(b.nodes.begin(), b.nodes.end(), n) != b.nodes.end()) return {a.name, b.name};
            }
        }
    }
    return {};
}

// The output buffers of the family's address and intersection searches: eight results of each kind, two lines of up
// to 256 points and a work area.
struct SearchBuffers_t {
    SearchBuffers_t() {
        for (MDB_uline_type& line : lines) line.points.reserve(257);
    }
    std::vector<MDB_mdr_ainfo_type> results = std::vector<MDB_mdr_ainfo_type>(8);
    std::vector<MDB_mdr_ainfo_type> street = std::vector<MDB_mdr_ainfo_type>(8);
    std::vector<MDB_mdr_iinfo_type> meetings = std::vector<MDB_mdr_iinfo_type>(8);
    std::vector<MDB_ainfo_type> oneMap = std::vector<MDB_ainfo_type>(8);
    std::vector<MDB_iinfo_type> oneMeeting = std::vector<MDB_iinfo_type>(8);
    std::vector<MDB_uline_type> lines = std::vector<MDB_uline_type>(2);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(4096);
};

// The cities (side 1, then side 2) or postcodes of the street's intervals in one map, ordered by how often they occur,
// most often first.
inline std::vector<std::int32_t> OnStreet(test::NetworkModel_t const& network, bool postcodes) {
    std::map<std::int32_t, int> seen;
    for (test::NetLink_t const& link : network.links) {
        if (link.name != cStreet || !link.address) continue;
        for (auto const& [one, two] : postcodes ? link.address->postcodes : link.address->cities) {
            for (std::int32_t v : {one, two}) {
                if (v > 0) ++seen[v];
            }
        }
    }
    std::vector<std::pair<int, std::int32_t>> order;
    for (auto const& [v, n] : seen) order.emplace_back(-n, v);
    std::sort(order.begin(), order.end());
    std::vector<std::int32_t> values;
    for (auto const& [n, v] : order) values.push_back(v);
    return values;
}

// The state of a city of the address networks.
inline std::uint32_t StateOf(std::int32_t city) {
    return static_cast<std::uint32_t>(1 + city % 3);
}

// A city and a postcode that the street has on one side of one interval.
inline std::pair<std::int32_t, std::int32_t> CityAndPostcode(test::NetworkModel_t const& network) {
    for (test::NetLink_t const& link : network.links) {
        if (link.name != cStreet || !link.address) continue;
        test::NetAddress_t const& a = *link.address;
        for (std::size_t i = 0; i < a.cities.size() && i < a.postcodes.size(); ++i) {
            if (a.cities[i].first > 0 && a.postcodes[i].first > 0) return {a.cities[i].first, a.postcodes[i].first};
            if (a.cities[i].second > 0 && a.postcodes[i].second > 0) return {a.cities[i].second, a.postcodes[i].second};
        }
    }
    return {};
}

// Three seeded address maps (map 2 in the second format) under the family's index, and each map opened alone for
// the one-map searches that the merged results must agree with. In the index, Ashford of North is once in map 1 and
// twice in map 2 (one run of three records, cities the street carries); North is in map 1 the state of a city that
// the street has with the finders' postcode, in map 2 that of its Ashford's first record. Postcode "AB1" is in maps 1
// and 2 (records 3 and 4) and "ZZ9" in map 3 alone (record 5); records 1 and 2 are the postcode of map 1's finders on
// the street, in maps 1 and 2. Map 1 has postcode finders in North: on the street (finder 5, and finder 7 of a postcode
// the index lacks) and on a road link of no name (finder 6). North's state localities hold the street in maps 1 and 2.
// `ashford2` (when not 0) replaces the cities of Ashford's two records in map 2.
struct AddressFamily_t {
    explicit AddressFamily_t(std::pair<std::uint32_t, std::uint32_t> ashford2 = {}) {
        for (std::uint32_t k = 0; k < 3; ++k) networks.push_back(test::AddressNetwork(4, 3, 31 + k, 3));
        std::vector<std::int32_t> const cities1 = OnStreet(networks[0], false), cities2 = OnStreet(networks[1], false);
        city1 = cities1.at(0);
        city2a = cities2.at(0);
        city2b = cities2.at(1);
        pcode1 = OnStreet(networks[0], true).at(0);
        pcode2 = OnStreet(networks[1], true).at(0);
        pcode3 = OnStreet(networks[2], true).at(0);
        auto const [city, postcode] = CityAndPostcode(networks[0]);
        north = {StateOf(city), StateOf(city2a)};
        finderPcode = postcode;
        std::vector<test::PostcodeFinder_t> const finders = Finders();
        for (std::uint32_t k = 0; k < 3; ++k) {
            files.push_back(test::WriteAddressMap(networks[k], k == 1 ? 2 : 1, true,
                                                  k == 0 ? finders : std::vector<test::PostcodeFinder_t>{}));
            subfiles.push_back(files.back().subfiles);
            alone.push_back(std::make_unique<test::OpenedFiles_t>(files.back().subfiles));
        }
        test::IndexModel_t m = test::FamilyIndex();
        m.cities.records[0].index = static_cast<std::uint32_t>(city1);
        m.cities.records[1].index = static_cast<std::uint32_t>(city2a);
        m.cities.records[2] = m.cities.records[1];
        m.cities.records[2].index = static_cast<std::uint32_t>(city2b);
        if (ashford2.first != 0) {
            m.cities.records[1].index = ashford2.first;
            m.cities.records[2].index = ashford2.second;
        }
        auto const u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
        std::string const finderText = networks[0].postcodes.at(static_cast<std::size_t>(finderPcode - 1));
        m.postcodes.records = {{1, u(finderPcode), finderText},
                               {2, u(finderPcode), finderText},
                               {1, u(pcode1), "AB1"},
                               {2, u(pcode2), "AB1"},
                               {3, u(pcode3), "ZZ9"}};
        // Spelled country 4 is a zone of Albe (whose run holds both Alba records) and Borea.
        m.spelledCountries.flags |= 0x200;
        m.spelledCountries.records.push_back(
            {.firstByName = 4, .label = "Zone", .languageByte = 0x84, .secondLocality = 1});
        m.zones.records = {{4, 2}, {4, 3}};
        m.countriesByName.records.push_back({1, 9, 0, 0x77});
        m.statesByName.records[1].id = north[0];
        m.statesByName.records[2].id = north[1];
        m.stateLocalities.records.push_back(
            {.map = 1, .labelOffset = 0x800000 | files[0].labels.at(cStreet), .label = cStreet});
        m.stateLocalities.records.push_back({.map = 2, .labelOffset = files[1].labels.at(cStreet), .label = cStreet});
        // The finders' places: record offsets of 8 bits, in the spelled state North.
        m.finderPlaces.flags = (m.finderPlaces.flags & ~0x1Fu) | 7;
        m.finderPlaces.records.push_back({1, files[0].finderOffsets.at(0), 2});
        m.finderPlaces.records.push_back({1, files[0].finderOffsets.at(1), 2});
        m.finders.records.push_back({3, 0, "F1", 0});
        m.finders.records.push_back({3, 1, "F2", 0});
        m.finders.records.push_back({4, 0, "F3", 0});
        ids = m.maps;
        family = std::make_unique<test::IndexFamily_t>(m, subfiles);
    }

    // Map 1's finder records: the finders' postcode on the street and on an unnamed diagonal link that the network
    // gains here, and another postcode on the street.
    std::vector<test::PostcodeFinder_t> Finders() {
        test::NetworkModel_t& network = networks[0];
        auto const middle = [](test::Point_t a, test::Point_t b) {
            return test::Point_t{a.lat + (b.lat - a.lat) / 2, a.lon + (b.lon - a.lon) / 2};
        };
        for (test::NetLink_t const& link : network.links) {
            if (link.name != cStreet || link.LineType() != 6) continue;
            std::vector<test::Point_t> const points = link.Points(network.nodes);
            onStreet = middle(points[0], points[1]);
            break;
        }
        test::NetLink_t diagonal;
        diagonal.nodes = {0, 5};  // Across the grid's first cell.
        network.links.push_back(diagonal);
        test::Point_t const onDiagonal = middle(network.nodes[0].at, network.nodes[5].at);
        auto const other = static_cast<std::uint32_t>(finderPcode % 20 + 1);
        return {{false, static_cast<std::uint32_t>(finderPcode), false, {{{}, onStreet}, {{}, onDiagonal}}},
                {false, other, false, {{{}, onStreet}}}};
    }

    std::vector<MDB_mdr_strt_mtch_type> Matches(std::uint8_t exact = 0) const {
        std::vector<MDB_mdr_strt_mtch_type> entries;
        for (std::uint32_t k = 0; k < 3; ++k) entries.push_back({k + 1, files[k].labels.at(cStreet), exact, 0, 0});
        return entries;
    }

    std::vector<test::NetworkModel_t> networks;
    std::vector<test::AddressMapFiles_t> files;
    std::vector<std::unique_ptr<test::OpenedFiles_t>> alone;
    std::int32_t city1 = 0, city2a = 0, city2b = 0, pcode1 = 0, pcode2 = 0, pcode3 = 0, finderPcode = 0;
    std::array<std::uint32_t, 2> north{};  // North's state in maps 1 and 2.
    test::Point_t onStreet;
    std::vector<std::map<std::string, test::Bytes_t>> subfiles;  // Of each map.
    std::vector<std::uint32_t> ids;                              // Of the maps in the index.
    std::unique_ptr<test::IndexFamily_t> family;
};

}  // namespace addressfamily
