// The open lists (rotations, insertion, eviction) and the closed lists (the trees of arrivals and the hash index
// beside them) of the route search's two sides.
#include "route/MDB_RouteLists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "bits/MDB_Status.h"
#include "impl/bits/MDB_SearchCompanion.h"

namespace {

using Entry_t = RTE_olist_entry_type;
using Closed_t = RTE_clist_entry_type;

auto KeyOf(std::uint32_t node, std::uint32_t pred, std::uint8_t adjIdx) {
    return std::make_tuple(node, pred, adjIdx);
}
auto KeyOf(Entry_t const* e) {
    return KeyOf(e->node, e->pred, e->adj_idx);
}
auto KeyOf(Closed_t const* e) {
    return KeyOf(e->node, e->pred, e->adj_idx);
}

bool IsGoal(Entry_t const* e) {
    return (e->flags & RTE_OL_GOAL) != 0;
}

std::uint32_t NodeOffset(RTE_wa_type const* route, std::uint32_t node) {
    std::uint32_t const shift = route->cfg->node_shift;
    return shift >= 32 ? node : node & ((1u << shift) - 1);
}

// ---- Open-list rotations.

// Lifts `child` above its parent, keeping the search order.
void RotateUp(Entry_t* child) {
    Entry_t* const parent = child->parent;
    Entry_t* const grand = parent->parent;
    if (parent->left == child) {
        parent->left = child->right;
        if (child->right) child->right->parent = parent;
        child->right = parent;
    } else {
        parent->right = child->left;
        if (child->left) child->left->parent = parent;
        child->left = parent;
    }
    parent->parent = child;
    child->parent = grand;
    if (grand) (grand->left == parent ? grand->left : grand->right) = child;
}

// The child that takes an entry's place when it sinks: the only one; of two, the goal entry when just one is, else
// the lower priority, the right one on a tie.
Entry_t* Promoted(Entry_t const* e) {
    if (!e->left || !e->right) return e->left ? e->left : e->right;
    if (IsGoal(e->left) != IsGoal(e->right)) return IsGoal(e->left) ? e->left : e->right;
    return rte_olist_priority(e->left) < rte_olist_priority(e->right) ? e->left : e->right;
}

// Takes an entry that has a parent out of its tree: it sinks as a removed root does, so the heap order holds, until
// it is a leaf, and leaves its parent.
void Detach(Entry_t* e) {
    while (Entry_t* child = Promoted(e)) RotateUp(child);
    Entry_t* const parent = e->parent;
    (parent->left == e ? parent->left : parent->right) = nullptr;
    e->parent = nullptr;
}

// Puts a detached entry into the tree below the root by its key, which no entry of the tree has.
void Attach(RTE_wa_type* route, Entry_t* root, Entry_t* e) {
    Entry_t* at = root;
    while (true) {
        Entry_t*& child = KeyOf(e) < KeyOf(at) ? at->left : at->right;
        if (!child) {
            child = e;
            e->parent = at;
            olist_percolate_up(route, e);
            return;
        }
        at = child;
    }
}

Entry_t* Find(Entry_t* root, std::tuple<std::uint32_t, std::uint32_t, std::uint8_t> const& key) {
    Entry_t* at = root;
    while (at && KeyOf(at) != key) at = key < KeyOf(at) ? at->left : at->right;
    return at;
}

// The adjacency of `pred` to `node` over link `hint` runs in the direction `direction`.
bool SameLinkArrival(RTE_wa_type* route, std::uint32_t pred, std::uint32_t node, std::uint32_t hint, bool direction) {
    std::uint32_t const shift = route->cfg->node_shift;
    if (shift >= 32) return false;
    MDB_rte_nod_wa_type* view = RTE_get_auto_close_map(route, static_cast<std::uint16_t>(pred >> shift));
    if (!view) return false;
    MDB_adj_node_info_type adjacency;
    if (RTE_get_node_adjacency(route, view, NodeOffset(route, pred), NodeOffset(route, node), hint, 0, &adjacency) !=
        MDB_DONE) {
        return false;
    }
    return adjacency.adj_lnk_ofs == hint && ((adjacency.adj_flags & MDB_ADJ_FORWARD) != 0) == direction;
}

// ---- Closed-list links.

bool Wide(RTE_wa_type const* route) {
    return route->clist_link_bits == 32;
}

std::uint32_t ReadLink(RTE_wa_type const* route, Closed_t const* e, int which) {
    auto const* at = reinterpret_cast<unsigned char const*>(e + 1);
    if (Wide(route)) {
        std::uint32_t v = 0;
        std::memcpy(&v, at + 4 * which, 4);
        return v;
    }
    std::uint16_t v = 0;
    std::memcpy(&v, at + 2 * which, 2);
    return v;
}

void WriteLink(RTE_wa_type const* route, Closed_t* e, int which, std::uint32_t index) {
    auto* at = reinterpret_cast<unsigned char*>(e + 1);
    if (Wide(route)) {
        std::memcpy(at + 4 * which, &index, 4);
    } else {
        auto const v = static_cast<std::uint16_t>(index);
        std::memcpy(at + 2 * which, &v, 2);
    }
}

std::uint32_t BlockIndex(RTE_wa_type const* route, Closed_t const* e) {
    auto const offset = reinterpret_cast<unsigned char const*>(e) - route->clist_heap.base;
    return static_cast<std::uint32_t>(offset / route->clist_heap.blk_sz);
}

Closed_t*& Bucket(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node) {
    return side->buckets[NodeOffset(route, node) & side->bucket_mask];
}

bool Allocated(mdb_blk_heap_wa_type const& heap, std::uint32_t index) {
    return (heap.base[index / 8] >> (index % 8) & 1) != 0;
}

// ---- The index beside the closed lists.

using mdb::Mix;

std::uint64_t HashSeg(std::uint32_t side, std::uint32_t node, std::uint32_t pred, std::uint8_t adjIdx) {
    return Mix((std::uint64_t{node} << 32 | pred) ^ Mix(std::uint64_t{adjIdx} << 1 | side));
}

std::uint64_t HashNode(std::uint32_t side, std::uint32_t node) {
    return Mix(std::uint64_t{node} << 1 | side);
}

// The first block whose last id is not below `id`; an empty block (only the first, while it is filled) is not.
template <class Blocks>
auto BlockFor(Blocks& blocks, std::uint32_t id) {
    return std::lower_bound(blocks.begin(), blocks.end(), id,
                            [](auto const& b, std::uint32_t v) { return !b.empty() && b.back() < v; });
}

// The node ids of one side's bucket that have arrivals, ascending, in blocks of at most 512: where a node's first
// arrival goes, beside the nearest nodes below and above it.
class NodeIds_t {
public:
    explicit NodeIds_t(RTE_wa_type const* route) : blocks_(mdb::RoomAllocator_t<Block_t>(route)) {}

