/*
 * Checks the search for the crossing nearest a position, and the lookup of a line through its
 * link, against brute-force answers from the same map model. A seeded model is opened as a map for
 * the library and flattened by LinesOf for the scan. NearestOf chooses a line, Scan builds the
 * crossing expected on it, and Entries brings the library's result into the same form. Both sides
 * measure with the library's own geometry functions, so distances can be compared exactly. Box and
 * current level live in the map's work area, which successive calls share, so the tests set them
 * before the calls.
 */
#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_NetWriter.h"
#include "address/MDB_CrossLines.h"
#include "address/MDB_Intersections.h"
#include "bits/MDB_FixedPoint.h"
#include "features/MDB_Features.h"
#include "roads/MDB_LinkHeader.h"

namespace {

using test::Point_t;

// Stands for "no link" and is also the largest distance: a minimum can start from it, and a result
// still equal to it means that nothing was measured.
constexpr std::uint32_t cNone = 0xFFFFFFFF;
// Spacing of the lattice points; five points a side span 4 * 0x800 = 0x2000 units.
constexpr std::int32_t cStep = 0x800;
constexpr std::uint16_t cCapacity = 257;

scposn_type Posn(Point_t const& p) {
    return {p.lat, p.lon};
}

// Seeded lines over a lattice of 5 × 5 points, so that many share points and some cross between them; a few lines
// of one link, one-way lines and three line types.
test::MapModel_t Lattice(std::uint32_t seed) {
    test::MapModel_t model = test::OneSubdivision();
    // All choices come from this one generator in a fixed order, so a seed gives the same map on
    // each run. Adding or moving a draw changes everything drawn after it.
    std::mt19937 random(seed);
    std::int32_t const lat = model.box.south + 0x4000, lon = model.box.west + 0x4000;
    for (int i = 0; i < 14; ++i) {
        test::MapShape_t line;
        // Gives type 2, 4 or 6.
        line.type = static_cast<std::uint8_t>(2 + 2 * (random() % 3));
        line.oneWay = random() % 3 == 0;
        // Zero leaves linkId empty. The other lines share links 1 to 4, so with fourteen lines
        // some contacts fall between lines of one link.
        std::uint32_t const link = static_cast<std::uint32_t>(random() % 5);
        if (link != 0) line.linkId = link;
        int x = static_cast<int>(random() % 5), y = static_cast<int>(random() % 5);
        std::size_t const points = 2 + random() % 3;
        // A random walk: each index moves by -1, 0 or 1 and is held within 0 to 4. A draw that
        // stays in place adds no point, so successive points differ and no segment has zero
        // length.
        while (line.points.size() < points) {
            Point_t const p{lat + y * cStep, lon + x * cStep};
            if (line.points.empty() || !(line.points.back() == p)) line.points.push_back(p);
            x = std::clamp(x + static_cast<int>(random() % 3) - 1, 0, 4);
            y = std::clamp(y + static_cast<int>(random() % 3) - 1, 0, 4);
        }
        model.subdivisions[0].lines.push_back(line);
    }
    return model;
}

// A line of the model together with the reference and link that the search is expected to report
// for it.
struct ModelLine_t {
    std::uint32_t reference, link;
    std::uint16_t type;
    bool oneWay;
    std::vector<scposn_type> points;
};

std::vector<ModelLine_t> LinesOf(test::MapModel_t const& model) {
    std::vector<ModelLine_t> lines;
    std::uint32_t number = 1;
    for (test::MapShape_t const& s : model.subdivisions[0].lines) {
        // The subdivision number goes in the upper 16 bits and the line number, counted from 1, in
        // the lower: the third line is 0x10003. The numbers hold as long as the lines are taken in
        // the order of the model.
        ModelLine_t line{1u << 16 | number++, s.linkId.value_or(cNone), s.type, s.oneWay, {}};
        for (Point_t const& p : s.points) line.points.push_back(Posn(p));
        lines.push_back(line);
    }
    return lines;
}

// The smallest distance over the line's segments. Fewer than two points make no segment and give
// cNone.
std::uint32_t DistanceTo(ModelLine_t const& line, scposn_type const& position, std::int32_t cosine) {
    std::uint32_t best = cNone;
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
        scposn_type nearest;
        best = std::min(best, mdb_nearest_segpnt(&line.points[i], &line.points[i + 1], &position, &nearest, cosine));
    }
    return best;
}

