// Huffman-coded geometry of extended lines and areas (RGN flags bits 1-4 not 0), coded as the routing data code the
// shapes of links, and a point stream of the same coding read one point at a time.
//
// The geometry is a forward bit stream, most significant bit first, bounded by its length: the two sign modes of the
// shape records (unless the caller says the header is absent), a flag for extra values with their coding, the first
// point's refinement in c extra bits, then points of two deltas each. Deltas count in units of 2^(32 − b − c).
// Extra values, when asked for, go into the low bits of each point's latitude.
#pragma once

#include <cstdint>
#include <vector>

#include "bits/MDB_Geometry.h"
#include "core/MDB_WorkArea.h"

// Decodes the geometry at file position `position` of the RGN subfile, `length` bytes, into `points`, whose first
// point the caller has placed; `box` becomes the box of all points. `capacity` bits 0-14 are the most points, bit 15
// asks for the extra values. A zero point ends the geometry once it holds more than two points (one for a closed
// shape). 0; 1 for a missing or malformed table, b + c above 32, an extra value too wide for the low bits or a failed
// read.
int mdb_fetch_aux_huff_geo_frmt2(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t b, std::uint32_t c,
                                 std::uint32_t length, std::vector<scposn_type>* points, MDB_bbox_type_tag* box,
                                 std::uint32_t capacity, std::uint8_t noHeader, std::uint8_t closed);

// Reads the next point of the work area's point stream (`values.aux_stream`) with the link-shape table: the point
// moves by the two deltas and the bit offset past them. 0; 1 at or beyond the stream's end, for widths above 32, a
// missing table or a failed read.
int mdb_fetch_aux_pnt_huff_frmt2(MDB_work_area_tag_type* wa);