    // The nearest ids below and above `id`, which is not among them; false for each that there is not.
    void Around(std::uint32_t id, bool* hasBelow, std::uint32_t* below, bool* hasAbove, std::uint32_t* above) const {
        *hasBelow = *hasAbove = false;
        auto const block = BlockFor(blocks_, id);
        if (block != blocks_.end()) {
            auto const at = std::lower_bound(block->begin(), block->end(), id);
            *hasAbove = true, *above = *at;
            if (at != block->begin()) {
                *hasBelow = true, *below = *(at - 1);
                return;
            }
        }
        if (block != blocks_.begin()) *hasBelow = true, *below = std::prev(block)->back();
    }

    // May throw std::bad_alloc, with nothing changed.
    void Insert(std::uint32_t id) {
        if (blocks_.empty()) blocks_.push_back(NewBlock());
        auto block = BlockFor(blocks_, id);
        if (block == blocks_.end()) --block;
        if (block->size() == cBlock) {
            // Split before the insertion, so that a refusal leaves the ids as they were.
            Block_t upper = NewBlock();
            upper.assign(block->begin() + cBlock / 2, block->end());
            std::size_t const at = static_cast<std::size_t>(block - blocks_.begin());
            blocks_.insert(block + 1, std::move(upper));
            blocks_[at].resize(cBlock / 2);
            block = blocks_.begin() + static_cast<std::ptrdiff_t>(id > blocks_[at].back() ? at + 1 : at);
        }
        block->insert(std::lower_bound(block->begin(), block->end(), id), id);
    }

private:
    using Block_t = mdb::RoomVector_t<std::uint32_t>;
    static constexpr std::size_t cBlock = 512;

