#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "Test_Srt.h"
#include "address/MDB_AddressSearch.h"
#include "address/MDB_NearestAddress.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "roads/MDB_LinkLabels.h"

namespace {

using test::AddressSide_t;
using test::NetworkModel_t;
using test::Point_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;
constexpr std::uint32_t cModelBits = 0x0DFFFFFF;  // The distance, the format and the exactness bits.
constexpr std::int32_t cNear = 24;                // Position units a rounded interpolation may stray.

// The model's map in one format, opened.
struct AddressMap_t : test::AddressMapFiles_t, test::OpenedFiles_t {
    AddressMap_t(NetworkModel_t const& network, int format)
        : AddressMapFiles_t(test::WriteAddressMap(network, format)), OpenedFiles_t(subfiles), model(network) {}

    std::vector<MDB_ainfo_type> Search(MDB_dsrd_adr_type const& dsrd, int* result, std::uint8_t whole = 0) {
        std::vector<MDB_ainfo_type> results(16);
        MDB_uline_type line;
        *result = MDB_adr_srch(&wa, &dsrd, &line, 256, results.data(), 16, whole, nullptr, 0);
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

    NetworkModel_t model;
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
        std::vector<Point_t> const line = m.model.links[link].Points(m.model.nodes);
        if (!m.model.links[link].address) {
            // No address data: no number, at the middle of the first interval.
            EXPECT_EQ(r.num, 0);
            EXPECT_EQ(r.key, 0x3EFFFFFFu);
            std::vector<Point_t> const first = test::Intervals(m.model, link).at(0);
            EXPECT_TRUE(Near(r.pos, test::PointAlong(first, line, test::IntervalLength(first, line) / 2)));
            continue;
        }
        AddressSide_t const& side = SideOf(m.model, link, r);
        auto const [key, num] = ModelKey(side, v);
        EXPECT_EQ(r.num, num);
        EXPECT_EQ(r.key & cModelBits, key & cModelBits) << std::hex << r.key;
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
        // With a zone list asked for, its cities stand for the city list's.
        test::NetAddress_t const& address = *m.model.links[link].address;
        if (!address.zones.empty()) {
            request.extract.zone_ndx = 1;
            ASSERT_EQ(mdb_extract_adr(&m.wa, &scratch, 256, 0, &request, &answer), 0);
            test::AddressPair_t const zone = address.zones[0].cities.at(r.rng);
            EXPECT_EQ(answer.city1, zone.first);
            EXPECT_EQ(answer.city2, zone.second);
        }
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
                auto const search = [&](std::int32_t v, MDB_dsrd_adr_type dsrd, char const* what,
                                        std::uint8_t whole = 0) {
                    std::string const text = std::to_string(v);
                    dsrd.text = text.c_str();
                    if (dsrd.lnk_cnt == 0) dsrd.lbl_id = label;
                    int status = -1;
                    std::vector<MDB_ainfo_type> const results = m.Search(dsrd, &status, whole);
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
                // The same by the whole street name.
                found = ours(search(inside, {}, "whole", 1));
                ASSERT_TRUE(found.has_value());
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

    // A side without a city has state and country 0, and 0 names no region.
    for (std::uint8_t const kind : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
        MDB_csc_type const none{0, kind};
        for (std::uint32_t link = 0; link < model.links.size(); link += 7) {
            int status = -1;
            EXPECT_TRUE(
                m.Search({.text = "10", .lbl_id = m.labels.at(model.links[link].name), .csc = &none, .csc_cnt = 1},
                         &status)
                    .empty());
            EXPECT_EQ(status, 0);
        }
    }
}

TEST(AddressSearch, ContinuationLinksAndTheLocalName) {
    NetworkModel_t model = test::AddressNetwork(3, 3, 3);
    std::uint32_t first = 0;
    while (!model.links[first].address) ++first;
    std::uint32_t const second = first + 1;
    model.links[first].address->continuation = second;
    for (int format : {1, 2}) {
        AddressMap_t m(model, format);
        ASSERT_EQ(m.status, 0);
        MDB_ulnk_hdr_type hdr{};
        hdr.lnk_id = m.net.linkIds[first];
        ASSERT_EQ(MDB_get_lnk_hdr(&m.wa, &hdr, 0, nullptr, 0), 0);
        mdb_uadr_hdr_type adr;
        ASSERT_EQ(mdb_get_adr_hdr(&m.wa, &hdr, &adr, nullptr), 0);
        EXPECT_EQ(adr.nxt_lnk_id, m.net.linkIds[second]) << format;
        // The nearest mode's local name follows the continuation to a link with a local-name mark; neither has one,
        // so the start link stays in effect.
        std::uint32_t link = hdr.lnk_id, label = 0;
        std::uint8_t slot = 9;
        ASSERT_EQ(mdb_get_local_name(&m.wa, &link, &label, &slot, 1, 0), 0);
        EXPECT_EQ(link, m.net.linkIds[first]) << format;
        EXPECT_EQ(label, m.labels.at(model.links[first].name));
        mdb_extract_adr_type request;
        request.lnk = hdr.lnk_id;
        Point_t const at = model.nodes[model.links[first].nodes[0]].at;
        request.nearest.pos = {at.lat, at.lon};
        MDB_nrst_adrs_type answer;
        MDB_uline_type line;
        ASSERT_EQ(mdb_extract_adr(&m.wa, &line, 64, 1, &request, &answer), 0);
        EXPECT_EQ(request.lnk, m.net.linkIds[first]);
        EXPECT_EQ(answer.rng, 0);
        EXPECT_EQ(answer.dist, 0);
    }
}

// In nearest mode a link whose continuation carries the local name gives that link's address: at the point of the
// continuation nearest to the one asked for, on its own line and segment.
//
//          c ------ d
//          |        |     the first link from a to b; its continuation from b by way of d and c to e
//  a ----- e        b
//  a ---------------b     (e lies above the middle of the first link)
TEST(AddressAtAPoint, AFollowedContinuationGivesItsOwnSegment) {
    NetworkModel_t model;
    Point_t const a{0x0F800000, 0x07800000};
    auto const at = [&](std::int32_t east, std::int32_t north) { return Point_t{a.lat + north, a.lon + east}; };
    std::int32_t const step = 256 * 64;
    for (Point_t p : {a, at(2 * step, 0), at(step, step / 2)}) model.nodes.push_back({p});
    test::NetLink_t first, second;
    first.nodes = {0, 1};
    first.name = "FIRST ST";
    second.nodes = {1, 2};
    second.shapes = {{at(2 * step, step), at(step, step)}};
    second.name = "SECOND ST";
    second.localName = true;
    test::NetAddress_t address;
    address.ranges = {{{AddressSide_t{2, 40, 1}, AddressSide_t{1, 39, 2}}}};
    first.address = address;
    first.address->continuation = 1;
    second.address = address;
    second.address->ranges = {{{AddressSide_t{100, 200, 1}, AddressSide_t{101, 201, 2}}}};
    model.links = {first, second};
    AddressMap_t m(model, 2);
    ASSERT_EQ(m.status, 0);
    mdb_extract_adr_type request;
    request.lnk = m.net.linkIds[0];
    Point_t const middle = at(step, 0);
    request.nearest = {{middle.lat, middle.lon}, 0, 0, 0};
    MDB_nrst_adrs_type answer;
    MDB_uline_type line;
    ASSERT_EQ(mdb_extract_adr(&m.wa, &line, 64, 1, &request, &answer), 0);
    EXPECT_EQ(request.lnk, m.net.linkIds[1]);
    // The continuation's nearest point is its end e, at the end of its last segment, from c.
    EXPECT_EQ(request.nearest.line_ndx, 0u);
    EXPECT_EQ(request.nearest.pt_ndx, 2u);
    Point_t const e = model.nodes[2].at, c = at(step, step);
    EXPECT_TRUE(Near(answer.pos, e, 2));
    EXPECT_TRUE(Near(answer.seg_start, c, 2));
    EXPECT_NEAR(answer.dist, answer.ivl_len, 2);
    EXPECT_EQ(answer.num1, 200);
    EXPECT_EQ(answer.lbl1, m.labels.at("SECOND ST"));
}

// Street names in parts under a collation: a refined search ranks the links whose whole name equals the wanted one
// (at the primary level) above the other links of the same street body.
TEST(AddressSearch, RefinementRanksTheWholeNameFirst) {
    NetworkModel_t model = test::AddressNetwork(2, 2, 9);
    char const* const names[] = {"MAIN\x1fST", "Main\x1fSt", "MAIN\037AVE", "OAK\x1fST"};  // 037 is 0x1f.
    for (std::size_t i = 0; i < model.links.size(); ++i) model.links[i].name = names[i];
    test::AddressMapFiles_t files = test::WriteAddressMap(model, 1);
    test::Bytes_t& lbl = files.subfiles[".LBL"];
    lbl[192] |= 1;                                              // Street names are stored in parts,
    lbl[172] = 7, lbl[173] = 0, lbl[174] = 2, lbl[175] = 0x80;  // by the Western table's sort ids.
    test::MemoryMapsDatabase_t database;
    for (auto const& [extension, bytes] : files.subfiles) {
        database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    database.Add(L"WEST.SRT", test::SrtFile_t{{test::WesternTable()}, {}}.Bytes());
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    ASSERT_EQ(MDB_open(&wa, "M", "WEST", handle), 0);
    for (std::uint8_t const refine : {std::uint8_t{0}, std::uint8_t{1}}) {
        MDB_dsrd_adr_type const dsrd{.text = "1", .lbl_id = files.labels.at(names[0]), .refine = refine};
        std::vector<MDB_ainfo_type> results(8);
        MDB_uline_type line;
        ASSERT_EQ(MDB_adr_srch(&wa, &dsrd, &line, 256, results.data(), 8, 0, nullptr, 0), 0);
        std::set<std::uint32_t> seen;
        for (MDB_ainfo_type const& r : results) {
            if (r.num < 0) break;
            std::uint32_t link = 0;
            while (files.net.linkIds[link] != r.lnk) ++link;
            seen.insert(link);
            bool const whole = link < 2;
            EXPECT_EQ((r.key & MDB_ADR_KEY_UNREFINED) == 0, refine && whole) << link;
        }
        EXPECT_EQ(seen, (std::set<std::uint32_t>{0, 1, 2})) << int{refine};  // The street body's run.
    }
    MDB_close(&wa);
}

// A link of one line along a parallel with a repeated point: the walks measure the segment of length 0 as nothing,
// and a point on it takes the heading of the next segment that has a length.
TEST(AddressAtAPoint, SegmentsOfLengthZero) {
    NetworkModel_t model = test::AddressNetwork(2, 1, 1);
    test::NetLink_t& link = model.links[0];
    Point_t const a = model.nodes[link.nodes[0]].at, b = model.nodes[link.nodes[1]].at;
    ASSERT_EQ(a.lat, b.lat);
    Point_t const mid{a.lat, a.lon + 3 * 256};
    link.shapes = {{mid, mid}};
    link.numberNodes = {};
    test::NetAddress_t address;
    address.ranges = {{{AddressSide_t{2, 40, 1}, AddressSide_t{41, 1, 2}}}};
    address.cities = {{1, 2}};
    link.address = address;
    AddressMap_t m(model, 1);
    ASSERT_EQ(m.status, 0);
    mdb_extract_adr_type request;
    request.lnk = m.net.linkIds[0];
    request.nearest = {{mid.lat, mid.lon}, 0, 1, 0};  // On the segment from the point to its repeat.
    MDB_nrst_adrs_type answer;
    MDB_uline_type line;
    ASSERT_EQ(mdb_extract_adr(&m.wa, &line, 64, 1, &request, &answer), 0);
    EXPECT_EQ(answer.heading, (1 << 30) + 1);  // East, from the next segment.
    EXPECT_EQ(answer.seg_start, (scposn_type{mid.lat, mid.lon}));
    EXPECT_EQ(answer.seg_end, (scposn_type{b.lat, b.lon}));
    double const length = test::IntervalLength(link.Points(model.nodes), link.Points(model.nodes));
    EXPECT_NEAR(answer.ivl_len, length, 2);
    EXPECT_NEAR(answer.dist, length * 3 / 8, 2);
    EXPECT_EQ(answer.num1, 2 + 2 * static_cast<std::int32_t>(std::lround(19.0 * answer.dist / answer.ivl_len)));
    EXPECT_EQ(answer.city1, 1);
    EXPECT_EQ(answer.city2, 2);
    // The address search places numbers across it.
    for (std::int32_t v : {2, 16, 40}) {
        std::string const text = std::to_string(v);
        std::vector<MDB_ainfo_type> results(2);
        MDB_dsrd_adr_type const dsrd{.text = text.c_str(), .lbl_id = cNone, .lnks = &request.lnk, .lnk_cnt = 1};
        ASSERT_EQ(MDB_adr_srch(&m.wa, &dsrd, &line, 64, results.data(), 2, 0, nullptr, 0), 0);
        ASSERT_EQ(results[0].num, v);
        Point_t const expected{a.lat, static_cast<std::int32_t>(a.lon + std::lround((b.lon - a.lon) * (v - 2) / 38.0))};
        EXPECT_TRUE(Near(results[0].pos, expected, 4)) << v;
    }
    // Nothing there: a link of all ones, and a line of no link.
    request.lnk = cNone;
    EXPECT_EQ(mdb_extract_adr(&m.wa, &line, 64, 1, &request, &answer), 3);
    EXPECT_EQ(answer.city1, -1);
    line.values.link_id = cNone;
    MDB_nrst_linfo_type nearest;
    answer.num1 = 5;
    EXPECT_EQ(MDB_get_nrst_adr(&m.wa, &line, 64, &nearest, &answer), 3);
    EXPECT_EQ(answer.num1, 0);
    EXPECT_EQ(answer.lbl1, cNone);
}

// The nearest-line search gives the address at its point on the nearest line when asked, and clears it where the
// link has no numbers.
TEST_P(AddressOracle, NearestLinesGiveTheAddressOfTheNearestLine) {
    AddressMap_t m(test::AddressNetwork(6, 5, 13), GetParam());
    ASSERT_EQ(m.status, 0);
    int withNumbers = 0, without = 0;
    for (std::uint32_t link = 0; link < m.model.links.size(); ++link) {
        std::vector<Point_t> const line = m.model.links[link].Points(m.model.nodes);
        scposn_type const position{line[0].lat / 2 + line[1].lat / 2, line[0].lon / 2 + line[1].lon / 2};
        MDB_set_srch_bbox(&m.wa, &position, 0x2000, 0);
        MDB_uline_type nearestLine;
        MDB_nrst_linfo_type nearest[2];
        MDB_nrst_adrs_type address;
        address.num1 = 99;
        ASSERT_EQ(MDB_get_nrst_lines(&m.wa, &position, &nearestLine, 257, nearest, 2, &address), 0) << link;
        EXPECT_LE(nearest[0].distance, 2u);  // The midpoint, rounded.
        std::uint32_t const found = m.LinkOf(nearest[0].link);
        MDB_uline_type scratch;
        scratch.values.link_id = nearest[0].link;
        MDB_nrst_adrs_type expected;
        int const status = MDB_get_nrst_adr(&m.wa, &scratch, 257, &nearest[0], &expected);
        ASSERT_TRUE(status == 0 || status == 3) << link;
        if (status == 3) expected = MDB_nrst_adrs_type{};
        auto const fields = [](MDB_nrst_adrs_type const& a) {
            return std::tuple(a.dist, a.pos.lat, a.pos.lon, a.heading, a.rng, a.num1, a.city1, a.pcode1, a.lbl1, a.num2,
                              a.city2, a.pcode2, a.lbl2);
        };
        EXPECT_EQ(fields(address), fields(expected)) << link;
        (m.model.links[found].address && address.lbl1 != cNone ? withNumbers : without) += 1;
    }
    EXPECT_GT(withNumbers, 0);
    EXPECT_GT(without, 0);
}

TEST(AddressSearch, CityCacheTakesAnEntryWhileOneMoreFits) {
    AddressMap_t m(test::AddressNetwork(8, 8, 5), 1);
    ASSERT_EQ(m.status, 0);
    // A street with a postcode, searched by it, so that its candidates' cities are recorded.
    std::uint32_t link = 0;
    while (!m.model.links[link].address || m.model.links[link].address->postcodes[0].first < 1 ||
           m.model.links[link].address->ranges[0].sides[0].parity == 0)
        ++link;
    test::NetAddress_t const& a = *m.model.links[link].address;
    std::string const text = std::to_string(a.ranges[0].sides[0].first);
    MDB_dsrd_adr_type const dsrd{
        .text = text.c_str(), .lbl_id = m.labels.at(m.model.links[link].name), .pcode = a.postcodes[0].first};
    std::uint32_t const id = m.wa.values.map_id;
    for (std::uint32_t length : {17u, 12u}) {
        std::uint32_t cache[5] = {id, 0x7FFFFFF0, 0, 0, 0xABCD};
        std::vector<MDB_ainfo_type> results(4);
        MDB_uline_type line;
        ASSERT_EQ(MDB_adr_srch(&m.wa, &dsrd, &line, 256, results.data(), 4, 0, cache, length), 0);
        ASSERT_GE(results[0].num, 0);
        EXPECT_EQ(cache[4], 0xABCDu);
        if (length == 12) {
            EXPECT_EQ(cache[2], 0u);
            continue;
        }
        std::uint32_t const city = results[0].city;
        std::uint32_t const added[2] = {id, city};
        bool const before = city < 0x7FFFFFF0;
        EXPECT_EQ(cache[before ? 0 : 2], added[0]);
        EXPECT_EQ(cache[before ? 1 : 3], added[1]);
        EXPECT_EQ(cache[before ? 3 : 1], 0x7FFFFFF0u);
    }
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
            if (l.shapes.empty()) {
                bool const east = line.front().lat == line.back().lat;
                EXPECT_EQ(answer.heading, east ? (1 << 30) + 1 : 0);  // North gives 0, due east 2^30 + 1.
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, AddressOracle, ::testing::Values(1, 2));

}  // namespace

namespace {

// One side as dtrmn_adr_skey reads it.
MDB_ainfo_type SideOfRange(std::int32_t lo, std::int32_t hi, std::uint8_t par, std::uint8_t fmt = 0) {
    MDB_ainfo_type side;
    side.lo = lo, side.hi = hi, side.par = par, side.fmt = fmt;
    return side;
}

TEST(AddressKey, DistanceParityAndFormat) {
    constexpr std::uint32_t inexact = MDB_ADR_KEY_INEXACT;  // Bit 25 is checked below.
    struct Case_t {
        MDB_ainfo_type side;
        mdb_adr_fmt_nmbr_type wanted;
        std::uint32_t key;  // Bits 0-27 but 25.
        std::int32_t num;
    } const cases[] = {
        // Side 1 100-198 even, side 2 101-199 odd.
        {SideOfRange(100, 198, 1), {0, 124}, 0, 124},
        {SideOfRange(101, 199, 2), {0, 125}, 0, 125},
        {SideOfRange(100, 198, 1), {0, 125}, inexact | 1, 124},
        {SideOfRange(100, 198, 1), {0, 250}, inexact | 52, 198},
        {SideOfRange(101, 199, 2), {0, 250}, inexact | 51, 199},
        {SideOfRange(199, 101, 2), {0, 50}, inexact | 51, 101},  // Written downwards.
        {SideOfRange(100, 198, 3), {0, 125}, 0, 125},
        {SideOfRange(2, 8, 2), {0, 0}, inexact | 2, 2},
        {SideOfRange(-8, 8, 1), {0, -3}, inexact | 1, -3},  // The wrong parity at or below 0 keeps the number.
        // No numbers: parity 0, or both ends 0.
        {SideOfRange(100, 198, 0), {0, 124}, 0xFFFFFF | MDB_ADR_KEY_FORMAT | inexact, 0},
        {SideOfRange(0, 0, 1), {0, 124}, 0xFFFFFF | MDB_ADR_KEY_FORMAT | inexact, 0},
        // A far number: the distance stops at 0xFFFFFF and leaves the flag bits alone.
        {SideOfRange(1, 3, 2), {0, 0x7FFFFFFF}, inexact | 0xFFFFFF, 3},
        {SideOfRange(0x7FFFFF00, 0x7FFFFFFE, 1), {0, 1}, inexact | 0xFFFFFF, 0x7FFFFF00},
        // Formats: the compass variant of kinds 5 to 10 alone, or any other difference.
        {SideOfRange(10, 20, 3, 0x05), {0x25, 12}, MDB_ADR_KEY_COMPASS, 12},
        {SideOfRange(10, 20, 3, 0x0A), {0x2A, 12}, MDB_ADR_KEY_COMPASS, 12},
        {SideOfRange(10, 20, 3, 0x0B), {0x2B, 12}, MDB_ADR_KEY_FORMAT, 12},
        {SideOfRange(10, 20, 3, 0x05), {0x45, 12}, MDB_ADR_KEY_FORMAT, 12},
        {SideOfRange(10, 20, 3, 0x01), {0, 30}, MDB_ADR_KEY_FORMAT | inexact | 10, 20},
    };
    MDB_dsrd_adr_type const dsrd;
    for (Case_t const& c : cases) {
        MDB_ainfo_type side = c.side;
        dtrmn_adr_skey(&side, &c.wanted, 1, &dsrd, false, false);
        EXPECT_EQ(side.key & cModelBits, c.key) << &c - cases;
        EXPECT_EQ(side.num, c.num) << &c - cases;
        // Without refinement, region or postcode the bits above are set.
        EXPECT_EQ(side.key >> 28, 3u) << &c - cases;
        EXPECT_NE(side.key & MDB_ADR_KEY_UNREFINED, 0u) << &c - cases;
    }
}

TEST(AddressKey, BestCandidateAndTheBitsAbove) {
    // The earlier of equal candidates wins; a better later one replaces it.
    mdb_adr_fmt_nmbr_type const candidates[] = {{0x01, 12}, {0, 13}, {0, 12}};
    MDB_ainfo_type side = SideOfRange(10, 20, 1);
    side.pcode = 7;
    MDB_dsrd_adr_type dsrd;
    dsrd.refine = 1;
    dsrd.pcode = 7;
    dtrmn_adr_skey(&side, candidates, 3, &dsrd, true, true);
    EXPECT_EQ(side.key, 0u);
    EXPECT_EQ(side.num, 12);
    dsrd.pcode = 8;
    dtrmn_adr_skey(&side, candidates, 2, &dsrd, false, true);
    EXPECT_EQ(side.key, MDB_ADR_KEY_POSTCODE | MDB_ADR_KEY_UNREFINED | MDB_ADR_KEY_FORMAT);
    EXPECT_EQ(side.num, 12);
}

MDB_ainfo_type Entry(std::uint32_t key, std::uint32_t link, std::uint32_t label = 1) {
    MDB_ainfo_type e;
    e.num = 1, e.key = key, e.lnk = link, e.lbl_id = label, e.city = 5, e.pcode = 6;
    return e;
}

TEST(AddressResults, InsertionKeepsKeyOrderAndTheOrderFound) {
    std::vector<MDB_ainfo_type> results(3);
    auto const links = [&] {
        std::vector<std::uint32_t> out;
        for (MDB_ainfo_type const& r : results) out.push_back(r.num < 0 ? 0 : r.lnk);
        return out;
    };
    MDB_ainfo_type a = Entry(5, 1), b = Entry(5, 2), c = Entry(3, 3), d = Entry(9, 4);
    insert_ainfo(results.data(), 3, &a, 2, 0);
    insert_ainfo(results.data(), 3, &b, 0, 0);
    EXPECT_EQ(links(), (std::vector<std::uint32_t>{1, 2, 0}));
    EXPECT_EQ(results[0].rng, 2);
    insert_ainfo(results.data(), 3, &c, 0, 0);
    EXPECT_EQ(links(), (std::vector<std::uint32_t>{3, 1, 2}));
    insert_ainfo(results.data(), 3, &d, 0, 0);  // Not below the last.
    EXPECT_EQ(links(), (std::vector<std::uint32_t>{3, 1, 2}));
    // Pass 0 takes exact numbers only; a later pass no inexact one of a street, city and postcode that has an
    // exact one, but one of another postcode.
    std::vector<MDB_ainfo_type> two(2);
    MDB_ainfo_type exact = Entry(MDB_ADR_KEY_UNREFINED, 1), near = Entry(MDB_ADR_KEY_INEXACT | 1, 2);
    insert_ainfo(two.data(), 2, &near, 0, 0);
    EXPECT_LT(two[0].num, 0);
    insert_ainfo(two.data(), 2, &exact, 0, 0);
    insert_ainfo(two.data(), 2, &near, 0, 1);
    EXPECT_LT(two[1].num, 0);
    near.pcode = 9;
    insert_ainfo(two.data(), 2, &near, 0, 1);
    EXPECT_EQ(two[1].lnk, 2u);
}

TEST(AddressAtAPoint, EstimatedNumbers) {
    struct Case_t {
        std::int32_t start, end;
        std::uint8_t parity;
        std::int32_t length, d, number;
    } const cases[] = {
        {100, 120, 1, 1000, 500, 110}, {100, 120, 1, 1000, 0, 100}, {100, 120, 1, 1000, 1000, 120},
        {120, 100, 1, 1000, 250, 116}, {100, 120, 0, 1000, 500, 0}, {100, 120, 4, 1000, 500, 0},
        {101, 111, 2, 10, 3, 105},     {101, 111, 2, 10, 2, 103},   {10, 20, 3, 4, 1, 13},
        {120, 100, 2, 0, 7, 100},  // No length: the smaller end.
    };
    for (Case_t const& c : cases) {
        EXPECT_EQ(est_adr(c.start, c.end, c.parity, c.length, c.d), c.number) << &c - cases;
    }
}

}  // namespace

namespace {

// Every search of a map over damaged NET and NOD files: any status, no crash and no hang.
void SearchEverything(test::OpenedFiles_t& map, NetworkModel_t const& model, test::AddressMapFiles_t const& files) {
    MDB_uline_type line;
    std::vector<MDB_ainfo_type> results(4);
    for (std::uint32_t link = 0; link < model.links.size(); ++link) {
        std::uint32_t const id = files.net.linkIds[link];
        for (char const* text : {"7", "12", "1000"}) {
            MDB_csc_type const city{3, 1};
            MDB_dsrd_adr_type dsrd{.text = text, .lbl_id = files.labels.at(model.links[link].name)};
            if (link % 3 == 1) dsrd.csc = &city, dsrd.csc_cnt = 1;
            if (link % 3 == 2) dsrd.lbl_id = cNone, dsrd.lnks = &id, dsrd.lnk_cnt = 1;
            std::uint32_t cache[6] = {};
            MDB_adr_srch(&map.wa, &dsrd, &line, 64, results.data(), 4, link % 2, cache, sizeof cache);
            for (MDB_ainfo_type const& r : results) {
                if (r.num < 0) break;
                mdb_extract_adr_type request;
                request.lnk = r.lnk;
                request.extract = {r.dist, r.rng, r.lbl_ndx, 1, r.aux_ndx};
                MDB_nrst_adrs_type answer;
                mdb_extract_adr(&map.wa, &line, 64, 0, &request, &answer);
            }
        }
        Point_t const at = model.nodes[model.links[link].nodes[0]].at;
        MDB_nrst_linfo_type nearest;
        nearest.nearest = {at.lat, at.lon};
        line.values.link_id = id;
        MDB_nrst_adrs_type answer;
        MDB_get_nrst_adr(&map.wa, &line, 64, &nearest, &answer);
    }
}

TEST(AddressDamage, DamagedNetworkFilesAreSearchedSafely) {
    NetworkModel_t const model = test::AddressNetwork(3, 3, 3);
    for (int format : {1, 2}) {
        test::AddressMapFiles_t const files = test::WriteAddressMap(model, format);
        for (char const* extension : {".NET", ".NOD"}) {
            if (format == 1 && std::string(extension) == ".NOD") continue;
            int opened = 0;
            test::ForEachDamagedWithin(files.subfiles.at(extension), 200, test::cReaderBuffers,
                                       [&](test::Bytes_t const& damaged) {
                                           test::OpenedFiles_t map(files.subfiles, {{extension, damaged}});
                                           if (map.status != 0) return;
                                           ++opened;
                                           SearchEverything(map, model, files);
                                       });
            EXPECT_GT(opened, 50) << format << extension;
        }
    }
}

// A TRE subfile that fuzzing found, in place of the address map's own: the walk to a range's point fails after
// a segment of length 0 and leaves it past the points of the line read last, which the segment's end must not read.
TEST(AddressDamage, ASegmentLeftByAFailedWalk) {
    test::AddressMapFiles_t const files = test::WriteAddressMap(test::AddressNetwork(4, 4, 3), 2);
    test::Bytes_t const tre = test::Hex(
        "ca 00 'TALDEX TRE' 01 00 d5 07 03 04 05 06 07 00 00 10 00 00 08 00 00 0f 00 00 07 ca 00 00 00 04 00 00"
        " 00 ce 00*5 20 00*6 b8 00*4 0c 64 00 'TALDEX NET' 01 00 d6 07 05 06 00*13 65 6e 00*8 b8 00 00 23 00*5 03"
        " 00*5 54 00*25 04 00*49 18 01 00 00 00 80 0f 00 00 80 07 00 00 00 10 08 00 00 08 00 00 00 0f 00 00 00 07"
        " 00*8 04 00*8 'CITY 10' 00*4");
    test::OpenedFiles_t map(files.subfiles, {{".TRE", tre}});
    ASSERT_EQ(map.status, 0);
    for (std::uint32_t const link : files.net.linkIds) {
        for (std::uint16_t range = 0; range < 3; ++range) {
            for (std::uint8_t aux = 0; aux < 2; ++aux) {
                mdb_extract_adr_type request;
                request.lnk = link;
                request.extract = {range * 40, range, 0, aux, aux};
                MDB_nrst_adrs_type answer;
                MDB_uline_type line;
                (void)mdb_extract_adr(&map.wa, &line, 64, 0, &request, &answer);
            }
        }
    }
}

}  // namespace
