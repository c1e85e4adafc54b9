// The route search's memo of decoded nodes and their adjacency lists, and how it answers a list request from a
// node's whole list by the readers' rules.
#include "impl/roads/MDB_NodeMemo.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "Platform_Process.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_SearchCompanion.h"
#include "impl/core/MDB_NodImpl.h"

namespace {

constexpr std::uint8_t cWholeList = 30;  // The most records a list of the memo holds.
constexpr std::size_t cFirstTable = 1u << 12;

std::uint32_t Level(MDB_adj_node_info_type const& a) {
    return (a.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7u;
}
bool Forward(MDB_adj_node_info_type const& a) {
    return (a.adj_flags & MDB_ADJ_FORWARD) != 0;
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

// What the memo knows of one node. Its block is kept once for all its nodes.
struct Node_t {
    std::uint32_t nodeId = 0;
    std::uint16_t viewNo = 0;  // Of the memo's views.
    bool known = false;        // `block` and `record` hold what the node's read gave.
    enum : std::uint8_t { cUnread, cWhole, cUnanswerable } list = cUnread;
    bool format2 = false;
    std::uint8_t count = 0;
    std::uint32_t end = 0;
    std::uint32_t first = 0;  // Of its records in the memo's store.
    std::uint32_t block = 0;  // Of the memo's blocks.
    MDB_rte_node_info_type record;
};

// Elements in chunks that never move, each taken whole from the search's room. A store whose elements are read all
// over (`cMayBeLarge`) takes chunks of a large page where the memo's share of the room holds several of them, so that
// the system can give them large pages; otherwise, and in a small room, chunks of `cSmall` elements.
template <class T, std::size_t cSmall, bool cMayBeLarge = false>
class Chunks_t {
public:
    explicit Chunks_t(RTE_wa_type const* route) : route_(route), chunks_(mdb::RoomAllocator_t<Chunk_t>(route, true)) {}

    std::size_t Size() const { return size_; }
    T& operator[](std::size_t i) { return large_ ? chunks_[i / cLarge][i % cLarge] : chunks_[i / cSmall][i % cSmall]; }
    T const& operator[](std::size_t i) const {
        return large_ ? chunks_[i / cLarge][i % cLarge] : chunks_[i / cSmall][i % cSmall];
    }
    T* At(std::size_t i) { return &(*this)[i]; }

    // Room for `n` more elements, at most one chunk, one after the other from the answer on; false where the room
    // refuses it. The skipped end of a chunk stays unused.
    bool Make(std::size_t n, std::size_t* first) {
        if (chunks_.empty()) large_ = cMayBeLarge && mdb::SearchRoom_t::ShareRoom(route_) >= cLargeShare;
        std::size_t const chunk = large_ ? cLarge : cSmall;
        std::size_t at = size_;
        if (at % chunk + n > chunk || at == chunks_.size() * chunk) {
            if (at % chunk != 0) at += chunk - at % chunk;
            if (at / chunk >= chunks_.size()) {
                try {
                    if (chunks_.size() == chunks_.capacity())
                        chunks_.reserve(std::max<std::size_t>(8, 2 * chunks_.size()));
                    Chunk_t made{mdb::RoomAllocator_t<T>(route_, true)};
                    made.reserve(chunk);
                    made.resize(chunk);
                    chunks_.push_back(std::move(made));
                } catch (std::bad_alloc const&) {
                    return false;
                }
            }
        }
        *first = at;
        size_ = at + n;
        return true;
    }
    void Drop(std::size_t n) { size_ -= n; }  // The last `n` made.
    void Clear() { size_ = 0; }               // Keeps the chunks, to be made again.

private:
    static constexpr std::size_t cLarge = platform::cLargePage / sizeof(T);  // A chunk held in one large page.
    static constexpr std::size_t cLargeShare = 3 * platform::cLargePage;

    using Chunk_t = mdb::RoomVector_t<T>;
    RTE_wa_type const* route_;
    mdb::RoomVector_t<Chunk_t> chunks_;
    std::size_t size_ = 0;
    bool large_ = false;  // Chosen with the first chunk.
};

// A whole list's record in 28 bytes, with its RTE_ADJ_KIND_* bits (format 2): the distance in metres is the one that
// the reader works out from the distance, or 0.
struct Record_t {
    std::uint32_t node, lnkOfs, dist, flags, firstNode;
    std::uint8_t lnkNdx, bearing, estAngle, estRatio;
    std::uint8_t recFlags, linkClass, kinds;
    bool metres;

    // False for an entry whose distance in metres is neither.
    static bool From(MDB_adj_node_info_type const& e, std::uint8_t kinds, Record_t* r) {
        bool const metres = e.adj_dist_m != 0;
        if (metres && e.adj_dist_m != mdb_adj_metres(e.adj_dist)) return false;
        *r = {e.adj_node,    e.adj_lnk_ofs, e.adj_dist,      e.adj_flags,     e.adj_first_node,
              e.adj_lnk_ndx, e.adj_bearing, e.adj_est_angle, e.adj_est_ratio, e.adj_rec_flags,
              e.adj_class,   kinds,         metres};
        return true;
    }
    void To(MDB_adj_node_info_type& e) const {
        e.adj_node = node;
        e.adj_lnk_ofs = lnkOfs;
        e.adj_dist_m = metres ? mdb_adj_metres(dist) : 0;
        e.adj_dist = dist;
        e.adj_flags = flags;
        e.adj_lnk_ndx = lnkNdx;
        e.adj_bearing = bearing;
        e.adj_est_angle = estAngle;
        e.adj_est_ratio = estRatio;
        e.adj_first_node = firstNode;
        e.adj_rec_flags = recFlags;
        e.adj_class = linkClass;
    }
    std::uint32_t Level() const { return (flags >> MDB_ADJ_LEVEL_SHIFT) & 7u; }
    bool Forward() const { return (flags & MDB_ADJ_FORWARD) != 0; }
    bool Continues() const { return (flags & MDB_ADJ_CONTINUATION) != 0; }
};
static_assert(sizeof(Record_t) == 28);

// A slot of the node table: the node's id beside its index + 1 (0 an empty slot), so that a probe that passes other
// nodes reads none of them.
struct NodeSlot_t {
    std::uint32_t nodeId = 0;
    std::uint32_t slot = 0;
};

// Nodes by view and id in an open-addressing table of slots, at most half full; the records of the whole lists
// one after the other; blocks by view and id likewise. Everything it holds is counted against the search's room.
// Once the room refuses it, it starts over in the room it holds: the nodes that a search asks for again are those
// about its frontier, not the first ones it settled, so a memo that drops them all and keeps what is asked for next
// answers far more than one that keeps its first nodes to the end.
class NodeMemo_t {
public:
    explicit NodeMemo_t(RTE_wa_type const* route)
        : route_(route),
          table_(mdb::RoomAllocator_t<NodeSlot_t>(route, true)),
          nodes_(route),
          records_(route),
          blockTable_(mdb::RoomAllocator_t<std::uint32_t>(route, true)),
          blocks_(route) {}

    RTE_wa_type const* Route() const { return route_; }
    bool Off() const { return off_; }  // The room refused the empty memo: it answers nothing.

    // A node's list is most often asked for right after its record: the node found last is tried first.
    Node_t* Find(MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
        if (table_.empty()) return nullptr;
        std::uint16_t viewNo = 0;
        if (!ViewNo(view, &viewNo)) return nullptr;
        if (last_ < nodes_.Size() && nodes_[last_].nodeId == nodeId && nodes_[last_].viewNo == viewNo) {
            return &nodes_[last_];
        }
        std::size_t const mask = table_.size() - 1;
        for (std::size_t at = Hash(viewNo, nodeId) & mask;; at = (at + 1) & mask) {
            NodeSlot_t const slot = table_[at];
            if (slot.slot == 0) return nullptr;
            if (slot.nodeId == nodeId && nodes_[slot.slot - 1].viewNo == viewNo) {
                last_ = slot.slot - 1;
                return &nodes_[last_];
            }
        }
    }

    // Starts fetching the slot where Find begins to look for the node.
    void Prefetch(MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
        std::uint16_t viewNo = 0;
        if (!table_.empty() && ViewNo(view, &viewNo)) {
            __builtin_prefetch(&table_[Hash(viewNo, nodeId) & (table_.size() - 1)]);
        }
    }

    // The node's new slot; null when the memo's room is full even once it has started over. Every node slot found
    // before is given up when it starts over, so no slot is held across an Add.
    Node_t* Add(MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
        if (off_) return nullptr;
        if (full_) StartOver();
        std::uint16_t viewNo = 0;
        if (!ViewNo(view, &viewNo) && !AddView(view, &viewNo)) return nullptr;
        std::size_t at = 0;
        auto const hashOf = [&](NodeSlot_t const& slot) { return Hash(nodes_[slot.slot - 1].viewNo, slot.nodeId); };
        if (!MakeOne(table_, cFirstTable, nodes_, &at, hashOf)) {
            // Without a node held, the room cannot take the memo at all.
            if (nodes_.Size() == 0) off_ = true;
            if (off_ || (StartOver(), !MakeOne(table_, cFirstTable, nodes_, &at, hashOf))) return nullptr;
        }
        Node_t& n = nodes_[at] = Node_t{};
        n.viewNo = viewNo;
        n.nodeId = nodeId;
        Place(table_, NodeSlot_t{nodeId, static_cast<std::uint32_t>(at + 1)}, Hash(viewNo, nodeId));
        last_ = at;
        return &n;
    }

    // Keeps the node's block, once for all the nodes of the same block; false when the room is full.
    bool KeepBlock(Node_t& n, MDB_rte_node_block_type const& block) {
        std::uint64_t const hash = Hash(n.viewNo, block.blk_id);
        if (!blockTable_.empty()) {
            std::size_t const mask = blockTable_.size() - 1;
            for (std::size_t at = hash & mask; blockTable_[at] != 0; at = (at + 1) & mask) {
                if (Same(blocks_[blockTable_[at] - 1].block, block) &&
                    blocks_[blockTable_[at] - 1].viewNo == n.viewNo) {
                    n.block = blockTable_[at] - 1;
                    return true;
                }
            }
        }
        std::size_t at = 0;
        if (!MakeOne(blockTable_, 256, blocks_, &at, [&](std::uint32_t slot) {
                return Hash(blocks_[slot - 1].viewNo, blocks_[slot - 1].block.blk_id);
            })) {
            return false;
        }
        blocks_[at] = {block, n.viewNo};
        Place(blockTable_, static_cast<std::uint32_t>(at + 1), hash);
        n.block = static_cast<std::uint32_t>(at);
        return true;
    }
    MDB_rte_node_block_type const& BlockOf(Node_t const& n) const { return blocks_[n.block].block; }

    // Room for `n` records of a list; once refused, the memo starts over at the next Add.
    bool MakeRecords(std::size_t n, std::size_t* first) {
        if (full_ || !records_.Make(n, first)) return !(full_ = true);
        return true;
    }
    Chunks_t<Record_t, 4096, true>& Records() { return records_; }

private:
    bool full_ = false;  // The room refused the memo: it starts over at the next Add.
    bool off_ = false;   // The room refused the empty memo.

    // Drops every node, list and block, keeping the memory of their chunks and tables.
    void StartOver() {
        std::fill(table_.begin(), table_.end(), NodeSlot_t{});
        std::fill(blockTable_.begin(), blockTable_.end(), 0u);
        nodes_.Clear();
        records_.Clear();
        blocks_.Clear();
        last_ = 0;
        full_ = false;
    }
    struct Block_t {
        MDB_rte_node_block_type block;
        std::uint16_t viewNo = 0;
    };

    // The views by number, looked for from the last one found: a search reads from a few.
    bool ViewNo(MDB_rte_nod_wa_type const* view, std::uint16_t* no) {
        std::uint32_t const mapId = view->values.map_id;
        if (lastView_ < viewCount_ && views_[lastView_].view == view && views_[lastView_].mapId == mapId) {
            *no = static_cast<std::uint16_t>(lastView_);
            return true;
        }
        for (std::size_t i = 0; i < viewCount_; ++i) {
            if (views_[i].view == view && views_[i].mapId == mapId) {
                lastView_ = i;
                *no = static_cast<std::uint16_t>(i);
                return true;
            }
        }
        return false;
    }
    bool AddView(MDB_rte_nod_wa_type const* view, std::uint16_t* no) {
        if (viewCount_ == views_.size()) return false;
        views_[viewCount_] = {view, view->values.map_id};
        lastView_ = viewCount_;
        *no = static_cast<std::uint16_t>(viewCount_++);
        return true;
    }

    static std::uint64_t Hash(std::uint16_t viewNo, std::uint32_t id) {
        return mdb::Mix(std::uint64_t{viewNo} << 32 | id);
    }

    static bool Empty(std::uint32_t slot) { return slot == 0; }
    static bool Empty(NodeSlot_t const& slot) { return slot.slot == 0; }

    template <class Slot>
    static void Place(mdb::RoomVector_t<Slot>& table, Slot const& slot, std::uint64_t hash) {
        std::size_t const mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (!Empty(table[at])) at = (at + 1) & mask;
        table[at] = slot;
    }

    // One more element of `chunks`, with room for its slot in `table`, which stays at most half full; false when the
    // room refuses either, after which the memo adds no more.
    template <class Slot, class Chunks, class HashOf>
    bool MakeOne(mdb::RoomVector_t<Slot>& table, std::size_t firstTable, Chunks& chunks, std::size_t* at,
                 HashOf hashOf) {
        if (full_) return false;
        if (2 * (chunks.Size() + 1) > table.size() && !Grow(table, firstTable, hashOf)) return !(full_ = true);
        if (!chunks.Make(1, at)) return !(full_ = true);
        return true;
    }

    // Doubles a table of slots; false, the table unchanged, when the room refuses.
    template <class Slot, class HashOf>
    bool Grow(mdb::RoomVector_t<Slot>& table, std::size_t first, HashOf hashOf) {
        try {
            mdb::RoomVector_t<Slot> grown(std::max(first, 2 * table.size()), Slot{}, table.get_allocator());
            for (Slot const& slot : table) {
                if (!Empty(slot)) Place(grown, slot, hashOf(slot));
            }
            table.swap(grown);
            return true;
        } catch (std::bad_alloc const&) {
            return false;
        }
    }

    struct View_t {
        MDB_rte_nod_wa_type const* view = nullptr;
        std::uint32_t mapId = 0;
    };

    RTE_wa_type const* route_;
    std::array<View_t, 64> views_{};
    std::size_t viewCount_ = 0, lastView_ = 0;
    mdb::RoomVector_t<NodeSlot_t> table_;
    Chunks_t<Node_t, 2048, true> nodes_;
    std::size_t last_ = 0;  // Of the node found or made last.
    Chunks_t<Record_t, 4096, true> records_;
    mdb::RoomVector_t<std::uint32_t> blockTable_;
    Chunks_t<Block_t, 256> blocks_;
};

// The memo of the search that runs on this thread.
using Memo_t = mdb::SearchCompanion_t<NodeMemo_t>;

NodeMemo_t* MemoOf(RTE_wa_type const* route) {
    return Memo_t::Of(route);
}

// The node's slot, found or made; null without room.
Node_t* SlotOf(NodeMemo_t* memo, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
    if (Node_t* n = memo->Find(view, nodeId)) return n;
    return memo->Add(view, nodeId);
}

// A node's whole list as the reader gives it; `whole` false where the memo cannot answer from it.
struct WholeList_t {
    Record_t records[cWholeList];
    std::uint8_t count = 0;
    std::uint32_t end = 0;
    bool whole = false;
};

void ReadWhole(Node_t const& n, MDB_rte_node_block_type const& block, MDB_rte_nod_wa_type* view, RTE_wa_type* route,
               WholeList_t* list) {
    MDB_adj_node_info_type entries[cWholeList];
    std::uint8_t kinds[cWholeList] = {};
    int const status = rte_read_node_adj_list(view, route, &n.record, &block, 0, entries, cWholeList, &list->count,
                                              &list->end, nullptr, nullptr, 1, kinds);
    list->whole = status == MDB_DONE;
    for (std::uint8_t i = 0; list->whole && n.format2 && i < list->count; ++i) {
        list->whole = !(kinds[i] & RTE_ADJ_KIND_PENDING);
    }
    if (!list->whole) list->count = 0;
    for (std::uint8_t i = 0; list->whole && i < list->count; ++i) {
        list->whole = Record_t::From(entries[i], kinds[i], &list->records[i]);
    }
    if (!list->whole) list->count = 0;
}

// Keeps a list just read in the memo; without room the node's later requests go to the file.
void Keep(NodeMemo_t* memo, Node_t& n, WholeList_t const& list) {
    std::size_t first = 0;
    if (!list.whole || (list.count && !memo->MakeRecords(list.count, &first))) {
        n.list = Node_t::cUnanswerable;
        return;
    }
    for (std::uint8_t i = 0; i < list.count; ++i) memo->Records()[first + i] = list.records[i];
    n.list = Node_t::cWhole;
    n.first = static_cast<std::uint32_t>(first);
    n.count = list.count;
    n.end = list.end;
}

// A request answered from a format-1 list, by the format-1 reader's rules: a record below the minimum level is left
// out unless all levels are asked for, and so is a continuation whose run the last record kept already holds; then
// the filters, and 2 when the array is full.
int Answer1(Record_t const* whole, std::uint8_t total, std::uint8_t minLevel, MDB_adj_node_info_type* out,
            std::uint8_t capacity, std::uint8_t* count, std::uint32_t const* neighbour, std::uint32_t const* link,
            bool allLevels) {
    bool lastKept = false;
    std::uint32_t keptLink = 0;
    bool keptForward = false;
    for (std::uint8_t j = 0; j < total; ++j) {
        Record_t const& e = whole[j];
        bool keep = allLevels || e.Level() >= minLevel;
        if (keep && !allLevels && e.Continues() && lastKept && keptLink == e.lnkNdx && keptForward == e.Forward()) {
            keep = false;
        }
        if (!keep) continue;
        lastKept = true;
        keptLink = e.lnkNdx;
        keptForward = e.Forward();
        if ((neighbour && *neighbour != e.node) || (link && *link != e.lnkOfs)) continue;
        if (*count >= capacity) return MDB_NO_ROOM;
        e.To(out[(*count)++]);
    }
    return MDB_DONE;
}

// A request answered from a format-2 list, by the format-2 reader's rules: the neighbour filter; a continuation of
// the last stored entry's run takes that entry's place when it lies below the minimum level and is otherwise left out
// unless all levels are asked for; any other record below the minimum level (by its level or its road class) is left
// out likewise; then the link filter, and 3 when the array is full.
int Answer2(Record_t const* whole, std::uint8_t total, std::uint8_t minLevel, MDB_adj_node_info_type* out,
            std::uint8_t capacity, std::uint8_t* count, std::uint32_t const* neighbour, std::uint32_t const* link,
            bool allLevels) {
    for (std::uint8_t j = 0; j < total; ++j) {
        Record_t const& e = whole[j];
        bool const withNeighbour = e.kinds & RTE_ADJ_KIND_NEIGHBOUR;
        bool const forward = e.kinds & RTE_ADJ_KIND_FORWARD;
        if (neighbour && e.node != *neighbour) continue;
        bool const levelPass =
            withNeighbour && (e.Level() >= minLevel || ((e.flags >> MDB_ADJ_ROAD_SHIFT) & 7u) >= minLevel);
        bool replace = false;
        if (e.Continues() && *count > 0 && out[*count - 1].adj_lnk_ndx == e.lnkNdx &&
            Forward(out[*count - 1]) == forward) {
            if (Level(out[*count - 1]) < minLevel) {
                replace = true;
            } else if (!allLevels) {
                continue;
            }
        } else if (!levelPass && !allLevels) {
            continue;
        }
        if (link && (!withNeighbour || e.lnkOfs != *link)) continue;
        if (!replace && *count >= capacity) return MDB_NONE;
        e.To(out[replace ? *count - 1 : (*count)++]);
    }
    return MDB_DONE;
}

}  // namespace

namespace {
thread_local std::size_t tRoomLimit = static_cast<std::size_t>(-1);
}  // namespace

void rte_open_search_room(RTE_wa_type const* route, std::size_t bytes) {
    mdb::SearchRoom_t::Open(route, bytes, tRoomLimit);
}

void rte_reserve_search_room(RTE_wa_type const* route, std::size_t bytes) {
    mdb::SearchRoom_t::Reserve(route, bytes);
}

void rte_close_search_room(RTE_wa_type const* route) {
    mdb::SearchRoom_t::Close(route);
}

void rte_limit_search_room(std::size_t bytes) {
    tRoomLimit = bytes;
}

std::size_t rte_search_room_peak() {
    return mdb::SearchRoom_t::Peak();
}

bool rte_node_memo_on(RTE_wa_type const* route) {
    NodeMemo_t const* const memo = MemoOf(route);
    return memo && !memo->Off();
}

void rte_node_memo_attach(RTE_wa_type const* route) {
    Memo_t::Attach(route);
}

void rte_node_memo_detach(RTE_wa_type const* route) {
    Memo_t::Detach(route);
}

void rte_node_memo_prefetch(RTE_wa_type const* route, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId) {
    if (NodeMemo_t* const memo = MemoOf(route)) memo->Prefetch(view, nodeId);
}

bool rte_node_memo_info(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block,
                        MDB_rte_node_info_type* node, int* status) {
    NodeMemo_t* const memo = MemoOf(route);
    if (!memo) return false;
    Node_t* n = SlotOf(memo, view, node->node_id);
    if (!n) return false;
    if (!n->known) {
        // A node that fails to read is read again at each request, as without the memo; so is one whose block finds
        // no room.
        if ((*status = rte_read_node_info(view, block, node, route)) != MDB_DONE) return true;
        if (!memo->KeepBlock(*n, *block)) return true;
        n->record = *node;
        n->known = true;
        return true;
    }
    *block = memo->BlockOf(*n);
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
    if (!n || !n->known || !Same(n->record, *node) || !Same(memo->BlockOf(*n), *block)) return false;
    Record_t const* whole = nullptr;
    std::uint8_t total = 0;
    std::uint32_t wholeEnd = 0;
    WholeList_t read;
    if (n->list == Node_t::cUnread) {
        n->format2 = mdb::NodHeader_t(&view->nod).Format2();
        ReadWhole(*n, *block, view, route, &read);
        Keep(memo, *n, read);
        // A list that found no room is answered this once from what was read.
        if (!read.whole) return false;
        whole = read.records, total = read.count, wholeEnd = read.end;
    } else if (n->list == Node_t::cWhole) {
        whole = n->count ? memo->Records().At(n->first) : nullptr, total = n->count, wholeEnd = n->end;
    } else {
        return false;
    }
    *count = 0;
    if (end) *end = 0;
    *status = n->format2 ? Answer2(whole, total, minLevel, out, capacity, count, neighbour, link, allLevels != 0)
                         : Answer1(whole, total, minLevel, out, capacity, count, neighbour, link, allLevels != 0);
    if (*status == MDB_DONE && end) *end = wholeEnd;
    return true;
}

bool rte_node_memo_adjacency(RTE_wa_type* route, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId,
                             std::uint32_t neighbour, std::uint32_t link, MDB_adj_node_info_type* out, int* status) {
    NodeMemo_t* const memo = MemoOf(route);
    Node_t const* n = memo ? memo->Find(view, nodeId) : nullptr;
    if (!n || !n->known || n->list != Node_t::cWhole) return false;
    Record_t const* whole = n->count ? memo->Records().At(n->first) : nullptr;
    std::uint8_t count = 0;
    int const answer = n->format2 ? Answer2(whole, n->count, 0, out, 1, &count, &neighbour, &link, true)
                                  : Answer1(whole, n->count, 0, out, 1, &count, &neighbour, &link, true);
    *status = answer != MDB_DONE ? answer : count == 0 ? MDB_NONE : MDB_DONE;
    return true;
}

bool rte_node_memo_forward(RTE_wa_type* route, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId,
                           MDB_rte_node_block_type const& block, std::uint32_t neighbour, MDB_adj_node_info_type* out) {
    NodeMemo_t* const memo = MemoOf(route);
    if (!memo) return false;
    Node_t const* n = memo->Find(view, nodeId);
    if (!n || !n->known || n->list != Node_t::cWhole || !n->format2 || !Same(memo->BlockOf(*n), block)) return false;
    constexpr std::uint8_t cForward = RTE_ADJ_KIND_NEIGHBOUR | RTE_ADJ_KIND_FORWARD;
    Record_t const* records = n->count ? memo->Records().At(n->first) : nullptr;
    for (std::uint8_t i = 0; i < n->count; ++i) {
        if ((records[i].kinds & cForward) == cForward && records[i].node == neighbour) {
            records[i].To(*out);
            return true;
        }
    }
    return false;
}

MDB_rte_node_block_type const* rte_node_memo_place(RTE_wa_type* route, MDB_rte_nod_wa_type const* view,
                                                   std::uint32_t nodeId, scposn_type* posn) {
    NodeMemo_t* const memo = MemoOf(route);
    Node_t const* n = memo ? memo->Find(view, nodeId) : nullptr;
    if (!n || !n->known) return nullptr;
    *posn = n->record.posn;
    return &memo->BlockOf(*n);
}
