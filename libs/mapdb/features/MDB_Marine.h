// The marine network of a chart map (MAR, only inside a VMP file): per water depth a graph of nodes joined by
// adjacencies, whose ends are vertices with positions, with clearance radii and bridge heights.
//
// Many fields are sized values: unsigned, little-endian, 1 to 4 bytes wide as the range they address needs
// (up to 255, 65535, 2^24 − 1, more). All answer 0, 1 for a failure or a bad argument, or 3 for nothing there.
#pragma once

#include <cstdint>

#include "FIL_FileIntf.h"
#include "MPB_UserHandle.h"
#include "bits/MDB_Geometry.h"

struct mdb_mar_tbl_t {
    std::uint32_t offset;  // With the MAR base added.
    std::uint32_t record_size;
    std::uint32_t size;
    std::uint32_t count;
};

struct mdb_mar_lyr_info_t {
    std::int32_t depth;
    std::uint32_t flags;
    mdb_mar_tbl_t nodes;
    mdb_mar_tbl_t vertices;
    mdb_mar_tbl_t blocks;
    mdb_mar_tbl_t adjacencies;
    mdb_mar_tbl_t backward;
    std::uint32_t radius_offset;
    std::uint32_t radius_range;
    mdb_mar_tbl_t bridges;
    std::uint8_t s;  // Bits of the vertex index inside a block.
    std::uint8_t t;  // Bits of the block index.
    std::uint8_t n;  // Bits of one radius value.
    std::uint8_t r;  // Radius values scale to 255 − r.
    std::uint8_t index;
    std::uint8_t flag_mode;  // Where a node keeps its flag: 0 nowhere, 1 radius, 2 adjacency, 3 backward index.
};

struct mdb_mar_wa_t {
    fil::FilePtr_t file;
    struct values_type {
        std::uint32_t map_id;
        std::uint32_t layer_offset;
        std::uint32_t layer_record_size;
        std::uint32_t layer_size;
        std::uint32_t layer_count;
        mdb_mar_lyr_info_t layer;  // The current layer.
        std::int32_t base_offset;
    } values{};
};

struct mdb_mar_node_t {
    std::uint32_t index;  // Set by the caller.
    std::int32_t radius;  // Its bit position in the radius stream; −1: none.
    std::uint32_t first_adjacency;
    std::uint32_t adjacency_count;
    std::uint32_t first_backward;
    std::uint32_t backward_count;
    std::uint8_t flag;
};

// An adjacency seen from one node: bits 0 to 23 the other node (2^24 − 1 none), bit 24 the first position's flag,
// bit 25 the second's. The first position is the asking node's end.
struct mdb_mar_adj_t {
    std::uint32_t packed;
    scposn_type first;
    scposn_type second;
};

struct mdb_mar_adj_read_wa_t {
    std::uint32_t remaining;
    mdb_mar_node_t const* node;
};

// 3 when the maps are no VMP files or the map has no MAR slot; 1 for a wrong magic or version. With a layer, layer 0
// becomes current.
int mdb_mar_read_header(mdb_mar_wa_t* wa, char const* mapName, MDB_user_hndl_type const& handle, std::uint32_t mapId);
int mdb_mar_read_layer_header(mdb_mar_wa_t* wa, std::uint32_t index, mdb_mar_lyr_info_t* layer);
// Makes current the first layer at least that deep: 3 when none is, also when the map has no layers.
int mdb_mar_open_layer_at_depth(mdb_mar_wa_t* wa, std::int32_t depth);
// 1 for an index past the node count, a failed read, or adjacencies that do not lie in the layer's tables.
int mdb_mar_read_node(mdb_mar_wa_t* wa, mdb_mar_node_t* node);
// 3 when the adjacency is seen from its second end and has no first node, or a vertex reference is out of range.
int mdb_mar_read_adj(mdb_mar_wa_t* wa, std::uint32_t adjacency, std::uint32_t node, mdb_mar_adj_t* out);
int mdb_mar_read_bk_adj(mdb_mar_wa_t* wa, std::uint32_t backward, std::uint32_t node, mdb_mar_adj_t* out);
// The node's forward adjacencies in order, then its backward ones; 3 when none remain.
int mdb_mar_read_frst_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* out);
int mdb_mar_read_nxt_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* out);
// The clearance radius at the node's i-th position, 255 when there is none; 1 for a layer whose radius values have
// no bits.
int mdb_mar_read_radius(mdb_mar_wa_t* wa, mdb_mar_node_t const* node, std::uint32_t i, std::uint8_t* radius);
// The height of the bridge with that key, −1 when not given: 3 when there is none, 1 when several share the key.
int mdb_mar_read_bridge_height(mdb_mar_wa_t* wa, std::uint32_t key, std::int32_t* height);