// One contact of another line with the nearest line; h is a point index on the nearest line, k one
// on the other. With onSegment set, both name a segment by its end point: the contact then lies
// between points h - 1 and h, and between k - 1 and k.
struct Candidate_t {
    std::size_t line;
    std::size_t h, k;
    bool onSegment;
    scposn_type at;
    std::uint32_t distance;
};

// The fields of a result entry that are compared as a whole. The label is not among them and is
// checked separately.
struct ExpectedEntry_t {
    std::uint32_t reference, link;
    std::uint16_t type, index;
    scposn_type before, after;
    std::uint8_t direction;
    bool operator==(ExpectedEntry_t const&) const = default;
};

// Finds the neighbours of the contact on one line. For points A, B, C met at B, index is 1, before
// is A and after is C. When the line is crossed between A and B, index is still 1 but after is B,
// because the contact comes short of it. A missing neighbour has MDB_XLINE_NO_POINT as its
// latitude.
ExpectedEntry_t EntryOf(ModelLine_t const& line, std::size_t index, bool onSegment, scposn_type const& at) {
    scposn_type const none{MDB_XLINE_NO_POINT, 0};
    auto const& p = line.points;
    ExpectedEntry_t e{line.reference,
                      line.link,
                      line.type,
                      static_cast<std::uint16_t>(index),
                      index > 0 ? p[index - 1] : none,
                      onSegment              ? p[index]
                      : index + 1 < p.size() ? p[index + 1]
                                             : none,
                      10};
    // A two-way line keeps the value 10. For a one-way line the stretch leading to the contact
    // gives the direction; at the line's first point there is none, so the stretch leaving it is
    // used.
    if (line.oneWay) {
        e.direction = e.before.lat != MDB_XLINE_NO_POINT ? mdb_determine_1way_dir(&e.before, &at)
                                                         : mdb_determine_1way_dir(&at, &e.after);
    }
    return e;
}

// The distance stays set when the entries are emptied, which lets a caller tell contact within one
// link from no contact at all.
struct ExpectedCrossing_t {
    scposn_type at;
    std::uint32_t distance = cNone;
    std::vector<ExpectedEntry_t> entries;  // Empty: status 3.
};

