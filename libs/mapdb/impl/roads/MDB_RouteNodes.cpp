// Views of one map; nodes, blocks and links through the route's caches; the route's map table; search support; and
// edge nodes, in that order.
#include "roads/MDB_RouteNodes.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_MapInfo.h"
#include "core/MDB_Open.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/roads/MDB_NodeMemo.h"
#include "roads/MDB_NodeBlocks.h"

using namespace mdb;

namespace {

// Answers a route search's questions about nodes, blocks and links of NOD files, in both stored
// formats. A node request goes to the search's memo first, then to the reader, which finds the
// block header in the route's cache or, without one, in what the NOD part kept from its last node.
// Lists, adjacencies and link offsets build on that node and header. The map table gives each map
// the index that forms the upper bits of a node key, and keeps a bounded number of auto-close maps
// open, the latest first. Edge nodes are found by binary search on position.
constexpr std::uint32_t cMetresToUnits = 107;
__extension__ typedef __int128 Wide_t;  // For the product with the 64-bit latitude scale.
constexpr std::uint32_t cMaxAdjacencies = 30;

bool Format2(MDB_rte_nod_wa_type const* view) {
    return NodHeader_t(&view->nod).Format2();
}

// An empty span stands for "no cache", and the callers test for that. The length comes from the
// configuration, so `blk_cache` must have room for `blk_cache_cnt` entries.
std::span<MDB_rte_node_block_type> BlockCache(RTE_wa_type* route) {
    if (!route || !route->blk_cache || !route->cfg) return {};
    return {route->blk_cache, route->cfg->blk_cache_cnt};
}

std::span<rte_link_info_type> LinkCache(RTE_wa_type* route) {
    if (!route || !route->lnk_cache || !route->cfg) return {};
    return {route->lnk_cache, route->cfg->lnk_cache_cnt};
}

// The NOD part's last node where it is the one asked for, at the view's rounding width: copied out, with the view's
// map id.
bool LastNode(MDB_rte_nod_wa_type const* view, MDB_nod_found_blocks_type const* found, MDB_rte_node_block_type* block,
              MDB_rte_node_info_type* node) {
    // `node->node_id` is the input here. The rounding width must agree as well, because the kept
    // node was read at that width; a miss leaves `*block` and `*node` as they were.
    if (!found || !found->last_node.valid || found->last_node.node.node_id != node->node_id ||
        found->last_node.round_bits != view->values.round_bits) {
        return false;
    }
    *block = found->last_node.block;
    block->map_id = view->values.map_id;
    *node = found->last_node.node;
    return true;
}

template <class T>
void Front(std::span<T> entries, std::size_t index) {
    MoveToFront(std::span<T, std::dynamic_extent>(entries), index);
}

template <class T>
void Insert(std::span<T> entries, T const& entry) {
    PushFront(std::span<T, std::dynamic_extent>(entries), entry);
}

}  // namespace

// ---- Views of one map.

int MDB_open_rte_nod_work_area(MDB_work_area_tag_type* wa, MDB_rte_nod_wa_type* view, std::uint8_t ownFiles,
                               std::uint8_t autoClose) {
    // With `ownFiles` the view opens the NOD file for itself and must close it; otherwise it takes
    // over the work area's NOD part, whose files stay the work area's to close. MDB_RTE_OWN_FILES
    // records which of the two holds.
    if (ownFiles) {
        MDB_user_hndl_type const handle = wa->user_hndl;
        if (int const status = MDB_open_nod_file(&view->nod, wa->values.map_name, handle, nullptr, 0)) return status;
    } else {
        view->nod = wa->nod;
    }
    MDB_map_info_type info{};
    if (int const status = MDB_get_map_info(wa, &info, 0, nullptr)) return status;
    std::memcpy(view->values.map_name, wa->values.map_name, sizeof view->values.map_name);
    // Ends the copied name after at most ten characters, since it is used again to reopen the
    // file.
    view->values.map_name[10] = '\0';
    view->user_hndl = wa->user_hndl;
    view->values.bbox = wa->values.bbox;
    view->values.map_id = wa->values.map_id;
    view->values.series = info.series;
    view->values.family = info.date_word;
    view->values.round_bits = info.resolutions[0];
    view->values.open_flags =
        static_cast<std::uint8_t>((autoClose ? MDB_RTE_AUTO_CLOSE : 0) | (ownFiles ? MDB_RTE_OWN_FILES : 0));
    return MDB_DONE;
}

