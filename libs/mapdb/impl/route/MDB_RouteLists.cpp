// The open lists (rotations, insertion, eviction) and the closed lists (the trees of arrivals and the hash index
// beside them) of the route search's two sides.
#include "route/MDB_RouteLists.h"

#include <algorithm>
#include <array>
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

// The index beside the closed lists: each node's first, lowest and highest arrival on each side, by node, in 20 bytes
// a node, and the nodes of each bucket in order. Every other arrival at a node lies below its first one in the tree
// (the keys above it order the node's keys as they order the first one), so a lookup by key descends from there, past
// the node's few arrivals; and an arrival is filed where the trees' own descent would file it: below its node's first
// arrival, beside its lowest or highest one where its key lies beyond them, or, as the first at its node, beside the
// arrivals of the nodes next to it in key order. A new key's place in a tree that only grows is the free link of the
// key just below it or of the key just above it.
//
// The nodes are spread over tables by the top bits of their hash, each at most three quarters full, which double
// one at a time: a table's growth takes the room of that table alone, not of the whole index.
class ClosedIndex_t {
public:
    explicit ClosedIndex_t(RTE_wa_type const* route)
        : route_(route),
          tables_(Tables(route, std::make_index_sequence<cTables>())),
          ids_(mdb::RoomAllocator_t<NodeIds_t>(route)),
          links_(mdb::RoomAllocator_t<std::uint32_t>(route)) {}

    RTE_wa_type const* Route() const { return route_; }

    // A frozen index takes no more entries: a node it holds is there, one it lacks may be in the trees.
    void Freeze() { frozen_ = true; }
    bool Frozen() const { return frozen_; }

    // The block indices of the node's arrivals on the side: its first, its lowest and its highest in key order.
    struct Arrivals_t {
        std::uint32_t first, lowest, highest;
    };

