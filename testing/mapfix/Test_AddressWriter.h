// The house-number address data of road links as fixtures declare it, and its encoders: the byte-packed block of
// classic maps, the bit-packed block of maps with format-2 routing data, the range streams, the lists and the
// label-mask streams inside them. Written from the stored layout; it shares no code with the map reader.
//
// A link's intervals are the stretches between its number nodes (NetLink_t::NumberNodes). Each interval has one main
// range, a group of auxiliary ranges, and an entry in every list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// The numbers of one side of one range, inclusive, in the link's direction.
struct AddressSide_t {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::uint8_t parity = 0;  // 0 no numbers, 1 even, 2 odd, 3 both; the ends have it.
    std::uint8_t format = 0;  // The number format code; auxiliary ranges only.
};

struct AddressRange_t {
    std::array<AddressSide_t, 2> sides;
    std::uint8_t mask = 0xF;  // Label slots the numbers belong to: format 1 main ranges, and auxiliary ranges.
};

// A value by interval for both sides; −1 none.
using AddressPair_t = std::pair<std::int32_t, std::int32_t>;

// A zone list: city indexes by interval (or one pair for every interval: a single value, which needs equal sides).
struct AddressZone_t {
    std::uint8_t level = 0;  // 0 to 3.
    bool shifted = false;    // The values carry the level in their two low bits.
    bool single = false;
    std::vector<AddressPair_t> cities;
};

// How a range stream is coded: the descriptor's field widths (0: the narrowest for every range, so that no width
// change is needed) and sign modes (0 unsigned, 1 negated magnitude, 2 two's complement), and its initial number.
// A field that does not fit the descriptor is written behind a width change.
struct RangeCoding_t {
    int startWidth = 0, lengthWidth = 0;
    std::uint8_t startMode = 2, lengthMode = 2;
    bool wideInitial = false;
};

struct NetAddress_t {
    std::vector<AddressRange_t> ranges;            // One per interval.
    std::vector<std::vector<AddressRange_t>> aux;  // None: no auxiliary stream; else a group per interval.
    std::vector<AddressPair_t> cities, postcodes;  // By interval; empty: none anywhere.
    std::vector<AddressZone_t> zones;              // Format 1 up to 3, format 2 up to 7.
    bool side = false;                             // The link's side flag: side 1 starts odd (else even).
    bool maskStream = false;  // Format 1: the main ranges' masks in a label-mask stream, else all take the first.
    RangeCoding_t mainCoding, auxCoding;
    std::optional<std::uint32_t> continuation;  // A model link.
};

// The stream of a link's main ranges (`aux` false) or auxiliary groups, for a map of house-number width W and a link
// of `labels` labels. `side` gives the starting parities.
Bytes_t MainRangeStream(std::vector<AddressRange_t> const& ranges, RangeCoding_t const& coding, bool side, int w);
Bytes_t AuxRangeStream(std::vector<std::vector<AddressRange_t>> const& groups, RangeCoding_t const& coding, bool side,
                       int w, int labels, std::uint8_t initialMask);

// A byte list of pairs (postcode, city or zone values), indexes of `width` bytes, starting from `previous`.
Bytes_t ListItems(std::vector<AddressPair_t> const& pairs, int width, AddressPair_t previous = {-1, -1});
// A label-mask stream of the main ranges' masks for a link of `labels` labels.
Bytes_t LabelMaskStream(std::vector<std::uint8_t> const& masks, int labels);

// The sizes that the address data's index widths depend on: the map's LBL table counts.
struct AddressTables_t {
    std::uint32_t cities = 0;
    std::uint32_t postcodes = 0;
    int w = 8;  // The house-number width: the NET header's value + 5.
};

// Format 1: the bytes after the line ids (flags, lists, main stream), the routing byte's address bits (bits 5-7),
// the bytes after the routing reference (zones, auxiliary block, label masks) and the auxiliary-flags nibble.
struct Format1Address_t {
    Bytes_t lead;
    std::uint8_t routingBits = 0;
    Bytes_t tail;
    std::uint8_t maskNibble = 0;
};
Format1Address_t Format1AddressBytes(NetAddress_t const& address, AddressTables_t const& tables, int labels);

// Format 2: the block after its length, with the city and postcode that the link's road index entry must give as
// defaults (−1 none).
struct Format2Address_t {
    Bytes_t block;
    std::int32_t city = -1;
    std::int32_t postcode = -1;
};
Format2Address_t Format2AddressBytes(NetAddress_t const& address, AddressTables_t const& tables, int labels);

// The body of a street label: without its shield code, prefix (ended by 0x1E or 0x1B) and suffix (from 0x1F or 0x1C).
std::string StreetBody(std::string const& label);

}  // namespace test