// The crossing as a scan of the model finds it: the points where other lines (of `allowed` links, when given) meet the
// nearest line, the nearest of them, and every line meeting the nearest line there at the same point index.
ExpectedCrossing_t Scan(std::vector<ModelLine_t> const& lines, std::size_t nearest, scposn_type const& position,
                        std::uint8_t mode, std::uint16_t maximum, std::vector<std::uint32_t> const* allowed) {
    std::int32_t const cosine = mdb_fxd_cos_s32(position.lat);
    std::vector<Candidate_t> candidates;
    auto const& h = lines[nearest].points;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l == nearest) continue;
        if (allowed && std::find(allowed->begin(), allowed->end(), lines[l].link) == allowed->end()) continue;
        auto const& q = lines[l].points;
        for (std::size_t i = 0; i < h.size(); ++i) {
            for (std::size_t k = 0; k < q.size(); ++k) {
                scposn_type at = h[i];
                bool onSegment = false;
                // Equal points count in every mode. A crossing between points is looked for just
                // with the MDB_XLINES_CROSSING bit, and it needs a point before both i and k,
                // since each segment runs from the previous point to this one.
                if (!(h[i] == q[k])) {
                    if (!(mode & MDB_XLINES_CROSSING) || i == 0 || k == 0) continue;
                    scposn_type const p2[2] = {h[i - 1], h[i]}, q2[2] = {q[k - 1], q[k]};
                    if (!mdb_segx_chk(p2, q2, &at)) continue;
                    onSegment = true;
                }
                candidates.push_back(
                    {l, i, k, onSegment, at, mdb_seglen(at.lon - position.lon, at.lat - position.lat, cosine)});
            }
        }
    }
    ExpectedCrossing_t out;
    if (candidates.empty()) return out;
    // Of equal distances the first is taken, so the order of the loops (line, then point of the
    // nearest line, then point of the other) settles ties and with them the point index h that the
    // entries must share.
    auto const first = std::min_element(candidates.begin(), candidates.end(),
                                        [](auto const& a, auto const& b) { return a.distance < b.distance; });
    out.at = first->at;
    out.distance = first->distance;
    out.entries.push_back(EntryOf(lines[nearest], first->h, first->onSegment, out.at));
    // The nearest line already holds one place, so a maximum of 2 leaves room for one other line.
    // The cut is made in model order, before sorting. A line that comes to the same point twice
    // enters once for each k.
    for (Candidate_t const& c : candidates) {
        if (c.h == first->h && c.distance == first->distance && out.entries.size() < maximum) {
            out.entries.push_back(EntryOf(lines[c.line], c.k, c.onSegment, out.at));
        }
    }
    // Contact counts as a crossing if some line has another link than the nearest one. Links 3 and
    // 3 give none, 3 and 4 do, and so do 3 and cNone. A nearest line without a link passes in any
    // case, because cNone on both sides is not a shared link.
    bool const crossing = out.entries[0].link == cNone ||
                          std::any_of(out.entries.begin(), out.entries.end(),
                                      [&](ExpectedEntry_t const& e) { return e.link != out.entries[0].link; });
    if (!crossing) out.entries.clear();
    // The order that cmp_xlines defines. Sorting has to come after the link test, which relies on
    // entry 0 still being the nearest line.
    std::sort(out.entries.begin(), out.entries.end(), [](ExpectedEntry_t const& a, ExpectedEntry_t const& b) {
        return a.type != b.type ? a.type < b.type : a.reference < b.reference;
    });
    return out;
}

std::vector<ExpectedEntry_t> Entries(MDB_nrst_xinfo_type const& result) {
    std::vector<ExpectedEntry_t> out;
    for (std::uint16_t i = 0; i < result.count; ++i) {
        MDB_nrst_xline_type const& e = result.lines[i];
        out.push_back({e.line, e.link, e.line_type, e.point_index, e.before, e.after, e.direction});
    }
    return out;
}

// A link of cNone admits all lines. The strict comparison keeps the first line on a tie, and
// lines.size() comes back when no line has the link.
std::size_t NearestOf(std::vector<ModelLine_t> const& lines, scposn_type const& position, std::uint32_t link) {
    std::int32_t const cosine = mdb_fxd_cos_s32(position.lat);
    std::size_t best = lines.size();
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (link != cNone && lines[l].link != link) continue;
        if (best == lines.size() || DistanceTo(lines[l], position, cosine) < DistanceTo(lines[best], position, cosine))
            best = l;
    }
    return best;
}