    // The node's arrivals on the side; null where the index holds none.
    Arrivals_t const* Find(std::uint32_t side, std::uint32_t node) const {
        std::uint64_t const hash = HashNode(side, node);
        Table_t const& table = tables_[hash >> cTableShift];
        if (table.slots.empty()) return nullptr;
        std::uint32_t const slot = side << 31;
        std::size_t const mask = table.slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Span_t const& span = table.slots[at];
            if (span.slot == 0) return nullptr;
            if (span.node == node && (span.slot & ~cIndexMask) == slot) return &span.arrivals;
        }
    }
    Arrivals_t* Find(std::uint32_t side, std::uint32_t node) {
        return const_cast<Arrivals_t*>(std::as_const(*this).Find(side, node));
    }

    // Starts fetching the slot where Find begins to look for the node.
    void Prefetch(std::uint32_t side, std::uint32_t node) const {
        std::uint64_t const hash = HashNode(side, node);
        Table_t const& table = tables_[hash >> cTableShift];
        if (!table.slots.empty()) __builtin_prefetch(&table.slots[hash & (table.slots.size() - 1)]);
    }

    // The block index of the node's first arrival on the side; 0 where the index holds none.
    std::uint32_t FindNode(std::uint32_t side, std::uint32_t node) const {
        Arrivals_t const* arrivals = Find(side, node);
        return arrivals ? arrivals->first : 0;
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

    // Records the first entry at its node, just linked into its bucket's tree. May throw std::bad_alloc, with
    // nothing changed that the index answers from.
    void AddFirst(std::uint32_t side, std::uint32_t bucket, Closed_t const* e, std::uint32_t index) {
        std::size_t const at = std::size_t{side} * cMostBuckets + bucket;
        if (ids_.size() <= at) ids_.resize(2 * cMostBuckets, NodeIds_t(route_));
        std::uint64_t const hash = HashNode(side, e->node);
        Table_t& table = tables_[hash >> cTableShift];
        if (4 * (table.count + 1) > 3 * table.slots.size()) Grow(table);
        ids_[at].Insert(e->node);
        Place(table.slots, {e->node, index | side << 31, {index, index, index}}, hash);
        ++table.count;
    }

    // The link that the arrival settled in closed block `index` came over and its adjacency's direction bit, kept as
    // it is settled: unknown where the room refuses the space, for a goal entry (its link is its goal's), and for
    // every arrival settled after LoseLinks.
    void KeepLink(std::uint32_t index, Entry_t const* settled) {
        std::uint32_t kept = cUnknownLink;
        if (linksTrue_ && !IsGoal(settled) && settled->link < cDirectionBit) {
            kept = settled->link | ((settled->flags & RTE_OL_DIRECTION) ? cDirectionBit : 0u);
        }
        if (index >= links_.size()) {
            if (kept == cUnknownLink) return;
            std::size_t const most = route_->clist_heap.total_cnt;
            try {
                links_.resize(std::min(most, std::max<std::size_t>({index + 1, 2 * links_.size(), cFirstLinks})),
                              cUnknownLink);
            } catch (std::bad_alloc const&) {
                return;
            }
        }
        links_[index] = kept;
    }
    bool LinkOf(std::uint32_t index, std::uint32_t* link, bool* direction) const {
        std::uint32_t const kept = index < links_.size() ? links_[index] : cUnknownLink;
        if (kept == cUnknownLink) return false;
        *link = kept & ~cDirectionBit;
        *direction = (kept & cDirectionBit) != 0;
        return true;
    }
    // An open entry has taken a cheaper arrival's predecessor and way in but kept its own, other link: no link kept
    // from now on is known.
    void LoseLinks() { linksTrue_ = false; }

private:
    static constexpr std::uint32_t cUnknownLink = 0xFFFFFFFF;
    static constexpr std::uint32_t cDirectionBit = 0x80000000;  // Links kept are below it.
    static constexpr std::size_t cFirstLinks = 4096;
    static constexpr std::uint32_t cIndexMask = 0x7FFFFFFF;
    static constexpr int cTableShift = 58;  // The tables by the hash's top 6 bits.
    static constexpr std::size_t cFirstSize = 16;
    static constexpr std::size_t cMostBuckets = 256;  // A side has at most 2^8 buckets.

    struct Span_t {
        std::uint32_t node = 0;
        std::uint32_t slot = 0;  // The first arrival's block index, the side in the top bit; 0 an empty slot.
        Arrivals_t arrivals{};
    };
    using Slots_t = mdb::RoomVector_t<Span_t>;
    struct Table_t {
        Slots_t slots;
        std::size_t count = 0;
    };
    static constexpr std::size_t cTables = 64;
    template <std::size_t... I>
    static std::array<Table_t, cTables> Tables(RTE_wa_type const* route, std::index_sequence<I...>) {
        return {{((void)I, Table_t{Slots_t(mdb::RoomAllocator_t<Span_t>(route)), 0})...}};
    }

    // The node's arrival that ends its arrivals in key order, its highest (`which` 1) or its lowest, where its link
    // `which` is free; `*known` false where the node has no first arrival in the index.
    bool FreeLink(std::uint32_t side, std::uint32_t node, int which, Closed_t** parent, bool* known) const {
        Arrivals_t const* arrivals = Find(side, node);
        if (!(*known = arrivals != nullptr)) return false;
        Closed_t* const end = rte_clist_entry_at(route_, which ? arrivals->highest : arrivals->lowest);
        if (ReadLink(route_, end, which) != 0) return false;
        *parent = end;
        return true;
    }

    NodeIds_t const* IdsOf(std::uint32_t side, std::uint32_t bucket) const {
        std::size_t const at = std::size_t{side} * cMostBuckets + bucket;
        return at < ids_.size() ? &ids_[at] : nullptr;
    }

    static void Place(Slots_t& slots, Span_t const& span, std::uint64_t hash) {
        std::size_t const mask = slots.size() - 1;
        std::size_t at = hash & mask;
        while (slots[at].slot != 0) at = (at + 1) & mask;
        slots[at] = span;
    }

    // Doubles one table; throws std::bad_alloc, the table unchanged, when the room refuses.
    static void Grow(Table_t& table) {
        Slots_t grown(std::max(cFirstSize, 2 * table.slots.size()), Span_t{}, table.slots.get_allocator());
        for (Span_t const& old : table.slots) {
            if (old.slot != 0) Place(grown, old, HashNode(old.slot >> 31, old.node));
        }
        table.slots.swap(grown);
    }

    RTE_wa_type const* route_;
    bool frozen_ = false;
    std::array<Table_t, cTables> tables_;
    mdb::RoomVector_t<NodeIds_t> ids_;        // By side and bucket.
    mdb::RoomVector_t<std::uint32_t> links_;  // By closed block index.
    bool linksTrue_ = true;
};

// The index of the search that runs on this thread.
using IndexCompanion_t = mdb::SearchCompanion_t<ClosedIndex_t>;

ClosedIndex_t* IndexOf(RTE_wa_type const* route) {
    return IndexCompanion_t::Of(route);
}

std::uint32_t SideOf(RTE_wa_type const* route, RTE_srch_wa_type const* side) {
    return side == &route->bwd ? 1u : 0u;
}

