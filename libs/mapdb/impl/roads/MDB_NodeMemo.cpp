// The route search's memo of decoded nodes and their adjacency lists, and how it answers a list request from a
// node's whole list by the readers' rules.
#include "impl/roads/MDB_NodeMemo.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "bits/MDB_Status.h"
#include "impl/bits/MDB_SearchCompanion.h"
#include "impl/core/MDB_NodImpl.h"

namespace {

constexpr std::uint8_t cWholeList = 30;  // The most records a list of the memo holds.
constexpr std::size_t cSpareNodes = 4096;
constexpr std::size_t cRecordsPerNode = 8;
constexpr std::size_t cFirstTable = 1u << 12;

std::uint32_t Level(MDB_adj_node_info_type const& a) {
    return (a.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7u;
}
bool Forward(MDB_adj_node_info_type const& a) {
    return (a.adj_flags & MDB_ADJ_FORWARD) != 0;
}
bool Continues(MDB_adj_node_info_type const& a) {
    return (a.adj_flags & MDB_ADJ_CONTINUATION) != 0;
}

bool Same(MDB_rte_node_info_type const& a, MDB_rte_node_info_type const& b) {
    return a.node_id == b.node_id && a.posn.lat == b.posn.lat && a.posn.lon == b.posn.lon && a.rnd_lat == b.rnd_lat &&
           a.rnd_lon == b.rnd_lon && a.node_flags == b.node_flags && a.blk_id == b.blk_id && a.blk_dist == b.blk_dist &&
           a.rec_len == b.rec_len;
}
bool Same(MDB_rte_node_block_type const& a, MDB_rte_node_block_type const& b) {
    return a.blk_id == b.blk_id && a.map_id == b.map_id && a.lat_base == b.lat_base && a.lon_base == b.lon_base &&
           a.dr_len == b.dr_len && a.lnk_cnt == b.lnk_cnt && a.ext_cnt == b.ext_cnt && a.cnt3 == b.cnt3 &&
           a.val_cnt == b.val_cnt && a.type_cnt == b.type_cnt && a.opt_mask == b.opt_mask && a.lnk_bits == b.lnk_bits &&
           a.blk_flags == b.blk_flags && a.lctn_ndx == b.lctn_ndx && a.lnk_base == b.lnk_base;
}

// What the memo knows of one node.
struct Node_t {
    MDB_rte_nod_wa_type const* view = nullptr;
    std::uint32_t mapId = 0, nodeId = 0;
    bool known = false;  // `block` and `record` hold what the node's read gave.
    enum : std::uint8_t { cUnread, cWhole, cUnanswerable } list = cUnread;
    bool format2 = false;
    std::uint8_t count = 0;
    std::uint32_t end = 0;
    std::uint32_t first = 0;  // Of its records in the memo's arrays.
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type record;
};

// Nodes by view and id in an open-addressing table of indices + 1, at most half full; the records of the whole lists
// one after the other.
class NodeMemo_t {
public:
    explicit NodeMemo_t(RTE_wa_type const* route) : route_(route) {}

    RTE_wa_type const* Route() const { return route_; }

    // A node's list is most often asked for right after its record: the node found last is tried first.
    Node_t* Find(MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
        if (table_.empty()) return nullptr;
        std::uint32_t const mapId = view->values.map_id;
        auto const is = [&](Node_t const& n) { return n.nodeId == nodeId && n.view == view && n.mapId == mapId; };
        if (last_ < nodes_.size() && is(nodes_[last_])) return &nodes_[last_];
        std::size_t const mask = table_.size() - 1;
        for (std::size_t at = Hash(view, nodeId) & mask;; at = (at + 1) & mask) {
            std::uint32_t const slot = table_[at];
            if (slot == 0) return nullptr;
            if (is(nodes_[slot - 1])) {
                last_ = slot - 1;
                return &nodes_[last_];
            }
        }
    }

    // The node's new slot; null when the memo holds as much as it may. May throw std::bad_alloc.
    Node_t* Add(MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
        if (nodes_.size() >= ClosedInUse() + cSpareNodes) return nullptr;
        if (2 * (nodes_.size() + 1) > table_.size()) Grow();
        Node_t& n = nodes_.emplace_back();
        n.view = view;
        n.mapId = view->values.map_id;
        n.nodeId = nodeId;
        Place(table_, static_cast<std::uint32_t>(nodes_.size()), Hash(view, nodeId));
        last_ = nodes_.size() - 1;
        return &n;
    }

    // Whether `count` more records stay within the bound.
    bool RoomFor(std::size_t count) const {
        return records_.size() + count <= cRecordsPerNode * (ClosedInUse() + cSpareNodes);
    }
    std::vector<MDB_adj_node_info_type>& Records() { return records_; }
    std::vector<std::uint8_t>& Kinds() { return kinds_; }

private:
    std::size_t ClosedInUse() const {
        mdb_blk_heap_wa_type const& heap = route_->clist_heap;
        return heap.total_cnt > heap.free_cnt ? heap.total_cnt - heap.free_cnt : 0;
    }

    static std::uint64_t Hash(MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
        return mdb::Mix(reinterpret_cast<std::uintptr_t>(view) ^ mdb::Mix(nodeId));
    }

    static void Place(std::vector<std::uint32_t>& table, std::uint32_t slot, std::uint64_t hash) {
        std::size_t const mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (table[at] != 0) at = (at + 1) & mask;
        table[at] = slot;
    }

    void Grow() {
        std::vector<std::uint32_t> grown(std::max(cFirstTable, 2 * table_.size()), 0);
        for (std::uint32_t slot : table_) {
            if (slot != 0) Place(grown, slot, Hash(nodes_[slot - 1].view, nodes_[slot - 1].nodeId));
        }
        table_.swap(grown);
    }

    RTE_wa_type const* route_;
    std::vector<std::uint32_t> table_;
    std::vector<Node_t> nodes_;
    std::size_t last_ = 0;  // Of the node found or made last.
    std::vector<MDB_adj_node_info_type> records_;
    std::vector<std::uint8_t> kinds_;  // RTE_ADJ_KIND_* of each record, format 2.
};

// The memo of the search that runs on this thread.
using Memo_t = mdb::SearchCompanion_t<NodeMemo_t>;

NodeMemo_t* MemoOf(RTE_wa_type const* route) {
    return Memo_t::Of(route);
}

// The node's slot, found or made; null without room. A memo that cannot grow goes.
Node_t* SlotOf(NodeMemo_t* memo, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
    if (Node_t* n = memo->Find(view, nodeId)) return n;
    try {
        return memo->Add(view, nodeId);
    } catch (std::bad_alloc const&) {
        rte_node_memo_detach(memo->Route());
        return nullptr;
    }
}

// Reads the node's whole list into the memo. False when the memo has no room for it.
bool ReadWhole(NodeMemo_t* memo, Node_t& n, MDB_rte_nod_wa_type* view, RTE_wa_type* route) {
    if (!memo->RoomFor(cWholeList)) return false;
    std::vector<MDB_adj_node_info_type>& records = memo->Records();
    std::vector<std::uint8_t>& kinds = memo->Kinds();
    std::size_t const first = records.size();
    try {
        records.resize(first + cWholeList);
        kinds.resize(first + cWholeList, 0);
    } catch (std::bad_alloc const&) {
        records.resize(first);
        kinds.resize(first);
        return false;
    }
    n.format2 = mdb::NodHeader_t(&view->nod).Format2();
    std::uint8_t count = 0;
    std::uint32_t end = 0;
    int const status = rte_read_node_adj_list(view, route, &n.record, &n.block, 0, records.data() + first, cWholeList,
                                              &count, &end, nullptr, nullptr, 1, kinds.data() + first);
    bool whole = status == MDB_DONE;
    for (std::uint8_t i = 0; whole && n.format2 && i < count; ++i) {
        whole = !(kinds[first + i] & RTE_ADJ_KIND_PENDING);
    }
    if (!whole) count = 0;
    records.resize(first + count);
    kinds.resize(first + count);
    n.list = whole ? Node_t::cWhole : Node_t::cUnanswerable;
    n.first = static_cast<std::uint32_t>(first);
    n.count = count;
    n.end = end;
    return true;
}

// A request answered from a format-1 list, by the format-1 reader's rules: a record below the minimum level is left
// out unless all levels are asked for, and so is a continuation whose run the last record kept already holds; then
// the filters, and 2 when the array is full.
int Answer1(MDB_adj_node_info_type const* whole, std::uint8_t total, std::uint8_t minLevel, MDB_adj_node_info_type* out,
            std::uint8_t capacity, std::uint8_t* count, std::uint32_t const* neighbour, std::uint32_t const* link,
            bool allLevels) {
    bool lastKept = false;
    std::uint32_t keptLink = 0;
    bool keptForward = false;
    for (std::uint8_t j = 0; j < total; ++j) {
        MDB_adj_node_info_type const& e = whole[j];
        bool keep = allLevels || Level(e) >= minLevel;
        if (keep && !allLevels && Continues(e) && lastKept && keptLink == e.adj_lnk_ndx && keptForward == Forward(e)) {
            keep = false;
        }
        if (!keep) continue;
        lastKept = true;
        keptLink = e.adj_lnk_ndx;
        keptForward = Forward(e);
        if ((neighbour && *neighbour != e.adj_node) || (link && *link != e.adj_lnk_ofs)) continue;
        if (*count >= capacity) return MDB_NO_ROOM;
        out[(*count)++] = e;
    }
    return MDB_DONE;
}

// A request answered from a format-2 list, by the format-2 reader's rules: the neighbour filter; a continuation of
// the last stored entry's run takes that entry's place when it lies below the minimum level and is otherwise left out
// unless all levels are asked for; any other record below the minimum level (by its level or its road class) is left
// out likewise; then the link filter, and 3 when the array is full.
int Answer2(MDB_adj_node_info_type const* whole, std::uint8_t const* kinds, std::uint8_t total, std::uint8_t minLevel,
            MDB_adj_node_info_type* out, std::uint8_t capacity, std::uint8_t* count, std::uint32_t const* neighbour,
            std::uint32_t const* link, bool allLevels) {
    for (std::uint8_t j = 0; j < total; ++j) {
        MDB_adj_node_info_type const& e = whole[j];
        bool const withNeighbour = kinds[j] & RTE_ADJ_KIND_NEIGHBOUR;
        bool const forward = kinds[j] & RTE_ADJ_KIND_FORWARD;
        if (neighbour && e.adj_node != *neighbour) continue;
        bool const levelPass =
            withNeighbour && (Level(e) >= minLevel || ((e.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7u) >= minLevel);
        bool replace = false;
        if (Continues(e) && *count > 0 && out[*count - 1].adj_lnk_ndx == e.adj_lnk_ndx &&
            Forward(out[*count - 1]) == forward) {
            if (Level(out[*count - 1]) < minLevel) {
                replace = true;
            } else if (!allLevels) {
                continue;
            }
        } else if (!levelPass && !allLevels) {
            continue;
        }
        if (link && (!withNeighbour || e.adj_lnk_ofs != *link)) continue;
        if (!replace && *count >= capacity) return MDB_NONE;
        out[replace ? *count - 1 : (*count)++] = e;
    }
    return MDB_DONE;
}

}  // namespace

void rte_node_memo_attach(RTE_wa_type const* route) {
    Memo_t::Attach(route);
}

void rte_node_memo_detach(RTE_wa_type const* route) {
    Memo_t::Detach(route);
}

bool rte_node_memo_info(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block,
                        MDB_rte_node_info_type* node, int* status) {
    NodeMemo_t* const memo = MemoOf(route);
    if (!memo) return false;
    Node_t* n = SlotOf(memo, view, node->node_id);
    if (!n) return false;
    if (!n->known) {
        // A node that fails to read is read again at each request, as without the memo.
        if ((*status = rte_read_node_info(view, block, node, route)) != MDB_DONE) return true;
        n->block = *block;
        n->record = *node;
        n->known = true;
        return true;
    }
    *block = n->block;
    *node = n->record;
    *status = MDB_DONE;
    return true;
}

bool rte_node_memo_list(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_info_type const* node,
                        MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                        std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end, std::uint32_t const* neighbour,
                        std::uint32_t const* link, std::uint8_t allLevels, int* status) {
    NodeMemo_t* const memo = MemoOf(route);
    if (!memo) return false;
    Node_t* n = memo->Find(view, node->node_id);
    // Only a list of the node and block that the memo read is answered from it.
    if (!n || !n->known || !Same(n->record, *node) || !Same(n->block, *block)) return false;
    if (n->list == Node_t::cUnread && !ReadWhole(memo, *n, view, route)) return false;
    if (n->list != Node_t::cWhole) return false;
    *count = 0;
    if (end) *end = 0;
    MDB_adj_node_info_type const* whole = memo->Records().data() + n->first;
    *status = n->format2 ? Answer2(whole, memo->Kinds().data() + n->first, n->count, minLevel, out, capacity, count,
                                   neighbour, link, allLevels != 0)
                         : Answer1(whole, n->count, minLevel, out, capacity, count, neighbour, link, allLevels != 0);
    if (*status == MDB_DONE && end) *end = n->end;
    return true;
}