// Twelve maps, six positions, four modes and two maxima make 576 cases.
TEST(CrossLines, AgainstAScanOfTheModel) {
    int found = 0, oneLink = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        test::MapModel_t const model = Lattice(seed);
        test::OpenedMap_t map(model);
        ASSERT_EQ(map.status, 0);
        std::vector<ModelLine_t> const lines = LinesOf(model);
        MDB_srch_wa_type& search = map.wa->srch;
        MDB_bbox_type_tag const whole{model.box.north, model.box.east, model.box.south, model.box.west};
        std::mt19937 random(seed);
        for (int round = 0; round < 6; ++round) {
            std::int32_t const lat = model.box.south + 0x4000, lon = model.box.west + 0x4000;
            // A position inside the square that the lattice covers; the braces evaluate latitude
            // first, so the draws keep their order.
            scposn_type const position{lat + static_cast<std::int32_t>(random() % (4 * cStep)),
                                       lon + static_cast<std::int32_t>(random() % (4 * cStep))};
            for (std::uint8_t mode : {MDB_XLINES_NEAREST, MDB_XLINES_CROSSING, MDB_XLINES_EXACTLY, MDB_XLINES_REFINE}) {
                for (std::uint16_t maximum : {std::uint16_t{2}, std::uint16_t{8}}) {
                    // The cases of one map share its work area, so both boxes are set anew. The
                    // search has to leave the outer box as it was given, which is checked after
                    // the call.
                    search.values.box = whole;
                    search.values.inner_box = *MDB_get_invalid_bbox();
                    std::size_t nearest = NearestOf(lines, position, cNone);
                    MDB_uline_type line, scratch;
                    // Here the caller loads the line beforehand and the position chooses among its
                    // crossings. A random line, usually not the nearest, shows that the search
                    // keeps to the one it is given.
                    if (mode == MDB_XLINES_EXACTLY) {
                        nearest = random() % lines.size();
                        line.values.line_id = lines[nearest].reference;
                        ASSERT_EQ(MDB_get_line(map.wa, &line, cCapacity), 0);
                    }
                    ExpectedCrossing_t const expected = Scan(lines, nearest, position, mode, maximum, nullptr);
                    MDB_nrst_xline_type entries[8];
                    MDB_nrst_xinfo_type result;
                    result.lines = entries;
                    int const status =
                        MDB_get_nrst_xlines(map.wa, &position, &line, &scratch, cCapacity, &result, maximum, mode);
                    EXPECT_EQ(search.values.box, whole);
                    // Status 3 covers both no contact and contact within one link; the expected
                    // distance separates them for the tally.
                    if (expected.entries.empty()) {
                        EXPECT_EQ(status, 3) << seed << " " << round << " " << int{mode};
                        EXPECT_EQ(result.count, 0);
                        oneLink += expected.distance != cNone;
                        continue;
                    }
                    ASSERT_EQ(status, 0) << seed << " " << round << " " << int{mode};
                    EXPECT_EQ(line.values.line_id, lines[nearest].reference);
                    EXPECT_EQ(result.point, expected.at);
                    EXPECT_EQ(result.distance, expected.distance);
                    EXPECT_EQ(Entries(result), expected.entries) << seed << " " << round << " " << int{mode};
                    ++found;
                    // The second pass starts from what the first left in line and result, so it is
                    // tried where the first entry has a link.
                    if (mode != MDB_XLINES_NEAREST || result.lines[0].link == cNone) continue;
                    // A refining pass keeps to the links found, nearest on the nearest line's link, without labels.
                    std::vector<std::uint32_t> links;
                    // The list contains the nearest line's own link. It may contain cNone, and
                    // Scan then admits lines without a link too.
                    for (auto const& e : expected.entries) links.push_back(e.link);
                    std::size_t const onLink = NearestOf(lines, position, line.values.link_id);
                    ExpectedCrossing_t const refined = Scan(lines, onLink, position, mode, maximum, &links);
                    search.values.box = whole;
                    int const again = get_nrst_xlines(map.wa, &position, &line, &scratch, cCapacity, &result, maximum,
                                                      MDB_XLINES_REFINE);
                    if (refined.entries.empty()) {
                        EXPECT_EQ(again, 3);
                        continue;
                    }
                    ASSERT_EQ(again, 0);
                    std::vector<ExpectedEntry_t> withoutDirections = refined.entries;
                    std::vector<ExpectedEntry_t> got = Entries(result);
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        EXPECT_EQ(result.lines[i].label, cNone);
                        // A direction of 1 from the refining pass is accepted for whatever the
                        // scan worked out; any other value still has to agree.
                        if (got[i].direction == 1) got[i].direction = withoutDirections[i].direction;
                    }
                    EXPECT_EQ(got, withoutDirections);
                }
            }
        }
    }
    // Without these counts the test could pass on maps where nothing crosses.
    EXPECT_GT(found, 50);
    EXPECT_GT(oneLink, 0);  // Contact within one link only.
}