    // Each block takes its whole room at once, so that it never grows.
    Block_t NewBlock() const {
        Block_t block(blocks_.get_allocator());
        block.reserve(cBlock);
        return block;
    }

    mdb::RoomVector_t<Block_t> blocks_;  // Each non-empty, in ascending order.
};

// The index beside the closed lists, of block indices with the side in the top bit (a block index stays below 2^31,
// as a closed block takes 20 bytes or more of a 32-bit length): an open-addressing table by arrival key, each slot
// beside the top half of its key's hash, which most probes that miss compare alone; one by node, of each node's
// first arrival and its arrivals of the lowest and the highest key; and the nodes of each bucket in order. With them
// an arrival is filed where the trees' own descent would file it: below its node's first arrival, or, as the first at
// its node, beside the arrivals of the nodes next to it in key order.
class ClosedIndex_t {
public:
    explicit ClosedIndex_t(RTE_wa_type const* route)
        : route_(route),
          seg_{mdb::RoomVector_t<std::uint64_t>(mdb::RoomAllocator_t<std::uint64_t>(route))},
          spans_(mdb::RoomAllocator_t<Span_t>(route)),
          ids_(mdb::RoomAllocator_t<NodeIds_t>(route)) {}

    RTE_wa_type const* Route() const { return route_; }

    // A frozen index takes no more entries: an arrival it holds is there, one it lacks may be in the trees.
    void Freeze() { frozen_ = true; }
    bool Frozen() const { return frozen_; }

    std::uint32_t FindSeg(std::uint32_t side, std::uint32_t node, std::uint32_t pred, std::uint8_t adjIdx) const {
        if (seg_.slots.empty()) return 0;
        std::uint64_t const hash = HashSeg(side, node, pred, adjIdx);
        std::size_t const mask = seg_.slots.size() - 1;
        auto const tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            std::uint64_t const entry = seg_.slots[at];
            if (entry == 0) return 0;
            auto const slot = static_cast<std::uint32_t>(entry);
            if (static_cast<std::uint32_t>(entry >> 32) != tag || (slot >> 31) != side) continue;
            Closed_t const* e = rte_clist_entry_at(route_, slot & cIndexMask);
            if (e->node == node && e->pred == pred && e->adj_idx == adjIdx) return slot & cIndexMask;
        }
    }

    std::uint32_t FindNode(std::uint32_t side, std::uint32_t node) const {
        Span_t const* span = FindSpan(side, node);
        return span ? span->First() : 0;
    }

    // Where the first arrival at its node goes in its bucket's tree: the entry and the link (0 left, 1 right) that
    // take it; false where the bucket's tree must be descended.
    bool PlaceFirst(std::uint32_t side, std::uint32_t bucket, Closed_t const* e, Closed_t** parent, int* which) const {
        bool hasBelow = false, hasAbove = false;
        std::uint32_t below = 0, above = 0;
        if (IdsOf(side, bucket)) IdsOf(side, bucket)->Around(e->node, &hasBelow, &below, &hasAbove, &above);
        // In a tree that only grows, a new key hangs right of the key before it or left of the key after it.
        bool known = true;
        if (hasBelow && FreeLink(side, below, 1, parent, &known)) {
            *which = 1;
            return true;
        }
        if (hasAbove && known && FreeLink(side, above, 0, parent, &known)) {
            *which = 0;
            return true;
        }
        return false;
    }

    // Records an entry just linked into its bucket's tree, the first one at its node or not. May throw
    // std::bad_alloc.
    void Add(std::uint32_t side, std::uint32_t bucket, Closed_t const* e, std::uint32_t index, bool first) {
        std::uint32_t const slot = index | side << 31;
        InsertSeg(slot, HashSeg(side, e->node, e->pred, e->adj_idx));
        if (first) {
            std::size_t const at = std::size_t{side} * cMostBuckets + bucket;
            if (ids_.size() <= at) ids_.resize(2 * cMostBuckets, NodeIds_t(route_));
            ids_[at].Insert(e->node);
            InsertSpan({e->node, index | side << 31, index, index});
            return;
        }
        Span_t* span = FindSpan(side, e->node);
        if (!span) return;
        if (KeyOf(e) < KeyOf(rte_clist_entry_at(route_, span->low))) span->low = index;
        if (KeyOf(rte_clist_entry_at(route_, span->high)) < KeyOf(e)) span->high = index;
    }

private:
    static constexpr std::uint32_t cIndexMask = 0x7FFFFFFF;
    static constexpr std::size_t cFirstSize = 1u << 12;
    static constexpr std::size_t cMostBuckets = 256;  // A side has at most 2^8 buckets.