// Records the first closed entry at its node, just linked into its tree; an index that cannot grow is frozen: what
// it holds stays true, and the trees answer the rest.
void IndexFirst(RTE_wa_type const* route, RTE_srch_wa_type const* side, Closed_t const* entry) {
    ClosedIndex_t* const index = IndexOf(route);
    if (!index || index->Frozen()) return;
    try {
        index->AddFirst(SideOf(route, side), NodeOffset(route, entry->node) & side->bucket_mask, entry,
                        BlockIndex(route, entry));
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

bool rte_clist_arrival_link(RTE_wa_type const* route, RTE_clist_entry_type const* entry, std::uint32_t* link,
                            bool* direction) {
    ClosedIndex_t const* index = IndexOf(route);
    return index && index->LinkOf(BlockIndex(route, entry), link, direction);
}

void rte_clist_prefetch(RTE_wa_type const* route, RTE_srch_wa_type const* side, std::uint32_t node) {
    if (ClosedIndex_t const* index = IndexOf(route)) index->Prefetch(SideOf(route, side), node);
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
                if (target->link != entry->link) {
                    if (ClosedIndex_t* index = IndexOf(route)) index->LoseLinks();
                }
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
    for (std::uint32_t i = mdb_blk_heap_bitmap_cnt(&heap); i < heap.total_cnt; ++i) {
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
        IndexFirst(route, side, entry);
        return;
    }
    Closed_t* at = bucket;
    bool first = true;  // No arrival at the node was filed before this one.
    ClosedIndex_t::Arrivals_t* arrivals = nullptr;
    std::uint32_t const self = BlockIndex(route, entry);
    if (ClosedIndex_t* index = IndexOf(route)) {
        // The first arrival filed at the node holds every later one below it: the way down passes it, and meets an
        // equal key there. A key beyond the node's lowest or highest one hangs beside it where that link is free.
        // Without an arrival at the node there is none, and the arrival goes beside its neighbours.
        std::uint32_t const s = SideOf(route, side);
        if ((arrivals = index->Find(s, entry->node))) {
            Closed_t* const lowest = rte_clist_entry_at(route, arrivals->lowest);
            Closed_t* const highest = rte_clist_entry_at(route, arrivals->highest);
            if (KeyOf(entry) < KeyOf(lowest) && ReadLink(route, lowest, 0) == 0) {
                WriteLink(route, lowest, 0, self);
                arrivals->lowest = self;
                return;
            }
            if (KeyOf(highest) < KeyOf(entry) && ReadLink(route, highest, 1) == 0) {
                WriteLink(route, highest, 1, self);
                arrivals->highest = self;
                return;
            }
            at = rte_clist_entry_at(route, arrivals->first);
            first = false;
        } else if (!index->Frozen()) {
            Closed_t* parent = nullptr;
            int which = 0;
            if (index->PlaceFirst(s, NodeOffset(route, entry->node) & side->bucket_mask, entry, &parent, &which)) {
                WriteLink(route, parent, which, self);
                IndexFirst(route, side, entry);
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
            WriteLink(route, at, which, self);
            if (first) IndexFirst(route, side, entry);
            if (arrivals && KeyOf(entry) < KeyOf(rte_clist_entry_at(route, arrivals->lowest))) {
                arrivals->lowest = self;
            }
            if (arrivals && KeyOf(rte_clist_entry_at(route, arrivals->highest)) < KeyOf(entry)) {
                arrivals->highest = self;
            }
            return;
        }
        at = rte_clist_entry_at(route, next);
    }
}

RTE_clist_entry_type* RTE_clist_find_seg(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node,
                                         std::uint32_t pred, std::uint8_t adjIdx) {
    if (ClosedIndex_t const* index = IndexOf(route)) {
        // Every arrival at the node lies below its first one. Without a first arrival in the index there is none,
        // unless the index froze before it was filed.
        std::uint32_t const first = index->FindNode(SideOf(route, side), node);
        if (!first && !index->Frozen()) return nullptr;
        return Descend(route, side, rte_clist_entry_at(route, first), node, pred, adjIdx);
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
    if (ClosedIndex_t* index = IndexOf(route)) index->KeepLink(BlockIndex(route, closed), root);
    rte_clist_add_entry(route, side, closed);
    if (route->progress_fn && !route->cfg->quiet) {
        if (int const status = rte_update_progress(route, 1, root, &root->pred)) return status;
    }
    if (root->parent) return MDB_FAILED;
    side->root = rte_olist_remove_node(route, root);
    rte_free_olist_entry(route, side, root);
    return MDB_DONE;
}