// Tries to close each file even after one has failed, and returns the first failure. Clearing the
// flags makes a second call do nothing; files that the auto-close list has closed already are
// passed over.
int MDB_close_rte_nod_work_area(MDB_rte_nod_wa_type* view) {
    int status = 0;
    if ((view->values.open_flags & MDB_RTE_OWN_FILES) &&
        (MDB_fopen_chk(view->nod.files[0]) || MDB_fopen_chk(view->nod.files[1]))) {
        for (fil::FilePtr_t& file : view->nod.files) {
            if (int const closed = MDB_fopen_chk(file) ? mdb_fclose(&file) : 0; closed != 0 && status == MDB_DONE) {
                status = closed;
            }
        }
    }
    view->values.open_flags = 0;
    return status;
}

// Without a route there is no memo: straight to the readers.
int MDB_get_node_info(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node) {
    return rte_read_node_info(view, block, node, nullptr);
}

// Reads the node and then its list, from level 0 and for all neighbours. `*count` is 0 when the
// node itself cannot be read.
int MDB_get_node_adj_list(MDB_rte_nod_wa_type* view, std::uint32_t nodeId, MDB_adj_node_info_type* out,
                          std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end, std::uint32_t const* link,
                          std::uint8_t allLevels) {
    *count = 0;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = nodeId;
    if (int const status = rte_read_node_info(view, &block, &node, nullptr)) return status;
    return rte_read_node_adj_list(view, nullptr, &node, &block, 0, out, capacity, count, end, nullptr, link, allLevels,
                                  nullptr);
}

// ---- Nodes, blocks and links.

int rte_get_node_block_header(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, RTE_wa_type* route) {
    // Takes `blk_id` as input and fills in the rest. Block ids repeat from map to map, so an entry
    // answers only where the map id agrees too; a hit moves to the front, which keeps the entries
    // in order of last use.
    std::span<MDB_rte_node_block_type> const cache = BlockCache(route);
    std::uint32_t const mapId = view->values.map_id;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].blk_id == block->blk_id && cache[i].map_id == mapId) {
            *block = cache[i];
            if (route->stats) ++route->stats->blk_hits;
            Front(cache, i);
            return 0;
        }
    }
    // Below the route's cache the NOD part keeps its own four headers.
    std::uint32_t const location = block->lctn_ndx;
    int const status = Format2(view) ? mdb_get_node_block_header_cached_frmt2(&view->nod, block)
                                     : mdb_get_node_block_header_cached_frmt1(&view->nod, block);
    // Where the reader leaves the location index at 0xFFFFFFFF, the one the caller passed in is
    // put back, so it reaches both the caller and the cache.
    if (block->lctn_ndx == 0xFFFFFFFF) block->lctn_ndx = location;
    block->map_id = mapId;
    // A header that failed to read is not entered in the cache, so the next request tries the file
    // again.
    if (status != MDB_DONE) return status;
    if (!cache.empty()) {
        if (route->stats) ++route->stats->blk_misses;
        Insert(cache, *block);
    }
    return MDB_DONE;
}

int RTE_get_node_info(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                      RTE_wa_type* route) {
    // The memo may decline a request; the reader then answers it, as it does where there is no
    // route.
    if (int status = 0; route && rte_node_memo_info(route, view, block, node, &status)) return status;
    return rte_read_node_info(view, block, node, route);
}

