// The NET subfile of a road network, written record by record in either layout: classic link records with their
// prefix bytes, or format-2 records behind their shape data; the street index in its classic or bit-packed form, and
// the link block table. It shares no code with the map reader.
//
//     test::NetFile_t net;
//     net.classic.push_back({.labels = {{.id = 5}}, .length = 80, .lines = {{0x0101}}});
//     test::WrittenNet_t const written = test::WriteNet(net);  // written.linkIds[0] names the record
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Test_Bytes.h"
#include "Test_NetworkModel.h"
#include "Test_ShapeWriter.h"

namespace test {

struct NetLabel_t {
    std::uint32_t id = 0;                // 22 bits.
    std::optional<std::uint32_t> netId;  // Classic: 24 bits stored after the label.
    bool local = false;                  // Format 2: bit 22, a label that may serve as the local name.
};

// The routing reference after the address data: its byte (offset width code, form, further address bits) and offset.
struct RoutingRef_t {
    std::uint8_t widthCode = 1;  // 1 two bytes, 2 three, 3 four; 0 invalid.
    std::uint8_t form = 0;
    std::uint8_t further = 0;
    std::uint32_t offset = 0;
};

struct ClassicLink_t {
    std::vector<NetLabel_t> labels;                 // 1 to 4.
    bool lastMark = true;                           // Bit 23 on the last label.
    std::uint32_t length = 0;                       // The stored 24-bit value.
    bool wideCounts = false;                        // 16-bit level counts.
    bool endMark = true;                            // On the last count.
    std::vector<std::vector<std::uint32_t>> lines;  // Packed line ids (subdivision << 8 | index) by NET level index.
    std::vector<std::uint32_t> counts;              // Level counts to write in place of the lines' numbers.
    bool thirdRoute = false;                        // Flags bit 1.
    bool secondRoute = false;                       // Flags bit 3.
    bool address = false;                           // Flags bit 4; the address bytes follow the line ids.
    bool side = false;                              // Flags bit 5.
    std::optional<std::uint8_t> auxFlags;           // The byte before the record (flags bit 2 clear).
    // The extension byte before it (flags bit 7): the first route flag, direction codes of the labels, languages.
    bool extension = false;
    bool firstRoute = false;
    std::vector<std::uint8_t> directions;  // 4 bits each; one byte for up to two labels, two for more.
    int languageWidth = 0;                 // n, 1 to 3: 2n bits per label.
    std::vector<std::uint8_t> languages;
    Bytes_t addressBytes;
    std::optional<RoutingRef_t> routing;  // Flags bit 6.
    Bytes_t addressTail;                  // After the routing reference: zones, auxiliary block, masks, continuation.
    std::optional<std::uint32_t> continuationRecord;  // Written after the tail as that record's 3-byte link id.
};

struct Format2Link_t {
    std::vector<NetLabel_t> labels;  // None: flags bit 0 clear.
    bool lastMark = true;
    std::optional<Bytes_t> address;  // Behind its vs length.
    bool formFlag = false;
    bool firstRoute = false;
    bool side = false;
    bool secondFlags = false;              // Written also when nothing below asks for it.
    std::vector<std::uint8_t> directions;  // 4 bits for each label.
    int languageWidth = 0;                 // 0, 2, 4 or 6 bits.
    std::vector<std::uint8_t> languages;
    std::optional<std::uint32_t> continuation;        // A link id, 3 bytes.
    std::optional<std::uint32_t> continuationRecord;  // In place of `continuation`: that record's link id.
    std::optional<Bytes_t> destinations1;
    std::optional<Bytes_t> destinations2;
    std::uint8_t guidanceKind = 0;
    Bytes_t guidance;
    Bytes_t before;  // What lies before the record: its shape data (LinkShapeBytes).
};

struct StreetEntry_t {
    std::uint32_t label = 0;  // Which of the link's labels, 0 to 3.
    std::uint32_t link = 0;   // A record number; the writer puts its link id.
    std::uint32_t city = 0;   // References; 0 none.
    std::uint32_t postcode = 0;
};

struct NetFile_t {
    std::uint16_t headerLength = 100;
    std::uint8_t shift = 0;                   // Of link ids.
    std::uint32_t flags = 0;                  // At 55: bit 1 allows the second route flag, bits 2-5 the shape table.
    std::optional<std::uint8_t> addressByte;  // 53 is 1 and 54 holds it.
    std::vector<ClassicLink_t> classic;
    std::vector<Format2Link_t> format2;  // Either list is written.
    std::vector<StreetEntry_t> streets;
    bool packedStreets = false;  // At 76 in bits: label 2, link, postcode, city, by the counts below.
    std::uint32_t linkBits = 1, postcodeBits = 0, cityBits = 0;  // linkBits 0: as the reader derives them.
    std::uint16_t streetRecordSize = 3;     // In bytes, or in bits when packed (0: the fields' sum).
    std::vector<std::uint32_t> blockTable;  // The link block table's values.
    int blockWidth = 2;                     // Bytes of each value, 1 to 4.
    std::uint16_t blockRecordSize = 2;
};

struct WrittenNet_t {
    Bytes_t bytes;
    std::vector<std::uint32_t> linkIds;   // By record.
    std::vector<std::uint32_t> recordAt;  // By record, in the subfile.
};

WrittenNet_t WriteNet(NetFile_t const& net);

// The shape data before a format-2 link record for the model's link: with shape points, one record of node bits
// whose points step from the link's first node, each stretch's last point carrying the node bit (its next node
// comes from the routing data); none without shape points. Positions count in units of 2^(32 − resolution).
LinkShapeData_t ShapeDataOf(NetworkModel_t const& model, std::uint32_t link, int resolution);

// A code for the shape data of all the model's links: every delta magnitude they use, and 0.
HuffmanCode_t ShapeCodeOf(NetworkModel_t const& model, int resolution);

// The model's links as NET records: classic ones with their name, length and their line in NetworkMap's subdivision
// (line number + 1 at level index 0), or format-2 ones with their name, destination lists, guidance data and shape
// data coded with `code` (which the map must hold as its table number (NET flags >> 2) AND 15). `labels` gives the
// label of each name (as WrittenMap_t has them); a name it lacks has label 0. When a link has address data, every
// link gets its block in the map's encoding, continuation links included, and the named links are listed in the
// sorted road index in street-body order, then by whole name (byte order: the collation of a map without a sort
// file).
NetFile_t NetOf(NetworkModel_t const& model, int format, std::map<std::string, std::uint32_t> const& labels,
                HuffmanCode_t const& code, int resolution = 24);

// Segment guidance data as a link's routing data keeps them (kind 0: none).
Bytes_t GuidanceBytes(NetGuidance_t const& guidance);

// The classic routing records of the model's links, for the NOD link section: by link its flags byte (node list,
// speed class, road class, extension), its first node's id, the node bitmap over its segment points (its first point,
// its marked points, its last point: set for the routing nodes), then an extension byte with the destination lists
// and the guidance data. `offsets` gives each record's place in the section; it does not depend on the node ids.
struct RoutingSection_t {
    Bytes_t bytes;
    std::vector<std::uint32_t> offsets;
};
RoutingSection_t RoutingSection(NetworkModel_t const& model, std::vector<std::uint32_t> const& nodeIds);

// The link block table of a format-2 NET: for each node block, in the order of their ids, the link id + 1 of the
// first link whose first node lies in it (a block where none starts repeats the block before). The model's links
// must start in blocks of non-decreasing id.
std::vector<std::uint32_t> LinkBlockTable(NetworkModel_t const& model, NodLayout_t const& layout,
                                          std::vector<std::uint32_t> const& linkIds);

}  // namespace test
