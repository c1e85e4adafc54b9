// Shape records of format-2 links, coded for the reader that walks backwards from a link's NET record: the value and
// line table before them, the records of the link's lines, and the records of higher levels. It shares no code with
// the map reader.
//
//     test::LinkShapeData_t data;
//     data.records.push_back({.points = {{.dx = 3, .dy = -1}}});
//     test::Bytes_t const before = test::LinkShapeBytes(data, code);  // ends just before the record
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Test_MapBytes.h"

namespace test {

// How the non-zero values of one axis carry their sign: 0 a sign bit after each, 10 all positive, 11 all negative.
enum class SignMode_t { PerValue, Positive, Negative };

struct ShapePoint_t {
    std::optional<std::uint32_t> run;  // Without node bits: a run length put before the point.
    std::int32_t dx = 0;               // In units of the level's resolution.
    std::int32_t dy = 0;
    bool marker = false;  // Put only with markers.
    bool node = false;    // Put only with node bits.
};

// Written as it stands: a record ends where its model says (a point (0, 0), a run of 0 or its last byte).
struct ShapeRecord_t {
    bool markers = false;    // M
    bool backwards = false;  // E
    bool nodeBits = false;   // N
    SignMode_t lonSign = SignMode_t::PerValue;
    SignMode_t latSign = SignMode_t::PerValue;
    std::vector<ShapePoint_t> points;
    std::optional<std::uint32_t> closingRun;  // A run length put after the points.
    int form = -1;                            // Header of 1, 2 or 3 bytes (form 0, 1, 2); -1 the shortest.
};

// A record of a higher level; the writer closes its deltas with (0, 0).
struct HigherShapeRecord_t {
    bool lastOfLevel = true;
    bool noLine = false;
    std::int16_t startLon = 0;
    std::int16_t startLat = 0;
    SignMode_t lonSign = SignMode_t::PerValue;
    SignMode_t latSign = SignMode_t::PerValue;
    std::vector<std::pair<std::int32_t, std::int32_t>> deltas;  // (dx, dy)
    int form = -1;
};

// A line table: n lines, values of w bits (4, 6, 8 or 10), n − 1 values.
struct LineTable_t {
    int count = 2;
    bool countByte = false;  // The 4-bit head says 5 and an 8-bit count follows; otherwise count is 2 to 4.
    int width = 4;
    std::vector<std::uint32_t> values;
};

struct LinkShapeData_t {
    std::optional<std::uint32_t> value;  // The variable-size value before the line table.
    int valueWidth = 0;                  // Its bytes; 0 the shortest.
    std::optional<LineTable_t> table;
    std::vector<ShapeRecord_t> records;
    std::vector<HigherShapeRecord_t> higher;
};

// Huffman-coded geometry of an extended feature: a forward stream, most significant bit first.
struct AuxGeometry_t {
    bool header = true;  // The two sign modes.
    SignMode_t lonSign = SignMode_t::PerValue;
    SignMode_t latSign = SignMode_t::PerValue;
    bool extra = false;        // Extra values follow each point.
    bool presence = false;     // Each point's extra value has a presence bit.
    std::optional<int> width;  // The extra values' coding: 1 to 8 bits, or Huffman-coded; absent: the map's default.
    bool huffmanExtra = false;
    int mapWidth = 1;  // The map's default, RGN flags bits 5-7 plus 1; 8 stands for Huffman-coded values.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> refinement;  // Of the first point, with c extra bits.
    std::vector<std::optional<std::uint32_t>> extras;                   // Of each point, the first one included.
    std::vector<std::pair<std::int32_t, std::int32_t>> deltas;          // (dx, dy) of the points after the first.
    bool closing = true;                                                // A point (0, 0) after them.
};
Bytes_t AuxGeometryBytes(AuxGeometry_t const& geometry, HuffmanCode_t const& code);

// Each puts its record at the next byte boundary of `out`.
void PutShapeRecord(BackwardBitWriter_t& out, ShapeRecord_t const& record, HuffmanCode_t const& code);
void PutHigherShapeRecord(BackwardBitWriter_t& out, HigherShapeRecord_t const& record, HuffmanCode_t const& code);

// The bytes that end just before the link's NET record, in file order.
Bytes_t LinkShapeBytes(LinkShapeData_t const& data, HuffmanCode_t const& code);

}  // namespace test