int rte_read_node_info(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                       RTE_wa_type* route) {
    NodHeader_t const h(&view->nod);
    if (Format2(view)) {
        std::uint64_t relative = 0;
        if (!Shifted(node->node_id, h.NodeShift(), &relative)) return MDB_FAILED;
        MDB_rte_blk_lctn_type location;
        if (BlockCache(route).empty()) {
            // Without a route's cache, which counts its hits, the NOD part's found blocks serve, and its last node.
            MDB_nod_found_blocks_type* const found = view->nod.found_blocks.get();
            std::uint8_t const roundBits = view->values.round_bits;
            if (LastNode(view, found, block, node)) return MDB_DONE;
            // Nodes asked for in turn often share a block: where the last location covers this
            // offset, the search for the block and the reading of its header are both skipped.
            if (found && found->last_node.valid &&
                mdb_location_holds(found->last_node.location, static_cast<std::uint32_t>(relative))) {
                // The last node's block holds this node too: its header and location stay as they are.
                found->last_node.valid = false;
                *block = found->last_node.block;
                block->map_id = view->values.map_id;
            } else {
                if (int const status =
                        mdb_find_node_block_frmt2(&view->nod, static_cast<std::uint32_t>(relative), &location, block)) {
                    return status;
                }
                if (location.blk_id < 0) return MDB_FAILED;
                // The kept copies are made from the values as they are stored, not read back from the caller's
                // records.
                std::uint32_t const locationIndex = block->lctn_ndx == 0xFFFFFFFF ? location.lctn_ndx : block->lctn_ndx;
                if (found) {
                    // `valid` goes down before the kept fields change and comes up again after
                    // NodeInfo2 has succeeded. A failure in between thus leaves no half-changed
                    // node that LastNode could hand out.
                    found->last_node.valid = false;
                    found->last_node.block = *block;
                    found->last_node.block.map_id = view->values.map_id;
                    found->last_node.block.lctn_ndx = locationIndex;
                    found->last_node.location = location;
                }
                block->map_id = view->values.map_id;
                block->lctn_ndx = locationIndex;
            }
            // Fills the caller's node and the kept copy in one pass.
            if (int const status =
                    NodeInfo2(&view->nod, block, node, roundBits, found ? &found->last_node.node : nullptr)) {
                return status;
            }
            if (found) {
                found->last_node.valid = true;
                found->last_node.round_bits = roundBits;
            }
            return MDB_DONE;
        }
        // With a route's cache just the location is looked up here; the header then comes through
        // rte_get_node_block_header, which counts the hit or miss. `lctn_ndx` is set first because
        // that function keeps it where the reader finds none.
        if (int const status =
                mdb_find_blk_lctn_type_frmt2(&view->nod, static_cast<std::uint32_t>(relative), &location)) {
            return status;
        }
        if (location.blk_id < 0) return MDB_FAILED;
        *block = {};
        block->blk_id = static_cast<std::uint32_t>(location.blk_id);
        block->lctn_ndx = location.lctn_ndx;
        if (int const status = rte_get_node_block_header(view, block, route)) return status;
        return mdb_rte_get_node_info_frmt2(&view->nod, block, node, view->values.round_bits);
    }
    // The node record names its block; the block header is read through the cache. Without a route's cache the NOD
    // part's last node serves first, as above, and then its block for the nodes of the same block.
    MDB_nod_found_blocks_type* const found = BlockCache(route).empty() ? view->nod.found_blocks.get() : nullptr;
    if (LastNode(view, found, block, node)) return MDB_DONE;
    std::int32_t lonDelta = 0, latDelta = 0;
    // The record gives the block id and the node's offsets from its block. The position cannot be
    // worked out until the header is there, so mdb_rte_place_node_frmt1 comes last.
    if (int const status = mdb_rte_get_node_rec_frmt1(&view->nod, node, &lonDelta, &latDelta)) return status;
    if (found && found->last_node.valid && found->last_node.block.blk_id == node->blk_id) {
        *block = found->last_node.block;
        block->map_id = view->values.map_id;
    } else {
        // Lowered before the header is read, so that a failing read leaves no valid last node
        // behind.
        if (found) found->last_node.valid = false;
        *block = {};
        block->blk_id = node->blk_id;
        if (int const status = rte_get_node_block_header(view, block, route)) return status;
    }
    mdb_rte_place_node_frmt1(block, node, lonDelta, latDelta, view->values.round_bits);
    if (found) found->last_node = {true, view->values.round_bits, *block, *node};
    return MDB_DONE;
}

int rte_get_external_node_id(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block,
                             std::uint32_t index, std::uint32_t* id) {
    *id = 0xFFFFFFFF;
    // Brings `*block` up to date first, since the caller may have set little more than its id; the
    // external node table is read by way of this header. `*id` stays 0xFFFFFFFF on failure here.
    if (int const status = rte_get_node_block_header(view, block, route)) return status;
    return Format2(view) ? mdb_get_extern_node_id_frmt2(&view->nod, block, index, id)
                         : mdb_get_extern_node_id_frmt1(&view->nod, block, index, id);
}

int rte_get_link_info(MDB_rte_nod_wa_type* view, RTE_wa_type* route, rte_link_info_type* info,
                      MDB_rte_node_block_type const* block) {
    std::span<rte_link_info_type> const cache = LinkCache(route);
    std::uint32_t const mapId = view->values.map_id;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        rte_link_info_type const& e = cache[i];
        // The key is the map, the block and the link index together. An entry whose offset is
        // 0xFFFFFFFF, the value that RTE_get_link_id_from_node returns for no link, does not
        // answer.
        if (e.lnk_ndx == info->lnk_ndx && e.blk_id == info->blk_id && e.map_id == mapId && e.lnk_ofs != 0xFFFFFFFF) {
            *info = e;
            if (route->stats) ++route->stats->lnk_hits;
            Front(cache, i);
            return MDB_DONE;
        }
    }
    MDB_rte_node_block_type header;
    // The caller's header serves if it is that of the link's own block; otherwise the right one is
    // read through the block cache.
    if (!block || block->blk_id != info->blk_id) {
        header.blk_id = info->blk_id;
        if (int const status = rte_get_node_block_header(view, &header, route)) return status;
        block = &header;
    }
    info->map_id = mapId;
    if (Format2(view)) {
        mdb_rte_link_info_frmt2_type entry;
        entry.lnk_ndx = info->lnk_ndx;
        if (int const status = mdb_get_link_info_frmt2(&view->nod, block, &entry, 1, 0)) return status;
        info->lnk_val = entry.lnk_val;
        info->lnk_attr = static_cast<std::uint16_t>(entry.lnk_attr);
        info->lnk_ofs = entry.lnk_ofs;
    } else if (int const status = mdb_get_link_info_frmt1(&view->nod, block, info)) {
        return status;
    }
    // Set again after the readers, so that the cached entry carries this view's map id whatever a
    // reader left in the record.
    info->map_id = mapId;
    if (!cache.empty()) {
        if (route->stats) ++route->stats->lnk_misses;
        Insert(cache, *info);
    }
    return MDB_DONE;
}