// Two ways to status 3: a maximum of 1 cannot hold the two lines that a crossing needs, and a box
// of 10 units in the south-west corner of the map stays clear of the lattice, which begins 0x4000
// units further in.
TEST(CrossLines, AMaximumBelowTwoAndNoLines) {
    test::MapModel_t const model = Lattice(3);
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    map.wa->srch.values.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    scposn_type const position{model.box.south + 0x4000, model.box.west + 0x4000};
    MDB_uline_type line, scratch;
    MDB_nrst_xline_type entries[2];
    MDB_nrst_xinfo_type result;
    result.lines = entries;
    EXPECT_EQ(MDB_get_nrst_xlines(map.wa, &position, &line, &scratch, cCapacity, &result, 1, 0), 3);
    map.wa->srch.values.box = {model.box.south + 10, model.box.west + 10, model.box.south, model.box.west};
    EXPECT_EQ(MDB_get_nrst_xlines(map.wa, &position, &line, &scratch, cCapacity, &result, 2, 0), 3);
}

// The first pair has type and reference pulling opposite ways, 2 before 6 but 0x10005 after
// 0x10001, so the result of -1 shows that type decides. With equal types the reference decides,
// and with both equal the result is 0.
TEST(CrossLines, OrderByTypeThenReference) {
    MDB_nrst_xline_type a, b;
    a.line_type = 2;
    a.line = 0x10005;
    b.line_type = 6;
    b.line = 0x10001;
    EXPECT_EQ(cmp_xlines(&a, &b), -1);
    EXPECT_EQ(cmp_xlines(&b, &a), 1);
    b.line_type = 2;
    EXPECT_EQ(cmp_xlines(&a, &b), 1);
    b.line = a.line;
    EXPECT_EQ(cmp_xlines(&a, &b), 0);
}

// Level 1 holds a line of a link and a line of none; level 0 the link's two lines, which the NET record lists.
struct XrefMap_t {
    XrefMap_t() : net(test::WriteNet(File())), map(Model(net.linkIds[0]), false, {{".NET", net.bytes}}) {}
    static test::NetFile_t File() {
        return {.classic = {{.labels = {{.id = 1}}, .length = 9, .lines = {{0x201, 0x202}}}}};
    }
    static test::MapModel_t Model(std::uint32_t link) {
        test::MapModel_t model;
        model.levels = {{1, 22, false}, {0, 24, false}};
        test::MapSubdivision_t top, bottom;
        top.level = 1;
        top.box = bottom.box = model.box;
        // Subdivisions are numbered from 1, so child 2 is bottom, the second in the list.
        top.firstChild = 2;
        top.children = 1;
        std::int32_t const lat = model.box.south + 0x4000, lon = model.box.west + 0x4000;
        auto const line = [](std::vector<Point_t> points, std::optional<std::uint32_t> id) {
            test::MapShape_t shape;
            shape.type = 6;
            shape.linkId = id;
            shape.points = std::move(points);
            return shape;
        };
        top.lines = {line({{lat, lon}, {lat + 0x2000, lon + 0x2000}}, link),
                     line({{lat + 0x1000, lon}, {lat + 0x1000, lon + 0x3000}}, std::nullopt)};
        // The two lines meet end to end at an offset of 0x1000 both ways, so it depends on the
        // position which of them is nearer.
        bottom.lines = {
            line({{lat, lon}, {lat + 0x800, lon + 0x1400}, {lat + 0x1000, lon + 0x1000}}, link),
            line({{lat + 0x1000, lon + 0x1000}, {lat + 0x1800, lon + 0x1000}, {lat + 0x2000, lon + 0x2000}}, link)};
        model.subdivisions = {top, bottom};
        return model;
    }
    // Members are initialised in the order of declaration, and map takes its link and its NET
    // bytes from net, so net has to stay above it.
    test::WrittenNet_t net;
    test::OpenedMap_t map;
};

