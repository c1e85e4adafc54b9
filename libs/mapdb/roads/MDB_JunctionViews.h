// Junction views: pictures of complex junctions that guidance shows when the route passes through them.
//
// A junction-view file holds, per map, a table of links; for a link, a list of paths (routing-node steps that start on
// that link); and for a path, groups of image levels that point at the pictures. This reader opens no such file
// itself: a caller's iterator fills the work area, header values included. Every read goes through a bit reader whose
// refills take at most 16 bytes and stop at the file's end.
//
// Statuses: 0 success, 1 failure (data out of range or unreadable), 3 nothing there.
#pragma once

#include <array>
#include <cstdint>

#include "FIL_FileIntf.h"
#include "bits/MDB_BitReader.h"
#include "core/MDB_NodeRecords.h"

struct MDB_rte_nod_wa_type;

// One open junction-view file; the values after `name` are its header's.
struct MDB_jcv_wa_tag_type {
    fil::FilePtr_t file;
    std::array<char, 16> name{};  // First byte 0: the work area holds no file.
    std::uint32_t map_tbl_ofst = 0;
    std::uint32_t map_tbl_size = 0;
    std::uint32_t map_cnt = 0;
    std::uint16_t map_rec_size = 0;
    std::uint8_t map_flag_len = 0;
    std::int32_t img_base = 0;
    std::uint8_t img_shift = 0;
    std::uint8_t img_key_bits = 0;
    std::uint32_t lnk_tbl_ofst = 0;
    std::int32_t lnk_tbl_size = 0;
    std::uint32_t path_base = 0;
    std::uint32_t path_size = 0;
    std::uint32_t jcv_flags = 0;  // Bits 0-1: bytes of a path-list header - 1.
};

// One unpacked map record.
struct MDB_jcv_map_wa_tag_type {
    std::uint32_t map_id = 0;
    std::uint32_t lnk_base = 0;
    std::uint16_t lnk_rec_bits = 0;
    std::int32_t lnk_cnt = 0;
    std::uint8_t lnk_key_bits = 0;
    std::uint32_t path_ofst_bits = 0;
    std::int32_t lnk_tbl_pos = 0;
    std::uint8_t lnk_tbl_bit = 0;
    std::uint32_t map_path_base = 0;
};

// Where a reader's refills stop: the file's end.
struct mdb_jcv_file_ctx_type {
    std::uint32_t end = 0;
};

// The paths of one link.
struct mdb_jcv_link_info_ws_tag_type {
    std::uint32_t lnk_id = 0xFFFFFFFF;
    std::uint32_t path_list_pos = 0;
    std::uint8_t path_flag_bytes = 0;
    std::uint32_t next_path_pos = 0;
    std::uint32_t path_end = 0;  // Of the file's path data: a list never reads past it.
    std::uint8_t more_paths = 0;
    mdb_jcv_file_ctx_type ctx;
    mdb_fbitbuf_tag_type reader;
};

// One path record. Positions of the step and image-level data are bit positions in the file.
struct mdb_jcv_path_info_ws_tag_type {
    std::uint32_t path_flags = 0;  // Bit 0 a position follows, 1 last step a link index, 2-6 steps, 7 last path.
    std::uint8_t step_cnt = 0;
    std::uint8_t img_val_bits = 0;
    std::uint32_t start_node = 0;
    std::uint8_t side = 0;
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    std::uint64_t step_start = 0;
    std::uint64_t step_end = 0;
    std::uint64_t img_start = 0;
    std::uint64_t img_end = 0;
    std::uint8_t more_levels = 0;
    mdb_jcv_file_ctx_type ctx;
    mdb_fbitbuf_tag_type reader;
};

// Gives the routing node view of a map: 0, or a failure.
using mdb_jcv_nod_view_fn = int (*)(std::uint32_t mapId, MDB_rte_nod_wa_type** view, void* context);

// The walk over a path's steps.
struct mdb_jcv_path_adj_read_ws_tag_type {
    mdb_jcv_path_info_ws_tag_type const* path = nullptr;
    std::uint32_t map_id = 0;
    MDB_rte_nod_wa_type* view = nullptr;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    std::array<MDB_adj_node_info_type, 30> adj;
    std::uint8_t adj_cnt = 0;
    std::uint8_t steps_left = 0;
    std::uint8_t map_switch = 0;
    mdb_jcv_nod_view_fn view_fn = nullptr;
    void* view_ud = nullptr;
    mdb_jcv_file_ctx_type ctx;
    mdb_fbitbuf_tag_type reader;
};

// One step's answer.
struct mdb_jcv_path_adj_info_tag_type {
    std::uint32_t map_id = 0;
    std::uint32_t node = 0xFFFFFFFF;
    std::int32_t link = -1;  // The link offset; -1 unknown.
    std::uint8_t dir = 1;
};

// The wanted picture: kind 0 or 1, and a language (0: the reader's current one).
struct MDB_jcv_img_cfg_tag_type {
    std::uint8_t kind = 0;
    std::uint8_t lang = 0;
};

// Where a picture's bytes are.
struct mdb_jcv_img_lvl_info_tag_type {
    std::int32_t img_pos = 0;
    std::uint32_t img_size = 0;
};

// The iterator over junction-view files: request 1 the first, 0 the next; non-zero when there is none.
using MDB_jcv_iter_fn = int (*)(std::uint8_t request, MDB_jcv_wa_tag_type* junction, void* context);

// ---- Files.