    struct Span_t {
        std::uint32_t node = 0;
        std::uint32_t slot = 0;           // The first arrival's block index, the side in the top bit; 0 an empty slot.
        std::uint32_t low = 0, high = 0;  // Block indices.
        std::uint32_t First() const { return slot & cIndexMask; }
        std::uint32_t Side() const { return slot >> 31; }
    };

    struct SegTable_t {
        mdb::RoomVector_t<std::uint64_t>
            slots;  // The hash's top half << 32 | the slot; 0 is empty (no block index is 0).
        std::size_t count = 0;
    };

    // The arrival of a node with arrivals that ends them in key order, its highest (`which` 1) or its lowest, where
    // its link `which` is free; `*known` false where the node has no span.
    bool FreeLink(std::uint32_t side, std::uint32_t node, int which, Closed_t** parent, bool* known) const {
        Span_t const* span = FindSpan(side, node);
        if (!(*known = span != nullptr)) return false;
        Closed_t* end = rte_clist_entry_at(route_, which ? span->high : span->low);
        if (ReadLink(route_, end, which) != 0) return false;
        *parent = end;
        return true;
    }

    NodeIds_t const* IdsOf(std::uint32_t side, std::uint32_t bucket) const {
        std::size_t const at = std::size_t{side} * cMostBuckets + bucket;
        return at < ids_.size() ? &ids_[at] : nullptr;
    }

    Span_t const* FindSpan(std::uint32_t side, std::uint32_t node) const {
        return const_cast<ClosedIndex_t*>(this)->FindSpan(side, node);
    }
    Span_t* FindSpan(std::uint32_t side, std::uint32_t node) {
        if (spans_.empty()) return nullptr;
        std::size_t const mask = spans_.size() - 1;
        for (std::size_t at = HashNode(side, node) & mask;; at = (at + 1) & mask) {
            Span_t& span = spans_[at];
            if (span.slot == 0) return nullptr;
            if (span.node == node && span.Side() == side) return &span;
        }
    }

    static void PlaceSpan(mdb::RoomVector_t<Span_t>& spans, Span_t const& span) {
        std::size_t const mask = spans.size() - 1;
        std::size_t at = HashNode(span.Side(), span.node) & mask;
        while (spans[at].slot != 0) at = (at + 1) & mask;
        spans[at] = span;
    }

    // Keeps the table at most half full.
    void InsertSpan(Span_t const& span) {
        if (2 * (spanCount_ + 1) > spans_.size()) {
            mdb::RoomVector_t<Span_t> grown(std::max(cFirstSize, 2 * spans_.size()), Span_t{}, spans_.get_allocator());
            for (Span_t const& old : spans_) {
                if (old.slot != 0) PlaceSpan(grown, old);
            }
            spans_.swap(grown);
        }
        PlaceSpan(spans_, span);
        ++spanCount_;
    }

    static void PlaceSeg(mdb::RoomVector_t<std::uint64_t>& slots, std::uint32_t slot, std::uint64_t hash) {
        std::size_t const mask = slots.size() - 1;
        std::size_t at = hash & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = (hash >> 32) << 32 | slot;
    }

    // Keeps the table at most half full.
    void InsertSeg(std::uint32_t slot, std::uint64_t hash) {
        if (2 * (seg_.count + 1) > seg_.slots.size()) {
            mdb::RoomVector_t<std::uint64_t> grown(std::max(cFirstSize, 2 * seg_.slots.size()), 0,
                                                   seg_.slots.get_allocator());
            for (std::uint64_t old : seg_.slots) {
                if (old == 0) continue;
                auto const oldSlot = static_cast<std::uint32_t>(old);
                Closed_t const* e = rte_clist_entry_at(route_, oldSlot & cIndexMask);
                PlaceSeg(grown, oldSlot, HashSeg(oldSlot >> 31, e->node, e->pred, e->adj_idx));
            }
            seg_.slots.swap(grown);
        }
        PlaceSeg(seg_.slots, slot, hash);
        ++seg_.count;
    }