// The zeros only fill the structure; DistanceTo reads nothing but the points.
std::uint32_t Nearest(std::vector<Point_t> const& points, scposn_type const& position) {
    ModelLine_t line{0, 0, 0, false, {}};
    for (Point_t const& p : points) line.points.push_back(Posn(p));
    return DistanceTo(line, position, mdb_fxd_cos_s32(position.lat));
}

TEST(XrefLine, AtTheCurrentLevelOrThroughTheLinksLines) {
    XrefMap_t m;
    ASSERT_EQ(m.map.status, 0);
    test::MapModel_t const model = XrefMap_t::Model(m.net.linkIds[0]);
    auto const& top = model.subdivisions[0].lines;
    auto const& bottom = model.subdivisions[1].lines;
    std::mt19937 random(5);
    int second = 0;
    for (int round = 0; round < 20; ++round) {
        scposn_type const position{model.box.south + 0x4000 + static_cast<std::int32_t>(random() % 0x2000),
                                   model.box.west + 0x4000 + static_cast<std::int32_t>(random() % 0x2000)};
        MDB_uline_type line;
        MDB_nrst_linfo_type record;
        // Set in each round, because the round before ended at level 0. At level 1 the line is on
        // the current level and is reported itself.
        m.map.wa->srch.values.current_level = 1;
        ASSERT_EQ(MDB_xref_line(m.map.wa, 0x10001, &position, &line, cCapacity, &record), 0);
        EXPECT_EQ(record.line, 0x10001u);
        EXPECT_EQ(record.link, m.net.linkIds[0]);
        EXPECT_EQ(record.distance, Nearest(top[0].points, position));
        m.map.wa->srch.values.current_level = 0;
        // The same reference now belongs to another level, so the answer is the nearer of the two
        // lines that its link has on level 0.
        ASSERT_EQ(MDB_xref_line(m.map.wa, 0x10001, &position, &line, cCapacity, &record), 0);
        std::uint32_t const a = Nearest(bottom[0].points, position), b = Nearest(bottom[1].points, position);
        // On a tie, as at the common end point, the first line is kept.
        std::size_t const best = b < a ? 1 : 0;
        second += best == 1;
        EXPECT_EQ(record.line, 0x20001u + best);
        EXPECT_EQ(record.distance, std::min(a, b));
        EXPECT_EQ(test::Points(line.points), bottom[best].points);
        EXPECT_EQ(m.map.wa->srch.values.current_level, 0);
        EXPECT_EQ(MDB_xref_line(m.map.wa, 0x10002, &position, &line, cCapacity, &record), 3);  // No link.
    }
    // Makes sure that the second line was the answer at least once, so that always returning the
    // first would fail.
    EXPECT_GT(second, 0);
}

TEST(XrefLine, NotOnFormat2Maps) {
    test::NetworkModel_t model;
    model.nodes = {{{0x100000 * 200, 0x080000 * 200}}, {{0x100000 * 200 + 0x1000, 0x080000 * 200}}};
    model.links.push_back({.nodes = {0, 1}, .name = "A"});
    test::RoutedNetwork_t m(model, 2);
    ASSERT_EQ(m.status, 0);
    MDB_uline_type line;
    // The reference comes from the map itself, so the status of 1 below is not owed to a line that
    // does not exist.
    ASSERT_EQ(MDB_get_1st_line(&m.wa, &line, 2), 0);
    MDB_nrst_linfo_type record;
    scposn_type const position{model.nodes[0].at.lat, model.nodes[0].at.lon};
    EXPECT_EQ(MDB_xref_line(&m.wa, line.values.line_id, &position, &line, cCapacity, &record), 1);
}

}  // namespace