// Returns 0xFFFFFFFF for every failure, so a caller cannot tell a missing link from a read error.
std::uint32_t RTE_get_link_id_from_node(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId,
                                        std::uint8_t linkIndex, std::uint8_t blockDistance, std::uint8_t useDistance) {
    NodHeader_t const h(&view->nod);
    std::uint64_t relative = 0;
    if (!Shifted(nodeId, h.NodeShift(), &relative)) return 0xFFFFFFFF;
    MDB_rte_node_block_type block;
    if (Format2(view)) {
        std::int32_t const id = mdb_get_offset_blk_id_frmt2(&view->nod, static_cast<std::uint32_t>(relative));
        if (id < 0) return 0xFFFFFFFF;
        block.blk_id = static_cast<std::uint32_t>(id);
    } else if (useDistance) {
        if (h.BlockShift() >= 32) return 0xFFFFFFFF;
        // Works out the block id without reading the node. Offset 0x1234 with a block shift of 8
        // and a distance of 2 gives 0x12 + 2 + 1 = 0x15; the sum is made in 64 bits so that one
        // past 32 bits shows.
        std::uint64_t const id = (relative >> h.BlockShift()) + blockDistance + 1;
        if (id > 0xFFFFFFFFu) return 0xFFFFFFFF;
        block.blk_id = static_cast<std::uint32_t>(id);
    } else {
        MDB_rte_node_info_type node;
        node.node_id = nodeId;
        if (RTE_get_node_info(view, &block, &node, route) != MDB_DONE) return 0xFFFFFFFF;
    }
    if (rte_get_node_block_header(view, &block, route) != MDB_DONE) return 0xFFFFFFFF;
    rte_link_info_type info;
    info.blk_id = block.blk_id;
    info.lnk_ndx = linkIndex;
    return rte_get_link_info(view, route, &info, &block) == MDB_DONE ? info.lnk_ofs : 0xFFFFFFFF;
}

int RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type* block,
                             MDB_rte_node_info_type* node, std::uint8_t* level) {
    // A format 1 node has its level in the low three flag bits. For format 2 it is taken from the
    // whole list, as the highest of the two level fields over all entries, and is 0 for an empty
    // list.
    if (!Format2(view)) {
        *level = node->node_flags & 7u;
        return MDB_DONE;
    }
    std::array<MDB_adj_node_info_type, cMaxAdjacencies> adjacencies;
    std::uint8_t count = 0;
    int const status = RTE_get_node_adj_list(view, route, node, block, 0, adjacencies.data(), cMaxAdjacencies, &count,
                                             nullptr, nullptr, nullptr, 1);
    std::uint32_t highest = 0;
    for (std::uint8_t i = 0; i < count; ++i) {
        std::uint32_t const flags = adjacencies[i].adj_flags;
        highest = std::max({highest, (flags >> MDB_ADJ_LEVEL_SHIFT) & 7u, (flags >> MDB_ADJ_ROAD_SHIFT) & 7u});
    }
    *level = static_cast<std::uint8_t>(highest);
    // The status is that of the list: when it is not MDB_DONE, `*level` covers just the entries
    // that were delivered.
    return status;
}

int RTE_get_node_adjacency_along_link(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId,
                                      std::uint32_t linkOffset, std::uint8_t direction, MDB_adj_node_info_type* out) {
    (void)route;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = nodeId;
    // Both reads pass no route, so they use neither its memo nor its caches. The list is narrowed
    // to the one link and to two entries, and the first whose direction agrees is returned; any
    // nonzero `direction` means forward.
    if (int const status = RTE_get_node_info(view, &block, &node, nullptr)) return status;
    std::array<MDB_adj_node_info_type, 2> two;
    std::uint8_t count = 0;
    if (int const status = RTE_get_node_adj_list(view, nullptr, &node, &block, 0, two.data(), 2, &count, nullptr,
                                                 nullptr, &linkOffset, 0)) {
        return status;
    }
    for (std::uint8_t i = 0; i < count; ++i) {
        if (((two[i].adj_flags & MDB_ADJ_FORWARD) != 0) == (direction != 0)) {
            *out = two[i];
            return 0;
        }
    }
    return MDB_NONE;
}