    RTE_wa_type const* route_;
    bool frozen_ = false;
    SegTable_t seg_;
    mdb::RoomVector_t<Span_t> spans_;
    std::size_t spanCount_ = 0;
    mdb::RoomVector_t<NodeIds_t> ids_;  // By side and bucket.
};

// The index of the search that runs on this thread.
using IndexCompanion_t = mdb::SearchCompanion_t<ClosedIndex_t>;

ClosedIndex_t* IndexOf(RTE_wa_type const* route) {
    return IndexCompanion_t::Of(route);
}

std::uint32_t SideOf(RTE_wa_type const* route, RTE_srch_wa_type const* side) {
    return side == &route->bwd ? 1u : 0u;
}

// Records a closed entry just linked into its tree; an index that cannot grow is frozen: what it holds stays true,
// and the trees answer the rest.
void Index(RTE_wa_type const* route, RTE_srch_wa_type const* side, Closed_t const* entry, bool first) {
    ClosedIndex_t* const index = IndexOf(route);
    if (!index || index->Frozen()) return;
    try {
        index->Add(SideOf(route, side), NodeOffset(route, entry->node) & side->bucket_mask, entry,
                   BlockIndex(route, entry), first);
    } catch (std::bad_alloc const&) {
        index->Freeze();
    }
}

// The tree of the key's bucket below `at` (null: from the bucket's root), descended.
Closed_t* Descend(RTE_wa_type* route, RTE_srch_wa_type* side, Closed_t* at, std::uint32_t node, std::uint32_t pred,
                  std::uint8_t adjIdx) {
    auto const key = KeyOf(node, pred, adjIdx);
    for (at = at ? at : Bucket(route, side, node); at;) {
        if (key == KeyOf(at)) return at;
        at = rte_clist_entry_at(route, ReadLink(route, at, key < KeyOf(at) ? 0 : 1));
    }
    return nullptr;
}

}  // namespace

void rte_clist_attach_index(RTE_wa_type* route) {
    IndexCompanion_t::Attach(route);
}

void rte_clist_detach_index(RTE_wa_type const* route) {
    IndexCompanion_t::Detach(route);
}

std::uint64_t rte_olist_priority(RTE_olist_entry_type const* entry) {
    if (entry->flags & RTE_OL_COST_ONLY) return entry->cost;
    return std::uint64_t{entry->cost} + entry->estimate;
}

// ---- The open list.

RTE_olist_entry_type* rte_alloc_olist_entry(RTE_wa_type* route, RTE_srch_wa_type* side) {
    if (side->open_cnt >= route->olist_max) return nullptr;
    void* block = mdb_blk_heap_alloc(&route->olist_heap);
    if (!block) return nullptr;
    ++side->open_cnt;
    return new (block) Entry_t;
}

void rte_free_olist_entry(RTE_wa_type* route, RTE_srch_wa_type* side, RTE_olist_entry_type* entry) {
    if (!entry) return;
    mdb_blk_heap_free(&route->olist_heap, entry);
    if (side->open_cnt) --side->open_cnt;
}

std::uint8_t RTE_olist_add_entry(RTE_wa_type* route, RTE_olist_entry_type* root, RTE_olist_entry_type* entry,
                                 std::int32_t hint) {
    entry->parent = entry->left = entry->right = nullptr;
    Entry_t* at = root;
    while (true) {
        bool equal = KeyOf(entry) == KeyOf(at);
        if (!equal && entry->node == at->node && hint != -1 && entry->pred != at->pred && entry->adj_idx != 255 &&
            at->adj_idx != 255 && (entry->flags & RTE_OL_DIRECTION) == (at->flags & RTE_OL_DIRECTION)) {
            equal = SameLinkArrival(route, at->pred, at->node, static_cast<std::uint32_t>(hint),
                                    (at->flags & RTE_OL_DIRECTION) != 0);
        }
        if (equal) {
            // An arrival over the same link from another predecessor brings its key along, and the tree is ordered
            // by the key: the entry moves to the new key's place, unless an entry of that key is there already,
            // which is then the one relaxed. The root, which is being expanded, stays where it is.
            Entry_t* target = at;
            bool moves = at->parent && KeyOf(entry) != KeyOf(at);
            if (moves) {
                if (Entry_t* same = Find(root, KeyOf(entry))) target = same, moves = false;
            }
            if (entry->cost < target->cost) {
                target->pred = entry->pred;
                target->pred2 = entry->pred2;
                target->adj_idx = entry->adj_idx;
                target->pred_adj_idx = entry->pred_adj_idx;
                target->flags = entry->flags;
                target->cost = entry->cost;
                target->penalty = entry->penalty;
                if (moves) {
                    Detach(target);
                    Attach(route, root, target);
                } else {
                    olist_percolate_up(route, target);
                }
            }
            return 0;
        }
        Entry_t*& child = KeyOf(entry) < KeyOf(at) ? at->left : at->right;
        if (!child) {
            child = entry;
            entry->parent = at;
            olist_percolate_up(route, entry);
            return 1;
        }
        at = child;
    }
}