int MDB_jcv_open_wa(MDB_jcv_wa_tag_type* junction, char const* name);         // Always 1: the iterator opens files.
int MDB_jcv_close_wa(MDB_jcv_wa_tag_type* junction);                          // Always 0.
int mdb_read_pckd_jcv_hdr(fil::FilePtr_t const& file, std::uint8_t* header);  // Clears 80 bytes; always 1.
inline void ltoh_pckd_jcv_hdr(void*, std::uint32_t) {}

// The refill hook of every junction-view reader; the context is an mdb_jcv_file_ctx_type.
int jcv_rebuffer(mdb_fbitbuf_tag_type* reader, void* context);

// ---- Maps and links.

// Walks the files of the iterator for the map id's record: 0 found, 3 none, 1 a damaged table or the iterator's
// answer at its start; 3 without an iterator.
int MDB_jcv_find_jcv_map_wa(std::uint32_t mapId, MDB_jcv_wa_tag_type* junction, MDB_jcv_map_wa_tag_type* map,
                            MDB_jcv_iter_fn iterator, void* context);
int mdb_jcv_read_map_rec(MDB_jcv_wa_tag_type* junction, std::uint32_t index, std::uint8_t keyOnly,
                         std::uint8_t withCounts, MDB_jcv_map_wa_tag_type* map);
int find_map_rec(MDB_jcv_wa_tag_type* junction, std::uint32_t mapId, MDB_jcv_map_wa_tag_type* map);
int find_map_rec_bscf(void* context, std::uint32_t index);

int mdb_jcv_find_info_for_link(MDB_jcv_wa_tag_type* junction, MDB_jcv_map_wa_tag_type const* map, std::uint32_t linkId,
                               mdb_jcv_link_info_ws_tag_type* link);
int find_link_rec_bscf(void* context, std::uint32_t index);

// ---- Paths, steps and image levels.

int mdb_jcv_get_first_path_for_link(mdb_jcv_link_info_ws_tag_type* link, mdb_jcv_path_info_ws_tag_type* path);
int mdb_jcv_get_next_path_for_link(mdb_jcv_link_info_ws_tag_type* link, mdb_jcv_path_info_ws_tag_type* path);

int mdb_jcv_path_adj_read_init(MDB_jcv_wa_tag_type* junction, MDB_jcv_map_wa_tag_type const* map,
                               mdb_jcv_path_info_ws_tag_type const* path, mdb_jcv_nod_view_fn viewFn, void* viewData,
                               mdb_jcv_path_adj_read_ws_tag_type* walk);
int mdb_jcv_path_adj_read_next(mdb_jcv_path_adj_read_ws_tag_type* walk, mdb_jcv_path_adj_info_tag_type* step);

int mdb_jcv_get_first_img_lvl_info(MDB_jcv_wa_tag_type* junction, mdb_jcv_path_info_ws_tag_type* path,
                                   MDB_jcv_img_cfg_tag_type const* config, mdb_jcv_img_lvl_info_tag_type* level);
int mdb_jcv_get_next_img_lvl_info(MDB_jcv_wa_tag_type* junction, mdb_jcv_path_info_ws_tag_type* path,
                                  MDB_jcv_img_cfg_tag_type const* config, mdb_jcv_img_lvl_info_tag_type* level);
int mdb_jcv_get_img_lvl(MDB_jcv_wa_tag_type* junction, mdb_jcv_path_info_ws_tag_type* path,
                        MDB_jcv_img_cfg_tag_type const* config, mdb_jcv_img_lvl_info_tag_type* level);  // Always 1.

// ---- The path that a route follows.

// A route node's link: its map, node id, the link it leaves over and the one after, its side and direction.
struct mdb_jcv_rte_link_info_type {
    std::uint32_t map_id = 0;
    std::uint32_t node = 0xFFFFFFFF;
    std::int32_t link = -1;
    std::int32_t next_link = -1;
    std::uint8_t side = 0;
    std::uint8_t dir = 0;
};
// The route's node after a node key: 0, or 3 at the route's end.
using mdb_jcv_rte_next_fn = int (*)(std::uint32_t nodeKey, std::uint32_t* next, void* context);
using mdb_jcv_rte_link_fn = int (*)(std::uint32_t nodeKey, mdb_jcv_rte_link_info_type* info, void* context);

struct mdb_jcv_get_path_for_rte_node_wa_tag_type {
    MDB_jcv_wa_tag_type* junction = nullptr;
    mdb_jcv_path_info_ws_tag_type* path = nullptr;  // Filled with the matching path.
    std::uint32_t node_key = 0;
    mdb_jcv_rte_next_fn next_fn = nullptr;
    void* next_ud = nullptr;
    mdb_jcv_rte_link_fn link_fn = nullptr;
    void* link_ud = nullptr;
    MDB_jcv_iter_fn iter_fn = nullptr;
    void* iter_ud = nullptr;
    mdb_jcv_nod_view_fn view_fn = nullptr;
    void* view_ud = nullptr;
};

// The first path from the node whose side is the route's, that has no position and whose steps the route follows:
// 0 with it in the request's path, 3 for none.
int mdb_jcv_get_path_for_rte_node(mdb_jcv_get_path_for_rte_node_wa_tag_type* request);
// The same over a map record and a link's path list already found, from where the list stands: the request's node key
// is the route node `info` describes.
int mdb_jcv_find_route_path(mdb_jcv_get_path_for_rte_node_wa_tag_type* request, MDB_jcv_map_wa_tag_type const* map,
                            mdb_jcv_link_info_ws_tag_type* link, mdb_jcv_rte_link_info_type const* info);
