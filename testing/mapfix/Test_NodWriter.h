// A writer of NOD subfiles from a road network model, in either format, following docs/map-format.md. It shares no
// code with the map reader.
//
//     test::NetworkModel_t const model = test::SmallNetwork();
//     test::WrittenNod_t const nod = test::WriteNod(model, {.format = 2});
//     // nod.bytes is the subfile; nod.layout says where each model node and link went.
//
// Nodes go into blocks of `nodesPerBlock` in model order, each block behind its nodes. A block lists every link that
// touches one of its nodes. A neighbour in another block or map is named through an external node id (format 2
// always; format 1 unless `externalAcrossBlocks` is off and the id difference fits).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Test_Bytes.h"
#include "Test_NetworkModel.h"

namespace test {

enum class NodCoding_t { relative, absolute, alternating };  // Format 2: how nodes code their lists.

struct NodOptions_t {
    int format = 1;
    std::uint16_t headerLength = 127;  // 103: no format-2 fields.
    std::uint8_t blockShift = 0;
    std::uint8_t nodeShift = 0;
    std::uint32_t nodesPerBlock = 4;
    bool externalAcrossBlocks = true;
    std::uint8_t distanceShift = 0;  // s, network flags bits 5-7.
    bool shiftDown = false;          // Format 2: S = 8 - s (network flags bit 13) instead of 8 + s.
    std::uint8_t extraData = 0;      // Network flags bits 3-4: bytes after each adjacency record.
    bool halfBearings = false;       // Bearings of 4 bits (format 2) or two to a byte (format 1).
    // Nodes with a foreign neighbour code absolutely, and so do nodes with a reverse record that their neighbour's
    // forward records cannot serve (the inner nodes of a link of three steps or more).
    NodCoding_t coding = NodCoding_t::relative;
    std::uint16_t linkRecordSize = 5;
    std::uint16_t linkTypeRecordSize = 2;
    std::uint16_t locationRecordSize = 3;
    std::uint8_t locationWidth = 3;
    std::uint16_t edgeRecordSize = 0;        // 0: the least the format needs.
    std::vector<std::uint32_t> linkOffsets;  // By model link; default 16 × its number + 16.
    // The classic links' routing records (the NOD link section at 37), once the nodes have their ids.
    std::function<Bytes_t(NodLayout_t const&)> linkSection;
    // The restriction data of each block, once its nodes and links have their places.
    std::function<BlockRestrictions_t(NetworkModel_t const&, NodLayout_t const&, std::uint32_t blockId)> restrictions;
};

struct WrittenNod_t {
    Bytes_t bytes;
    NodLayout_t layout;
    std::vector<std::uint32_t> linkOffsets;  // As used.
    std::uint32_t nodeSection = 0;           // Offset of the node section in the subfile.
};

WrittenNod_t WriteNod(NetworkModel_t const& model, NodOptions_t const& options = {});

// The flat distance between two positions in position units, as both formats measure a straight stretch: the
// longitude difference scaled by the cosine of the mean latitude.
double FlatUnits(Point_t const& a, Point_t const& b);
// The bearing of the road from a towards b, 256 to a turn, north 0 and east 64.
std::uint8_t BearingOf(Point_t const& a, Point_t const& b);

}  // namespace test