int RTE_get_node_adjacency(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId, std::uint32_t neighbour,
                           std::uint32_t link, std::uint8_t isIndex, MDB_adj_node_info_type* out) {
    // A node whose whole list the memo holds is answered from there, as its list request would be.
    int memoStatus = 0;
    if (route && !isIndex && rte_node_memo_adjacency(route, view, nodeId, neighbour, link, out, &memoStatus)) {
        return memoStatus;
    }
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = nodeId;
    if (int const status = RTE_get_node_info(view, &block, &node, route)) return status;
    std::uint32_t offset = link;
    // The list filter compares link offsets, so an index is turned into its offset first.
    if (isIndex) {
        offset = RTE_get_link_id_from_node(route, view, nodeId, static_cast<std::uint8_t>(link), 0, 0);
        if (offset == 0xFFFFFFFF) return MDB_FAILED;
    }
    std::uint8_t count = 0;
    int const status =
        RTE_get_node_adj_list(view, route, &node, &block, 0, out, 1, &count, nullptr, &neighbour, &offset, 1);
    if (status != MDB_DONE) return status;
    // The filter can leave an empty list without an error: the node was read, but has no such
    // adjacency.
    return count == 0 ? MDB_NONE : MDB_DONE;
}

// ---- The map table.

namespace {

bool NodeIdsFit(MDB_rte_nod_wa_type const* view, std::uint32_t nodeShift) {
    NodHeader_t const h(&view->nod);
    std::uint64_t const size = h.Format2() ? h.Node2Size() : h.Node1Size();
    // A key holds the map index above `nodeShift` bits of node id; with a shift of 32 or more the
    // id takes the whole key.
    if (nodeShift >= 32) return true;
    std::uint64_t const nodes = h.NodeShift() >= 32 ? 0 : size >> h.NodeShift();
    // With a shift of 24, a node section of 0x4000000 bytes and a node shift of 2 gives 16777216
    // ids, one too many for 24 bits under this strict test. The id with all its bits set thus
    // stays free.
    return nodes < (1ull << nodeShift);
}

bool AutoClose(MDB_rte_nod_wa_type const* view) {
    return (view->values.open_flags & (MDB_RTE_AUTO_CLOSE | MDB_RTE_OWN_FILES)) ==
           (MDB_RTE_AUTO_CLOSE | MDB_RTE_OWN_FILES);
}

}  // namespace

int RTE_add_map(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint16_t* index, std::uint8_t copy) {
    // A map is entered once: a second request for its id gives the first index. Node keys contain
    // that index, so entries are added at the end and not moved.
    for (std::uint16_t i = 0; i < route->map_cnt; ++i) {
        if (route->maps[i]->values.map_id == view->values.map_id) {
            *index = i;
            return 0;
        }
    }
    if (route->map_cnt >= route->cfg->max_maps || !NodeIdsFit(view, route->cfg->node_shift)) return MDB_FAILED;
    MDB_rte_nod_wa_type* entered = view;
    if (copy) {
        mdb_blk_heap_wa_type& heap = route->clist_heap;
        // Keeps the subtraction below from wrapping when the heap is smaller than a view.
        if (heap.len < sizeof(MDB_rte_nod_wa_type)) return MDB_FAILED;
        std::uint32_t const keep = heap.len - static_cast<std::uint32_t>(sizeof(MDB_rte_nod_wa_type));
        if (int const status = mdb_resize_heap(&heap, keep)) return status;
        // The heap gave up whole blocks: the copy goes below the top of the buffer, aligned for the view.
        auto top = reinterpret_cast<std::uintptr_t>(route->buf_end) - sizeof(MDB_rte_nod_wa_type);
        // Rounds down to the alignment: with an alignment of 8, 0x1FF5 becomes 0x1FF0. The new
        // `buf_end` lies below the copy, so a further copy goes beneath it.
        top &= ~(std::uintptr_t{alignof(MDB_rte_nod_wa_type)} - 1);
        route->buf_end = reinterpret_cast<unsigned char*>(top);
        ++route->copy_cnt;
        // Builds a view in the raw memory before it is assigned to; RTE_cleanup_work_area destroys
        // it again.
        entered = MDB_create_rte_nod_wa(route->buf_end);
        *entered = *view;
    }
    *index = route->map_cnt;
    route->maps[route->map_cnt++] = entered;
    rte_reserve_search_room(route, mdb_nod_caches_most(&entered->nod));
    return AutoClose(entered) ? rte_add_auto_close_map(route, *index) : MDB_DONE;
}

