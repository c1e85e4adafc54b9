/*
 * Checks how a link's header leads to its routing record and to its guidance data. Small NET and
 * NOD files are built from hand-laid bytes, so that the expected positions can be counted. The
 * order of calls matters: the header is read first, both position queries work from it, and the
 * position and kind they find for the guidance are passed on to read its attributes. A table
 * covers classic links, a second test covers a format 2 link, and the last repeats the calls over
 * damaged files.
 */
#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_NetWriter.h"
#include "roads/MDB_LinkLabels.h"
#include "roads/MDB_LinkRouting.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;

// Routing records of the NOD link section (at 127): one with a node list, both destination lists and kind-1
// guidance; one with neither node list nor extension; one with an extension and no guidance.
Bytes_t const cRecords = Hex("b5 01 02 03 0a 00 21 02  07 05 aa bb 03 cc  f3   00   80 01");

// The records take 18 bytes and start at 0, 15 and 16; the first one's guidance is its last byte,
// at 14. Offset 18 is therefore the first one past the end. Changing the record bytes moves the
// numbers in the test table.
Bytes_t RoutingNod() {
    test::SubfileHeader_t nod("NOD", 127);
    nod.Put(37, 127, 4).Put(41, static_cast<std::uint32_t>(cRecords.size()), 4);
    return nod.Bytes() + cRecords;
}

// With an address the reader must pass two more bytes to reach the routing reference, so a wrong
// skip shows up as a wrong record position. An empty routing value makes a link without routing
// data.
test::ClassicLink_t Routed(std::optional<test::RoutingRef_t> routing, bool address = false) {
    test::ClassicLink_t link{.labels = {{.id = 1}}, .length = 9, .lines = {{0x0101}}};
    link.routing = routing;
    if (address) {
        link.address = true;
        link.addressBytes = Hex("00 fc");  // No lists and no stream: two bytes before the routing reference.
    }
    return link;
}

TEST(LinkRouting, RecordPositionAndGuidance) {
    test::NetFile_t file{.addressByte = 3};
    // The links stand in the same order as the cases below, which are matched to them by index.
    file.classic = {Routed(test::RoutingRef_t{.widthCode = 1, .offset = 0}),
                    Routed(test::RoutingRef_t{.widthCode = 2, .offset = 15}),
                    Routed(test::RoutingRef_t{.widthCode = 0}),
                    Routed(test::RoutingRef_t{.widthCode = 1, .offset = 18}),
                    Routed(std::nullopt),
                    Routed(test::RoutingRef_t{.widthCode = 3, .offset = 16}, true),
                    Routed(test::RoutingRef_t{.widthCode = 1, .offset = 0}, true)};
    test::WrittenNet_t const net = test::WriteNet(file);
    test::OpenedMap_t map(test::OneSubdivision(), false, {{".NET", net.bytes}, {".NOD", RoutingNod()}});
    ASSERT_EQ(map.status, 0);
    struct Case_t {
        int status;
        std::uint32_t record;  // In the section.
        // Equals the width code the link was written with.
        std::uint8_t reference;
        std::uint8_t kind;
        std::uint32_t guidance;
        std::uint8_t firstList;
    };
    Case_t const cases[] = {
        {0, 0, 0x01, 1, 14, 1}, {0, 15, 0x02, 0, 0, 0},
        {1, 0, 0x00, 0, 0, 0},  {1, 0, 0x01, 0, 0, 0},  // Beyond the section.
        {3, 0, 0, 0, 0, 0},                             // No routing data.
        {0, 16, 0x03, 0, 0, 1}, {0, 0, 0x01, 1, 14, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Case_t const& c = cases[i];
        MDB_ulnk_hdr_type hdr{};
        hdr.lnk_id = net.linkIds[i];
        ASSERT_EQ(MDB_get_lnk_hdr(map.wa, &hdr, 0, nullptr, 0), 0) << i;
        std::uint32_t position = 0;
        std::uint8_t reference = 0;
        ASSERT_EQ(mdb_get_lnk_nodes_offset(map.wa, &hdr, &position, &reference), c.status) << i;
        // Positions count from the start of the NOD file and not of the section: the second link's
        // record is at 127 + 15 = 142.
        if (c.status == 0) {
            EXPECT_EQ(position, 127 + c.record) << i;
        }
        // The reference is delivered even if the record it leads to lies outside the section.
        if (c.status != 3) {
            EXPECT_EQ(reference, c.reference) << i;
        }
        // No case expects 9, so an output that the call leaves untouched fails the checks below.
        std::uint8_t kind = 9, first = 9;
        // A link without routing data is an error for the record query but not for this one, which
        // succeeds with kind 0 and position 0.
        EXPECT_EQ(mdb_get_seg_guidance_offset(map.wa, &hdr, &position, &kind, &first), c.status == 3 ? 0 : c.status)
            << i;
        if (c.status == 1) continue;
        EXPECT_EQ(kind, c.kind) << i;
        // The variable still holds the record's position from the call before, so the 0 expected
        // for kind 0 shows that the query resets it. With guidance it is 127 + 14 = 141.
        EXPECT_EQ(position, c.kind ? 127 + c.guidance : 0) << i;
        EXPECT_EQ(first, c.firstList) << i;
        if (c.kind == 1) {
            std::uint8_t attributes = 0;
            ASSERT_EQ(mdb_get_seg_guidance_attrs(map.wa, position, kind, 3, &attributes), 0);
            EXPECT_EQ(attributes, 0x39);
        }
    }
}

TEST(LinkRouting, Format2GuidanceComesFromTheHeader) {
    test::SubfileHeader_t nod("NOD", 127);
    nod.Put(107, 1, 4);
    test::Format2Link_t link{.labels = {{.id = 1}}};
    link.destinations1 = Hex("cc");
    link.guidanceKind = 2;
    link.guidance = Hex("03 5a");
    test::WrittenNet_t const net = test::WriteNet({.format2 = {link}});
    test::OpenedMap_t map(test::OneSubdivision(), false, {{".NET", net.bytes}, {".NOD", nod.Bytes()}});
    ASSERT_EQ(map.status, 0);
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = net.linkIds[0];
    ASSERT_EQ(MDB_get_lnk_hdr(map.wa, &hdr, 0, nullptr, 0), 0);
    std::uint32_t position = 0;
    std::uint8_t kind = 0, first = 0;
    ASSERT_EQ(mdb_get_seg_guidance_offset(map.wa, &hdr, &position, &kind, &first), 0);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(first, 1);
    // Taken straight from the link header, with no section start of the NOD file added as for the
    // classic links.
    EXPECT_EQ(position, hdr.guid_ofst);
    std::uint8_t attributes = 0;
    ASSERT_EQ(mdb_get_seg_guidance_attrs(map.wa, position, kind, 3, &attributes), 0);
    EXPECT_EQ(attributes, 0x5A);
    // A format 2 link can have guidance and still no routing record. The reference output is
    // optional and may be null.
    EXPECT_EQ(mdb_get_lnk_nodes_offset(map.wa, &hdr, &position, nullptr), 3);
}

}  // namespace

