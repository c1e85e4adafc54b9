#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "GEO_Constants.h"
#include "MPL_Installed.h"
#include "MPL_MapDetail.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapFactory.h"
#include "Test_AddressNetwork.h"
#include "Test_Expect.h"
#include "address/MDB_AddressSearch.h"
#include "address/MDB_Intersections.h"
#include "address/MDB_NearestAddress.h"

namespace mpl {
namespace {

using test::cUnit;

// Where the west map's postcode finder puts its one postcode, "AB1" with the trailing characters "AB".
constexpr test::Point_t cFinderAt{0x80000 * cUnit, 0x40000 * cUnit};

// The family index of the reader's tests over the installed maps 100 and 200, with finders of their own: finder 1
// in state 2 (North) or country 3 (Borea), finder 2 in state 3 (South) or country 1 (Alba), each named by its own
// record, finder 3 in no region, finder 4 at an entry the map lacks.
void WithFinders(test::IndexModel_t& index, test::MapModel_t& west, bool countries) {
    index = test::FamilyIndex();
    index.maps = {100, 200, 300};  // As many as the family's, for the widths of its records.
    index.finderPlaces.flags = (countries ? 0x20 : 0) | 0x3;
    index.finderPlaces.records = {{1, 0, countries ? 3u : 2u}, {1, 0, countries ? 1u : 3u}, {1, 0, 0}, {1, 5, 2}};
    index.finders.flags = 0;
    index.finders.records = {{0, 0, "", 0}, {1, 0, "", 0}, {2, 0, "", 0}, {3, 0, "", 0}};
    west.lblLength = 346;
    west.postcodes = {"AB1"};
    west.finderFlags = 2 << 3;
    west.postcodeFinders = {{false, 1, false, {test::FinderPostcode_t{{1, 2}, cFinderAt}}}};
}

TEST(DirectoryAddress, APostalCodeFinderEntryWithItsRegionAndMap) {
    for (bool const countries : {false, true}) {
        test::InFreshProcess([countries] {
            test::Install({}, 24, [&](test::IndexModel_t& index, test::MapModel_t& west) {
                WithFinders(index, west, countries);
            });
            MapDirectory_t const& directory = MapDirectory(std::uint16_t{7});
            ASSERT_TRUE(directory.IsOpen());
            struct {
                std::uint32_t finder;
                wchar_t const* region;
            } const cases[] = {
                {1, countries ? L", Borea" : L", North"},
                {2, countries ? L", Alba" : L", South"},
                {3, L""},  // No region carries the reference: still found.
            };
            for (auto const& c : cases) {
                EuroPostalCodePosition_t position;
                position.region = L"stale";
                ASSERT_TRUE(directory.FindEuroPostalCodePosition(c.finder, position)) << c.finder;
                EXPECT_EQ(position.latitude, cFinderAt.lat);
                EXPECT_EQ(position.longitude, cFinderAt.lon);
                EXPECT_FALSE(position.altitude.IsKnown());
                EXPECT_EQ(position.postalCode, L"AB1AB");
                EXPECT_EQ(position.region, c.region) << c.finder;
                EXPECT_EQ(position.productId, test::cInstalledA);
                EXPECT_TRUE(position.map.IsOpen());
                EXPECT_EQ(position.map.Id(), 100u);
            }
            EuroPostalCodePosition_t position;
            EXPECT_FALSE(directory.FindEuroPostalCodePosition(4, position));  // The map has no such entry.
            EXPECT_FALSE(directory.FindEuroPostalCodePosition(5, position));  // Nor the index such a finder.
            EXPECT_FALSE(directory.FindEuroPostalCodePosition(0, position));
        });
    }
}

TEST(DirectoryAddress, AFoundAddressMovesOffItsRoadToItsSide) {
    constexpr std::int32_t east = 1 << 30, northEast = 1 << 29;  // Headings, clockwise from north.
    constexpr std::int32_t top = geo::gcMaxLat, bottom = geo::gcMinLat;
    struct {
        scposn_type at;
        std::int32_t heading;
        bool side;
        scposn_type placed;
    } const cases[] = {
        {{1000, 1000}, 0, true, {1000, 1512}},  // North-bound: the flagged side lies east.
        {{1000, 1000}, 0, false, {1000, 488}},
        {{1000, 1000}, east, true, {488, 1000}},                    // East-bound: south.
        {{1000, 1000}, northEast, true, {1000 - 362, 1000 + 362}},  // 512 × cos 45° = 362.04.
        {{top - 100, 0}, east, false, {top, 0}},                    // Not past a pole,
        {{bottom + 10, 0}, east, true, {bottom, 0}},
        {{0, 0x7FFFFF00}, 0, true, {0, static_cast<std::int32_t>(0x80000100)}},  // but across 180°, both ways.
        {{0, static_cast<std::int32_t>(0x80000100)}, 0, false, {0, 0x7FFFFF00}},
    };
    for (auto const& c : cases) {
        scposn_type const placed = PlacedOffRoad(c.at, c.heading, c.side);
        EXPECT_EQ(placed.lat, c.placed.lat) << c.at.lat << " " << c.heading;
        EXPECT_EQ(placed.lon, c.placed.lon) << c.at.lon << " " << c.heading;
    }
}

constexpr char const* cStreet = "STREET 1";

// Two street names whose links meet at a node of the network.
std::pair<std::string, std::string> Crossing(test::NetworkModel_t const& network) {
    for (test::NetLink_t const& a : network.links) {
        for (test::NetLink_t const& b : network.links) {
            if (a.name == b.name || a.name.empty() || b.name.empty()) continue;
            for (std::uint32_t n : a.nodes) {
                if (std::find(b.nodes.begin(), b.nodes.end(), n) != b.nodes.end()) return {a.name, b.name};
            }
        }
    }
    return {};
}

// The west map replaced by a seeded address network of the same id, and an index whose streets, in name order, are
// STREET 1 and two streets that cross, all of the west map.
struct AddressInstalled_t {
    AddressInstalled_t() : network(test::AddressNetwork(4, 3, 31, 3)), files(test::WriteAddressMap(network, 1)) {
        test::Bytes_t& tre = files.subfiles.at(".TRE");
        for (int k = 0; k < 4; ++k) tre.at(116 + k) = static_cast<std::uint8_t>(100u >> (8 * k));  // The map id.
        crossing = Crossing(network);
        streets = {cStreet, crossing.first, crossing.second};
        std::sort(streets.begin(), streets.end());
        streets.erase(std::unique(streets.begin(), streets.end()), streets.end());
        installed = test::Install({}, 24, [&](test::IndexModel_t& index, test::MapModel_t&) {
            index.streets.flags = 0x1 | 0x20;
            for (std::string const& name : streets) {
                index.streets.records.push_back(
                    {.map = 1, .labelOffset = 0x800000 | files.labels.at(name), .label = name});
            }
        });
        for (auto const& [extension, bytes] : files.subfiles) {
            test::PutFile(
                installed.bundleA + L"Product1/00000100/00000100" + std::wstring(extension.begin(), extension.end()),
                bytes);
        }
    }
    // The street's record in the index.
    FoundStreet_t Street(std::string const& name) const {
        FoundStreet_t street;
        street.record =
            static_cast<std::uint32_t>(std::find(streets.begin(), streets.end(), name) - streets.begin() + 1);
        return street;
    }

