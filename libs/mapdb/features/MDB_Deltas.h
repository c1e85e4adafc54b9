// The coordinate delta streams of lines and areas: a start position, then packed differences of the later points.
//
// A main stream begins with a width byte (low nibble the longitude's base code, high nibble the latitude's), then a
// bit stream read least significant bit first: a sign header for each coordinate, an optional header of per-point
// data, the start point's data and then, point by point, the longitude delta, the latitude delta and the data value.
// A refinement stream adds finer differences to points that are already decoded: the delta form has the same layout
// without data, the n-bit form has no width byte and carries n + 1 signed bits per coordinate.
//
// The decoders read the RGN file of the work area from its current position, never more bytes than `bytes_left`.
// The caller fills the fields marked "in" and reads those marked "out"; the rest is the decoder's.
#pragma once

#include <cstdint>
#include <vector>

#include "bits/MDB_Geometry.h"

struct MDB_work_area_tag_type;

// Flag bits of a main stream.
enum : std::uint8_t {
    MDB_DLTS_DATA_BIT = 0x01,        // One data bit a point (when not announced).
    MDB_DLTS_KEEP_DATA = 0x02,       // Per-point data goes into the low 8 bits of the latitude.
    MDB_DLTS_DATA_ANNOUNCED = 0x04,  // The stream says whether it carries per-point data, and how wide.
};

// The decoder's cursor over the RGN file.
struct mdb_dlts_bits_type {
    std::uint64_t word = 0;              // Unread bits at the bottom.
    std::uint32_t count = 0;             // Valid bits in `word`.
    std::uint64_t position = 0;          // File position of the next byte to load.
    std::uint8_t const* next = nullptr;  // Into the file's window, valid for one decoding call only.
    std::uint8_t const* end = nullptr;
    // Set by a reader that holds the file's window at the stream already: `position` is the stream's, `next` and
    // `end` its bytes in the window, and the decoder starts there without asking the file again.
    std::uint8_t primed = 0;
};

struct MDB_unpck_dlts_ws_type {
    std::uint8_t resolution_bits = 0;      // in: each delta is scaled by 2^((32 - bits) mod 32)
    std::uint8_t flags = 0;                // in: MDB_DLTS_...
    std::uint32_t bytes_left = 0;          // in: the stream's length, the width byte included
    std::int32_t start_lat = 0;            // in
    std::int32_t start_lon = 0;            // in
    MDB_work_area_tag_type* wa = nullptr;  // in: its RGN file is read
    std::uint8_t data_desc = 0;   // bit 2 a presence bit precedes each value; bit 3 keep; bits 4-7 the data width
    std::uint32_t lon_field = 0;  // bits 0-4 width; bit 6 uniform sign; bit 7 negative; bits 8-31 the escape value
    std::uint32_t lat_field = 0;
    std::int32_t cur_lat = 0;
    std::int32_t cur_lon = 0;
    MDB_bbox_type_tag bbox;         // out: the box of the decoded points
    std::uint8_t data_present = 0;  // out: 1 when the stream carries per-point data
    mdb_dlts_bits_type bits;
};

struct MDB_unpck_er_dlts_ws_type {
    std::uint8_t extra_bits = 0;           // in: n, 1 to 7
    std::uint32_t bytes_left = 0;          // in
    MDB_work_area_tag_type* wa = nullptr;  // in
    MDB_bbox_type_tag bbox;                // in: the feature's box; out: recomputed over the refined points
    mdb_dlts_bits_type bits;
};

// refine = 0: decodes a main stream; a non-zero `count` appends the points (at most 65535), 0 only computes the box.
// Answers the number of points appended. refine != 0: adds a delta refinement stream to the first `count` points of
// the list (never more than it holds) and answers the number refined. Both answer 0, leaving the list alone, when the
// stream yields no bytes or ends inside its headers.
std::uint16_t mdb_unpck_dlts(MDB_unpck_dlts_ws_type* ws, std::vector<scposn_type>* points, std::uint16_t count,
                             std::uint8_t refine);

// Adds an n-bit refinement stream to the points of the list. The stream ends at a field that cannot be read or at
// the value -2^n; the list is then cut before the point that was not refined. Answers the list's size afterwards, or
// 0, leaving the list alone, when the stream yields no bytes or n is not 1 to 7.
std::uint16_t mdb_unpck_nbit_er_dlts(MDB_unpck_er_dlts_ws_type* ws, std::vector<scposn_type>* points);
