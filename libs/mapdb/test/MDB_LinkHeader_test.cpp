/*
 * Builds small NET subfiles in memory, opens them as maps and compares what the link readers
 * return with the model that was written. TwoLevels supplies the lines that links refer to;
 * NetMap_t writes the NET file, opens it beside those lines and, through Header, asks for one
 * record by its position in the model. The tests feed this path classic records, which list line
 * ids, and format-2 records, which report no line count, and check fields, file offsets, boxes and
 * status codes. Several change the opened work area before the call, so that order matters. Two
 * later tests sweep damaged files and decode the shape data ahead of format-2 records.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_NetWriter.h"
#include "features/MDB_ShapeRecords.h"
#include "roads/MDB_LinkHeader.h"

namespace {

using test::Bytes_t;
using test::Hex;

// All ones is what the readers report for something absent: an empty label slot, a missing net id,
// no continuation link, no city or postcode. Passed in as a link id it stands for no link.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// Levels 1 (22 bits) and 0 (24 bits); subdivision 2, at level 0, holds three lines: one straight, two that a link
// of two lines joins.
test::MapModel_t TwoLevels() {
    test::MapModel_t model;
    model.levels = {{1, 22, false}, {0, 24, false}};
    test::MapSubdivision_t top, bottom;
    top.level = 1;
    top.box = bottom.box = model.box;
    // Subdivisions are numbered from one, so 2 names the second entry of the list, which C++ code
    // reaches as subdivisions[1].
    top.firstChild = 2;
    top.children = 1;
    bottom.level = 0;
    // The offsets below are multiples of 0x100, one step of a 24-bit coordinate, so at level 0
    // they add no rounding of their own.
    std::int32_t const lat = model.box.south + 0x1000, lon = model.box.west + 0x1000;
    auto const line = [&](std::vector<test::Point_t> points) {
        test::MapShape_t shape;
        shape.type = 6;
        shape.points = std::move(points);
        return shape;
    };
    // The first line's middle point lies north of both its ends (+0x300 against 0 and -0x100), so
    // a box made from the ends alone would miss its north edge. The second line ends exactly where
    // the third begins.
    bottom.lines = {line({{lat, lon}, {lat + 0x300, lon + 0x500}, {lat - 0x100, lon + 0x900}}),
                    line({{lat + 0x2000, lon + 0x2000}, {lat + 0x2400, lon + 0x2100}}),
                    line({{lat + 0x2400, lon + 0x2100}, {lat + 0x3000, lon + 0x2800}})};
    top.lines = {line({{lat, lon}, {lat + 0x400, lon + 0x800}})};
    model.subdivisions = {top, bottom};
    return model;
}

// Gives the packed form a NET record stores in three little-endian bytes: Line(2, 1) is 0x201 and
// is written as 01 02 00. The index must stay below 256, or it spills into the subdivision number.
constexpr std::uint32_t Line(std::uint32_t subdivision, std::uint32_t index) {
    return subdivision << 8 | index;
}

// The order of the members matters: net must come before map, because members are initialised in
// declaration order and the map is opened from net.bytes. The one line buffer serves each call of
// Header, so its contents last only until the next call.
struct NetMap_t {
    explicit NetMap_t(test::NetFile_t const& file, Bytes_t nod = {})
        : net(test::WriteNet(file)), map(TwoLevels(), false, Extra(net.bytes, std::move(nod))) {}
    // Empty NOD bytes add no entry, so the map then has no NOD subfile instead of one of zero
    // length.
    static std::map<std::string, Bytes_t> Extra(Bytes_t const& net, Bytes_t nod) {
        std::map<std::string, Bytes_t> extra{{".NET", net}};
        if (!nod.empty()) extra[".NOD"] = std::move(nod);
        return extra;
    }
    // Clears the header first, so a value left by an earlier record can't satisfy a check. A
    // capacity of 0 passes a null line, and a classic link then gets the box of the whole world; a
    // capacity above 0 lets the reader decode the link's lines for a real box.
    int Header(std::size_t record, MDB_ulnk_hdr_type* hdr, std::uint8_t reverse = 0, std::uint16_t capacity = 0) {
        *hdr = {};
        hdr->lnk_id = net.linkIds.at(record);
        return MDB_get_lnk_hdr(map.wa, hdr, reverse, capacity ? &line : nullptr, capacity);
    }
    test::WrittenNet_t net;
    test::OpenedMap_t map;
    MDB_uline_type line;
};

// A NOD header that declares format-2 link types, and nothing else.
Bytes_t Format2Nod() {
    test::SubfileHeader_t nod("NOD", 127);
    nod.Put(107, 1, 4);
    return nod.Bytes();
}

TEST(LinkRecord, BytesOfEachLayout) {
    // In the expected bytes a label takes three, with marks in the top bits of the third. Label
    // 0x123 has a net id, so it reads 23 01 40 and the id follows as de bc 0a; 0x456 is the last
    // label, so it reads 56 04 80.
    test::ClassicLink_t classic{.labels = {{.id = 0x123, .netId = 0x0ABCDE}, {.id = 0x456}}, .length = 0x102};
    classic.lines = {{Line(2, 1)}, {Line(1, 1), Line(1, 2)}};
    classic.thirdRoute = classic.secondRoute = classic.side = true;
    classic.auxFlags = 0x35;
    classic.extension = classic.firstRoute = true;
    classic.directions = {3, 9};
    classic.languageWidth = 1;
    classic.languages = {1, 2};
    classic.routing = test::RoutingRef_t{.widthCode = 1, .form = 3, .offset = 0x1234};
    test::Format2Link_t format2{.labels = {{.id = 0x10, .local = true}, {.id = 0x20}}, .address = Hex("aa bb")};
    format2.formFlag = format2.firstRoute = true;
    format2.directions = {5, 12};
    format2.languageWidth = 4;
    format2.languages = {3, 7};
    format2.continuation = 0x42;
    format2.destinations1 = Hex("cc");
    format2.guidanceKind = 2;
    format2.guidance = Hex("11 22");
    struct {
        test::NetFile_t file;
        char const* record;  // From the first prefix byte.
        std::size_t prefix;
    } const cases[] = {
        // Prefix: languages 01 10, directions 9|3, extension, auxiliary flags. Labels with a net id, flags 0xea,
        // length, counts 1 and 2 (the last marked), three line ids, the routing byte and its 2-byte offset.
        {{.flags = 2, .classic = {classic}},
         "09 93 07 35  23 01 40 de bc 0a 56 04 80  ea 02 01 00 01 82  01 02 00 01 01 00 02 01 00  0d 34 12",
         4},
        // Flags 0x2f, two labels (the first local), the address block, second flags 0x9d, directions, languages,
        // the continuation link, a destination list and the guidance data.
        {{.format2 = {format2}}, "2f 10 00 40 20 00 80 05 aa bb 9d c5 73 42 00 00 03 cc 11 22", 0},
    };
    for (auto const& c : cases) {
        test::WrittenNet_t const written = test::WriteNet(c.file);
        Bytes_t const record = Hex(c.record);
        // The recorded position is that of the first label, and the prefix lies before it, so the
        // comparison starts that many bytes earlier. Format-2 records have no prefix and start at
        // the position itself.
        std::size_t const at = written.recordAt[0] - c.prefix;
        EXPECT_EQ(Bytes_t(written.bytes.begin() + at, written.bytes.begin() + at + record.size()), record);
    }

    NetMap_t classicMap(cases[0].file);
    ASSERT_EQ(classicMap.map.status, 0);
    MDB_ulnk_hdr_type hdr;
    ASSERT_EQ(classicMap.Header(0, &hdr), 0);
    EXPECT_EQ(hdr.lbl[0].lbl_id, 0x123u);
    EXPECT_EQ(hdr.lbl[0].net_id, 0x0ABCDEu);
    EXPECT_EQ(hdr.lbl[1].lbl_id, 0x456u);
    // A label without a net id reports all ones here although its slot is filled; the next slot is
    // empty, so there the label id itself is all ones.
    EXPECT_EQ(hdr.lbl[1].net_id, cNone);
    EXPECT_EQ(hdr.lbl[2].lbl_id, cNone);
    // The stored length is scaled by 256: 0x102 becomes 0x10200.
    EXPECT_EQ(hdr.lnk_len, 0x10200);
    EXPECT_EQ(hdr.rte_flag5, 1);
    EXPECT_EQ(hdr.rte_flag6, 1);
    EXPECT_EQ(hdr.rte_flag7, 1);
    EXPECT_EQ(hdr.side_flag, 1);
    EXPECT_EQ(hdr.has_adr, 0);
    EXPECT_EQ(hdr.has_nod, 1);
    EXPECT_EQ(hdr.aux_flags, 0x35);
    EXPECT_EQ(hdr.lbl_dir, (std::array<std::uint8_t, 4>{3, 9, 0, 0}));
    EXPECT_EQ(hdr.lbl_lang, (std::array<std::uint8_t, 4>{1, 2, 0, 0}));
    // Two line counts make the highest level index 1. The current level is 0, so the line count is
    // the first one, 1, and not the 2 stored for level 1.
    EXPECT_EQ(hdr.top_lvl, 1);
    EXPECT_EQ(hdr.line_cnt, 1);
    // The line ids start behind two labels and one net id (9 bytes), the flags (1), the length (3)
    // and the counts (2): 15 bytes. The three ids take 9 more, which gives the address offset.
    std::uint32_t const lines = classicMap.net.recordAt[0] + 15;
    EXPECT_EQ(hdr.lines_ofst, lines);
    EXPECT_EQ(hdr.adr_ofst, lines + 9);
    EXPECT_EQ(hdr.bbox.north, 0x40000000);  // No line asked for: the whole world.

    NetMap_t format2Map(cases[1].file);
    ASSERT_EQ(format2Map.Header(0, &hdr), 0);
    std::uint32_t const record = format2Map.net.recordAt[0];
    EXPECT_EQ(hdr.lbl[0].lbl_id, 0x10u);
    EXPECT_EQ(hdr.lbl[1].lbl_id, 0x20u);
    EXPECT_EQ(hdr.aux_flags, 0xF0 | 2 | 8);  // The second label is the first plain one; a continuation link.
    EXPECT_EQ(hdr.has_adr, 1);
    // Offsets count from the first flags byte. That byte and two labels of three bytes make 7,
    // where the 05 ahead of aa bb stands. Byte 16 is the 03 ahead of cc, and the guidance data
    // starts at byte 18 with 11. An offset of 0 means that the list is absent.
    EXPECT_EQ(hdr.adr_ofst, record + 7);
    EXPECT_EQ(hdr.form_flag, 1);
    EXPECT_EQ(hdr.rte_flag5, 1);
    EXPECT_EQ(hdr.lbl_dir, (std::array<std::uint8_t, 4>{5, 12, 0, 0}));
    EXPECT_EQ(hdr.lbl_lang, (std::array<std::uint8_t, 4>{3, 7, 0, 0}));
    EXPECT_EQ(hdr.nxt_lnk_id, 0x42u);
    EXPECT_EQ(hdr.dest_list1_ofst, record + 16);
    EXPECT_EQ(hdr.dest_list2_ofst, 0u);
    EXPECT_EQ(hdr.guid_kind, 2);
    EXPECT_EQ(hdr.guid_ofst, record + 18);
    EXPECT_EQ(hdr.has_nod, 1);
    // Format 2 reports all ones in 16 bits for the line count, which keeps it apart from 0, the
    // count of a classic link that has no lines at the current level.
    EXPECT_EQ(hdr.line_cnt, 0xFFFF);
    EXPECT_EQ(hdr.node_blk_ndx, cNone);
    EXPECT_EQ(hdr.bbox.north, format2Map.map.wa->values.bbox.north);
}

TEST(LinkHeader, ClassicLabelsAndPrefix) {
    using Labels = std::vector<test::NetLabel_t>;
    struct {
        Labels labels;
        bool lastMark;
        std::vector<std::uint8_t> directions;
        std::array<std::uint8_t, 4> dir;
        std::array<std::uint32_t, 4> ids;
    } const cases[] = {
        // Four labels without the last mark: the flags byte still follows the fourth.
        {Labels{{.id = 1}, {.id = 2}, {.id = 3}, {.id = 4}}, false, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        // Three counted labels read two direction bytes; the one nearer the record holds labels 2 and 3.
        {Labels{{.id = 1}, {.id = 2}, {.id = 3}}, true, {7, 8, 9}, {7, 8, 9, 0}, {1, 2, 3, cNone}},
        // A first label of 0 counts none: its direction byte is not read.
        {Labels{{.id = 0}, {.id = 2}, {.id = 3}}, true, {7, 8}, {0, 0, 0, 0}, {0, 2, 3, cNone}},
    };
    for (auto const& c : cases) {
        test::ClassicLink_t link{.labels = c.labels, .lastMark = c.lastMark, .length = 5, .lines = {{Line(2, 1)}}};
        link.extension = true;
        link.directions = c.directions;
        NetMap_t net({.classic = {link}});
        MDB_ulnk_hdr_type hdr;
        ASSERT_EQ(net.Header(0, &hdr), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(hdr.lbl[i].lbl_id, c.ids[i]) << i;
        EXPECT_EQ(hdr.lbl_dir, c.dir);
        EXPECT_EQ(hdr.lnk_len, 5 * 256);
        // These links store no auxiliary byte, and the header then holds 0xF0. A stored byte is
        // passed on as it is, as with 0x35 above.
        EXPECT_EQ(hdr.aux_flags, 0xF0);
    }
}

// A classic record lists its line counts from level 0 upwards, with a mark on the last. The counts
// below the current level tell how many ids to step over, and the sum of them all tells where the
// address data begins. With counts 1 and 2 at level 1, one id lies before, so the lines start 3
// bytes in and the address data 9 bytes in.
TEST(LinkHeader, ClassicLevelCounts) {
    struct {
        bool wide;
        std::vector<std::uint32_t> counts;
        bool endMark;
        std::uint8_t level, reverse;
        int status;
        std::uint16_t count, next;
        std::uint32_t below, total;  // Line ids before the current level's, and in all.
        std::uint8_t top;
    } const cases[] = {
        {false, {1, 2}, true, 0, 0, 0, 1, 0, 0, 3, 1},
        {true, {1, 2}, true, 1, 1, 0, 2, 1, 1, 3, 1},      // 16-bit counts; reversed, the last line first.
        {false, {3}, true, 1, 0, 0, 0, 0, 3, 3, 0},        // A level beyond the list has no lines.
        {false, {1, 2}, false, 0, 0, 1, 0, 0, 0, 0, 0},    // No end mark in the window.
        {false, {1, 1, 1}, true, 0, 0, 1, 0, 0, 0, 0, 0},  // More entries than the map has levels.
    };
    for (auto const& c : cases) {
        test::ClassicLink_t link{.labels = {{.id = 1}}, .length = 9, .wideCounts = c.wide, .endMark = c.endMark};
        link.counts = c.counts;
        // Without the end mark the line ids read as counts; fill the window with ones that carry none.
        for (std::uint32_t count : c.counts) link.lines.push_back(std::vector<std::uint32_t>(count, 0x010101));
        // The extra bytes of 0x01 extend the run, so the reader meets no mark in the stretch it
        // examines and has to give up with status 1 instead of reading on.
        if (!c.endMark) link.addressBytes.assign(40, 0x01);
        NetMap_t net({.classic = {link}});
        // The reader picks the count by the work area's current level, so this has to be set after
        // the map is opened and before the header is read.
        net.map.wa->srch.values.current_level = c.level;
        MDB_ulnk_hdr_type hdr;
        ASSERT_EQ(net.Header(0, &hdr, c.reverse), c.status);
        if (c.status != 0) continue;
        // One label (3 bytes), the flags (1) and the length (3) come before the counts, which take
        // one or two bytes each. For counts 1 and 2 the ids thus start 9 bytes into the record, or
        // 11 with wide counts.
        std::uint32_t const first =
            net.net.recordAt[0] + 3 + 1 + 3 + (c.wide ? 2u : 1u) * static_cast<std::uint32_t>(c.counts.size());
        EXPECT_EQ(hdr.line_cnt, c.count);
        // The index of the line to read first: 0 going forwards, the count less one when reversed,
        // so 2 lines give 1.
        EXPECT_EQ(hdr.line_ndx, c.next);
        EXPECT_EQ(hdr.lines_ofst, first + 3 * c.below);
        EXPECT_EQ(hdr.adr_ofst, first + 3 * c.total);
        EXPECT_EQ(hdr.top_lvl, c.top);
    }
}

// Gives the box the reader is expected to report for an exact one. A value already on the grid
// still moves a whole step: 0x100 and 0x101 both go up to 0x200 and down to 0. The sums are done
// unsigned, because signed overflow near the ends of the range would be undefined.
MDB_bbox_type_tag RoundedOut(MDB_bbox_type_tag box) {
    // The 24-bit grid: steps of 256, each edge moved one step out before it is cut to the grid.
    auto const up = [](std::int32_t v) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(v) + 256) & ~255u);
    };
    auto const down = [](std::int32_t v) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(v) - 256) & ~255u);
    };
    return {up(box.north), up(box.east), down(box.south), down(box.west)};
}

TEST(LinkHeader, ClassicBoxFromTheLinksLines) {
    test::ClassicLink_t one{.labels = {{.id = 1}}, .length = 0x10, .lines = {{Line(2, 1)}}};
    test::ClassicLink_t two{.labels = {{.id = 1}}, .length = 0x10, .lines = {{Line(2, 2), Line(2, 3)}}};
    // The link has a line, but only at level 1; its count for level 0, the current level, is zero.
    test::ClassicLink_t none{.labels = {{.id = 1}}, .length = 0x10, .lines = {{}, {Line(1, 1)}}};
    NetMap_t net({.classic = {one, two, none}});
    test::MapModel_t const model = TwoLevels();
    std::vector<test::Point_t> const& points = model.subdivisions[1].lines[0].points;
    MDB_ulnk_hdr_type hdr;
    // The capacity makes Header pass its line buffer, which the reader needs to decode the link's
    // line and box it.
    ASSERT_EQ(net.Header(0, &hdr, 0, 50), 0);
    MDB_bbox_type_tag const exact = test::StreamBox(points);
    MDB_bbox_type_tag const expected = RoundedOut(exact);
    EXPECT_EQ(hdr.bbox.north, expected.north);
    EXPECT_EQ(hdr.bbox.east, expected.east);
    EXPECT_EQ(hdr.bbox.south, expected.south);
    EXPECT_EQ(hdr.bbox.west, expected.west);

    // Two lines: the box around the first line's first point and the second's last, for the link's length.
    ASSERT_EQ(net.Header(1, &hdr, 0, 50), 0);
    // List positions count from zero, so entries 1 and 2 are Line(2, 2) and Line(2, 3). The outer
    // ends lie 0x1000 apart in latitude and 0x800 in longitude, which is more than the link's
    // length of 0x10 * 256 = 0x1000, so the box expected is just that of the two points, rounded
    // out.
    scposn_type const a{model.subdivisions[1].lines[1].points.front().lat,
                        model.subdivisions[1].lines[1].points.front().lon};
    scposn_type const b{model.subdivisions[1].lines[2].points.back().lat,
                        model.subdivisions[1].lines[2].points.back().lon};
    MDB_bbox_type_tag const pointsBox{std::max(a.lat, b.lat), std::max(a.lon, b.lon), std::min(a.lat, b.lat),
                                      std::min(a.lon, b.lon)};
    EXPECT_EQ(hdr.bbox.north, RoundedOut(pointsBox).north);  // The length (0x1000) is below their distance.
    EXPECT_EQ(hdr.bbox.west, RoundedOut(pointsBox).west);

    // No line at level index 0: the whole world, not a line id read before the first.
    ASSERT_EQ(net.Header(2, &hdr, 0, 50), 0);
    EXPECT_EQ(hdr.bbox.north, 0x40000000);
    EXPECT_EQ(hdr.bbox.south, static_cast<std::int32_t>(0xC0000000u));
}

TEST(LinkHeader, NoLinkAndBeyondTheSection) {
    NetMap_t net({.classic = {{.labels = {{.id = 1}}, .lines = {{Line(2, 1)}}}}});
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = cNone;
    EXPECT_EQ(MDB_get_lnk_hdr(net.map.wa, &hdr, 1, nullptr, 0), 3);
    // Even without a link the header is filled in: the direction asked for, empty labels and the
    // whole world as box. A caller that ignores the status still finds defined values.
    EXPECT_EQ(hdr.reverse, 1);
    EXPECT_EQ(hdr.lbl[0].lbl_id, cNone);
    EXPECT_EQ(hdr.bbox.east, 0x7FFFFFFF);
    hdr.lnk_id = 1000;
    EXPECT_EQ(MDB_get_lnk_hdr(net.map.wa, &hdr, 0, nullptr, 0), 3);
    // Shifting a 32-bit value by 32 is undefined in C++, so the reader has to refuse such a shift.
    // It answers 1 here, not the 3 given for an id beyond the section.
    net.map.wa->net.values.link_shift = 32;
    hdr.lnk_id = 0;
    EXPECT_EQ(MDB_get_lnk_hdr(net.map.wa, &hdr, 0, nullptr, 0), 1);
}

TEST(LinkHeader, Format2LabelsAndLocalNames) {
    using Labels = std::vector<test::NetLabel_t>;
    struct {
        Labels labels;
        // The low bits are 0 when the first label is plain, and otherwise one more than the index
        // of the first plain label. A plain label at index 1 gives 0xF2, as in the second flags of
        // the layout test before its continuation bit; with none plain the index runs to 4 and
        // gives 0xF5.
        std::uint8_t aux;
        std::array<std::uint32_t, 2> ids;
    } const cases[] = {
        {Labels{}, 0xF0, {0, cNone}},                                                // One label of id 0, no marker.
        {Labels{{.id = 7}, {.id = 8, .local = true}}, 0xF0, {7, 8}},                 // The first label is plain.
        {Labels{{.id = 7, .local = true}, {.id = 8, .local = true}}, 0xF5, {7, 8}},  // All local: j = 4.
    };
    for (auto const& c : cases) {
        // Each set of labels is written twice, without and with the second flags byte. That byte
        // announces nothing further here, so both records must read alike, with no guidance and no
        // continuation.
        NetMap_t net({.format2 = {{.labels = c.labels}, {.labels = c.labels, .secondFlags = true}}});
        for (std::size_t record = 0; record < 2; ++record) {
            MDB_ulnk_hdr_type hdr;
            ASSERT_EQ(net.Header(record, &hdr), 0);
            EXPECT_EQ(hdr.aux_flags, c.aux);
            EXPECT_EQ(hdr.lbl[0].lbl_id, c.ids[0]);
            EXPECT_EQ(hdr.lbl[1].lbl_id, c.ids[1]);
            EXPECT_EQ(hdr.guid_kind, 0);
            EXPECT_EQ(hdr.nxt_lnk_id, cNone);
        }
    }
    // Beyond the section: 1, with the map's box.
    NetMap_t net({.format2 = {{}}});
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = 5000;
    // Unlike the classic reader, which answers 3 for an id beyond its section, the format-2 reader
    // answers 1 and still fills in the box and the NOD flag.
    EXPECT_EQ(MDB_get_lnk_hdr(net.map.wa, &hdr, 0, nullptr, 0), 1);
    EXPECT_EQ(hdr.bbox.north, net.map.wa->values.bbox.north);
    EXPECT_EQ(hdr.has_nod, 1);
}

TEST(StreetIndex, ClassicAndBitPackedEntries) {
    test::NetFile_t classic{.classic = {{.labels = {{.id = 1}}, .lines = {{Line(2, 1)}}},
                                        {.labels = {{.id = 2}}, .lines = {{Line(2, 2)}}}}};
    // The model names a link by its position in the list, while the reader returns the link id, so
    // the checks translate through linkIds. Entries count from zero: with two of them, 2 is the
    // first that is refused.
    classic.streets = {{.label = 3, .link = 1}, {.label = 0, .link = 0}};
    classic.streetRecordSize = 4;
    NetMap_t plain(classic);
    mdb_lnk_loc_type loc;
    ASSERT_EQ(mdb_get_lnk_loc(plain.map.wa, &plain.map.wa->net.files[1], 0, &loc), 0);
    EXPECT_EQ(loc.lbl_ndx, 3u);
    EXPECT_EQ(loc.lnk_id, plain.net.linkIds[1]);
    EXPECT_EQ(loc.city_ref, cNone);
    EXPECT_EQ(loc.pcode_ref, cNone);
    EXPECT_EQ(mdb_get_lnk_loc(plain.map.wa, &plain.map.wa->net.files[1], 2, &loc), 1);

    // Format 2: the link id takes the bits of (section size >> shift), here 5 for a section of 20 bytes; no city
    // or postcode tables, so neither reference is stored.
    test::NetFile_t packed{.format2 = {{.labels = {{.id = 1}}}, {.labels = {{.id = 2}}}}};
    // An entry is 6 bits wide, 4 of them for the link id. That leaves 2 for the label, so the
    // labels 1 to 3 used here are as high as this layout can hold. Entries are not aligned to
    // bytes: the second one starts at bit 6.
    packed.packedStreets = true;
    packed.linkBits = 4;
    packed.streetRecordSize = 6;
    packed.streets = {{.label = 2, .link = 1}, {.label = 1, .link = 0}, {.label = 3, .link = 1}};
    test::WrittenNet_t const written = test::WriteNet(packed);
    std::uint32_t const size = written.recordAt[1] + 4 - written.recordAt[0];
    ASSERT_EQ(size, 8u);  // Two records of 4 bytes: link ids 0 and 4, 4 bits.
    // This map also gets the NOD header that declares format-2 link types, which goes with the
    // packed form of the entries.
    NetMap_t bits(packed, Format2Nod());
    ASSERT_EQ(bits.map.status, 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(mdb_get_lnk_loc(bits.map.wa, &bits.map.wa->net.files[1], i, &loc), 0) << i;
        EXPECT_EQ(loc.lbl_ndx, packed.streets[i].label);
        EXPECT_EQ(loc.lnk_id, bits.net.linkIds[packed.streets[i].link]);
        EXPECT_EQ(loc.city_ref, cNone);
    }
    EXPECT_EQ(mdb_get_lnk_loc(bits.map.wa, &bits.map.wa->net.files[1], 4, &loc), 1);  // 18 bits hold 4 records.
}

// The expected results follow from entry values that count one above the link. Key 2 is the lowest
// to reach the entries of 3, and key 6 the lowest to reach 7, while key 1 finds nothing. Keys 2 to
// 5 match both blocks 0 and 1, and the first of that run is wanted. All ones is no link and fails.
TEST(LinkBlockTable, FindsTheFirstBlockOfTheRunBelowTheKey) {
    test::NetFile_t file{.classic = {{.labels = {{.id = 1}}, .lines = {{Line(2, 1)}}}}};
    file.blockTable = {3, 3, 7};
    file.blockWidth = 3;
    file.blockRecordSize = 4;
    NetMap_t net(file);
    struct {
        std::uint32_t link;
        int status;
        std::uint32_t block;
    } const cases[] = {{5, 0, 0}, {2, 0, 0}, {1, 1, 0}, {6, 0, 2}, {100, 0, 2}, {cNone, 1, 0}};
    for (auto const& c : cases) {
        // A start value that is no valid block shows that a result of 0 was really written.
        std::uint32_t block = 99;
        ASSERT_EQ(mdb_find_link_node_block_ndx(net.map.wa, c.link, &block), c.status) << c.link;
        if (c.status == 0) {
            EXPECT_EQ(block, c.block) << c.link;
        }
    }
    // With no blocks the search has to fail before it reads an entry.
    net.map.wa->net.values.block_count = 0;
    std::uint32_t block = 0;
    EXPECT_EQ(mdb_find_link_node_block_ndx(net.map.wa, 5, &block), 1);
}

// The label of the line selects the slot of the link, and the slot selects the direction code:
// labels 10 to 13 have the codes 8, 4, 0 and 13. Codes 8 and 4 yield a letter here. The text is
// changed in place, and the return value tells whether anything was added.
TEST(LinkHeader, CompassLetterOfALinesDirection) {
    test::ClassicLink_t link{.labels = {{.id = 10}, {.id = 11}, {.id = 12}, {.id = 13}}, .lines = {{Line(2, 1)}}};
    link.extension = true;
    link.directions = {8, 4, 0, 13};
    NetMap_t net({.classic = {link}});
    struct {
        std::uint32_t label;
        char const* text;
        // The size of the buffer, not of the text. The 7 bytes of the name need 4 more before a
        // letter is added, so 11 is the smallest size that works, although the result with its
        // terminator takes only 10.
        std::uint32_t size;
        int appended;
        char const* result;
    } const cases[] = {
        {10, "MAIN ST", 20, 1, "MAIN ST O"},
        {11, "MAIN ST", 20, 1, "MAIN ST W"},
        {11, "MAIN ST", 10, 0, "MAIN ST"},  // 7 bytes in 10: no room kept for the letter.
        {11, "MAIN ST", 11, 1, "MAIN ST W"},
        {12, "MAIN ST", 20, 0, "MAIN ST"},  // Code 0.
        {13, "MAIN ST", 20, 0, "MAIN ST"},  // Code 13.
        {14, "MAIN ST", 20, 0, "MAIN ST"},  // Not a label of the link.
        {10, "", 20, 0, ""},
    };
    for (auto const& c : cases) {
        MDB_uline_type line;
        line.values.line_id = 0x20001;
        line.values.link_id = net.net.linkIds[0];
        line.values.label = c.label;
        char text[32] = {};
        std::strcpy(text, c.text);
        EXPECT_EQ(mdb_append_direction_sys_cp(net.map.wa, &line, text, c.size, 1252), c.appended) << c.label;
        EXPECT_STREQ(text, c.result);
    }
    MDB_uline_type line;
    line.values.line_id = 0x20001;
    // Without a link there is no direction to look up, so the text stays as it is, however large
    // the buffer.
    line.values.link_id = cNone;
    line.values.label = 10;
    char text[32] = "MAIN ST";
    EXPECT_EQ(mdb_append_direction_sys_cp(net.map.wa, &line, text, 32, 1252), 0);
}

TEST(LinkHeader, PackedLineIds) {
    // The low byte is the index and the two above it the subdivision, which moves up to the high
    // half: 05 34 12 becomes subdivision 0x1234, index 5.
    uint24 const id{{0x05, 0x34, 0x12}};
    EXPECT_EQ(mdb_unpack_id(&id), 0x12340005u);
}

// Every header, street entry and block lookup over NET files cut short and damaged: any status, no crash.
// Records of a few bytes to a few dozen, some across the file's 512-byte blocks or with their prefix in the block
// before, read forwards, scattered and backwards through one work area.
TEST(LinkHeader, RecordsInAnyOrder) {
    constexpr std::uint32_t cLinks = 400;
    // Link i gets one to four labels whose ids no other link shares, since i + 1 stays below 1000.
    // Link 6 has 7, 1007 and 2007, so a label read from the wrong record shows at once.
    auto const labels = [](std::uint32_t i) {
        std::vector<test::NetLabel_t> list;
        for (std::uint32_t k = 0; k <= i % 4; ++k) list.push_back({.id = 1000 * k + i + 1});
        return list;
    };
    auto const directions = [&](std::uint32_t i) {
        return std::vector<std::uint8_t>(i % 4 + 1, static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i % 13));
    };
    test::NetFile_t file;
    for (std::uint32_t i = 0; i < cLinks; ++i) {
        test::ClassicLink_t classic{.labels = labels(i), .length = i, .lines = {{Line(2, 1)}}};
        if (i % 2 == 0) classic.auxFlags = static_cast<std::uint8_t>(i);
        classic.extension = i % 3 != 0;
        if (classic.extension) classic.directions = directions(i);
        // Width code 3 has to carry languages up to 63, the largest that i % 64 gives, which takes
        // six bits each.
        classic.languageWidth = i % 3 == 1 ? 3 : 0;
        if (classic.languageWidth != 0) classic.languages.assign(i % 4 + 1, static_cast<std::uint8_t>(i % 64));
        file.classic.push_back(classic);
        test::Format2Link_t format2{.labels = labels(i)};
        if (i % 3 != 0) format2.directions = directions(i);
        // For link 0, and for 35 and its multiples, the block has no bytes at all, yet the header
        // must still report an address.
        if (i % 5 == 0) format2.address = Bytes_t(i % 7, 0xAB);
        file.format2.push_back(format2);
    }
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic);
        test::NetFile_t layout = file;
        if (classic) {
            layout.format2.clear();
        } else {
            layout.classic.clear();
        }
        NetMap_t net(layout);
        bool acrossBlocks = false;
        // Makes sure the layout really tests the block edges. A classic record that starts in the
        // first bytes of a block can have its prefix in the block before; a format-2 record has no
        // prefix, so there the record itself must start exactly on an edge.
        for (std::uint32_t i = 1; i < cLinks; ++i) acrossBlocks |= net.net.recordAt[i] % 512 < (classic ? 6 : 1);
        ASSERT_TRUE(acrossBlocks);
        // Each step shares no factor with 400, so each walk visits all links once. The last step
        // is one less than the number of links and so walks backwards: 0, 399, 398.
        for (std::uint32_t step : {1u, 37u, cLinks - 1}) {
            for (std::uint32_t n = 0, i = 0; n < cLinks; ++n, i = (i + step) % cLinks) {
                MDB_ulnk_hdr_type hdr;
                ASSERT_EQ(net.Header(i, &hdr), 0) << i;
                for (std::uint32_t k = 0; k < 4; ++k) {
                    bool const labelled = k <= i % 4;
                    ASSERT_EQ(hdr.lbl[k].lbl_id, labelled ? 1000 * k + i + 1 : cNone) << i << " " << k;
                    ASSERT_EQ(hdr.lbl_dir[k], labelled && i % 3 != 0 ? i % 13 : 0) << i << " " << k;
                    if (classic) {
                        ASSERT_EQ(hdr.lbl_lang[k], labelled && i % 3 == 1 ? i % 64 : 0) << i << " " << k;
                    }
                }
                if (classic) {
                    ASSERT_EQ(hdr.lnk_len, static_cast<std::int32_t>(i << 8)) << i;
                    ASSERT_EQ(hdr.aux_flags, i % 2 == 0 ? i % 256 : 0xF0) << i;
                } else {
                    ASSERT_EQ(hdr.has_adr, i % 5 == 0 ? 1 : 0) << i;
                }
            }
        }
    }
}

TEST(LinkHeader, DamagedNetFiles) {
    // Both kinds of record use as many optional parts as possible, so damage can strike the
    // prefix, the net id, the routing offset, the destination lists and the guidance data.
    test::ClassicLink_t classic{.labels = {{.id = 1, .netId = 3}, {.id = 2}, {.id = 3}}, .length = 0x40};
    classic.lines = {{Line(2, 1)}, {Line(1, 1)}};
    classic.auxFlags = 0x12;
    classic.extension = true;
    classic.directions = {1, 2, 3};
    classic.languageWidth = 3;
    classic.languages = {5, 6, 7};
    classic.routing = test::RoutingRef_t{.widthCode = 3, .offset = 77};
    test::Format2Link_t format2{.labels = {{.id = 4}}, .address = Hex("01 02 03")};
    format2.directions = {4};
    format2.languageWidth = 6;
    format2.languages = {9};
    format2.continuation = 1;
    format2.destinations1 = Hex("05");
    format2.destinations2 = Hex("06 07");
    format2.guidanceKind = 3;
    format2.guidance = Hex("08");
    test::NetFile_t files[] = {{.shift = 1, .classic = {classic, classic}}, {.format2 = {format2, format2}}};
    int read = 0;
    for (test::NetFile_t& file : files) {
        file.streets = {{.label = 1, .link = 1}};
        file.blockTable = {1, 2};
        test::WrittenNet_t const written = test::WriteNet(file);
        test::MapModel_t const shell = TwoLevels();
        test::ForEachDamagedWithin(written.bytes, 60, test::cReaderBuffers, [&](Bytes_t const& damaged) {
            test::OpenedMap_t map(shell, false, {{".NET", damaged}});
            // Damage to the header can keep the map from opening, and then there is no work area
            // to read from.
            if (map.status != 0) return;
            // The ids come from the undamaged file, so they may now point into the middle of a
            // record or past the end. Reading with a line buffer also sends damaged line ids
            // through the box calculation. Only the header's status is counted; the other two
            // calls just have to return.
            for (std::uint32_t id : written.linkIds) {
                MDB_ulnk_hdr_type hdr{};
                MDB_uline_type line;
                hdr.lnk_id = id;
                read += MDB_get_lnk_hdr(map.wa, &hdr, 1, &line, 20) == 0 ? 1 : 0;
            }
            mdb_lnk_loc_type loc;
            mdb_get_lnk_loc(map.wa, &map.wa->net.files[0], 0, &loc);
            std::uint32_t block = 0;
            mdb_find_link_node_block_ndx(map.wa, 3, &block);
        });
    }
    EXPECT_GT(read, 100);  // The sweep reaches the records.
}

}  // namespace

namespace {

// The small network's links in both layouts: names, lines and boxes (classic), and the shape data before each
// format-2 record, decoded back into the model's shape points.
TEST(LinkHeader, ModelLinksInBothLayouts) {
    test::NetworkModel_t const model = test::SmallNetwork();
    test::HuffmanCode_t const code = test::ShapeCodeOf(model, 24);
    Bytes_t const tableBytes = code.Table();
    MDB_huffman_tbl_type table;
    ASSERT_EQ(mdb_parse_huffman_tbl(tableBytes.data(), static_cast<std::uint32_t>(tableBytes.size()), &table), 0);
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        auto const shell = [&](std::vector<std::uint32_t> const& ids) {
            test::MapModel_t map = test::NetworkMap(model, ids);
            for (test::NetLink_t const& link : model.links) map.extraLabels.push_back(link.name);
            map.geometryCode = code;
            map.rgnFlags = 2 << 1;  // Table 1, which the NET flags name too.
            return map;
        };
        // The two files depend on each other: NET needs the label ids of the map, and the map's
        // lines need the link ids of NET. A first map without link ids yields the labels, NET is
        // written with them, and the map is then written again with the ids. This works because
        // the labels keep their places in both passes.
        std::map<std::string, std::uint32_t> const labels = test::WriteMap(shell({})).labels;
        test::NetFile_t file = test::NetOf(model, format, labels, code);
        file.flags = 1 << 2;
        test::WrittenNet_t const net = test::WriteNet(file);
        test::OpenedMap_t map(shell(net.linkIds), false, {{".NET", net.bytes}});
        ASSERT_EQ(map.status, 0);
        for (std::uint32_t i = 0; i < model.links.size(); ++i) {
            test::NetLink_t const& link = model.links[i];
            MDB_ulnk_hdr_type hdr{};
            MDB_uline_type line;
            hdr.lnk_id = net.linkIds[i];
            ASSERT_EQ(MDB_get_lnk_hdr(map.wa, &hdr, 0, &line, 100), 0) << i;
            EXPECT_EQ(hdr.lbl[0].lbl_id, labels.at(link.name)) << i;
            EXPECT_EQ(hdr.lbl[1].lbl_id, cNone);
            if (format == 1) {
                EXPECT_EQ(hdr.line_cnt, 1);
                // Link i is drawn by line i + 1 of subdivision 1, so its packed id is the index,
                // then 1, then 0.
                EXPECT_EQ(Bytes_t(net.bytes.begin() + hdr.lines_ofst, net.bytes.begin() + hdr.lines_ofst + 3),
                          (Bytes_t{static_cast<std::uint8_t>(i + 1), 1, 0}));
                EXPECT_EQ(hdr.lnk_len, static_cast<std::int32_t>(file.classic[i].length << 8));
                MDB_bbox_type_tag const expected = RoundedOut(test::StreamBox(link.Points(model.nodes)));
                EXPECT_EQ(hdr.bbox.north, expected.north) << i;
                EXPECT_EQ(hdr.bbox.east, expected.east) << i;
                EXPECT_EQ(hdr.bbox.south, expected.south) << i;
                EXPECT_EQ(hdr.bbox.west, expected.west) << i;
                continue;
            }
            EXPECT_EQ(hdr.has_nod, 1);
            EXPECT_EQ(hdr.bbox.north, map.wa->values.bbox.north);
            // Each stretch's shape points step from its first node; the node bit ends the stretch.
            mdb_fbitbuf_mem_type block{net.bytes.data(), net.recordAt[i]};
            mdb_rte_huff_state_type state;
            state.table = &table;
            std::vector<test::Point_t> shapes;
            for (auto const& stretch : link.shapes) shapes.insert(shapes.end(), stretch.begin(), stretch.end());
            if (shapes.empty()) continue;
            ASSERT_EQ(mdb_fbitbuf_rev_init_custom({}, block.size, mdb_fbitbuf_in_mem_rebuf, &block, &state.reader), 0);
            mdb_rte_huff_shape_flags_type flags;
            ASSERT_EQ(decode_ll_setup_bits(&state, &flags), 0);
            EXPECT_EQ(flags.node_bits, 1);
            for (std::size_t k = 0; k + 1 < link.nodes.size(); ++k) {
                if (k >= link.shapes.size()) break;
                // Each stretch starts again from its own node, so the sum of the steps is not
                // carried over from the stretch before.
                test::Point_t at = model.nodes[link.nodes[k]].at;
                for (std::size_t j = 0; j < link.shapes[k].size(); ++j) {
                    std::int32_t dx = 0, dy = 0;
                    std::uint32_t node = 0;
                    // The order is fixed by the bit stream: longitude step, latitude step, node
                    // bit. Reading them in another order would shift all that follows.
                    ASSERT_EQ(mdb_rte_huff_get_delta(&state, flags.lon_sign, &dx), 0);
                    ASSERT_EQ(mdb_rte_huff_get_delta(&state, flags.lat_sign, &dy), 0);
                    ASSERT_EQ(mdb_rte_huff_get_bits(&state, 1, &node), 0);
                    // Steps are in 24-bit units and positions in 32-bit ones, hence the shift by
                    // 8: a step of -1 moves the point by -256. Unsigned arithmetic makes negative
                    // steps wrap as needed without signed overflow.
                    at.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lon) +
                                                       (static_cast<std::uint32_t>(dx) << 8));
                    at.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lat) +
                                                       (static_cast<std::uint32_t>(dy) << 8));
                    EXPECT_EQ(at, link.shapes[k][j]) << i << " " << k << " " << j;
                    EXPECT_EQ(node, j + 1 == link.shapes[k].size() ? 1u : 0u);
                }
            }
        }
    }
}

}  // namespace