    test::NetworkModel_t network;
    test::AddressMapFiles_t files;
    std::pair<std::string, std::string> crossing;
    std::vector<std::string> streets;
    test::Installed_t installed;
};

TEST(DirectoryAddress, AddressesAreTheRoadNetworksPlacedBesideTheirRoad) {
    test::InFreshProcess([] {
        AddressInstalled_t const fixture;
        MapDirectory_t const& directory = MapDirectory(std::uint16_t{7});
        ASSERT_TRUE(directory.IsOpen());
        FoundStreet_t const street = fixture.Street(cStreet);
        int compared = 0;
        for (wchar_t const* number : {L"7", L"12", L"1"}) {
            std::vector<MDB_mdr_ainfo_type> found;
            for (MDB_mdr_ainfo_type const& entry :
                 directory.FindAddresses(AddressCriteria_t(number, street, gcNoRecord, gcNoRecord, 1252, {}))) {
                found.push_back(entry);
            }
            // The search of the road network on the map alone, for the street's label.
            Map_t const map = OpenMdrMap(7, 100);
            std::string const text(number, number + std::wcslen(number));
            MDB_dsrd_adr_type request;
            request.text = text.c_str();
            request.lbl_id = fixture.files.labels.at(cStreet);
            std::vector<MDB_ainfo_type> oneMap(150);
            MDB_uline_type line;
            ASSERT_EQ(MDB_adr_srch(map.WorkArea(), &request, &line, 257, oneMap.data(), 150, 0, nullptr, 0), 0);
            std::vector<MDB_ainfo_type> expected;
            for (MDB_ainfo_type const& entry : oneMap) {
                if (entry.num < 0) break;
                expected.push_back(entry);
            }
            ASSERT_EQ(found.size(), expected.size()) << text;
            for (std::size_t i = 0; i < found.size(); ++i) {
                MDB_ainfo_type const& want = expected[i];
                SCOPED_TRACE(text + " result " + std::to_string(i));
                EXPECT_EQ(found[i].map_rnum, 1u);
                EXPECT_EQ(found[i].ainfo.num, want.num);
                EXPECT_EQ(found[i].ainfo.lnk, want.lnk);
                EXPECT_EQ(found[i].ainfo.rng, want.rng);
                EXPECT_EQ(found[i].ainfo.side, want.side);
                // 512 semicircles off the road, to the number's side, by the heading of the road there.
                mdb_extract_adr_type extraction;
                extraction.lnk = want.lnk;
                extraction.extract = {want.dist, want.rng, want.lbl_ndx, 0, want.aux_ndx};
                MDB_nrst_adrs_type there;
                MDB_uline_type scratch;
                ASSERT_EQ(mdb_extract_adr(map.WorkArea(), &scratch, 257, 0, &extraction, &there), 0);
                double const angle =
                    there.heading * std::numbers::pi / 2147483648.0 + (want.side ? 1 : -1) * std::numbers::pi / 2;
                EXPECT_EQ(found[i].ainfo.pos.lat, want.pos.lat + static_cast<std::int32_t>(512 * std::cos(angle)));
                EXPECT_EQ(found[i].ainfo.pos.lon, want.pos.lon + static_cast<std::int32_t>(512 * std::sin(angle)));
                ++compared;
            }
        }
        EXPECT_GT(compared, 3);
        // A progress callback that says stop ends the reader's search with 4: no result.
        directory.SetSearchProgressCallback([](std::uint8_t, std::uint8_t, void*) { return false; }, nullptr);
        auto const stopped = directory.FindAddresses(AddressCriteria_t(L"7", street, gcNoRecord, gcNoRecord, 1252, {}));
        EXPECT_EQ(stopped.begin(), stopped.end());
        directory.SetSearchProgressCallback(nullptr, nullptr);
    });
}

TEST(DirectoryAddress, IntersectionsAreTheRoadNetworks) {
    test::InFreshProcess([] {
        AddressInstalled_t const fixture;
        auto const& [a, b] = fixture.crossing;
        ASSERT_FALSE(a.empty());
        MapDirectory_t const& directory = MapDirectory(std::uint16_t{7});
        std::vector<MDB_mdr_iinfo_type> found;
        for (MDB_mdr_iinfo_type const& entry : directory.FindIntersections(
                 IntersectionCriteria_t(fixture.Street(a), fixture.Street(b), gcNoRecord, gcNoRecord, {}))) {
            found.push_back(entry);
        }
        // The search of the road network on the map alone.
        Map_t const map = OpenMdrMap(7, 100);
        MDB_dsrd_int_type wanted;
        wanted.lbl1 = fixture.files.labels.at(a);
        wanted.lbl2 = fixture.files.labels.at(b);
        wanted.exact = 3;  // The index names both streets exactly.
        std::vector<MDB_iinfo_type> oneMap(150);
        std::vector<MDB_uline_type> lines(2);
        std::vector<std::uint8_t> scratch(102400);
        ASSERT_EQ(MDB_intrsctn_srch(map.WorkArea(), &wanted, &lines[0], &lines[1], 257, oneMap.data(), 150,
                                    scratch.data(), static_cast<std::uint32_t>(scratch.size())),
                  0);
        std::vector<MDB_iinfo_type> expected;
        for (MDB_iinfo_type const& entry : oneMap) {
            if (entry.key == 0xFF) break;
            expected.push_back(entry);
        }
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            MDB_iinfo_type const& got = found[i].iinfo;
            EXPECT_EQ(found[i].map_rnum, 1u);
            EXPECT_EQ((std::vector<std::uint32_t>{got.lbl_a, got.lnk_a, got.lbl_b, got.lnk_b, got.key}),
                      (std::vector<std::uint32_t>{expected[i].lbl_a, expected[i].lnk_a, expected[i].lbl_b,
                                                  expected[i].lnk_b, expected[i].key}))
                << i;
            EXPECT_EQ(got.pos, expected[i].pos) << i;
        }
        // A street in no map: no search, no result.
        FoundStreet_t nowhere;
        nowhere.record = 9;
        auto const none =
            directory.FindIntersections(IntersectionCriteria_t(nowhere, fixture.Street(b), gcNoRecord, gcNoRecord, {}));
        EXPECT_EQ(none.begin(), none.end());
    });
}

}  // namespace
}  // namespace mpl
