// What the feature readers share of the delta decoder: a record's main stream that lies whole in memory, decoded
// without the work space of MDB_Deltas.h, which is larger than a record needs to fill afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "bits/MDB_Geometry.h"

namespace mdb {

// The fields of MDB_unpck_dlts_ws_type that such a stream takes and gives, by the same names.
struct WholeStream_t {
    std::uint8_t resolution_bits = 0;  // in
    std::uint8_t flags = 0;            // in: MDB_DLTS_...
    std::uint32_t bytes_left = 0;      // in: the stream's length, the width byte included
    std::int32_t start_lat = 0;        // in
    std::int32_t start_lon = 0;        // in
    MDB_bbox_type_tag bbox;            // out, when it yields points
    std::uint8_t data_present = 0;     // out
    std::uint8_t data_desc = 0;        // The decoder's, as in MDB_unpck_dlts_ws_type.
    std::uint32_t lon_field = 0;
    std::uint32_t lat_field = 0;
    std::int32_t cur_lat = 0;
    std::int32_t cur_lon = 0;
};

constexpr int cNotWhole = -1;

// Decodes the main stream at `bytes` (`stream.bytes_left` of them) as mdb_unpck_dlts does with a count of 1 into an
// empty list: puts its points in place of the list's and answers their count. Answers cNotWhole, the list emptied, for
// a stream that only mdb_unpck_dlts reads: one with an escape, or one shorter than its headers may be.
int UnpackWholeStream(WholeStream_t& stream, std::uint8_t const* bytes, std::vector<scposn_type>& points);

}  // namespace mdb
