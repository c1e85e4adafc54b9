/*
 * Checks what the readers report about the routing side of a link: its nodes and where they lie,
 * its road and speed classes, rush-hour categories and guidance attributes. Most tests write a
 * model network in format 1 and again in format 2, read the link header by id, and compare the
 * answers with the model, so the expected values follow from the same data as the files. Two tests
 * pin down raw bytes instead, one of written records and one of hand-made records without usable
 * nodes. The walk over a link's nodes keeps its state in a work area that points at the header, so
 * both have to live until the walk ends. The last test runs the same calls over damaged files.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "Test_MapFiles.h"
#include "Test_NetWriter.h"
#include "Test_NodWriter.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkLabels.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkNodes.h"
#include "roads/MDB_LinkRouting.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::NetworkModel_t;
using test::Point_t;
using test::operator+;

// All ones stands for no node. In a node walk it is still a valid answer, given for a segment
// point that is not a routing node.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// The answers of a node walk over the link.
std::vector<std::uint32_t> Walk(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, int* status) {
    // Holds the position between the first call and the following ones, and points at the caller's
    // header, so one object has to serve the whole walk.
    mdb_lnk_nodes_wa_type walk;
    walk.hdr = hdr;
    std::vector<std::uint32_t> answers;
    std::uint32_t node = 0;
    *status = mdb_get_1st_lnk_node(wa, &walk, &node);
    // The limit keeps a damaged link from looping forever. A walk cut off here leaves status at 0,
    // so a test that expects 3 notices it.
    for (int calls = 0; *status == 0 && calls < 64; ++calls) {
        answers.push_back(node);
        *status = mdb_get_nxt_lnk_node(wa, &walk, &node);
    }
    return answers;
}

// A failed read is recorded as a test failure, but the header is returned all the same and the
// test goes on.
MDB_ulnk_hdr_type Header(MDB_work_area_tag_type* wa, std::uint32_t linkId) {
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = linkId;
    EXPECT_EQ(MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0), 0);
    return hdr;
}

// The distance along the link's points to point `upTo`, as both formats measure a straight stretch.
double Along(NetworkModel_t const& model, test::NetLink_t const& link, std::size_t upTo) {
    std::vector<Point_t> const points = link.Points(model.nodes);
    double d = 0;
    // Adds up the segments before the point, so the link's first point, upTo = 0, lies at distance
    // 0.
    for (std::size_t j = 1; j <= upTo; ++j) d += test::FlatUnits(points[j - 1], points[j]);
    return d;
}

// Where each routing node of the link lies among its points.
std::vector<std::size_t> NodePoints(test::NetLink_t const& link) {
    std::vector<std::size_t> at{0};
    // The next node lies one step on, plus the shape points in between: with two shape points
    // after the first node, the second is point 0 + 1 + 2 = 3. A stretch without an entry in
    // shapes counts as straight. The test is written k + 1 < size because size - 1 would wrap for
    // an empty list.
    for (std::size_t k = 0; k + 1 < link.nodes.size(); ++k) {
        at.push_back(at.back() + 1 + (k < link.shapes.size() ? link.shapes[k].size() : 0));
    }
    return at;
}

// Each link's nodes: the walk's answers, and where each node lies, against the model, in both formats.
TEST(LinkNodes, WalkAndSegmentPointsFollowTheModel) {
    NetworkModel_t const model = test::GuidedNetwork();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoutedNetwork_t map(model, format);
        ASSERT_EQ(map.status, 0);
        // Indexed by the model's node number, and gives the id that the written NOD uses for that
        // node.
        auto const& ids = map.nod.layout.nodeIds;
        int checked = 0;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            test::NetLink_t const& link = model.links[l];
            // Links that reach a foreign node are left out here.
            if (test::ReachesForeign(model, link)) continue;
            SCOPED_TRACE(testing::Message() << "link " << l);
            MDB_ulnk_hdr_type hdr = Header(&map.wa, map.net.linkIds[l]);
            int status = 0;
            std::vector<std::uint32_t> const answers = Walk(&map.wa, &hdr, &status);
            EXPECT_EQ(status, 3);
            std::vector<std::uint32_t> nodes, expected;
            for (std::uint32_t n : link.nodes) expected.push_back(ids[n]);
            // Drops the all-ones answers, so that the routing nodes alone can be compared in the
            // same way for both formats.
            for (std::uint32_t id : answers) {
                if (id != cNone) nodes.push_back(id);
            }
            EXPECT_EQ(nodes, expected);
            if (format == 1) {
                // Segment points: the nodes, with all ones at the number nodes between.
                std::vector<std::uint32_t> steps{ids[link.nodes[0]]};
                // Puts all number nodes straight after the first routing node, so the model may
                // only have them between a link's first two routing nodes. For Main St this gives
                // a node, four all-ones entries and a node.
                for (std::size_t i = 0; i < link.numberNodes.size(); ++i) steps.push_back(cNone);
                for (std::size_t k = 1; k < link.nodes.size(); ++k) steps.push_back(ids[link.nodes[k]]);
                EXPECT_EQ(answers, steps);
            }
            std::vector<std::size_t> const at = NodePoints(link);
            std::vector<Point_t> const points = link.Points(model.nodes);
            for (std::size_t k = 0; k < link.nodes.size(); ++k) {
                std::uint16_t index = 0, count = 0;
                ASSERT_EQ(MDB_get_node_segpoint_idx(&map.wa, ids[link.nodes[k]], &hdr, &index, &count), 0) << k;
                // The count is the number of routing nodes before this one, while index counts
                // segment points and so includes the number nodes: the second node of Main St has
                // count 1 but index 5.
                EXPECT_EQ(count, k);
                MDB_rte_aseg_info_type info;
                info.lnk_id = hdr.lnk_id;
                info.node_id = ids[link.nodes[k]];
                MDB_uline_type line;
                ASSERT_EQ(MDB_get_node_segpoint(&map.wa, &line, 100, &info), 0) << k;
                EXPECT_EQ(info.aseg_res, 0);
                // Ties the two lookups together: the full one has to find the same segment point
                // as the plain index lookup.
                EXPECT_EQ(info.segpnt_ndx, index);
                EXPECT_EQ(info.node_ndx, k);
                EXPECT_EQ(info.speed_class, link.speedClass);
                // The link is drawn by a single line here, so the point index below counts along
                // the whole link.
                EXPECT_EQ(info.line_ndx, 0);
                EXPECT_EQ(info.pnt_ndx, at[k]);
                EXPECT_EQ((Point_t{info.posn.lat, info.posn.lon}), points[at[k]]) << k;
                double const along = Along(model, link, at[k]);
                // Allows 2 units for rounding plus a ten-thousandth of the distance, so at 10000
                // units the two may differ by 3.
                EXPECT_NEAR(info.dist, along, 2 + along * 1e-4) << k;
            }
            MDB_rte_aseg_info_type missing;
            missing.lnk_id = hdr.lnk_id;
            // An id that is not a node of this link. The lookup has to answer 3 and set aseg_res
            // to -1, where a found node gives 0.
            missing.node_id = ids[link.nodes[0]] + 1;
            MDB_uline_type line;
            EXPECT_EQ(MDB_get_node_segpoint(&map.wa, &line, 100, &missing), 3);
            EXPECT_EQ(missing.aseg_res, -1);
            ++checked;
        }
        // Without this, a network whose links were all skipped would pass.
        EXPECT_GT(checked, 8);
        // The lookups above must leave the current level at the lowest one, as later reads depend
        // on it.
        EXPECT_EQ(map.wa.srch.values.current_level, map.wa.tre.values.lowest_level);
    }
}

// Main St's bitmap has bits 0 and 5: nodes at steps 0 and 5, all ones between; a stretch of segment points is enclosed
// by the nodes before and after it.
TEST(LinkNodes, NumberNodesBetweenRoutingNodes) {
    NetworkModel_t const model = test::GuidedNetwork();
    test::RoutedNetwork_t map(model, 1);
    ASSERT_EQ(map.status, 0);
    auto const& ids = map.nod.layout.nodeIds;
    MDB_ulnk_hdr_type hdr = Header(&map.wa, map.net.linkIds[0]);
    std::uint32_t const a = ids[model.links[0].nodes[0]], b = ids[model.links[0].nodes[1]];
    // Segment points run from 0 to 5. Points 2 to 4 lie between the nodes and give both of them,
    // while a stretch that starts and ends on a node gives that node twice. A stretch whose first
    // point comes after its last, or that goes on to point 6, is refused with 1.
    struct {
        std::uint16_t first, last;
        int result;
        std::uint32_t from, to;
    } const cases[] = {
        {2, 4, 0, a, b}, {0, 5, 0, a, b},         {0, 0, 0, a, a},
        {5, 5, 0, b, b}, {4, 2, 1, cNone, cNone}, {2, 6, 1, a, cNone},
    };
    for (auto const& c : cases) {
        std::uint32_t from = 0, to = 0;
        EXPECT_EQ(MDB_get_lnk_seg_nodes(&map.wa, &hdr, c.first, c.last, &from, &to), c.result) << c.first << c.last;
        // For a refused stretch only the status is compared.
        if (c.result == 0) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
        }
    }
    std::uint16_t index = 0;
    EXPECT_EQ(MDB_get_node_segpoint_idx(&map.wa, b, &hdr, &index, nullptr), 0);
    EXPECT_EQ(index, 5);
    // The index output is required and its absence gives 1, while the count may be left out, as in
    // the call before.
    EXPECT_EQ(MDB_get_node_segpoint_idx(&map.wa, b, &hdr, nullptr, nullptr), 1);
}

// The routing attributes and rush-hour categories of every link, against the model, in both formats.
TEST(LinkRouting, AttributesFollowTheModel) {
    NetworkModel_t const model = test::GuidedNetwork();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoutedNetwork_t map(model, format);
        ASSERT_EQ(map.status, 0);
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            test::NetLink_t const& link = model.links[l];
            SCOPED_TRACE(testing::Message() << "link " << l);
            MDB_ulnk_hdr_type hdr = Header(&map.wa, map.net.linkIds[l]);
            // None of the expected answers is 9, so an output that was not written shows up.
            std::uint8_t road = 9, speed = 9, form = 9, ends = 9, third = 9;
            ASSERT_EQ(MDB_get_lnk_rte_info(&map.wa, &hdr, &road, &speed, &form, &ends, &third), 0);
            EXPECT_EQ(road, link.roadClass);
            EXPECT_EQ(speed, link.speedClass);
            EXPECT_EQ(form, link.roundabout ? 2 : 0);  // The line type decides: 12 is a roundabout.
            // The one-way flag is reported from format 2 only; in format 1 this output is 0 even
            // for a one-way link.
            EXPECT_EQ(third, format == 1 ? 0 : link.oneWay ? 1 : 0);
            if (!test::ReachesForeign(model, link)) {
                EXPECT_EQ(ends, 1);
            }
            MDB_lnk_rte_info_ex_wa_t ex;
            // A marker that shows whether this attribute is written: it has to survive in format
            // 1, while format 2 replaces it with 0 or 1.
            ex.attr[3] = 0xEE;
            ASSERT_EQ(MDB_get_lnk_rte_info_ex(&map.wa, &hdr, &ex), 0);
            EXPECT_EQ(ex.attr[0], link.roadClass);
            EXPECT_EQ(ex.attr[1], link.speedClass);
            EXPECT_EQ(ex.attr[8], link.attribute7);
            if (format == 1) {
                EXPECT_EQ(ex.attr[2], 7);
                EXPECT_EQ(ex.attr[3], 0xEE);
                EXPECT_EQ(ex.attr[4], 0);
                EXPECT_EQ(ex.attr[7], 0);
            } else {
                // The class code is split into its low three bits and bit 3, so a code of 13 gives
                // 5 here and 1 in the next attribute. Format 1 gives a fixed 7 instead.
                EXPECT_EQ(ex.attr[2], link.classCode & 7);
                EXPECT_EQ(ex.attr[3], (link.classCode >> 3) & 1);
                // The three optional bits do not land in index order: bit 0 goes to attribute 5,
                // bit 1 to attribute 4 and bit 2 to attribute 6. A value of 2 therefore sets
                // attribute 4 alone.
                EXPECT_EQ(ex.attr[5], link.optional & 1);
                EXPECT_EQ(ex.attr[4], (link.optional >> 1) & 1);
                EXPECT_EQ(ex.attr[6], (link.optional >> 2) & 1);
                EXPECT_EQ(ex.attr[7], link.oneWay ? 1 : 0);
            }
            std::uint8_t first = 9, second = 9;
            ASSERT_EQ(MDB_get_lnk_rush_hour_info(&map.wa, &hdr, &first, &second), 0);
            // A link of this network that has no categories of its own is expected to read 0 for
            // both, not its speed class. The speed class steps in only for the plain network
            // further down.
            auto const [a, b] = link.rushHour.value_or(std::pair<std::uint8_t, std::uint8_t>{0, 0});
            // In format 1 the categories of a link that reaches a foreign node are left unchecked;
            // in format 2 they are compared for all links.
            if (!test::ReachesForeign(model, link) || format == 2) {
                EXPECT_EQ(first, a);
                EXPECT_EQ(second, b);
            }
        }
    }
    // Without categories the speed class stands for both.
    NetworkModel_t plain = test::SmallNetwork();
    for (int format : {1, 2}) {
        test::RoutedNetwork_t map(plain, format);
        ASSERT_EQ(map.status, 0);
        MDB_ulnk_hdr_type hdr = Header(&map.wa, map.net.linkIds[4]);
        std::uint8_t first = 9, second = 9;
        ASSERT_EQ(MDB_get_lnk_rush_hour_info(&map.wa, &hdr, &first, &second), 0);
        EXPECT_EQ(first, plain.links[4].speedClass);
        EXPECT_EQ(second, plain.links[4].speedClass);
    }
}

// The guidance attributes of each link's segments and its destination-list flag, in both formats.
TEST(LinkRouting, GuidanceOfEveryKindFollowsTheModel) {
    NetworkModel_t const model = test::GuidedNetwork();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoutedNetwork_t map(model, format);
        ASSERT_EQ(map.status, 0);
        int tables = 0;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            test::NetLink_t const& link = model.links[l];
            SCOPED_TRACE(testing::Message() << "link " << l);
            MDB_ulnk_hdr_type hdr = Header(&map.wa, map.net.linkIds[l]);
            std::uint32_t position = 0;
            std::uint8_t kind = 9, firstList = 9;
            ASSERT_EQ(mdb_get_seg_guidance_offset(&map.wa, &hdr, &position, &kind, &firstList), 0);
            EXPECT_EQ(kind, link.guidance.kind);
            EXPECT_EQ(firstList, link.destinations1 ? 1 : 0);
            // Kind 0 means the link has no guidance, so there is no position to read attributes
            // from.
            if (kind == 0) continue;
            // The attribute bits that survive writing. Kind 1 keeps bits 0, 3, 4 and 5, so 0x7F
            // reads back as 0x39; kind 2 keeps the low seven bits; kind 3 names its own set in the
            // table.
            std::uint8_t const kept = kind == 1 ? 0x39 : kind == 2 ? 0x7F : link.guidance.attributes;
            // The key is wider than a byte on purpose: an 8-bit counter would wrap from 255 to 0
            // and the loop would never end.
            for (std::uint16_t key = 0; key < 256; ++key) {
                std::uint8_t expected = 0;
                for (auto const& [k, attributes] : link.guidance.entries) {
                    if (k == key) expected = attributes & kept;
                    // Kinds 1 and 2 store just the first entry, so every other key has to read as
                    // 0, even if the model lists more.
                    if (kind != 3) break;  // One entry.
                }
                // Starts with all bits set, so a key without an entry passes only if the call
                // really writes 0.
                std::uint8_t attributes = 0xFF;
                ASSERT_EQ(mdb_get_seg_guidance_attrs(&map.wa, position, kind, key, &attributes), 0);
                EXPECT_EQ(attributes, expected) << key;
            }
            ++tables;
        }
        // Four links of the network carry guidance, and both formats have to find all of them.
        EXPECT_EQ(tables, 4);
    }
}

// The writer's routing record and guidance table, byte for byte: flags (node list, speed class 5, road class 4,
// extension), the first node, six segment points with nodes at 0 and 5, the extension (a first list, kind 1), the
// list and the kind-1 byte; and a kind-3 table of three 2-byte entries with a 4-bit key and attribute bits 0-6.
TEST(LinkRouting, WrittenRecordsByteForByte) {
    NetworkModel_t model = test::GuidedNetwork();
    // Keeps only Main St, so that the section holds a single record. Its first node's id, the only
    // one the record spells out, is given to the writer as 0x123456 and stored low byte first.
    model.links.resize(1);
    model.links[0].destinations1 = Hex("aa bb");
    EXPECT_EQ(test::RoutingSection(model, {0x123456}).bytes, Hex("cb 56 34 12 06 00 21  05  05 aa bb  f3"));
    test::NetGuidance_t const table{.kind = 3, .entries = {{2, 0x11}, {5, 0x7F}, {9, 0x22}}, .entrySize = 2};
    // An entry is its attributes shifted left by the 4 key bits, plus the key, stored low byte
    // first: key 5 with 0x7F makes 0x7F5, written f5 07, and key 2 with 0x11 makes 0x112, written
    // 12 01.
    EXPECT_EQ(test::GuidanceBytes(table), Hex("11  c9 1f  12 01  f5 07  29 02"));
}

// Literal routing records: no node list; a node list with a point count of 0; a link without routing data.
TEST(LinkRouting, RecordsWithoutNodes) {
    // The records are 1, 6 and 7 bytes long, which is where the offsets 0, 1 and 7 used below come
    // from. Changing the length of one means changing the offsets after it.
    Bytes_t const records = Hex("00   01 05 00 00 00 00   0d 05 00 00 02 00 03");
    test::SubfileHeader_t nod("NOD", 127);
    // The records are appended right behind the 127-byte header, so the section starts at 127 and
    // is as long as the records.
    nod.Put(37, 127, 4).Put(41, static_cast<std::uint32_t>(records.size()), 4);
    test::NetFile_t file;
    for (std::uint32_t offset : {0u, 1u, 7u}) {
        file.classic.push_back({.labels = {{.id = 1}}, .length = 9, .lines = {{0x0101}}});
        file.classic.back().routing = test::RoutingRef_t{.widthCode = 1, .offset = offset};
    }
    // The fourth link gets no routing reference, so the reader has to manage without a record.
    file.classic.push_back({.labels = {{.id = 1}}, .length = 9, .lines = {{0x0101}}});
    test::WrittenNet_t const net = test::WriteNet(file);
    test::MapModel_t model = test::OneSubdivision();
    test::MapShape_t shape;
    // The type matters beyond drawing: the fourth link takes its road class 2 and speed class 4
    // from it.
    shape.type = 3;
    shape.points = {{model.box.south + 0x1000, model.box.west + 0x1000}, {model.box.south + 0x1100, model.box.west}};
    model.subdivisions[0].lines.push_back(shape);
    test::OpenedMap_t map(model, false, {{".NET", net.bytes}, {".NOD", nod.Bytes() + records}});
    ASSERT_EQ(map.status, 0);
    // One row for each link, in the order in which they were added to the file; walk is the status
    // with which the node walk ends.
    struct {
        int walk;
        std::uint8_t ends;
        std::uint8_t road, speed;
    } const cases[] = {
        {3, 0, 0, 0},  // No node list.
        {3, 0, 0, 0},  // A node list without points: no ends flag to read.
        {1, 1, 0, 6},  // Bits 0 and 1, but this NOD holds no node to find the second one from.
        {3, 0, 2, 4},  // No routing data: the classes of line type 3.
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MDB_ulnk_hdr_type hdr = Header(map.wa, net.linkIds[i]);
        mdb_lnk_nodes_wa_type walk;
        walk.hdr = &hdr;
        std::uint32_t node = 0;
        int status = mdb_get_1st_lnk_node(map.wa, &walk, &node);
        // Only the third link has a first node to give. Its id, 5, is in the record itself, but
        // the step to the second node needs data from the NOD and ends with 1.
        if (status == 0) {
            EXPECT_EQ(node, 5u) << i;
            status = mdb_get_nxt_lnk_node(map.wa, &walk, &node);
        }
        EXPECT_EQ(status, cases[i].walk) << i;
        // A regular end clears the node to all ones. After status 1 the output is not checked.
        if (status == 3) {
            EXPECT_EQ(node, cNone) << i;
        }
        std::uint8_t road = 9, speed = 9, ends = 9;
        // Outputs that are not wanted may be null, and the call still answers 0 for all four
        // links.
        ASSERT_EQ(MDB_get_lnk_rte_info(map.wa, &hdr, &road, &speed, nullptr, &ends, nullptr), 0) << i;
        EXPECT_EQ(ends, cases[i].ends) << i;
        EXPECT_EQ(road, cases[i].road) << i;
        EXPECT_EQ(speed, cases[i].speed) << i;
    }
    MDB_ulnk_hdr_type hdr = Header(map.wa, net.linkIds[3]);
    std::uint8_t form = 0;
    // The same link gave its classes with status 0 above, but asking for the form of a link
    // without routing data gives 3.
    EXPECT_EQ(MDB_get_lnk_rte_info(map.wa, &hdr, nullptr, nullptr, &form, nullptr, nullptr), 3);
}

// A format-2 line ends at its link's last node, whatever bits lie before the record's shape data: here the address
// data of the record before it.
TEST(LinkNodes, Format2LinesEndAtTheLastNode) {
    NetworkModel_t const model = test::AddressNetwork(5, 4, 41, 3);
    test::RoutedNetwork_t map(model, 2);
    ASSERT_EQ(map.status, 0);
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        MDB_ulnk_hdr_type hdr = Header(&map.wa, map.net.linkIds[l]);
        MDB_uline_type line;
        // The first line has to hold the whole link, so points made up from bits beyond the
        // record's own shape data would show as a longer list below.
        ASSERT_EQ(MDB_get_lnk_1st_line(&map.wa, &hdr, &line, 100), 0) << l;
        EXPECT_EQ(test::Points(line.points), model.links[l].Points(model.nodes)) << l;
    }
}

}  // namespace

namespace {

// The node walk, node positions, routing attributes and guidance of every link over damaged NET and NOD files.
TEST(LinkNodes, DamagedFilesAreReadSafely) {
    NetworkModel_t const model = test::GuidedNetwork();
    for (int format : {1, 2}) {
        test::RoutedNetworkFiles_t const files(model, format);
        int read = 0;
        // Opens the map with one subfile replaced by a damaged copy. Files that no longer open and
        // headers that cannot be read are skipped, and of the later statuses only two are used:
        // one to count successes, one to guard the guidance read.
        auto const run = [&](std::string const& extension, Bytes_t const& bytes) {
            test::OpenedFiles_t map(files.subfiles, {{extension, bytes}});
            if (map.status != 0) return;
            for (std::uint32_t l = 0; l < model.links.size(); ++l) {
                MDB_ulnk_hdr_type hdr{};
                hdr.lnk_id = files.net.linkIds[l];
                if (MDB_get_lnk_hdr(&map.wa, &hdr, 0, nullptr, 0) != 0) continue;
                int status = 0;
                Walk(&map.wa, &hdr, &status);
                std::uint16_t index = 0, count = 0, first = 0, last = 0;
                std::uint32_t a = 0, b = 0;
                // Looks for the link's last node by its id from the undamaged layout, so the
                // search has to go through the whole link to find it.
                MDB_get_node_segpoint_idx(&map.wa, files.nod.layout.nodeIds[model.links[l].nodes.back()], &hdr, &index,
                                          &count);
                MDB_get_lnk_seg_nodes(&map.wa, &hdr, first, last, &a, &b);
                MDB_rte_aseg_info_type info;
                info.lnk_id = hdr.lnk_id;
                info.node_id = files.nod.layout.nodeIds[model.links[l].nodes.back()];
                MDB_uline_type line;
                // Counts the links whose last node could still be placed, as proof that the
                // readers got past the header.
                read += MDB_get_node_segpoint(&map.wa, &line, 100, &info) == 0 ? 1 : 0;
                std::uint8_t c[5];
                MDB_get_lnk_rte_info(&map.wa, &hdr, &c[0], &c[1], &c[2], &c[3], &c[4]);
                MDB_lnk_rte_info_ex_wa_t ex;
                // Supplying these two outputs makes the extended call work out the form and the
                // end flag as well, which the attribute test above does not ask for.
                ex.form = &c[0];
                ex.ends_nodes = &c[1];
                MDB_get_lnk_rte_info_ex(&map.wa, &hdr, &ex);
                MDB_get_lnk_rush_hour_info(&map.wa, &hdr, &c[0], &c[1]);
                std::uint32_t position = 0;
                std::uint8_t kind = 0;
                // The position is used only when the lookup succeeded and named a kind, because
                // otherwise it refers to no guidance.
                if (mdb_get_seg_guidance_offset(&map.wa, &hdr, &position, &kind, nullptr) == 0 && kind != 0) {
                    mdb_get_seg_guidance_attrs(&map.wa, position, kind, 5, &c[0]);
                }
            }
        };
        test::ForEachDamagedWithin(files.subfiles.at(".NET"), 60, test::cReaderBuffers,
                                   [&](Bytes_t const& bytes) { run(".NET", bytes); });
        test::ForEachDamagedWithin(files.subfiles.at(".NOD"), 60, test::cReaderBuffers,
                                   [&](Bytes_t const& bytes) { run(".NOD", bytes); });
        // Counted separately for each format, so one format cannot hide that the other was hardly
        // read.
        EXPECT_GT(read, 100) << format;
    }
}

}  // namespace