void olist_percolate_up(RTE_wa_type*, RTE_olist_entry_type* entry) {
    while (entry->parent && entry->parent->parent && !IsGoal(entry->parent) &&
           rte_olist_priority(entry) < rte_olist_priority(entry->parent)) {
        RotateUp(entry);
    }
}

RTE_olist_entry_type* rte_olist_remove_node(RTE_wa_type*, RTE_olist_entry_type* entry) {
    if (entry->parent) return nullptr;
    Entry_t* const newRoot = Promoted(entry);
    while (Entry_t* child = Promoted(entry)) RotateUp(child);
    if (Entry_t* const parent = entry->parent) {
        (parent->left == entry ? parent->left : parent->right) = nullptr;
        entry->parent = nullptr;
    }
    return newRoot;
}

int rte_olist_evict_entry(RTE_wa_type* route, RTE_srch_wa_type* side) {
    mdb_blk_heap_wa_type const& heap = route->olist_heap;
    bool const forward = side == &route->fwd;
    std::uint32_t const shift = route->cfg->node_shift;
    bool const withBasemap = route->bmap_wa != nullptr && shift < 32;
    Entry_t* victim = nullptr;
    for (std::uint32_t i = heap.bitmap_cnt; i < heap.total_cnt; ++i) {
        if (!Allocated(heap, i)) continue;
        auto* e = reinterpret_cast<Entry_t*>(heap.base + std::size_t{i} * heap.blk_sz);
        if (((e->flags & RTE_OL_FORWARD) != 0) != forward || !e->parent || e->left || e->right) continue;
        if (withBasemap && (e->node >> shift) == route->bmap_idx && e->pred != 0xFFFFFFFF &&
            (e->pred >> shift) != route->bmap_idx) {
            continue;
        }
        if (!victim) {
            victim = e;
            continue;
        }
        std::uint32_t const level = e->flags & RTE_OL_LEVEL_MASK, best = victim->flags & RTE_OL_LEVEL_MASK;
        if (level < best || (level == best && rte_olist_priority(e) > rte_olist_priority(victim))) victim = e;
    }
    if (!victim) return MDB_NO_ROOM;
    if (!route->cfg->quiet) {
        if (int const status = rte_update_progress(route, 6, victim, &victim->pred)) return status;
    }
    Entry_t* const parent = victim->parent;
    (parent->left == victim ? parent->left : parent->right) = nullptr;
    victim->parent = nullptr;
    rte_free_olist_entry(route, side, victim);
    return MDB_DONE;
}

// ---- The closed list.

RTE_clist_entry_type* rte_clist_entry_at(RTE_wa_type const* route, std::uint32_t index) {
    if (index == 0) return nullptr;
    return reinterpret_cast<Closed_t*>(route->clist_heap.base + std::size_t{index} * route->clist_heap.blk_sz);
}

std::uint32_t rte_clist_left(RTE_wa_type const* route, RTE_clist_entry_type const* entry) {
    return ReadLink(route, entry, 0);
}

std::uint32_t rte_clist_right(RTE_wa_type const* route, RTE_clist_entry_type const* entry) {
    return ReadLink(route, entry, 1);
}

