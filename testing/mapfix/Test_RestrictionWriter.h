// Driving restrictions as a node block stores them: records with their exemption byte, node and link references,
// date-time modifiers and lane payload, and the lists of record offsets that follow the nodes' adjacency lists. It
// shares no code with the map reader.
//
//     test::Bytes_t const record = test::RestrictionRecordBytes({.type = 1, .nodeRefs = {0x8004, 0x8000},
//                                                               .linkRefs = {2}});
#pragma once

#include <cstdint>
#include <vector>

#include "Test_Bytes.h"
#include "Test_NetworkModel.h"

namespace test {

// One record with its references already coded: bit 15 and a back-reference from the block's position, or the index
// of an external node id; link indices in the block.
struct RestrictionRecord_t {
    std::uint8_t type = 0;
    std::uint16_t data = 0;      // 10 bits.
    std::uint16_t exempt = 0;    // Vehicle classes exempt; stored with bits 4 and 8 exchanged.
    bool exemptionByte = false;  // Written also when the stored bits 0-7 are 0.
    bool bothDirections = false;
    std::vector<std::uint16_t> nodeRefs;  // 1 to 32.
    std::vector<std::uint8_t> linkRefs;   // One fewer.
    std::vector<NetModifier_t> modifiers;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> lanes;  // Written for type 12 with lane width code 1 or 2.
};

// One modifier; `last` marks the end of its chain. A start of 1500 or 1501 without an end is written as the one-byte
// window code 1 or 2. `extensionPad` bytes follow the extension's fields inside its length.
Bytes_t ModifierBytes(NetModifier_t const& modifier, bool last, int extensionPad = 0);
Bytes_t RestrictionRecordBytes(RestrictionRecord_t const& record);
// The list of record offsets, in entries as wide as `drLength` asks for, the last one marked.
Bytes_t RestrictionList(std::vector<std::uint32_t> const& offsets, std::uint32_t drLength);

// The restrictions of the model stored with the nodes of block `blockId`, laid out for the NOD writer.
BlockRestrictions_t WriteRestrictions(NetworkModel_t const& model, NodLayout_t const& layout, std::uint32_t blockId);
// The same for the given restrictions, all of them stored with nodes of that block.
BlockRestrictions_t WriteBlockRestrictions(NodLayout_t const& layout, std::uint32_t blockId,
                                           std::vector<NetRestriction_t const*> const& restrictions);

}  // namespace test