namespace {

TEST(LinkRouting, DamagedFilesAreReadSafely) {
    test::NetFile_t file{.addressByte = 3};
    file.classic = {Routed(test::RoutingRef_t{.widthCode = 1, .offset = 0}),
                    Routed(test::RoutingRef_t{.widthCode = 3, .offset = 16}, true)};
    test::WrittenNet_t const net = test::WriteNet(file);
    int located = 0;
    test::MapModel_t const shell = test::OneSubdivision();
    // Takes both files, so that either can be damaged while the other stays intact. The link ids
    // come from the undamaged NET file.
    auto const read = [&](Bytes_t const& netBytes, Bytes_t const& nodBytes) {
        std::map<std::string, Bytes_t> files;
        {
            // The guard covers only the copying. Its block closes before the map is opened, so the
            // reads under test run without it, and files is declared outside to outlive the block.
            test::Unwatched_t const copying;
            files = {{".NET", netBytes}, {".NOD", nodBytes}};
        }
        test::OpenedMap_t map(shell, false, files);
        if (map.status != 0) return;
        for (std::uint32_t id : net.linkIds) {
            MDB_ulnk_hdr_type hdr{};
            hdr.lnk_id = id;
            // Both position queries need a header that was read, so a link whose header fails is
            // left out.
            if (MDB_get_lnk_hdr(map.wa, &hdr, 0, nullptr, 0) != 0) continue;
            std::uint32_t position = 0;
            std::uint8_t kind = 0, first = 0, attributes = 0;
            located += mdb_get_lnk_nodes_offset(map.wa, &hdr, &position, nullptr) == 0 ? 1 : 0;
            // Attributes are read only if guidance was found, because with kind 0 there is no
            // position to read from.
            if (mdb_get_seg_guidance_offset(map.wa, &hdr, &position, &kind, &first) == 0 && kind != 0) {
                mdb_get_seg_guidance_attrs(map.wa, position, kind, 3, &attributes);
            }
        }
    };
    Bytes_t const nod = RoutingNod();
    test::ForEachDamagedWithin(net.bytes, 200, test::cReaderBuffers, [&](Bytes_t const& bytes) { read(bytes, nod); });
    test::ForEachDamagedWithin(nod, 200, test::cReaderBuffers, [&](Bytes_t const& bytes) { read(net.bytes, bytes); });
    // Fails if the damage stops nearly every read early, which would leave the position code
    // untested.
    EXPECT_GT(located, 100);
}

}  // namespace
