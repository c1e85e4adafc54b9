// The node blocks of a map's routing graph (NOD): block headers, the block-location index, node records, external
// node ids, link-type runs and link entries. Layouts are those of docs/map-format.md.
//
// A map is format 2 when the NOD header's format-2 node section is not empty; every reader decides that itself. In
// both formats a node's block follows the node, so a location record covers the node positions up to its block's.
// Every function answers 0 on success, 1 on failure (a read of the file layer, a record outside its section or
// table, a field from the file that cannot hold), unless it says otherwise. Positions are 64-bit inside and checked.
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"

// The format-2 header of block `blk_id`, with the optional fields behind its tables. Keeps `blk_id`, `map_id` and
// `lctn_ndx`; clears the rest first.
int mdb_get_node_block_header_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block);
// The same through the block-header cache, by `blk_id`. Only a header read whole enters the cache.
int mdb_get_node_block_header_cached_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block);
// The block that location record `index` names, through the same cache by location index.
int mdb_get_blk_from_ndx_frmt2(MDB_nod_wa_type* nod, std::uint32_t index, MDB_rte_node_block_type* block);

// Location record `index` unpacked: its block id and range. 1 beyond the table; a record size of 0 is 1.
int mdb_get_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_blk_lctn_type* location, std::uint32_t index);
// The binary search's compare callback over the location table: context is an mdb_blk_lctn_srch_type.
struct mdb_blk_lctn_srch_type {
    MDB_nod_wa_type* nod;
    std::uint32_t position;  // Relative node position sought.
    int status;              // Of the last failing read.
    MDB_rte_blk_lctn_type found;
};
int blk_lctn_bscf_frmt2(void* context, std::uint32_t index);
// The location record whose range holds a relative node position, through the location cache; the lowest of two
// that share a boundary. 0 with `blk_id` -1 when none does.
int mdb_find_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, std::uint32_t position, MDB_rte_blk_lctn_type* location);
// The block that holds a relative node position and its header (`map_id` 0), through the location and header caches
// and the NOD part's found blocks. 0 with the location's `blk_id` -1 when none holds it.
int mdb_find_node_block_frmt2(MDB_nod_wa_type* nod, std::uint32_t position, MDB_rte_blk_lctn_type* location,
                              MDB_rte_node_block_type* block);
// The block id of a relative node position; -1 when none holds it or a read failed.
std::int32_t mdb_get_offset_blk_id_frmt2(MDB_nod_wa_type* nod, std::uint32_t position);

// External node id `index` of a format-2 block; `*id` is all ones on failure.
int mdb_get_extern_node_id_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t index,
                                 std::uint32_t* id);
// Every external node id of a format-2 block into `ids` (room for `ext_cnt`), from one read: 1 when they cannot all be
// read, and nothing is filled.
int mdb_get_extern_node_ids_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t* ids);
// The format-2 node record of `node->node_id`, decoded against `block`. `roundBits` (0 none) rounds the copy in
// `rnd_lat`/`rnd_lon` to that many significant bits. Width code 7 is 1.
int mdb_rte_get_node_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block,
                                MDB_rte_node_info_type* node, std::uint8_t roundBits);
// The position of node `nodeId` as mdb_rte_get_node_info_frmt2 decodes it against `block`, or, with no block, against
// the block that mdb_find_node_block_frmt2 finds for it: 0, or 1 when either fails or finds none.
int mdb_get_node_posn_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t nodeId,
                            scposn_type* posn);
// The format-1 header of block `blk_id` and its optional fields: the link counts in the low bytes of the bases,
// `cnt3`, and the block flags in `blk_flags`.
int mdb_get_node_block_header_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block);
// The format-1 node record of `node->node_id`: block distance, flags, position against its block (read here), and
// the record length when an adjacency list follows. `roundBits` 1 to 23 rounds the position.
int mdb_rte_get_node_info_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                                std::uint8_t roundBits);
// The two halves of it: the record alone (block distance, flags, record length, block id and the deltas in units of
// 256), and the position placed against the block's bases.
int mdb_rte_get_node_rec_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_info_type* node, std::int32_t* lonDelta,
                               std::int32_t* latDelta);
void mdb_rte_place_node_frmt1(MDB_rte_node_block_type const* block, MDB_rte_node_info_type* node, std::int32_t lonDelta,
                              std::int32_t latDelta, std::uint8_t roundBits);
// The same through the NOD part's block-header cache, as for format 2.
int mdb_get_node_block_header_cached_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block);
// External node id `index` of a format-1 block whose header was read.
int mdb_get_extern_node_id_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t index,
                                 std::uint32_t* id);

// The file position of a block's driving-restriction data, behind the length field whose width the block flags give;
// 0 when it does not fit 32 bits.
std::uint32_t get_blk_dr_offset(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* block);

// The link-type run that holds link `index` of the block, through the link-type cache. A block without link-type
// records is 1.
int mdb_find_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t index,
                             MDB_rte_link_type_frmt2_type* type);
// Link-type record `k` of the block, without the cache: 1 when k is not below T or its first link is not below E.
int mdb_rte_get_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t k,
                                MDB_rte_link_type_frmt2_type* type);
// Link entry `info->lnk_ndx` of a format-2 block. `full` adds the value index, the class and the optional bits and
// the link value; `firstNode` the node the back-reference names. Without either only the offset and the entry word
// are read. A link reference of 32 bits or more, a back-reference beyond the block or a value index beyond V is 1.
int mdb_get_link_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block,
                            mdb_rte_link_info_frmt2_type* info, std::uint8_t full, std::uint8_t firstNode);
// Link entries `first` on of a format-2 block into `out` (at most `capacity`), read in full as
// mdb_get_link_info_frmt2 reads each, from one read of the table: `*count` of them, up to the first that the
// reader refuses. 1 when the table is too wide to be read whole or its read fails, and nothing is decoded.
int mdb_get_links_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t first,
                        mdb_rte_link_info_frmt2_type* out, std::uint32_t capacity, std::uint32_t* count);
// The index of the block's link with that offset, from one read of the link entries; all ones when none has it.
int mdb_find_link_by_offset_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t offset,
                                  std::uint32_t* index);
// Link record `lnk_ndx` of a format-1 block: offset, value bits and attribute byte. An index not below L is 1.
int mdb_get_link_info_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, rte_link_info_type* info);
// The same from the first 5 bytes of a link record in memory.
void mdb_unpack_link_info_frmt1(std::uint8_t const* record, MDB_rte_node_block_type const* block,
                                rte_link_info_type* info);

// The packed records are little-endian as the host: nothing to convert.
inline void ltoh_mdb_pckd_node_block_frm2_t(void*, std::uint32_t) {}
inline void ltoh_pckd_node_block_type(void*, std::uint32_t) {}
inline void ltoh_pckd_node_link_info_type(void*, std::uint32_t) {}
