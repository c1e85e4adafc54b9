/*
 * Checks the readers that turn a link id into the lines that draw it, and the distances measured
 * along those lines, by writing small maps and NET files in memory and comparing the answers with
 * the model they came from. The line readers take a link header that has to be read first, and
 * keep the position of the walk in its line_ndx; the nearest-point and distance calls start from a
 * link id instead. Status 0 stands for an answer, and 3 for no such link or no further line. The
 * current level in the work area is shared state that several tests change by hand. The last test
 * repeats the calls over damaged files, where the statuses hardly matter.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_NetWriter.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_Distances.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_NetLines.h"

namespace {

using test::Bytes_t;
using test::Point_t;

// All ones stands for no id: the classic walk reports it as the line id, a failed request for ids
// stores it, and the tests pass it as a link id that finds nothing.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// One level and subdivision of three lines; a classic link drawn by all three, another by the second.
struct ClassicLines_t {
    // The link references come from File() and the shapes from Model(), so the two have to agree
    // on how the lines are numbered.
    ClassicLines_t() : net(test::WriteNet(File())), map(Model(), false, {{".NET", net.bytes}}) {}
    static test::MapModel_t Model() {
        test::MapModel_t model = test::OneSubdivision();
        std::int32_t const lat = model.box.south + 0x1000, lon = model.box.west + 0x1000;
        for (int i = 0; i < 3; ++i) {
            test::MapShape_t shape;
            shape.type = 6;
            shape.points = {
                {lat + 0x400 * i, lon}, {lat + 0x400 * i + 0x100, lon + 0x200}, {lat + 0x400 * (i + 1), lon}};
            model.subdivisions[0].lines.push_back(shape);
        }
        return model;
    }
    static test::NetFile_t File() {
        // A reference holds the subdivision in its high byte and the line, counted from 1, in its
        // low byte: 0x103 is the line that Expected(2) returns, and it is read back as id 0x10003.
        test::ClassicLink_t link{.labels = {{.id = 1}}, .length = 9, .lines = {{0x101, 0x102, 0x103}}};
        test::ClassicLink_t low{.labels = {{.id = 1}}, .length = 9, .lines = {{0x102}}};
        return {.classic = {link, low}};
    }
    // Returns the header by value, so two walks in one test do not move each other's line_ndx. A
    // failed read is recorded as a test failure, but the header is still returned.
    MDB_ulnk_hdr_type Header(std::size_t record, std::uint8_t reverse = 0) {
        MDB_ulnk_hdr_type hdr{};
        hdr.lnk_id = net.linkIds.at(record);
        EXPECT_EQ(MDB_get_lnk_hdr(map.wa, &hdr, reverse, nullptr, 0), 0);
        return hdr;
    }
    // Takes the line from a freshly built model, which matches the opened map because Model()
    // gives the same points on each call. The index counts from 0, unlike the line numbers in
    // File().
    std::vector<Point_t> Expected(std::size_t line) const { return Model().subdivisions[0].lines.at(line).points; }

    // Has to stay declared before map: members are built in declaration order, and the map's
    // initializer reads net.bytes.
    test::WrittenNet_t net;
    test::OpenedMap_t map;
};

TEST(LinkLines, ClassicWalkBothWays) {
    ClassicLines_t m;
    ASSERT_EQ(m.map.status, 0);
    for (std::uint8_t reverse = 0; reverse < 2; ++reverse) {
        MDB_ulnk_hdr_type hdr = m.Header(0, reverse);
        ASSERT_EQ(hdr.line_cnt, 3);
        MDB_uline_type line;
        std::vector<std::vector<Point_t>> walked;
        // The first call places the walk and the next ones advance it through hdr, so the same
        // header has to go into both. Any nonzero status ends the loop; a walk that stops early
        // shows up as a missing line in the comparison below.
        for (int status = MDB_get_lnk_1st_line(m.map.wa, &hdr, &line, 100); status == 0;
             status = MDB_get_lnk_next_line(m.map.wa, &hdr, &line, 100)) {
            walked.push_back(test::Points(line.points));
            EXPECT_EQ(line.values.line_id, cNone);
        }
        std::vector<std::vector<Point_t>> expected = {m.Expected(0), m.Expected(1), m.Expected(2)};
        // Only the order of the lines turns with the direction. The points inside a line are
        // expected in stored order both ways.
        if (reverse) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(walked, expected) << int{reverse};
        // By index in the walk's direction, leaving the walk where it was.
        hdr.line_ndx = 1;
        ASSERT_EQ(MDB_get_line_from_lnk_feat_ndx(m.map.wa, &hdr, 0, &line, 100), 0);
        EXPECT_EQ(test::Points(line.points), expected[0]);
        EXPECT_EQ(hdr.line_ndx, 1);
        // With three lines the valid indexes are 0 to 2, so 3 is the first one refused.
        EXPECT_EQ(MDB_get_line_from_lnk_feat_ndx(m.map.wa, &hdr, 3, &line, 100), 3);
        // Line ids in record order, whichever way the walk goes.
        std::uint32_t index = 9;
        EXPECT_EQ(MDB_line_2_lnk_feat_ndx(m.map.wa, &hdr, 1u << 16 | 3, &index), 0);
        EXPECT_EQ(index, 2u);
        EXPECT_EQ(MDB_line_2_lnk_feat_ndx(m.map.wa, &hdr, 1u << 16 | 4, &index), 1);
        // A search that finds nothing leaves the index where it ran out: 3, one past the last
        // line, going forward, and 0 - 1 in 32 bits going back.
        EXPECT_EQ(index, reverse ? cNone : 3u);
        EXPECT_EQ(hdr.line_ndx, 1);
    }
}

TEST(LinkLines, LineIdsInTravelOrder) {
    ClassicLines_t m;
    MDB_ulnk_hdr_type hdr = m.Header(0);
    std::uint32_t ids[4] = {};
    ASSERT_EQ(MDB_get_lnk_lines(m.map.wa, &hdr, ids, 2), 0);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + 2), (std::vector<std::uint32_t>{0x10001, 0x10002}));
    EXPECT_EQ(hdr.line_ndx, 2);
    // A request is met in full or not at all: the remaining id is not handed out, the first slot
    // is set to all ones and line_ndx stays at 2.
    EXPECT_EQ(MDB_get_lnk_lines(m.map.wa, &hdr, ids, 2), 3);  // One line is left.
    EXPECT_EQ(ids[0], cNone);
    EXPECT_EQ(hdr.line_ndx, 2);
    EXPECT_EQ(MDB_get_lnk_lines(m.map.wa, &hdr, ids, 0), 3);
    MDB_ulnk_hdr_type back = m.Header(0, 1);
    ASSERT_EQ(MDB_get_lnk_lines(m.map.wa, &back, ids, 3), 0);
    EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + 3), (std::vector<std::uint32_t>{0x10003, 0x10002, 0x10001}));
    // Going back, the index counts down through 2, 1 and 0, and the 16-bit field then wraps to
    // 0xFFFF.
    EXPECT_EQ(back.line_ndx, 0xFFFF);
    MDB_ulnk_hdr_type none = m.Header(0);
    // The header was read properly and only its link id is overwritten, so status 3 has to come
    // from the id itself.
    none.lnk_id = cNone;
    EXPECT_EQ(MDB_get_lnk_lines(m.map.wa, &none, ids, 1), 3);
}

TEST(LinkLines, GeometryAtTheCurrentLevel) {
    ClassicLines_t m;
    MDB_ulnk_hdr_type hdr = m.Header(0);
    EXPECT_EQ(hdr.top_lvl, 0);
    // Neither possible answer is 9, so a call that left the flag alone would be noticed.
    std::uint8_t flag = 9;
    ASSERT_EQ(MDB_lnk_has_geo_at_lvl(m.map.wa, &hdr, &flag), 0);
    EXPECT_EQ(flag, 1);
    // Above the link's top level.
    m.map.wa->srch.values.current_level = 1;
    ASSERT_EQ(MDB_lnk_has_geo_at_lvl(m.map.wa, &hdr, &flag), 0);
    EXPECT_EQ(flag, 0);
    // Raising the link's top level to the current level of 1 brings the flag back, so the limit is
    // inclusive: geometry is reported while the current level is not above top_lvl.
    hdr.top_lvl = 1;
    ASSERT_EQ(MDB_lnk_has_geo_at_lvl(m.map.wa, &hdr, &flag), 0);
    EXPECT_EQ(flag, 1);
}

TEST(LinkLines, NearestSegmentOfALink) {
    ClassicLines_t m;
    struct Case_t {
        Point_t at;
        std::uint32_t line;
        std::uint16_t point;
        std::uint8_t onLine;
    };
    std::vector<Point_t> const first = m.Expected(0), second = m.Expected(1);
    Case_t const cases[] = {
        {second[1], 1, 0, 1},  // Both segments of line 1 hold it; the first wins.
        {first[0], 0, 0, 0},   // The link's first point.
    };
    for (Case_t const& c : cases) {
        MDB_nrst_linfo_type record;
        // The link goes in through the record, and the same record carries the answer back.
        record.link = m.net.linkIds[0];
        scposn_type const position{c.at.lat, c.at.lon};
        MDB_uline_type line;
        ASSERT_EQ(MDB_get_lnk_xref(m.map.wa, &position, &line, 100, &record), 0);
        EXPECT_EQ(record.line, c.line);
        EXPECT_EQ(record.distance, 0u);
        EXPECT_EQ(record.point_index, c.point);
        EXPECT_EQ(record.position_on_line, c.onLine);
        EXPECT_EQ(record.line_type, 6);
        EXPECT_EQ((Point_t{record.nearest.lat, record.nearest.lon}), c.at);
    }
    // A point beside line 0's first point, west of it: the distance is to that point.
    MDB_nrst_linfo_type record;
    record.link = m.net.linkIds[0];
    scposn_type const west{first[0].lat, first[0].lon - 0x300};
    MDB_uline_type line;
    ASSERT_EQ(MDB_get_lnk_xref(m.map.wa, &west, &line, 100, &record), 0);
    EXPECT_EQ(record.line, 0u);
    EXPECT_EQ((Point_t{record.nearest.lat, record.nearest.lon}), first[0]);
    EXPECT_GT(record.distance, 0u);
    // No link: the header's status, and the level as it was.
    m.map.wa->srch.values.current_level = 0;
    record.link = cNone;
    EXPECT_EQ(MDB_get_lnk_xref(m.map.wa, &west, &line, 100, &record), 3);
    EXPECT_EQ(m.map.wa->srch.values.current_level, 0);
}

// The three lines are alike, so each holds a third of the link's summed length; the link's stored length is 9 × 256.
TEST(LinkDistances, ShareOfTheLinkLength) {
    ClassicLines_t m;
    struct Case_t {
        Point_t at;
        std::uint32_t distance;
    };
    // Exact thirds of 2304 would be 768 and 1536, but the share is a truncated 31-bit fraction, so
    // both come out one lower. The last point's share is held at 2^31 - 1, and (2^31 - 1) × 2304
    // >> 31 is 2303.
    Case_t const cases[] = {
        {m.Expected(0)[0], 0},
        {m.Expected(1)[0], 767},   // (2^31 / 3) × 2304 >> 31: the earlier line's last segment holds it.
        {m.Expected(2)[0], 1535},  // (2^32 / 3) × 2304 >> 31.
        {m.Expected(2)[2], 2303},  // The share saturates below 1.
    };
    for (Case_t const& c : cases) {
        scposn_type const position{c.at.lat, c.at.lon};
        MDB_uline_type line;
        std::uint32_t distance = 9, length = 9;
        ASSERT_EQ(mdb_get_distances(m.map.wa, m.net.linkIds[0], &position, &line, 100, &distance, &length), 0);
        EXPECT_EQ(distance, c.distance);
        EXPECT_EQ(length, 2304u);
    }
    scposn_type const position{0, 0};
    MDB_uline_type line;
    std::uint32_t distance = 9, length = 9;
    // On failure both outputs are set to 0 and do not keep the 9 they came with.
    EXPECT_EQ(mdb_get_distances(m.map.wa, cNone, &position, &line, 100, &distance, &length), 3);
    EXPECT_EQ(distance, 0u);
    EXPECT_EQ(length, 0u);
}

TEST(LinkDistances, AlongALinkList) {
    ClassicLines_t m;
    std::uint32_t const nearest = m.net.linkIds[0], other = m.net.linkIds[1];
    // This bit in a list entry marks a link travelled against its own direction.
    constexpr std::uint32_t cBack = 1u << 22;
    // The start is measured from the link's own first point, even when it is travelled backwards:
    // going back from 900, the point at 767 is 133 away. In the three-link list the first link
    // adds 2304 - 100 = 2204 and the reversed one 2304 - 767 = 1537. A point that the stretch does
    // not reach gets the length of the stretch, as with two other links: 2204 + 50.
    struct Case_t {
        std::vector<std::uint32_t> entries;
        std::uint32_t start, end;
        std::uint32_t dist;
    };
    // The point lies 767 along the nearest link of 2304; the other link is 2304 long.
    Case_t const cases[] = {
        {{nearest}, 100, 0, 667},
        {{nearest | cBack}, 900, 0, 133},
        {{nearest}, 900, 0, 2304 - 900},  // Before the start: the link's travelled part only.
        {{other, nearest | cBack, other}, 100, 50, 2204 + 1537},
        {{other, nearest}, 100, 1000, 2204 + 767},
        {{other, nearest}, 100, 500, 2204 + 500},  // Beyond the end.
        {{other, other}, 100, 50, 2204 + 50},
    };
    for (Case_t const& c : cases) {
        MDB_lnk_list_type list;
        list.lnk_cnt = static_cast<std::uint16_t>(c.entries.size());
        // The list only points at the entries, so the vector in cases has to outlive the call.
        list.lnk_entries = c.entries.data();
        list.start_dist = c.start;
        list.end_dist = c.end;
        MDB_nrst_nlinfo_type answer;
        Point_t const at = m.Expected(1)[0];
        answer.pos = {at.lat, at.lon};
        MDB_uline_type line;
        // No position is passed to the call below, so the nearest link and the point on it are
        // filled in beforehand, in line and answer.
        line.values.link_id = nearest;
        ASSERT_EQ(get_dist_along_net(m.map.wa, nullptr, &line, 100, &list, &answer), 0);
        // The loop variable has to stay a reference, since its address gives the number of the
        // case.
        EXPECT_EQ(answer.dist, c.dist) << &c - cases;
    }
}

// Format 2: the lines of each link through its header, against the lines its road references name.
TEST(LinkLines, Format2LinksThroughTheirHeaders) {
    test::NetworkModel_t const model = test::SmallNetwork();
    {
        test::NetworkMap_t map(model, {.format = 2}, true);
        ASSERT_EQ(map.status, 0);
        int links = 0;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            // Links that end at a foreign node are left out of the comparison.
            if (model.nodes[model.links[l].nodes.back()].foreign) continue;
            SCOPED_TRACE(testing::Message() << "link " << l);
            std::vector<std::vector<Point_t>> expected;
            // Collects the link's lines straight from its road references, without the header
            // readers under test, until a reference gives no line.
            for (std::uint32_t k = 0;; ++k) {
                map.wa.srch.values.road_ref = map.RoadRef(model, l, k);
                MDB_uline_type line;
                if (mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100) != 0) break;
                expected.push_back(test::Points(line.points));
            }
            // Without this check, a link that gave no lines either way would compare as equal.
            ASSERT_FALSE(expected.empty());
            for (std::uint8_t reverse = 0; reverse < 2; ++reverse) {
                MDB_ulnk_hdr_type hdr{};
                hdr.lnk_id = map.net.linkIds[l];
                ASSERT_EQ(MDB_get_lnk_hdr(&map.wa, &hdr, reverse, nullptr, 0), 0);
                hdr.node_blk_ndx = map.RoadRef(model, l)[0];  // This NET has no link block table to find it by.
                MDB_uline_type line;
                std::vector<std::vector<Point_t>> walked;
                int status = MDB_get_lnk_1st_line(&map.wa, &hdr, &line, 100);
                // The limit of 10 lines turns a walk that never ends into a failed check of the
                // status below instead of a hang.
                for (; status == 0 && walked.size() < 10; status = MDB_get_lnk_next_line(&map.wa, &hdr, &line, 100)) {
                    walked.push_back(test::Points(line.points));
                }
                EXPECT_EQ(status, 3);
                std::vector<std::vector<Point_t>> want = expected;
                if (reverse) std::reverse(want.begin(), want.end());
                EXPECT_EQ(walked, want);
                ASSERT_EQ(MDB_get_line_from_lnk_feat_ndx(&map.wa, &hdr, 0, &line, 100), 0);
                EXPECT_EQ(test::Points(line.points), want[0]);
                std::uint32_t ids[1];
                // Line ids are not to be had for these links: the status is 1, not the 3 that a
                // classic link gives when it runs out of lines.
                EXPECT_EQ(MDB_get_lnk_lines(&map.wa, &hdr, ids, 1), 1);
                std::uint8_t flag = 0;
                ASSERT_EQ(MDB_lnk_has_geo_at_lvl(&map.wa, &hdr, &flag), 0);
                EXPECT_EQ(flag, 1);  // The lowest level.
                map.wa.srch.values.current_level = static_cast<std::uint8_t>(map.wa.tre.values.lowest_level + 1);
                ASSERT_EQ(MDB_lnk_has_geo_at_lvl(&map.wa, &hdr, &flag), 0);
                EXPECT_EQ(flag, 0);  // No higher-level shape records.
                // Put back before the reverse pass and the next link, whose lines are read at the
                // lowest level again.
                map.wa.srch.values.current_level = map.wa.tre.values.lowest_level;
            }
            ++links;
        }
        // Guards against a network in which nearly all links were skipped.
        EXPECT_GT(links, 5);
    }
}

TEST(Polylines, EditsInPlace) {
    // Raw, suitably aligned memory in which mdb_pl_create builds the vector. Nothing destroys that
    // vector automatically, which is why the test ends with an explicit destructor call.
    alignas(std::vector<scposn_type>) unsigned char storage[sizeof(std::vector<scposn_type>)];
    std::vector<scposn_type>* line = mdb_pl_create(storage);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(mdb_pl_create(nullptr), nullptr);
    for (std::int32_t i = 1; i <= 3; ++i) mdb_pl_pushfront(line, {i, -i});
    EXPECT_EQ(test::Points(*line), (std::vector<Point_t>{{3, -3}, {2, -2}, {1, -1}}));
    mdb_pl_reverse(line);
    EXPECT_EQ(test::Points(*line), (std::vector<Point_t>{{1, -1}, {2, -2}, {3, -3}}));
    mdb_pl_clip_front(line, 1);
    EXPECT_EQ(test::Points(*line), (std::vector<Point_t>{{2, -2}, {3, -3}}));
    mdb_pl_clip_front(line, 9);  // More than it holds.
    EXPECT_TRUE(line->empty());
    line->~vector();
}

}  // namespace

namespace {

// The link-line readers over each link of damaged NET and NOD files, both ways.
TEST(LinkLines, DamagedFilesAreWalkedSafely) {
    test::NetworkModel_t const model = test::SmallNetwork();
    test::NetworkFiles_t const files(model, {.format = 2}, true, {});
    int read = 0;
    // Opens the map with one subfile replaced and runs the readers over the links. A map that no
    // longer opens, or a header that cannot be read, is passed over, as damage may well cause
    // either.
    auto const walk = [&](std::string const& extension, Bytes_t const& damaged) {
        test::OpenedFiles_t map(files.subfiles, {{extension, damaged}});
        if (map.status != 0) return;
        for (std::uint32_t l = 0; l < files.net.linkIds.size(); ++l) {
            for (std::uint8_t reverse = 0; reverse < 2; ++reverse) {
                MDB_ulnk_hdr_type hdr{};
                hdr.lnk_id = files.net.linkIds[l];
                if (MDB_get_lnk_hdr(&map.wa, &hdr, reverse, nullptr, 0) != 0) continue;
                // Gives block indexes 0 to 3 regardless of where the link really lies, so wrong
                // blocks are tried as well.
                hdr.node_blk_ndx = l % 4;
                MDB_uline_type line;
                int s = MDB_get_lnk_1st_line(&map.wa, &hdr, &line, 0x8000 | 50);
                read += s == 0 ? 1 : 0;
                // Damage can make a walk very long or endless, so the number of steps is bounded
                // here.
                for (int n = 0; s == 0 && n < 300; ++n) {
                    s = MDB_get_lnk_next_line(&map.wa, &hdr, &line, 0x8000 | 50);
                }
                // From here on the statuses are ignored: with damaged data any answer will do, as
                // long as the calls return.
                MDB_get_line_from_lnk_feat_ndx(&map.wa, &hdr, 1, &line, 50);
                MDB_nrst_linfo_type record;
                record.link = hdr.lnk_id;
                scposn_type const position{0, 0};
                MDB_get_lnk_xref(&map.wa, &position, &line, 50, &record);
                std::uint32_t distance = 0, length = 0;
                mdb_get_distances(&map.wa, hdr.lnk_id, &position, &line, 50, &distance, &length);
                std::uint32_t const entry = hdr.lnk_id | (reverse ? 1u << 22 : 0u);
                MDB_lnk_dscrptr_type stretch;
                stretch.list.lnk_cnt = 1;
                stretch.list.lnk_entries = &entry;
                MDB_nrst_nlinfo_type along;
                MDB_get_dist_along_net(&map.wa, &position, &line, 50, &stretch, &along);
                std::uint8_t flag = 0;
                // Two levels above the lowest, to reach the lookup for higher levels. The level is
                // put back right after, since the next pass reads lines again.
                map.wa.srch.values.current_level = static_cast<std::uint8_t>(map.wa.tre.values.lowest_level + 2);
                MDB_lnk_has_geo_at_lvl(&map.wa, &hdr, &flag);
                map.wa.srch.values.current_level = map.wa.tre.values.lowest_level;
            }
        }
    };
    test::ForEachDamagedWithin(files.nod.bytes, 100, test::cReaderBuffers,
                               [&](Bytes_t const& bytes) { walk(".NOD", bytes); });
    test::ForEachDamagedWithin(files.net.bytes, 100, test::cReaderBuffers,
                               [&](Bytes_t const& bytes) { walk(".NET", bytes); });
    EXPECT_GT(read, 100);  // Most damaged copies still give lines.
}

}  // namespace