// Puts a map at the head of the auto-close list, with its files open. A full list first closes the
// files of its last entry, the one longest at the back, but leaves that map in the table, from
// where RTE_get_auto_close_map can open it again.
int rte_add_auto_close_map(RTE_wa_type* route, std::uint16_t index) {
    if (index >= route->map_cnt) return MDB_FAILED;
    std::uint16_t const capacity = route->cfg->auto_close_max;
    bool const full = route->auto_close_cnt >= capacity;
    if (full && capacity != 0) {
        MDB_rte_nod_wa_type* oldest = route->maps[route->auto_close[capacity - 1]];
        int status = 0;
        for (fil::FilePtr_t& file : oldest->nod.files) {
            if (int const closed = MDB_fopen_chk(file) ? mdb_fclose(&file) : 0; closed != 0 && status == MDB_DONE) {
                status = closed;
            }
        }
        if (status != MDB_DONE) return status;
    }
    MDB_rte_nod_wa_type* view = route->maps[index];
    // The first file stands for the whole set. Where it is closed, any other that is still open is
    // closed before it is opened anew, so no handle is lost.
    if (!MDB_fopen_chk(view->nod.files[0])) {
        std::int32_t base = 0;
        for (fil::FilePtr_t& file : view->nod.files) {
            if (MDB_fopen_chk(file)) mdb_fclose(&file);
            if (int const status = mdb_open_db_file(&file, view->values.map_name, ".NOD", view->user_hndl, &base)) {
                return status;
            }
        }
    }
    if (capacity == 0) return MDB_DONE;
    if (!full) ++route->auto_close_cnt;
    // Moves the entries up one place, from the end so that none is overwritten before it is
    // copied. With a capacity of 3, adding 9 to {4, 7, 2} gives {9, 4, 7}: map 2 drops out. A list
    // with room has its count raised first, so none drops out.
    std::copy_backward(route->auto_close, route->auto_close + route->auto_close_cnt - 1,
                       route->auto_close + route->auto_close_cnt);
    route->auto_close[0] = index;
    return MDB_DONE;
}

MDB_rte_nod_wa_type* RTE_get_auto_close_map(RTE_wa_type* route, std::uint16_t index) {
    if (index >= route->map_cnt) return nullptr;
    MDB_rte_nod_wa_type* view = route->maps[index];
    if (MDB_fopen_chk(view->nod.files[0])) {
        // The order matters when the next addition closes the last entry, so it is kept up only
        // while the list is full. Asking for map 2 in {4, 7, 2} turns the list into {2, 4, 7}.
        if (route->auto_close_cnt >= route->cfg->auto_close_max) {
            std::uint16_t* const list = route->auto_close;
            std::uint16_t* const found = std::find(list, list + route->auto_close_cnt, index);
            if (found != list + route->auto_close_cnt) std::rotate(list, found, found + 1);
        }
    } else {
        rte_add_auto_close_map(route, index);
    }
    return view;
}

MDB_rte_nod_wa_type* RTE_get_map_by_id(RTE_wa_type* route, std::uint32_t mapId, std::uint8_t reopen) {
    for (std::uint16_t i = 0; i < route->map_cnt; ++i) {
        MDB_rte_nod_wa_type* view = route->maps[i];
        if (view->values.map_id != mapId) continue;
        // Without `reopen` an auto-close map may come back with its files closed, which will do
        // for its values but not for reading.
        return reopen && AutoClose(view) ? RTE_get_auto_close_map(route, i) : view;
    }
    return nullptr;
}

void RTE_cleanup_work_area(RTE_wa_type* route, std::uint32_t const* linkMapIds, std::uint32_t linkCount) {
    for (std::uint16_t i = 0; i < route->map_cnt; ++i) {
        MDB_rte_nod_wa_type* view = route->maps[i];
        if (!AutoClose(view)) continue;
        // Maps named in `linkMapIds` keep their files open; with a null list all auto-close maps
        // are closed.
        bool const used =
            linkMapIds && std::find(linkMapIds, linkMapIds + linkCount, view->values.map_id) != linkMapIds + linkCount;
        if (!used) MDB_close_rte_nod_work_area(view);
    }
    // Copies lie below the top of the buffer, one after the other downwards from where the first was placed.
    for (std::uint16_t i = 0; i < route->map_cnt; ++i) {
        MDB_rte_nod_wa_type* view = route->maps[i];
        auto const at = reinterpret_cast<unsigned char*>(view);
        // The address tells a copy from a view that belongs to a caller, which must not be
        // destroyed here. Afterwards the table still holds pointers to the copies, so it must not
        // be used to reach them.
        if (route->copy_cnt != 0 && at >= route->buf_end && at < route->buf_start + route->buf_len) {
            MDB_destroy_rte_nod_wa(view);
        }
    }
    route->copy_cnt = 0;
}

