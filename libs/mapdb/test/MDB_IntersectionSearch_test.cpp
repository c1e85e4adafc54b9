/*
 * Checks the search for places where two named streets meet against a brute-force scan of a small
 * model road network. Network_t builds the model, IntersectionMap_t writes it in one of two
 * formats and runs the search, and Meetings works out from the model's points which results must
 * come back and in what order. The two sides agree only if links are visited in road index order,
 * so LinksOf and AddSecondName must place the link with two names alike. Further tests narrow the
 * search by region or postcode, cancel it, and run it without a road index and over damaged files.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "address/MDB_Intersections.h"
#include "roads/MDB_LinkLines.h"

namespace {

using test::Bytes_t;
using test::NetworkModel_t;
using test::Point_t;

// Marks an empty result's link id, and is what LinkOf returns for an id the map does not have.
constexpr std::uint32_t cNone = 0xFFFFFFFF;
// Or'ed into the result count passed to the search, so the count itself must stay below this bit.
// Without it, only points that both links share count as meetings.
constexpr std::uint32_t cCrossings = 0x80000000;

// Zero when p lies on the line through from and to, and of opposite sign for points on opposite
// sides, which is what Crossing tests. From (0, 0) to (4, 4), a p with lon 4 and lat 0 gives 4 * 0
// - 4 * 4 = -16.
std::int64_t CrossOf(Point_t const& from, Point_t const& to, Point_t const& p) {
    // One operand is widened before each subtraction, since the difference of two 32-bit
    // coordinates may not fit in 32 bits.
    std::int64_t const dx = std::int64_t{to.lon} - from.lon, dy = std::int64_t{to.lat} - from.lat;
    std::int64_t const ex = std::int64_t{p.lon} - from.lon, ey = std::int64_t{p.lat} - from.lat;
    return dx * ey - dy * ex;
}

// Where segment p0-p1 crosses q0-q1 (none of them across the 180° meridian), rounded to 256. Shared ends other than
// p1 with q1 do not count.
std::optional<Point_t> Crossing(Point_t const& p0, Point_t const& p1, Point_t const& q0, Point_t const& q1) {
    // Segments whose boxes lie apart cannot meet. The side tests below rely on this for segments
    // on one line: there every cross product is 0, which apart() accepts however far away the
    // segments are.
    if (std::max(p0.lat, p1.lat) < std::min(q0.lat, q1.lat) || std::max(q0.lat, q1.lat) < std::min(p0.lat, p1.lat) ||
        std::max(p0.lon, p1.lon) < std::min(q0.lon, q1.lon) || std::max(q0.lon, q1.lon) < std::min(p0.lon, p1.lon)) {
        return std::nullopt;
    }
    // A point shared by both links would otherwise be met again by the segments on either side of
    // it. The pair p1 and q1 is let through here, but Meetings compares those two points before it
    // calls this.
    if (p0 == q0 || p0 == q1 || p1 == q0) return std::nullopt;
    std::int64_t const c1 = CrossOf(p0, p1, q0), c2 = CrossOf(p0, p1, q1);
    // Zero goes with either sign, so an end of one segment that lies on the other counts as a
    // crossing.
    auto const apart = [](std::int64_t a, std::int64_t b) { return (a <= 0 && b >= 0) || (a >= 0 && b <= 0); };
    // Both directions are needed: the first test alone would accept a Q that passes through the
    // line of P beyond P's ends.
    if (!apart(c1, c2) || !apart(CrossOf(q0, q1, p0), CrossOf(q0, q1, p1))) return std::nullopt;
    double const a = std::abs(static_cast<double>(c1)), b = std::abs(static_cast<double>(c2));
    // a and b are in proportion to the distances of q0 and q1 from P's line, so this is the share
    // of the way from q0 to q1: a = 300 and b = 100 put the crossing three quarters along. Both
    // are 0 when Q lies on that line, and then q0 is taken instead of dividing by zero.
    double const t = a + b == 0 ? 0 : a / (a + b);
    // To the nearest multiple of 256, halves upward: 384 gives floor(512 / 256) * 256 = 512. With
    // floor the same rule holds below zero, where -300 gives floor(-172 / 256) * 256 = -256.
    auto const round = [](double v) { return static_cast<std::int32_t>(std::floor((v + 128) / 256) * 256); };
    return Point_t{round(q0.lat + t * (static_cast<double>(q1.lat) - q0.lat)),
                   round(q0.lon + t * (static_cast<double>(q1.lon) - q0.lon))};
}

// The address network, a road that crosses it askew, and one link known by two names.
struct Network_t {
    // The new nodes and the new road go behind the model's own, so existing node and link numbers
    // stay valid. The road is thus the last link, by which the first test recognises it.
    Network_t() : model(test::AddressNetwork(5, 4, 41, 3)) {
        // Offsets from the first node are multiples of 256, the grid to which Crossing rounds. In
        // latitude and longitude the road runs from (512, 1024) through (2304, 3072) to (5120,
        // 6656).
        std::int32_t const step = 256 * 8;
        Point_t const corner = model.nodes.front().at;
        std::uint32_t const first = static_cast<std::uint32_t>(model.nodes.size());
        model.nodes.push_back({{corner.lat + step / 4, corner.lon + step / 2}});
        model.nodes.push_back({{corner.lat + 2 * step + step / 2, corner.lon + 3 * step + step / 4}});
        test::NetLink_t cross;
        cross.nodes = {first, first + 1};
        cross.shapes = {{{corner.lat + step + step / 8, corner.lon + step + step / 2}}};
        cross.name = "CROSS RD";
        model.links.push_back(cross);
        twoNames = 1;  // A link of "STREET 0", also named as the street of link 3.
        second = model.links[3].name;
    }
    // The set drops repeats and sorts. The second name needs no entry of its own, as link 3
    // already carries it.
    std::vector<std::string> Names() const {
        std::set<std::string> names;
        for (test::NetLink_t const& l : model.links) names.insert(l.name);
        return {names.begin(), names.end()};
    }
    // A street's links in the order of its road index entries: the model's, then the link that carries it second.
    std::vector<std::uint32_t> LinksOf(std::string const& name) const {
        std::vector<std::uint32_t> links;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            if (model.links[l].name == name) links.push_back(l);
        }
        // AddSecondName puts the extra index entry behind the street's last one, so this link
        // comes last although its number is lower than link 3's.
        if (name == second) links.push_back(twoNames);
        return links;
    }
    // Looks at both names of the two-name link. Meetings uses this to recognise that link paired
    // with itself.
    bool Carries(std::uint32_t link, std::string const& name) const {
        return model.links[link].name == name || (link == twoNames && name == second);
    }

    NetworkModel_t model;
    // An index into model.links that AddSecondName also uses for the file's link lists, so both
    // must keep the same order.
    std::uint32_t twoNames;
    std::string second;
};

// Gives the two-name link its second label and a road index entry after the last of that street's run.
void AddSecondName(Network_t const& n, std::map<std::string, std::uint32_t> const& labels, test::NetFile_t& file) {
    test::NetLabel_t const label{.id = labels.at(n.second)};
    // The links are in one of two lists, depending on the format, and an empty format2 means the
    // classic one. The label is appended behind the link's own name, which puts it in slot 1.
    if (file.format2.empty()) {
        file.classic[n.twoNames].labels.push_back(label);
    } else {
        file.format2[n.twoNames].labels.push_back(label);
    }
    // Becomes one past the last entry of the street's run. With its entries at 4, 5 and 6 this is
    // 7: entry 6 is read below and the new one goes in before 7. It stays 0 for a street without
    // entries, and then at(after - 1) throws.
    std::size_t after = 0;
    for (std::size_t k = 0; k < file.streets.size(); ++k) {
        if (n.model.links[file.streets[k].link].name == n.second) after = k + 1;
    }
    test::StreetEntry_t entry = file.streets.at(after - 1);
    // The new entry repeats the one that the link has under its own name, so it leads to the same
    // link; just the label slot changes.
    for (test::StreetEntry_t const& e : file.streets) {
        if (e.link == n.twoNames) entry = e;
    }
    entry.label = 1;
    file.streets.insert(file.streets.begin() + static_cast<std::ptrdiff_t>(after), entry);
}

// One meeting as the search must report it. Street A is the one with more links. The slots say
// under which of a link's labels, 0 or 1, the street was found; city and postcode belong to link A
// and are -1 where it has none.
struct Expected_t {
    Point_t at;
    std::uint32_t a, b;  // Model links.
    std::uint8_t slotA, slotB;
    std::int32_t city, pcode;
};

// Meetings counts number nodes without looking at how many pairs there are, so it can ask for an
// interval past the end; that one has no value and gives -1.
std::int32_t SideOne(std::vector<test::AddressPair_t> const& pairs, std::uint32_t interval) {
    return interval < pairs.size() ? pairs[interval].first : -1;
}

// The meetings of two streets as the search must find them without region or postcode, one per position, the first
// found kept: street A's links (the street with more) in index order, then street B's, then A's points, each with the
// first point of B that it shares or, with crossings, whose segment its segment crosses.
std::vector<Expected_t> Meetings(Network_t const& n, std::string const& s1, std::string const& s2, bool crossings,
                                 bool* swapped) {
    // Equal counts leave the streets in the order asked for, as the swap needs strictly more links
    // in the second.
    std::vector<std::uint32_t> a = n.LinksOf(s1), b = n.LinksOf(s2);
    *swapped = b.size() > a.size();
    // The names must be swapped along with the lists, because Carries and the slots below go by
    // the name of each side.
    std::string nameA = s1, nameB = s2;
    if (*swapped) std::swap(a, b), std::swap(nameA, nameB);
    std::vector<Expected_t> found;
    for (std::uint32_t la : a) {
        for (std::uint32_t lb : b) {
            // Both conditions hold only when la and lb are the one link with two names. Without
            // the skip it would meet itself at each of its points.
            if (n.Carries(la, nameB) && n.Carries(lb, nameA)) continue;
            test::NetLink_t const& linkA = n.model.links[la];
            std::vector<Point_t> const pa = linkA.Points(n.model.nodes), pb = n.model.links[lb].Points(n.model.nodes);
            std::vector<std::size_t> const nodes = linkA.NumberNodes();
            for (std::size_t i = 0; i < pa.size(); ++i) {
                std::optional<Point_t> at;
                bool shared = false;
                // Stops at the first hit, so a point of A gives at most one meeting with this
                // link. A segment of B crossed early on wins over a shared point further along.
                for (std::size_t j = 0; j < pb.size() && !at; ++j) {
                    if (pa[i] == pb[j]) {
                        at = pb[j], shared = true;
                    } else if (crossings && i > 0 && j > 0) {
                        // Point i closes the segment from i - 1, so the first point of either link
                        // can take part only by being shared.
                        at = Crossing(pa[i - 1], pa[i], pb[j - 1], pb[j]);
                    }
                }
                if (!at) continue;
                // The interval: the number nodes before the point; a shared number node opens the next one too, and
                // the earlier of the two gives the values.
                auto const before = static_cast<std::uint32_t>(
                    std::count_if(nodes.begin(), nodes.end(), [&](std::size_t k) { return k < i; }));
                (void)shared;
                // With number nodes at points 2 and 4, point 2 falls into interval 0, points 3 and
                // 4 into interval 1, and point 5 into interval 2.
                std::int32_t city = -1, pcode = -1;
                if (linkA.address) {
                    city = SideOne(linkA.address->cities, before);
                    pcode = SideOne(linkA.address->postcodes, before);
                }
                // Where two links of each street end at one node, four pairs of links share that
                // point. The first pair visited is kept, with its links, slots and city.
                bool const seen =
                    std::any_of(found.begin(), found.end(), [&](Expected_t const& e) { return e.at == *at; });
                if (seen) continue;
                // Slot 1 applies only when the link was reached through its second name; reached
                // through its own name, the same link has slot 0.
                std::uint8_t const slotA = la == n.twoNames && nameA == n.second ? 1 : 0;
                std::uint8_t const slotB = lb == n.twoNames && nameB == n.second ? 1 : 0;
                found.push_back({*at, la, lb, slotA, slotB, city, pcode});
            }
        }
    }
    return found;
}

// The network written in one format and opened; status must be 0 before a search. The callback
// receives the label numbers and the lists of links and streets, to which it adds the second name
// that Network_t keeps outside the model.
struct IntersectionMap_t : test::RoutedNetwork_t {
    IntersectionMap_t(Network_t const& n, int format)
        : RoutedNetwork_t(n.model, format,
                          [&](std::map<std::string, std::uint32_t> const& names, test::NetFile_t& file) {
                              AddSecondName(n, names, file);
                          }) {}

    // With a box cache for up to `cached` links of street B.
    std::vector<MDB_iinfo_type> Search(MDB_dsrd_int_type const& wanted, std::uint32_t flags, int* result,
                                       std::uint32_t cached = 8) {
        // Far below cCrossings, so the flag can share one argument with the count.
        std::uint32_t const count = 64;
        std::vector<MDB_iinfo_type> results(count);
        MDB_uline_type a, b;
        // Sixteen bytes for each link of street B, so 8 links make 128. With none, the search gets
        // a null pointer and a size of 0.
        std::vector<std::uint8_t> cache(16 * cached);
        *result = MDB_intrsctn_srch(&wa, &wanted, &a, &b, 200, results.data(), count | flags,
                                    cached ? cache.data() : nullptr, static_cast<std::uint32_t>(cache.size()));
        while (!results.empty() && results.back().key == 0xFF) results.pop_back();
        // Places left over carry key 0xFF and stand behind the meetings. Once they are cut off, a
        // search without meetings gives an empty vector.
        return results;
    }
    // Turns a result's link id back into an index of model.links, the form that Expected_t uses.
    std::uint32_t LinkOf(std::uint32_t id) const {
        for (std::uint32_t i = 0; i < net.linkIds.size(); ++i) {
            if (net.linkIds[i] == id) return i;
        }
        return cNone;
    }
};

// City numbers count from 1, and 0 or below means no city. A region is either a state number, also
// from 1, whose country is looked up, or, with bit 0x4000, a country number in the low 14 bits:
// 0x4002 gives state 0 and country 2.
std::pair<std::uint16_t, std::uint16_t> StateAndCountry(NetworkModel_t const& model, std::int32_t city) {
    if (city <= 0) return {0, 0};
    std::uint16_t const region = model.cities.at(static_cast<std::size_t>(city - 1)).region;
    if (region & 0x4000) return {0, static_cast<std::uint16_t>(region & 0x3FFF)};
    return {region, model.states.at(region - 1u).country};
}

// Every pair of streets, with and without crossings, against the scan of the model.
TEST(IntersectionSearch, EveryPairOfStreetsAgainstTheModel) {
    Network_t const n;
    std::vector<std::string> const names = n.Names();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        IntersectionMap_t map(n, format);
        ASSERT_EQ(map.status, 0);
        int meetings = 0, crossed = 0;
        for (std::string const& s1 : names) {
            // Each pair is asked in both orders, so the street with more links must become A
            // whether it is named first or second.
            for (std::string const& s2 : names) {
                if (s1 == s2) continue;
                for (std::uint32_t flags : {0u, cCrossings}) {
                    SCOPED_TRACE(testing::Message() << s1 << " / " << s2 << " " << flags);
                    bool swapped = false;
                    std::vector<Expected_t> const expected = Meetings(n, s1, s2, flags != 0, &swapped);
                    MDB_dsrd_int_type wanted;
                    wanted.lbl1 = map.labels.at(s1);
                    wanted.lbl2 = map.labels.at(s2);
                    // The running total varies the flags between searches. Bit 1 of exact clears
                    // bit 0 of the key and bit 0 clears bit 1, so exact 0, 1, 2 and 3 expect keys
                    // 7, 5, 6 and 4. The 4 stays in each, as no region list is given.
                    wanted.exact = static_cast<std::uint8_t>(meetings % 4);
                    int status = -1;
                    std::vector<MDB_iinfo_type> const results = map.Search(wanted, flags, &status);
                    ASSERT_EQ(status, 0);
                    // Must stop the test on a difference, because the loop below reads expected at
                    // the indexes of results.
                    ASSERT_EQ(results.size(), expected.size());
                    // Street A is the one with more links; each street's label is judged against its own.
                    std::uint8_t const key =
                        static_cast<std::uint8_t>(((wanted.exact & 2) ? 0 : 1) | ((wanted.exact & 1) ? 0 : 2) | 4);
                    for (std::size_t k = 0; k < results.size(); ++k) {
                        MDB_iinfo_type const& r = results[k];
                        Expected_t const& e = expected[k];
                        EXPECT_EQ((Point_t{r.pos.lat, r.pos.lon}), e.at) << k;
                        EXPECT_EQ(map.LinkOf(r.lnk_a), e.a) << k;
                        EXPECT_EQ(map.LinkOf(r.lnk_b), e.b) << k;
                        EXPECT_EQ(r.slot_a, e.slotA) << k;
                        EXPECT_EQ(r.slot_b, e.slotB) << k;
                        EXPECT_EQ(r.lbl_a, map.labels.at(swapped ? s2 : s1)) << k;
                        EXPECT_EQ(r.lbl_b, map.labels.at(swapped ? s1 : s2)) << k;
                        // The cast makes an id of 0xFFFFFFFF equal to the -1 that Meetings gives
                        // for no city.
                        EXPECT_EQ(static_cast<std::int32_t>(r.city), e.city) << k;
                        EXPECT_EQ(r.pcode, e.pcode) << k;
                        auto const [state, country] = StateAndCountry(n.model, e.city);
                        EXPECT_EQ(r.state, state) << k;
                        EXPECT_EQ(r.country, country) << k;
                        EXPECT_EQ(r.key, key) << k;
                        EXPECT_EQ(r.line_a, 0);
                        EXPECT_EQ(r.line_b, 0);
                        // A link open both ways must report 10, and a one-way link something else.
                        EXPECT_EQ(r.dir_a == 10, !n.model.links[e.a].oneWay) << k;
                        EXPECT_EQ(r.dir_b == 10, !n.model.links[e.b].oneWay) << k;
                    }
                    // A cache of one link or none finds the same.
                    for (std::uint32_t cached : {0u, 1u}) {
                        int again = -1;
                        std::vector<MDB_iinfo_type> const other = map.Search(wanted, flags, &again, cached);
                        ASSERT_EQ(again, 0);
                        ASSERT_EQ(other.size(), results.size());
                        for (std::size_t k = 0; k < other.size(); ++k) EXPECT_EQ(other[k].pos, results[k].pos);
                    }
                    meetings += static_cast<int>(results.size());
                    // Counted in the runs with crossings alone. The askew road is the last link of
                    // the model.
                    if (flags)
                        crossed +=
                            static_cast<int>(std::count_if(expected.begin(), expected.end(), [&](Expected_t const& e) {
                                return e.a == n.model.links.size() - 1 || e.b == n.model.links.size() - 1;
                            }));
                }
            }
        }
        // Keeps the test from passing on a network whose streets hardly meet.
        EXPECT_GT(meetings, 50);
        EXPECT_GT(crossed, 4);  // The askew road crosses the grid between its vertices.
    }
}

// The first city of a link's address data, or -1.
std::int32_t FirstCity(test::NetLink_t const& link) {
    if (!link.address) return -1;
    // A pair whose first value is 0 or less is passed over for a later one.
    for (test::AddressPair_t const& pair : link.address->cities) {
        if (pair.first > 0) return pair.first;
    }
    return -1;
}

// Either value of a pair will do here, unlike in SideOne, which reads the first alone.
bool HasPostcode(test::NetLink_t const& link, std::int32_t pcode) {
    if (!link.address) return false;
    return std::any_of(link.address->postcodes.begin(), link.address->postcodes.end(),
                       [&](test::AddressPair_t const& p) { return p.first == pcode || p.second == pcode; });
}

// With a region list, both links must lie in one of its regions and a meeting reports the city of the region that
// its point lies in; with a postcode, both links must have it. Each result's key says how well it matches.
TEST(IntersectionSearch, RegionsPostcodesAndKeys) {
    Network_t const n;
    std::vector<std::string> const names = n.Names();
    int regions = 0, postcodes = 0;
    for (int format : {1, 2}) {
        IntersectionMap_t map(n, format);
        ASSERT_EQ(map.status, 0);
        for (std::string const& s1 : names) {
            for (std::string const& s2 : names) {
                if (s1 == s2) continue;
                bool swapped = false;
                std::vector<Expected_t> const all = Meetings(n, s1, s2, true, &swapped);
                for (Expected_t const& e : all) {
                    // Street A's city is taken at the meeting itself, while for B the link's first
                    // city is enough: with both in the list, each link lies in a listed region.
                    std::int32_t const other = FirstCity(n.model.links[e.b]);
                    bool const byRegion = e.city > 0 && other > 0;
                    bool const byPostcode = e.pcode > 0 && HasPostcode(n.model.links[e.b], e.pcode);
                    // Kind 0 searches with a region list and kind 1 with a postcode. A meeting
                    // that lacks the data for one kind is skipped for that kind.
                    for (int kind : {0, 1}) {
                        if (kind == 0 ? !byRegion : !byPostcode) continue;
                        // For kind 1 the city may be -1, but the list is then not handed to the
                        // search. Both entries may name the same city.
                        MDB_csc_type const cities[2] = {{static_cast<std::uint32_t>(e.city), 1},
                                                        {static_cast<std::uint32_t>(other), 1}};
                        MDB_dsrd_int_type wanted;
                        wanted.lbl1 = map.labels.at(s1);
                        wanted.lbl2 = map.labels.at(s2);
                        // Both bits set clear bits 0 and 1 of the key, which leaves 4 for no
                        // matching region and 8 for another postcode.
                        wanted.exact = 3;
                        if (kind == 0) {
                            wanted.csc = cities;
                            wanted.csc_cnt = 2;
                        } else {
                            wanted.pcode = e.pcode;
                        }
                        int status = -1;
                        std::vector<MDB_iinfo_type> const results = map.Search(wanted, cCrossings, &status);
                        ASSERT_EQ(status, 0);
                        // Found by position, since results are ordered by key and not in the order
                        // of the scan.
                        auto const at = std::find_if(results.begin(), results.end(), [&](MDB_iinfo_type const& r) {
                            return (Point_t{r.pos.lat, r.pos.lon}) == e.at;
                        });
                        ASSERT_NE(at, results.end()) << s1 << " / " << s2 << " " << kind;
                        EXPECT_EQ(at->key, kind == 0 ? 0 : 4);  // Without a region list no region matches.
                        for (std::size_t k = 0; k < results.size(); ++k) {
                            MDB_iinfo_type const& r = results[k];
                            bool const inRegion = kind == 0 && (r.city == cities[0].id || r.city == cities[1].id);
                            bool const otherPostcode = kind == 1 && r.pcode != e.pcode;
                            // A postcode search that reports a meeting with some other postcode
                            // must give it 4 | 8 = 12.
                            EXPECT_EQ(r.key, (inRegion ? 0 : 4) | (otherPostcode ? 8 : 0)) << k;
                            // Keys must not fall from one result to the next, so the best matches
                            // come first.
                            if (k > 0) {
                                EXPECT_LE(results[k - 1].key, r.key);
                            }
                            // Narrowing may drop meetings of the plain scan but must not bring in
                            // new ones.
                            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](Expected_t const& x) {
                                return (Point_t{r.pos.lat, r.pos.lon}) == x.at;
                            }));
                        }
                        ++(kind == 0 ? regions : postcodes);
                    }
                }
            }
        }
    }
    EXPECT_GT(regions, 40);
    EXPECT_GT(postcodes, 1);
}

}  // namespace

namespace {

// A progress callback that stops the search at its first call by returning false.
bool Cancel(std::uint8_t, std::uint8_t, void*) {
    return false;
}

TEST(IntersectionSearch, WithoutARoadIndexOrWhenCancelled) {
    test::RoutedNetwork_t plain(test::SmallNetwork(), 1);  // No address data: no sorted road index.
    ASSERT_EQ(plain.status, 0);
    MDB_dsrd_int_type wanted;
    wanted.lbl1 = plain.labels.at("MAIN ST");
    wanted.lbl2 = plain.labels.at("NORTH ST");
    MDB_iinfo_type results[4];
    MDB_uline_type a, b;
    EXPECT_EQ(MDB_intrsctn_srch(&plain.wa, &wanted, &a, &b, 100, results, 4, nullptr, 0), 3);
    // The first and last places are both looked at: a search that fails must still mark its
    // results as empty.
    EXPECT_EQ(results[3].key, 0xFF);
    EXPECT_EQ(results[0].lnk_a, cNone);

    Network_t const n;
    IntersectionMap_t map(n, 1);
    ASSERT_EQ(map.status, 0);
    // Label numbers belong to the map they were written in, so both are looked up again.
    wanted.lbl1 = map.labels.at("STREET 0");
    wanted.lbl2 = map.labels.at("STREET 1");
    map.wa.srch.values.progress = Cancel;
    // A cancelled search must hand back the level it was given, hence the second check of this
    // value below.
    map.wa.srch.values.current_level = 1;
    EXPECT_EQ(MDB_intrsctn_srch(&map.wa, &wanted, &a, &b, 100, results, 4, nullptr, 0), 4);
    EXPECT_EQ(map.wa.srch.values.current_level, 1);
}

// The search over damaged NET and NOD files with address data, for pairs of streets, in both formats.
TEST(IntersectionSearch, DamagedFilesAreSearchedSafely) {
    Network_t const n;
    for (int format : {1, 2}) {
        // Written once per format; each run then opens these files with one subfile replaced by a
        // damaged copy.
        test::RoutedNetworkFiles_t const files(
            n.model, format, [&](std::map<std::string, std::uint32_t> const& names, test::NetFile_t& file) {
                AddSecondName(n, names, file);
            });
        int found = 0, runs = 0;
        auto const run = [&](std::string const& extension, Bytes_t const& bytes) {
            test::OpenedFiles_t map(files.subfiles, {{extension, bytes}});
            // Damage that already keeps the map from opening never reaches the search, so such
            // runs are left out of the count.
            if (map.status != 0) return;
            for (auto const& [s1, s2] :
                 {std::pair<char const*, char const*>{"STREET 0", "STREET 1"}, {"STREET 2", "CROSS RD"}}) {
                MDB_dsrd_int_type wanted;
                wanted.lbl1 = files.labels.at(s1);
                wanted.lbl2 = files.labels.at(s2);
                MDB_csc_type const city{3, 1};
                // Two searches per opened map and a region in every third put it on the first pair
                // in run 3 and on the second pair in run 6, so both pairs are searched with and
                // without one.
                bool const region = ++runs % 3 == 0;
                wanted.csc = region ? &city : nullptr;
                wanted.csc_cnt = region ? 1 : 0;
                MDB_iinfo_type results[8];
                MDB_uline_type a, b;
                std::uint8_t cache[64];
                // Damaged bytes may give any status or meeting, so nothing is compared with the
                // model; successful searches with a result are merely counted. At 16 bytes a link,
                // the cache has room for 4.
                if (MDB_intrsctn_srch(&map.wa, &wanted, &a, &b, 100, results, 8 | cCrossings, cache, sizeof cache) ==
                        0 &&
                    results[0].key != 0xFF) {
                    ++found;
                }
            }
        };
        test::ForEachDamagedWithin(files.subfiles.at(".NET"), 40, test::cReaderBuffers,
                                   [&](Bytes_t const& bytes) { run(".NET", bytes); });
        test::ForEachDamagedWithin(files.subfiles.at(".NOD"), 40, test::cReaderBuffers,
                                   [&](Bytes_t const& bytes) { run(".NOD", bytes); });
        EXPECT_GT(found, 20) << format;  // The sweep reaches the search.
    }
}

}  // namespace
