// Junction-view files from a small model: map tables, link tables, path lists and image levels with their pictures.
// It shares no code with the map reader. The header values that a reader's iterator hands on come with the bytes.
//
//     test::JcvWritten_t const file = test::WriteJcv({.maps = {{.id = 7, .links = {{.id = 100, .paths = {...}}}}}});
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// One step of a path: an adjacency index of `width` bits, a switch to another map, or a last step by link index.
struct JcvStep_t {
    enum class Kind_t { Adjacency, MapSwitch, LinkIndex };
    Kind_t kind = Kind_t::Adjacency;
    std::uint32_t value = 0;  // The index; the map id of a switch; the link index.
    std::uint32_t width = 0;  // Of an adjacency index.
    std::uint32_t node = 0;   // Of a switch.
    std::uint8_t dir = 0;     // Of a link-index step.
};

struct JcvLevel_t {
    std::uint32_t picture = 0;  // Index into the file's pictures.
    std::uint8_t kind = 0;      // 0 or 1.
    std::uint8_t lang = 0;      // 0 to 63.
    std::uint32_t value = 0;    // The path's image-value width, skipped by readers.
};

struct JcvPath_t {
    std::uint32_t startNode = 0;
    std::uint8_t side = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;  // Multiples of 16.
    std::vector<JcvStep_t> steps;                                   // The last one may be a link-index step.
    std::uint8_t valueBits = 0;                                     // Needs two path-flag bytes when not 0.
    std::vector<std::vector<JcvLevel_t>> groups;                    // Each ends with its last-record bit.
    std::uint32_t pad = 0;   // Bytes after the record's parts, inside its length.
    bool openGroup = false;  // The last group lacks its last-record bit.
};

struct JcvLink_t {
    std::uint32_t id = 0;  // At least the map's link base; sorted within a map.
    std::vector<JcvPath_t> paths;
    bool noPaths = false;   // The list header says none.
    bool openList = false;  // The last path lacks its last-path bit.
};

struct JcvMap_t {
    std::uint32_t id = 0;  // Maps are sorted by id.
    std::uint32_t linkBase = 0;
    std::uint8_t keyWidth = 9;                // 9 to 24.
    std::uint32_t recordPad = 0;              // Spare bits at the end of each link record.
    std::optional<std::uint16_t> recordBits;  // Stored in place of the record size.
    std::vector<JcvLink_t> links;
};

struct JcvModel_t {
    std::vector<JcvMap_t> maps;
    std::vector<Bytes_t> pictures;
    std::uint8_t flagBytes = 1;    // Path-flag bytes, 1 to 4.
    std::uint8_t headerBytes = 1;  // Of a path list, 1 to 4.
    std::uint8_t mapFlagLen = 1;   // 1 or more.
    std::uint8_t imgShift = 2;
    std::uint8_t imgKeyBits = 10;
    std::uint16_t mapRecordPad = 0;  // Spare bytes of a map record.
};

// What the header would hold.
struct JcvHeader_t {
    std::uint32_t mapTableOffset = 0;
    std::uint32_t mapTableSize = 0;
    std::uint32_t mapCount = 0;
    std::uint16_t mapRecordSize = 0;
    std::uint8_t mapFlagLen = 0;
    std::int32_t imgBase = 0;
    std::uint8_t imgShift = 0;
    std::uint8_t imgKeyBits = 0;
    std::uint32_t linkTableOffset = 0;
    std::int32_t linkTableSize = 0;
    std::uint32_t pathBase = 0;
    std::uint32_t pathSize = 0;
    std::uint32_t flags = 0;
};

struct JcvWritten_t {
    Bytes_t bytes;
    JcvHeader_t header;
    std::vector<std::uint32_t> picturePositions;  // Of each picture's first byte, after its length.
};

JcvWritten_t WriteJcv(JcvModel_t const& model);

// The record of one path as the writer lays it out, with `flagBytes` path-flag bytes.
Bytes_t JcvPathRecord(JcvPath_t const& path, std::uint8_t flagBytes, std::uint8_t imgKeyBits,
                      std::vector<std::uint32_t> const& pictureKeys, bool last);

}  // namespace test
