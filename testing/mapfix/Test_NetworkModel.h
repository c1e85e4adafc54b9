// A road network as fixtures declare it: routing nodes, the links between them with their points and attributes,
// driving restrictions and edge nodes. The NOD and NET writers lay it out; the layout they chose is reported back in
// terms of the model, so that each writer can name what the other one placed.
//
//     test::NetworkModel_t const model = test::SmallNetwork();
//     test::MapModel_t const shell = test::NetworkMap(model);  // the links' lines, for TRE, RGN and LBL
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Test_AddressWriter.h"
#include "Test_Bytes.h"
#include "Test_Deltas.h"
#include "Test_MapWriter.h"

namespace test {

// A routing node. A foreign node belongs to another map: it is not written, and links reach it through an external
// node id of the block of their other end.
struct NetNode_t {
    Point_t at;                            // lat, lon
    std::uint8_t classBits = 0;            // Bits 0-4 of the node; 0-2 its highest route level.
    std::uint8_t edgeTable = 0;            // 0 none; 1 or 2: listed in that edge-node table.
    std::optional<std::uint32_t> foreign;  // The node's id in its own map.
};

// The segment guidance data of a link's routing data. Kind 1 keeps the first entry in one byte (a 4-bit key and
// attribute bits 0, 3, 4 and 5), kind 2 in a u16 (an 8-bit key and attribute bits 0-6), kind 3 every entry in a table
// of `entrySize` bytes each, a key of `keyBits` bits and one bit for each attribute bit of `attributes`.
struct NetGuidance_t {
    std::uint8_t kind = 0;                                        // 0: none.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> entries;  // Key and attribute bits, in ascending key order.
    int keyBits = 4;                                              // Kind 3: 3 to 10.
    std::uint8_t attributes = 0x7F;                               // Kind 3: the attribute bits the entries carry.
    int entrySize = 2;                                            // Kind 3: 1 to 3, or more in a byte of its own.
    bool counted = false;                                         // Kind 3: an entry count follows the header.
};

// A link: a road segment from its first node to its last, through further routing nodes. Its attributes hold along
// the whole link. At most one of roundabout, unpaved and ferry is set. From each node the adjacency records go to the
// next node along the link, on the level of that node's class bits (at most the link's level), and when that is not
// the link's end, on to the end on the link's own level.
struct NetLink_t {
    std::vector<std::uint32_t> nodes;          // Model nodes in the link's direction, at least two.
    std::vector<std::vector<Point_t>> shapes;  // Shape points between nodes k and k + 1; empty: straight throughout.
    std::string name;
    bool unlabelled = false;    // Its NET record names no label (label 0), whatever its lines are called.
    bool localName = false;     // Format 2: its label carries bit 22 and so serves as the local name.
    std::uint8_t lineType = 6;  // Of its lines; roundabouts, unpaved roads and ferries take their own.
    std::uint8_t level = 0;     // Route level, 0-7.
    std::uint8_t speedClass = 3;
    std::uint8_t roadClass = 2;
    std::uint8_t classCode = 7;         // Of format-2 link entries: 0-15.
    std::optional<std::uint8_t> flags;  // Format 2: the three link flags; none: one line, shapes where it has them.
    std::uint8_t optional = 0;          // Format 2: the optional bits, by mask bit 0, 1, 2.
    std::uint16_t access = 0;           // The link value, 10 bits: 0 none.
    std::uint8_t attribute7 = 0;        // Attribute bit 7.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> rushHour;  // Two 3-bit categories.
    // Shape points (by index in Points()) whose node mark makes them segment points though they are no routing nodes.
    std::vector<std::size_t> numberNodes;
    // Of its routing data: two destination lists and segment guidance.
    std::optional<Bytes_t> destinations1, destinations2;
    NetGuidance_t guidance;
    bool oneWay = false;
    bool thirdRoute = false;  // Classic: the third route flag of its NET record.
    bool roundabout = false;
    bool unpaved = false;
    bool ferry = false;
    std::optional<NetAddress_t> address;  // House numbers (Test_AddressWriter.h).