// ---- Search support.

int rte_update_progress(RTE_wa_type* route, std::uint8_t kind, RTE_olist_entry_type const* entry,
                        std::uint32_t const* second) {
    if (!route->progress_fn) return 0;
    std::uint32_t const shift = route->cfg->node_shift;
    auto const fill = [&](MDB_rte_node_id_type& record, std::uint32_t key, bool present) {
        record.reserved_lo = 0xFFFF;
        record.reserved_hi = 0xFF;
        record.map_id = 0;
        record.node_lo = 0xFFFF;
        record.node_hi = 0xFF;
        if (!present) return;
        // With a shift of 24, key 0x02000105 is node 0x105 of map 2. Shifts of 32 or more are
        // handled apart, because C++ leaves such a shift of a 32-bit value undefined.
        std::uint32_t const mapIndex = shift >= 32 ? 0 : key >> shift;
        std::uint32_t const nodeId = shift >= 32 ? key : key & ((1u << shift) - 1);
        if (mapIndex < route->map_cnt) record.map_id = route->maps[mapIndex]->values.map_id;
        record.node_lo = static_cast<std::uint16_t>(nodeId);
        record.node_hi = static_cast<std::uint8_t>(nodeId >> 16);
    };
    MDB_rte_node_id_type first, other;
    fill(first, entry ? entry->node : 0xFFFFFFFF, entry != nullptr);
    first.word_a = first.word_b = 0;
    fill(other, second ? *second : 0xFFFFFFFF, second && *second != 0xFFFFFFFF);
    // A callback that returns 0 asks the search to stop, which is reported as 1; without a
    // callback the answer is 0.
    return route->progress_fn(kind, &first, &other, route->progress_pct, route->progress_ud) == 0 ? 1 : 0;
}

void RTE_update_level_blk_switch(RTE_wa_type* route, RTE_srch_wa_type* side) {
    std::uint32_t const blocks = route->clist_heap.total_cnt;
    std::uint32_t const l = side->lyr;
    // Five rows for each layer configuration, one for each layer: configuration 2 at layer 1 is
    // row 11. Outside the table both limits are the full number of blocks.
    std::uint32_t const row = std::uint32_t{route->cfg->lyr_cfg} * 5 + l;
    if (l >= 5 || row >= std::size(rte_lyr_thresholds)) {
        side->blk_lim = side->fin_lim = blocks;
        return;
    }
    std::uint32_t c = rte_lyr_thresholds[row].blk_pct;
    std::uint32_t b = rte_lyr_thresholds[row].fin_pct;
    // The product with 77 / 128 lowers the share for long routes: 40 becomes 3080 >> 7 = 24. Quick
    // layers then cut it to a quarter at layer 0 and a half at layer 1.
    if (route->long_route && l <= 2) c = c * 77 >> 7;
    if (route->cfg->lyr_quick && l <= 1) {
        c = c * (l + 1) >> 2;
        b = 0;
    }
    // The table gives the percentage to leave out: 24 of 2000 blocks gives a limit of 1520. The
    // cap at 100 keeps the subtraction from wrapping, and the 64-bit product cannot overflow.
    side->blk_lim = static_cast<std::uint32_t>(std::uint64_t{100 - std::min(c, 100u)} * blocks / 100);
    side->fin_lim = static_cast<std::uint32_t>(std::uint64_t{100 - std::min(b, 100u)} * blocks / 100);
}

void rte_estimate_position(RTE_wa_type const* route, scposn_type const* position, std::uint8_t angle,
                           std::uint32_t metres, scposn_type* out) {
    // The angle counts 256 steps to a full turn. It is folded into the first quarter, 0 to 64, and
    // the signs are kept apart: 100 folds to 28 with latitude negated, 150 to 22 with both
    // negated, 200 to 56 with longitude negated.
    std::uint32_t folded = angle;
    bool negateLat = false, negateLon = false;
    if (angle >= 65 && angle <= 128) {
        folded = 128u - angle;
        negateLat = true;
    } else if (angle >= 129 && angle <= 192) {
        folded = angle - 128u;
        negateLat = negateLon = true;
    } else if (angle >= 193) {
        folded = 256u - angle;
        negateLon = true;
    }
    // One row for every four steps, 0 to 16, so a folded angle of 30 uses row 7 just as 28 does.
    auto const& factors = route->trig[folded / 4];
    auto const d = static_cast<std::int32_t>(std::min<std::uint32_t>(metres, 0x7FFFFFFF));
    std::int64_t const lonUnits = std::int64_t{mdb_fxd_mul_s32(d, factors[0])} * cMetresToUnits;
    // The latitude scale is 64 bits wide: the product is taken in 128-bit steps of 31.
    auto const scale = static_cast<std::int64_t>(route->lat_scale / 2);
    // The scale was halved to fit a signed 64-bit value, and the result is doubled to make up for
    // it.
    std::int64_t const lonOffset = 2 * static_cast<std::int64_t>((static_cast<Wide_t>(lonUnits) * scale) >> 31);
    std::int64_t const latOffset = std::int64_t{mdb_fxd_mul_s32(d, factors[1])} * cMetresToUnits;
    // Added as unsigned values, so a position that crosses the end of the longitude range wraps
    // round to the other side; signed overflow would be undefined.
    std::uint32_t lon = static_cast<std::uint32_t>(position->lon);
    std::uint32_t lat = static_cast<std::uint32_t>(position->lat);
    lon += static_cast<std::uint32_t>(negateLon ? -lonOffset : lonOffset);
    lat += static_cast<std::uint32_t>(negateLat ? -latOffset : latOffset);
    *out = {static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)};
}

