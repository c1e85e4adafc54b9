#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_AddressSearch.h"
#include "MDB_NearestAddress.h"
#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"

namespace {

using test::AddressSide_t;
using test::NetworkModel_t;
using test::Point_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;
constexpr std::uint32_t cModelBits = 0x0DFFFFFF;  // The distance, the format and the exactness bits.
constexpr std::int32_t cNear = 24;                // Position units a rounded interpolation may stray.

// The model's map in one format: its lines (number nodes marked), NET with address data and road index, and NOD.
struct AddressMapFiles_t {
    AddressMapFiles_t(NetworkModel_t const& network, int format) : model(network) {
        test::MapModel_t shell = test::NetworkMap(model);
        std::set<std::string> names;
        for (test::NetLink_t const& l : model.links) names.insert(l.name);
        shell.extraLabels.assign(names.begin(), names.end());
        labels = test::WriteMap(shell).labels;
        test::HuffmanCode_t const code = test::ShapeCodeOf(model, 24);
        test::NetFile_t file = test::NetOf(model, format, labels, code);
        if (format == 2) file.flags = 1u << 2;  // shape table 1
        net = test::WriteNet(file);
        test::NodOptions_t options{.format = format};
        options.linkOffsets = net.linkIds;
        nod = test::WriteNod(model, options);
        if (format == 2) {
            file.blockTable = test::LinkBlockTable(model, nod.layout, net.linkIds);
            file.blockWidth = 4;
            file.blockRecordSize = 4;
            net = test::WriteNet(file);
        }
        shell = test::NetworkMap(model, net.linkIds);
        shell.extraLabels.assign(names.begin(), names.end());
        if (format == 2) {
            shell.geometryCode = code;
            shell.rgnFlags = 2u << 1;  // table 1
        }
        subfiles = test::WriteMap(shell).subfiles;
        subfiles[".NOD"] = nod.bytes;
        subfiles[".NET"] = net.bytes;
    }
    NetworkModel_t model;
    std::map<std::string, std::uint32_t> labels;
    test::WrittenNet_t net;
    test::WrittenNod_t nod;
    std::map<std::string, test::Bytes_t> subfiles;
};

struct AddressMap_t : AddressMapFiles_t, test::OpenedFiles_t {
    AddressMap_t(NetworkModel_t const& network, int format)
        : AddressMapFiles_t(network, format), OpenedFiles_t(subfiles) {}