void rte_clist_add_entry(RTE_wa_type* route, RTE_srch_wa_type* side, RTE_clist_entry_type* entry) {
    WriteLink(route, entry, 0, 0);
    WriteLink(route, entry, 1, 0);
    Closed_t*& bucket = Bucket(route, side, entry->node);
    if (!bucket) {
        bucket = entry;
        Index(route, side, entry, true);
        return;
    }
    Closed_t* at = bucket;
    bool first = true;  // No arrival at the node was filed before this one.
    if (ClosedIndex_t const* index = IndexOf(route)) {
        // The first arrival filed at the node holds every later one below it: the way down passes it, and meets an
        // equal key there. Without an arrival at the node there is none, and the arrival goes beside its neighbours.
        std::uint32_t const s = SideOf(route, side);
        if (std::uint32_t const earliest = index->FindNode(s, entry->node)) {
            at = rte_clist_entry_at(route, earliest);
            first = false;
        } else if (!index->Frozen()) {
            Closed_t* parent = nullptr;
            int which = 0;
            if (index->PlaceFirst(s, NodeOffset(route, entry->node) & side->bucket_mask, entry, &parent, &which)) {
                WriteLink(route, parent, which, BlockIndex(route, entry));
                Index(route, side, entry, true);
                return;
            }
        }
    }
    while (true) {
        if (at->node == entry->node) first = false;
        if (KeyOf(entry) == KeyOf(at)) {
            mdb_blk_heap_free(&route->clist_heap, entry);
            return;
        }
        int const which = KeyOf(entry) < KeyOf(at) ? 0 : 1;
        std::uint32_t const next = ReadLink(route, at, which);
        if (next == 0) {
            WriteLink(route, at, which, BlockIndex(route, entry));
            Index(route, side, entry, first);
            return;
        }
        at = rte_clist_entry_at(route, next);
    }
}

RTE_clist_entry_type* RTE_clist_find_seg(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node,
                                         std::uint32_t pred, std::uint8_t adjIdx) {
    if (ClosedIndex_t const* index = IndexOf(route)) {
        std::uint32_t const s = SideOf(route, side);
        if (std::uint32_t const found = index->FindSeg(s, node, pred, adjIdx)) return rte_clist_entry_at(route, found);
        if (!index->Frozen()) return nullptr;
        // Filed after the freeze, if at all: below the node's first arrival where the index knows it.
        return Descend(route, side, rte_clist_entry_at(route, index->FindNode(s, node)), node, pred, adjIdx);
    }
    return Descend(route, side, nullptr, node, pred, adjIdx);
}

RTE_clist_entry_type* rte_clist_find_node(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node) {
    if (ClosedIndex_t const* index = IndexOf(route)) {
        std::uint32_t const found = index->FindNode(SideOf(route, side), node);
        if (found || !index->Frozen()) return rte_clist_entry_at(route, found);
    }
    for (Closed_t* at = Bucket(route, side, node); at;) {
        if (node == at->node) return at;
        at = rte_clist_entry_at(route, ReadLink(route, at, node < at->node ? 0 : 1));
    }
    return nullptr;
}

std::uint32_t rte_clist_find_nodes(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node,
                                   RTE_clist_entry_type** found, std::uint32_t most) {
    if (most == 0) return 0;
    Closed_t* const first = rte_clist_find_node(route, side, node);
    if (!first) return 0;
    std::uint32_t count = 0;
    found[count++] = first;
    for (int which : {1, 0}) {
        if (count >= most) break;
        Closed_t* const child = rte_clist_entry_at(route, ReadLink(route, first, which));
        if (child && child->node == node) found[count++] = child;
    }
    return count;
}

int rte_move_olist_root_to_clist(RTE_wa_type* route, RTE_srch_wa_type* side) {
    Entry_t* const root = side->root;
    if (!root) return MDB_FAILED;
    void* block = mdb_blk_heap_alloc(&route->clist_heap);
    if (!block) return MDB_NO_ROOM;
    auto* closed = new (block) Closed_t;
    closed->node = root->node;
    closed->pred = root->pred;
    closed->pred2 = root->pred2;
    closed->adj_idx = root->adj_idx;
    closed->pred_adj_idx = root->pred_adj_idx;
    closed->penalty = root->penalty < 65536 ? static_cast<std::uint16_t>(root->penalty) : 0xFFFF;
    rte_clist_add_entry(route, side, closed);
    if (route->progress_fn && !route->cfg->quiet) {
        if (int const status = rte_update_progress(route, 1, root, &root->pred)) return status;
    }
    if (root->parent) return MDB_FAILED;
    side->root = rte_olist_remove_node(route, root);
    rte_free_olist_entry(route, side, root);
    return MDB_DONE;
}