// ---- Edge nodes.

int edge_node_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<edge_node_bscf_type*>(context);
    // Once a read has failed, each further probe fails at once and the first failure stays in
    // `status`.
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    NodHeader_t const h(&search->view->nod);
    bool const format2 = h.Format2();
    std::uint32_t const d = std::max<std::uint32_t>(4, (h.NetFlags() >> 10) & 7u);
    // `d` lies between 4 and 7, so the two added fields take 1 or 2 bytes. `raw` has 4 bytes after
    // the first 9 because U32 reads that many; those not read from the file stay 0.
    std::uint32_t const extra = format2 ? (2 * d + 7) / 8 : 0;
    std::uint8_t raw[9 + 4] = {};
    std::uint64_t const position = std::uint64_t{search->table} + std::uint64_t{index} * search->record_size;
    if (position > 0xFFFFFFFFu ||
        mdb_fread(search->view->nod.files[0], static_cast<std::int64_t>(position), raw, 9 + extra, nullptr) != 0) {
        search->status = 1;
        return MDB_BSCF_FAIL;
    }
    std::uint32_t lon = static_cast<std::uint32_t>(S24(raw, 0)) << 8;
    // Latitude is a signed 23-bit value; the top bit of its three bytes is masked off before the
    // sign is extended.
    std::uint32_t lat = static_cast<std::uint32_t>(Signed(U24(raw, 3) & 0x7FFFFFu, 23)) << 8;
    if (format2) {
        std::uint32_t const x = U32(raw, 9);
        std::uint32_t const mask = (1u << d) - 1;
        // Format 2 adds `d` finer bits just below the 24 stored ones: with `d` 5 they land in bits
        // 3 to 7.
        lon |= (x & mask) << (8 - d);
        lat |= ((x >> d) & mask) << (8 - d);
    }
    auto const recordLon = static_cast<std::int32_t>(lon), recordLat = static_cast<std::int32_t>(lat);
    // The table must be sorted by longitude and then by latitude, as signed values, for these
    // answers to lead the search the right way.
    if (search->lon != recordLon) return search->lon < recordLon ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    if (search->lat != recordLat) return search->lat < recordLat ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    search->node = U24(raw, 6);
    return MDB_BSCF_MATCH;
}

int RTE_find_edge_node(MDB_rte_nod_wa_type* view, scposn_type const* position, std::uint32_t* node,
                       std::uint8_t level) {
    *node = 0xFFFFFFFF;
    NodHeader_t const h(&view->nod);
    // Levels from EdgeLevel up use the second table where it has entries; other requests use the
    // first.
    bool const second = level >= h.EdgeLevel() && h.Edge2Size() != 0;
    std::uint32_t const offset = second ? h.Edge2Offset() : h.Edge1Offset();
    std::uint32_t const size = second ? h.Edge2Size() : h.Edge1Size();
    std::uint32_t const recordSize = h.EdgeRecordSize();
    if (offset == 0) return MDB_NONE;
    if (recordSize == 0) return MDB_FAILED;
    std::uint32_t const count = size / recordSize;
    // Also keeps `count - 1` from wrapping to a huge upper bound for the search.
    if (count == 0) return MDB_NONE;
    edge_node_bscf_type search{view, position->lon, position->lat, 0, 0xFFFFFFFF, offset, recordSize};
    std::uint32_t found = 0;
    std::uint32_t const matches = mdb_binary_search(edge_node_bscf, &search, 0, count - 1, &found);
    // Tested before the number of matches, so that a failed read is not taken for a position
    // without an edge node.
    if (search.status != MDB_DONE) return search.status;
    if (matches == 0) return MDB_NONE;
    *node = search.node;
    return MDB_DONE;
}