    // The link's attribute byte: speed class, one-way, road class, bit 7.
    std::uint8_t Attribute() const;
    // The line type that both formats give the link: 12 roundabout, 10 unpaved, 26 ferry, else `lineType`.
    std::uint8_t LineType() const;
    // Every point of the link: its nodes' positions with the shape points between them.
    std::vector<Point_t> Points(std::vector<NetNode_t> const& allNodes) const;
    // The indexes among Points() of the number nodes: the inner routing nodes and `numberNodes`, in order.
    std::vector<std::size_t> NumberNodes() const;
};

// A date-time modifier of a restriction.
struct NetModifier_t {
    std::uint8_t kind = 0;  // 0-10
    std::uint32_t from = 0;
    std::optional<std::uint32_t> to;
    std::optional<std::uint16_t> start;  // Minutes after midnight.
    std::optional<std::uint16_t> end;
    bool negated = false;
    bool fromEnd = false;
    std::optional<std::uint32_t> extensionId;
    std::optional<std::uint32_t> extensionAmount;
};

// A driving restriction along the nodes and links of a movement, in travel order. It is stored with node `at`.
struct NetRestriction_t {
    std::uint32_t at = 0;
    std::uint8_t type = 0;     // 0-15
    std::uint16_t data = 0;    // 10 bits
    std::uint16_t exempt = 0;  // Vehicle classes exempt, 10 bits.
    bool bothDirections = false;
    std::vector<std::uint32_t> nodes;  // Model nodes, 1 to 32.
    std::vector<std::uint32_t> links;  // Model links, one fewer.
    std::vector<NetModifier_t> modifiers;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> lanes;  // From-lane and to-lane, from 1.
};

struct NetworkModel_t {
    std::vector<NetNode_t> nodes;
    std::vector<NetLink_t> links;
    std::vector<NetRestriction_t> restrictions;
    std::uint8_t edgeLevel = 2;  // The second edge-node table serves route levels from this one on.
    // The LBL tables that address data name, by index from 1, and the house-number width W (NET header value + 5).
    std::vector<MapPlace_t> countries, states, cities;
    std::vector<std::string> postcodes;
    int houseNumberWidth = 24;

    // Adds a restriction of that type and data, stored with node `at`, along the model nodes `path` over the model
    // links `over`; the caller sets the rest.
    NetRestriction_t& Restrict(std::uint32_t at, std::uint8_t type, std::uint16_t data, std::vector<std::uint32_t> path,
                               std::vector<std::uint32_t> over) {
        NetRestriction_t& r = restrictions.emplace_back();
        r.at = at;
        r.type = type;
        r.data = data;
        r.nodes = std::move(path);
        r.links = std::move(over);
        return r;
    }
};

// Where the NOD writer put the model, by model node and link.
struct NodLayout_t {
    bool format2 = false;
    std::uint8_t blockShift = 0;
    std::uint8_t nodeShift = 0;
    std::vector<std::uint32_t> nodeIds;   // A foreign node's own id.
    std::vector<std::uint32_t> blockIds;  // 0xFFFFFFFF for a foreign node.
    // By model node: the index of each of its links among the links of the node's block.
    std::vector<std::map<std::uint32_t, std::uint8_t>> linkIndex;
    // By block id: the model nodes named by the block's external node ids, in index order.
    std::map<std::uint32_t, std::vector<std::uint32_t>> externals;
};

// The restriction data of one node block, laid out by the restriction writer: the block's driving-restriction bytes
// and, by model node, the restriction list that follows the node's adjacency list.
struct BlockRestrictions_t {
    Bytes_t data;
    std::map<std::uint32_t, Bytes_t> lists;
};

// The links' lines in one subdivision of one 24-bit level, each labelled with its link id (the offset of its NET
// link record, by model link; the link's number where none is given).
// With `nodeMarks`, or for a link with address data, every point of a line has a node bit: set on its NumberNodes().
MapModel_t NetworkMap(NetworkModel_t const& model, std::vector<std::uint32_t> const& linkIds = {},
                      bool nodeMarks = false);

// A small network with every kind of node and link: a junction of four links, a one-way street, a roundabout, an
// unpaved track, a ferry, a bent link with shape points, a link through a further routing node, links on levels 0 to
// 2, a foreign node, edge nodes in both tables and restrictions. Bearings at one node differ by more than 16 units.
NetworkModel_t SmallNetwork();
// The small network with four number nodes on Main St (its segment points: the first node, four marks, the last
// node), segment guidance of every kind, destination lists and rush-hour categories.
NetworkModel_t GuidedNetwork();

// A grid of columns × rows nodes, each joined to its east and north neighbour, with seeded attributes and shape
// points, for sweeps and benchmarks.
NetworkModel_t GridNetwork(std::uint32_t columns, std::uint32_t rows, std::uint32_t seed);

}  // namespace test