    std::vector<MDB_ainfo_type> Search(MDB_dsrd_adr_type const& dsrd, int* result, std::uint16_t count = 16) {
        std::vector<MDB_ainfo_type> results(count);
        MDB_uline_type line;
        *result = MDB_adr_srch(&wa, &dsrd, &line, 256, results.data(), count, 0, nullptr, 0);
        while (!results.empty() && results.back().num < 0) results.pop_back();
        return results;
    }
    // The model link of a link id.
    std::uint32_t LinkOf(std::uint32_t id) const {
        for (std::uint32_t i = 0; i < net.linkIds.size(); ++i) {
            if (net.linkIds[i] == id) return i;
        }
        return cNone;
    }
};

// The key bits 0-27 and the number a side gives the wanted plain number v, by the rules of the key.
std::pair<std::uint32_t, std::int32_t> ModelKey(AddressSide_t const& side, std::int32_t v) {
    std::uint32_t const format = side.format != 0 ? 1u << 26 : 0u;
    if (side.parity == 0) return {0xFFFFFF | 3u << 26, 0};
    std::int32_t const low = std::min(side.first, side.last), high = std::max(side.first, side.last);
    if (v < low) return {format | 1u << 27 | std::min<std::uint32_t>(low - v, 0xFFFFFF), low};
    if (v > high) return {format | 1u << 27 | std::min<std::uint32_t>(v - high, 0xFFFFFF), high};
    bool const even = v % 2 == 0;
    if (side.parity == 3 || (side.parity == 1) == even) return {format, v};
    return {format | 1u << 27 | 1u, v - 1};
}

// The side a result names in the model.
AddressSide_t const& SideOf(NetworkModel_t const& model, std::uint32_t link, MDB_ainfo_type const& r) {
    test::NetAddress_t const& a = *model.links.at(link).address;
    if (r.aux_ndx == 0) return a.ranges.at(r.rng).sides.at(r.side);
    return a.aux.at(r.rng).at(r.aux_ndx - 1u).sides.at(r.side);
}

bool Near(scposn_type const& p, Point_t const& q, std::int32_t slack = cNear) {
    return std::abs(static_cast<std::int64_t>(p.lat) - q.lat) <= slack &&
           std::abs(static_cast<std::int64_t>(p.lon) - q.lon) <= slack;
}

// Checks each result against the model: its number and key from its range, its position interpolated along its
// interval, the keys in order, and the address that extract mode finds from it.
void CheckResults(AddressMap_t& m, std::vector<MDB_ainfo_type> const& results, std::int32_t v,
                  std::string const& what) {
    for (std::size_t i = 0; i < results.size(); ++i) {
        MDB_ainfo_type const& r = results[i];
        SCOPED_TRACE(what + " result " + std::to_string(i));
        if (i > 0) {
            EXPECT_LE(results[i - 1].key, r.key);
        }
        std::uint32_t const link = m.LinkOf(r.lnk);
        ASSERT_NE(link, cNone);
        if (!m.model.links[link].address) {
            EXPECT_EQ(r.num, 0);
            continue;
        }
        AddressSide_t const& side = SideOf(m.model, link, r);
        auto const [key, num] = ModelKey(side, v);
        EXPECT_EQ(r.num, num);
        EXPECT_EQ(r.key & cModelBits, key & cModelBits) << std::hex << r.key;
        std::vector<Point_t> const line = m.model.links[link].Points(m.model.nodes);
        std::vector<Point_t> const interval = test::Intervals(m.model, link).at(r.rng);
        double const length = test::IntervalLength(interval, line);
        Point_t const expected = test::PointAlong(interval, line, test::DistanceOf(side, r.num, length));
        EXPECT_TRUE(Near(r.pos, expected))
            << r.pos.lat << "," << r.pos.lon << " " << expected.lat << "," << expected.lon;
        mdb_extract_adr_type request;
        request.lnk = r.lnk;
        request.extract = {r.dist, r.rng, r.lbl_ndx, 0, r.aux_ndx};
        MDB_nrst_adrs_type answer;
        MDB_uline_type scratch;
        ASSERT_EQ(mdb_extract_adr(&m.wa, &scratch, 256, 0, &request, &answer), 0);
        EXPECT_EQ(r.side == 0 ? answer.num1 : answer.num2, r.num);
        EXPECT_TRUE(Near(answer.pos, {r.pos.lat, r.pos.lon}, 4));
        EXPECT_EQ(answer.rng, r.rng);
    }
}

class AddressOracle : public ::testing::TestWithParam<int> {};

TEST_P(AddressOracle, SearchesAgreeWithTheModel) {
    AddressMap_t m(test::AddressNetwork(8, 8, 5), GetParam());
    ASSERT_EQ(m.status, 0);
    NetworkModel_t const& model = m.model;
    int checked = 0;
    for (std::uint32_t link = 0; link < model.links.size(); ++link) {
        test::NetLink_t const& l = model.links[link];
        if (!l.address) continue;
        std::uint32_t const label = m.labels.at(l.name);
        for (std::size_t k = 0; k < l.address->ranges.size(); ++k) {
            for (int s = 0; s < 2; ++s) {
                AddressSide_t const& side = l.address->ranges[k].sides[s];
                if (side.parity == 0) continue;
                std::int32_t const low = std::min(side.first, side.last), high = std::max(side.first, side.last);
                auto const search = [&](std::int32_t v, MDB_dsrd_adr_type dsrd, char const* what) {
                    std::string const text = std::to_string(v);
                    dsrd.text = text.c_str();
                    if (dsrd.lnk_cnt == 0) dsrd.lbl_id = label;
                    int status = -1;
                    std::vector<MDB_ainfo_type> const results = m.Search(dsrd, &status);
                    EXPECT_EQ(status, 0) << what;
                    CheckResults(m, results, v,
                                 std::string(what) + " " + std::to_string(link) + "/" + std::to_string(k) + "/" +
                                     std::to_string(s) + " " + text);
                    return results;
                };
                auto const ours = [&](std::vector<MDB_ainfo_type> const& results) -> std::optional<MDB_ainfo_type> {
                    for (MDB_ainfo_type const& r : results) {
                        if (r.lnk == m.net.linkIds[link]) return r;
                    }
                    return std::nullopt;
                };
                std::int32_t const inside = static_cast<std::int32_t>(test::NumberAt(side, 0.5));
                // Inside the range: the link offers an exact number.
                std::optional<MDB_ainfo_type> found = ours(search(inside, {}, "inside"));
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(found->key & (1u << 27), 0u);
                EXPECT_EQ(found->num, inside);
                // Beyond every range: the nearest end, inexact.
                std::vector<MDB_ainfo_type> const beyond = search(high + 5000, {}, "beyond");
                ASSERT_FALSE(beyond.empty());
                EXPECT_NE(beyond[0].key & (1u << 27), 0u);
                // The wrong parity.
                if (side.parity != 3 && high - low >= 2) search(low + 1, {}, "parity");
                // By explicit link: exact numbers only.
                std::uint32_t const explicitLink = m.net.linkIds[link];
                MDB_dsrd_adr_type byLink{.lbl_id = cNone, .lnks = &explicitLink, .lnk_cnt = 1};
                found = ours(search(inside, byLink, "explicit"));
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(found->num, inside);
                EXPECT_TRUE(search(high + 5000, byLink, "explicit beyond").empty());
                // Filters: the range's city (or its state) and postcode admit it; another city does not.
                std::int32_t const city = s == 0 ? l.address->cities.at(k).first : l.address->cities.at(k).second;
                std::int32_t const postcode =
                    s == 0 ? l.address->postcodes.at(k).first : l.address->postcodes.at(k).second;
                if (city > 0) {
                    MDB_csc_type const csc{static_cast<std::uint32_t>(city), 1};
                    found = ours(search(inside, {.csc = &csc, .csc_cnt = 1}, "city"));
                    ASSERT_TRUE(found.has_value());
                    EXPECT_EQ(found->key & (1u << 28), 0u);
                    MDB_csc_type const state{static_cast<std::uint32_t>(1 + city % 3), 2};
                    EXPECT_TRUE(ours(search(inside, {.csc = &state, .csc_cnt = 1}, "state")).has_value());
                }
                MDB_csc_type const nowhere{99, 1};
                EXPECT_TRUE(search(inside, {.csc = &nowhere, .csc_cnt = 1}, "nowhere").empty());
                if (postcode > 0) {
                    found = ours(search(inside, {.pcode = postcode}, "postcode"));
                    ASSERT_TRUE(found.has_value());
                    EXPECT_EQ(found->pcode, postcode);
                    EXPECT_EQ(found->key & (1u << 29), 0u);
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

// The main range, or the first auxiliary range of the interval with numbers on the side, that a point's side reads.
AddressSide_t const* NearestSide(test::NetAddress_t const& a, std::size_t k, int s) {
    if (a.ranges[k].sides[s].parity != 0) return &a.ranges[k].sides[s];
    if (a.aux.empty()) return nullptr;
    for (test::AddressRange_t const& r : a.aux[k]) {
        if (r.sides[s].parity != 0) return &r.sides[s];
    }
    return nullptr;
}

TEST_P(AddressOracle, NearestAddressGivesTheModelsNumbersOnBothSides) {
    AddressMap_t m(test::AddressNetwork(8, 8, 11), GetParam());
    ASSERT_EQ(m.status, 0);
    int checked = 0;
    for (std::uint32_t link = 0; link < m.model.links.size(); ++link) {
        test::NetLink_t const& l = m.model.links[link];
        if (!l.address) continue;
        std::vector<Point_t> const line = l.Points(m.model.nodes);
        std::vector<std::vector<Point_t>> const intervals = test::Intervals(m.model, link);
        for (std::size_t k = 0; k < intervals.size(); ++k) {
            double const length = test::IntervalLength(intervals[k], line);
            if (length < 64) continue;
            double const t = 0.3;
            Point_t const at = test::PointAlong(intervals[k], line, t * length);
            MDB_nrst_linfo_type nearest;
            nearest.nearest = {at.lat, at.lon};
            MDB_uline_type scratch;
            scratch.values.link_id = m.net.linkIds[link];
            MDB_nrst_adrs_type answer;
            ASSERT_EQ(MDB_get_nrst_adr(&m.wa, &scratch, 257, &nearest, &answer), 0) << link;
            SCOPED_TRACE(std::to_string(link) + "/" + std::to_string(k));
            EXPECT_EQ(answer.rng, k);
            EXPECT_TRUE(Near(answer.pos, at, 2));
            std::int32_t const numbers[2] = {answer.num1, answer.num2};
            std::int32_t const cities[2] = {answer.city1, answer.city2};
            std::int32_t const postcodes[2] = {answer.pcode1, answer.pcode2};
            for (int s = 0; s < 2; ++s) {
                AddressSide_t const* side = NearestSide(*l.address, k, s);
                if (side == nullptr) {
                    EXPECT_EQ(numbers[s], 0) << s;
                } else {
                    double const step = side->parity == 3 ? 1 : 2;
                    EXPECT_LE(std::abs(numbers[s] - test::NumberAt(*side, t)), step) << s;
                }
                std::int32_t const city = s == 0 ? l.address->cities[k].first : l.address->cities[k].second;
                std::int32_t const pcode = s == 0 ? l.address->postcodes[k].first : l.address->postcodes[k].second;
                EXPECT_EQ(cities[s], city) << s;
                EXPECT_EQ(postcodes[s], pcode) << s;
            }
            EXPECT_EQ(answer.lbl1, m.labels.at(l.name));
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, AddressOracle, ::testing::Values(1, 2));

}  // namespace
