#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <new>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "route/MDB_RouteLists.h"

namespace {

using Entry_t = RTE_olist_entry_type;
using Key_t = std::tuple<std::uint32_t, std::uint32_t, std::uint8_t>;

// The two sides' lists over heaps of their own, without maps.
struct Lists_t {
    explicit Lists_t(std::uint32_t openBlocks = 64, std::uint32_t closedBlocks = 64, std::uint8_t linkBits = 16) {
        MDB_init_route_config(&cfg);
        route.cfg = &cfg;
        route.clist_link_bits = linkBits;
        route.clist_blk = linkBits == 16 ? 20 : 24;
        route.olist_blk = sizeof(Entry_t);
        open.resize(std::size_t{openBlocks} * sizeof(Entry_t) / sizeof(std::uint64_t) + 1);
        closed.resize(std::size_t{closedBlocks} * route.clist_blk / sizeof(std::uint32_t) + 1);
        mdb_create_blk_heap(&route.olist_heap, open.data(), openBlocks * sizeof(Entry_t), sizeof(Entry_t));
        mdb_create_blk_heap(&route.clist_heap, closed.data(), closedBlocks * route.clist_blk, route.clist_blk);
        route.olist_max = openBlocks;
        for (RTE_srch_wa_type* side : {&route.fwd, &route.bwd}) {
            side->buckets = side == &route.fwd ? fwdBuckets.data() : bwdBuckets.data();
            side->bucket_mask = 3;
        }
    }

    Entry_t* Make(RTE_srch_wa_type* side, std::uint32_t node, std::uint32_t pred, std::uint8_t adj, std::uint32_t cost,
                  std::uint32_t estimate = 0, std::uint16_t flags = 0) {
        Entry_t* e = rte_alloc_olist_entry(&route, side);
        if (!e) return nullptr;
        e->node = node;
        e->pred = pred;
        e->adj_idx = adj;
        e->cost = cost;
        e->estimate = estimate;
        e->flags = static_cast<std::uint16_t>(flags | (side == &route.fwd ? RTE_OL_FORWARD : 0));
        return e;
    }

    // Inserts into the side's tree, as the root when it is empty; frees an entry that was merged.
    std::uint8_t Add(RTE_srch_wa_type* side, Entry_t* e) {
        if (!side->root) {
            side->root = e;
            return 1;
        }
        std::uint8_t const inserted = RTE_olist_add_entry(&route, side->root, e, -1);
        if (!inserted) rte_free_olist_entry(&route, side, e);
        return inserted;
    }

    MDB_rte_cfg_type cfg;
    RTE_wa_type route;
    std::vector<std::uint64_t> open;
    std::vector<std::uint32_t> closed;
    std::array<RTE_clist_entry_type*, 4> fwdBuckets{}, bwdBuckets{};
};

Key_t KeyOf(Entry_t const* e) {
    return {e->node, e->pred, e->adj_idx};
}

// The tree in order, checking the links, the search order and, below the root, the heap order.
void CheckTree(Entry_t const* root, std::vector<Entry_t const*>& inOrder) {
    inOrder.clear();
    if (!root) return;
    ASSERT_EQ(root->parent, nullptr);
    std::vector<std::pair<Entry_t const*, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [e, visited] = stack.back();
        stack.pop_back();
        if (visited) {
            inOrder.push_back(e);
            continue;
        }
        for (Entry_t const* child : {e->left, e->right}) {
            if (!child) continue;
            ASSERT_EQ(child->parent, e);
            if (e != root && !(e->flags & RTE_OL_GOAL)) {
                ASSERT_LE(rte_olist_priority(e), rte_olist_priority(child));
            }
        }
        if (e->right) stack.push_back({e->right, false});
        stack.push_back({e, true});
        if (e->left) stack.push_back({e->left, false});
    }
    for (std::size_t i = 1; i < inOrder.size(); ++i) ASSERT_LT(KeyOf(inOrder[i - 1]), KeyOf(inOrder[i]));
}

std::vector<Entry_t const*> InOrder(Entry_t const* root) {
    std::vector<Entry_t const*> out;
    CheckTree(root, out);
    return out;
}

TEST(RouteLists, SeededSequencesKeepTheTreeTheHeapAndTheModel) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uint8_t const linkBits = seed % 2 ? 16 : 32;
        Lists_t lists(200, 400, linkBits);
        RTE_srch_wa_type* const side = seed % 3 ? &lists.route.fwd : &lists.route.bwd;
        // The model: by arrival, the cost and estimate it holds; and the settled keys.
        std::map<Key_t, std::pair<std::uint32_t, std::uint32_t>> model;
        std::vector<Key_t> settled;
        auto const pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
        for (int step = 0; step < 600; ++step) {
            std::uint32_t const what = pick(10);
            if (what < 6 || model.empty()) {
                // Insert, or relax when the key exists; few nodes, so keys share nodes and buckets.
                Key_t const key{pick(12) + (pick(2) << 24), pick(4), static_cast<std::uint8_t>(pick(3))};
                bool const settledAlready = std::find(settled.begin(), settled.end(), key) != settled.end();
                if (settledAlready) continue;
                std::uint32_t const cost = pick(1000), estimate = pick(500);
                Entry_t* e = lists.Make(side, std::get<0>(key), std::get<1>(key), std::get<2>(key), cost, estimate);
                ASSERT_NE(e, nullptr);
                Entry_t const* const rootBefore = side->root;
                std::uint8_t const inserted = lists.Add(side, e);
                auto const found = model.find(key);
                EXPECT_EQ(inserted, found == model.end() ? 1 : 0);
                if (found == model.end()) {
                    model[key] = {cost, estimate};
                } else if (cost < found->second.first) {
                    found->second.first = cost;  // The estimate stays.
                }
                if (rootBefore) {
                    EXPECT_EQ(side->root, rootBefore);
                }
            } else {
                // Settle the root: the next root is the cheapest of the rest.
                Key_t const key = KeyOf(side->root);
                ASSERT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 0);
                model.erase(key);
                settled.push_back(key);
                if (side->root) {
                    std::uint64_t least = ~std::uint64_t{0};
                    for (auto const& [k, v] : model)
                        least = std::min<std::uint64_t>(least, std::uint64_t{v.first} + v.second);
                    EXPECT_EQ(rte_olist_priority(side->root), least);
                }
            }
            std::vector<Entry_t const*> tree;
            CheckTree(side->root, tree);
            if (HasFatalFailure()) return;
            ASSERT_EQ(tree.size(), model.size());
            auto m = model.begin();
            for (Entry_t const* e : tree) {
                EXPECT_EQ(KeyOf(e), m->first);
                EXPECT_EQ(e->cost, m->second.first);
                EXPECT_EQ(e->estimate, m->second.second);
                ++m;
            }
            EXPECT_EQ(side->open_cnt, model.size());
        }
        // Every settled arrival is found by its key, and by its node.
        for (Key_t const& key : settled) {
            auto const [node, pred, adj] = key;
            RTE_clist_entry_type const* c = RTE_clist_find_seg(&lists.route, side, node, pred, adj);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(std::make_tuple(c->node, c->pred, c->adj_idx), key);
            RTE_clist_entry_type const* n = rte_clist_find_node(&lists.route, side, node);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->node, node);
        }
        EXPECT_EQ(RTE_clist_find_seg(&lists.route, side, 999, 0, 0), nullptr);
        RTE_srch_wa_type* const other = side == &lists.route.fwd ? &lists.route.bwd : &lists.route.fwd;
        if (!settled.empty()) {
            EXPECT_EQ(rte_clist_find_node(&lists.route, other, std::get<0>(settled[0])), nullptr);
        }
    }
}

TEST(RouteLists, RelaxingKeepsTheShapeOrTakesTheCheaperWayBelowTheRoot) {
    Lists_t lists;
    RTE_srch_wa_type* const side = &lists.route.fwd;
    lists.Add(side, lists.Make(side, 50, 0, 0, 10));
    lists.Add(side, lists.Make(side, 20, 0, 0, 100));
    lists.Add(side, lists.Make(side, 10, 0, 0, 200));
    lists.Add(side, lists.Make(side, 30, 0, 0, 300));
    Entry_t* const deep = side->root->left->right;  // Node 30 under 20.
    ASSERT_EQ(deep->node, 30u);

    // A dearer arrival at node 30 changes nothing.
    Entry_t* const dearer = lists.Make(side, 30, 0, 0, 400, 0, RTE_OL_SHORT);
    EXPECT_EQ(RTE_olist_add_entry(&lists.route, side->root, dearer, -1), 0);
    EXPECT_EQ(side->root->left->right, deep);
    EXPECT_EQ(deep->cost, 300u);
    EXPECT_EQ(deep->flags & RTE_OL_SHORT, 0);
    rte_free_olist_entry(&lists.route, side, dearer);

    // A cheaper one takes its place in the entry, which climbs, but not above the root.
    Entry_t* const cheaper = lists.Make(side, 30, 0, 0, 1, 0, RTE_OL_SHORT);
    cheaper->pred2 = 77;
    cheaper->link = 5;
    deep->link = 9;
    deep->estimate = 3;
    cheaper->estimate = 4;
    EXPECT_EQ(RTE_olist_add_entry(&lists.route, side->root, cheaper, -1), 0);
    rte_free_olist_entry(&lists.route, side, cheaper);
    EXPECT_EQ(side->root->node, 50u);
    EXPECT_EQ(side->root->left, deep);
    EXPECT_EQ(deep->cost, 1u);
    EXPECT_EQ(deep->pred2, 77u);
    EXPECT_NE(deep->flags & RTE_OL_SHORT, 0);
    EXPECT_EQ(deep->link, 9u);  // The link and the estimate stay.
    EXPECT_EQ(deep->estimate, 3u);
    std::vector<std::uint32_t> nodes;
    for (Entry_t const* e : InOrder(side->root)) nodes.push_back(e->node);
    EXPECT_EQ(nodes, (std::vector<std::uint32_t>{10, 20, 30, 50}));
    EXPECT_EQ(side->open_cnt, 4u);
}

TEST(RouteLists, RemovalPromotesGoalEntriesThenTheCheaperChildAndTheRightOnATie) {
    struct Case {
        std::uint32_t leftCost, rightCost;
        std::uint16_t leftFlags, rightFlags;
        std::uint32_t newRoot;
    } const cases[] = {
        {5, 5, 0, 0, 30},              // A tie goes to the right.
        {4, 5, 0, 0, 10},              // The cheaper.
        {500, 5, RTE_OL_GOAL, 0, 10},  // A goal entry first, whatever its cost.
        {5, 500, 0, RTE_OL_GOAL, 30},
        {9, 5, RTE_OL_GOAL, RTE_OL_GOAL, 30},  // Both goals: by cost again.
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.newRoot * 1000 + c.leftCost);
        Lists_t lists;
        RTE_srch_wa_type* const side = &lists.route.bwd;
        lists.Add(side, lists.Make(side, 20, 0, 0, 0));
        // Each child under the root directly: the root keeps its place.
        lists.Add(side, lists.Make(side, 10, 0, 0, c.leftCost, 0, c.leftFlags));
        lists.Add(side, lists.Make(side, 30, 0, 0, c.rightCost, 0, c.rightFlags));
        Entry_t* const old = side->root;
        Entry_t* const next = rte_olist_remove_node(&lists.route, old);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->node, c.newRoot);
        EXPECT_EQ(next->parent, nullptr);
        EXPECT_EQ(old->parent, nullptr);
        EXPECT_EQ(InOrder(next).size(), 2u);
        // An entry with a parent is not removed.
        Entry_t* const child = next->left ? next->left : next->right;
        EXPECT_EQ(rte_olist_remove_node(&lists.route, child), nullptr);
        EXPECT_EQ(child->parent, next);
    }
    // A goal entry also stays above a cheaper arrival that climbs.
    Lists_t lists;
    RTE_srch_wa_type* const side = &lists.route.fwd;
    lists.Add(side, lists.Make(side, 50, 0, 0, 0));
    lists.Add(side, lists.Make(side, 20, 0, 0, 900, 0, RTE_OL_GOAL));
    lists.Add(side, lists.Make(side, 10, 0, 0, 1));
    EXPECT_EQ(side->root->left->node, 20u);
    EXPECT_EQ(side->root->left->left->node, 10u);
}

TEST(RouteLists, ThreeArrivalsAtANodeAreFoundAndAFourthIsNot) {
    for (std::uint8_t bits : {std::uint8_t{16}, std::uint8_t{32}}) {
        Lists_t lists(64, 64, bits);
        RTE_srch_wa_type* const side = &lists.route.fwd;
        // Middle, larger, smaller, then one deeper below the smaller one.
        for (std::uint32_t pred : {5u, 8u, 2u, 1u}) {
            lists.Add(side, lists.Make(side, 7, pred, 0, pred));
            ASSERT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 0);
        }
        // A duplicate key is dropped, the first stays.
        lists.Add(side, lists.Make(side, 7, 5, 0, 99));
        std::uint32_t const freeBefore = lists.route.clist_heap.free_cnt;
        ASSERT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 0);
        EXPECT_EQ(lists.route.clist_heap.free_cnt, freeBefore);

        std::array<RTE_clist_entry_type*, 4> found{};
        ASSERT_EQ(rte_clist_find_nodes(&lists.route, side, 7, found.data(), 4), 3u);
        std::vector<std::uint32_t> preds;
        for (int i = 0; i < 3; ++i) preds.push_back(found[i]->pred);
        EXPECT_EQ(preds, (std::vector<std::uint32_t>{5, 8, 2}));
        EXPECT_EQ(rte_clist_find_nodes(&lists.route, side, 7, found.data(), 2), 2u);
        EXPECT_EQ(rte_clist_find_nodes(&lists.route, side, 7, found.data(), 0), 0u);
        EXPECT_EQ(rte_clist_find_nodes(&lists.route, side, 8, found.data(), 3), 0u);
        ASSERT_NE(RTE_clist_find_seg(&lists.route, side, 7, 1, 0), nullptr);  // Deeper, found by its key.
        EXPECT_EQ(RTE_clist_find_seg(&lists.route, side, 7, 5, 1), nullptr);
    }
}

TEST(RouteLists, SettlingCopiesTheArrivalAndCapsThePenalty) {
    Lists_t lists(8, 3);  // Closed heap: a bitmap block and two free blocks.
    RTE_srch_wa_type* const side = &lists.route.fwd;
    for (std::uint32_t penalty : {65535u, 65536u, 70000u}) {
        Entry_t* e = lists.Make(side, penalty, 3, 4, penalty);
        e->pred2 = 6;
        e->pred_adj_idx = 7;
        e->penalty = penalty;
        lists.Add(side, e);
    }
    ASSERT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 0);
    ASSERT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 0);
    RTE_clist_entry_type const* a = RTE_clist_find_seg(&lists.route, side, 65535, 3, 4);
    RTE_clist_entry_type const* b = RTE_clist_find_seg(&lists.route, side, 65536, 3, 4);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->penalty, 65535);
    EXPECT_EQ(b->penalty, 0xFFFF);
    EXPECT_EQ(b->pred2, 6u);
    EXPECT_EQ(b->pred_adj_idx, 7);
    // The closed heap is full: 2, and the open list stays as it was.
    Entry_t* const root = side->root;
    EXPECT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 2);
    EXPECT_EQ(side->root, root);
    EXPECT_EQ(side->open_cnt, 1u);
}

// The index keeps the link and direction that each settled arrival came by: not for a goal entry, and for none settled
// after an entry took a cheaper arrival's predecessor but kept its own, other link; without the index, none.
TEST(RouteLists, TheIndexKeepsTheLinkThatEachArrivalCameBy) {
    Lists_t lists(16, 16);
    RTE_wa_type* const route = &lists.route;
    RTE_srch_wa_type* const side = &route->fwd;
    rte_open_search_room(route, std::size_t{1} << 20);
    rte_clist_attach_index(route);
    auto const add = [&](std::uint32_t node, std::uint32_t cost, std::uint32_t link, std::uint16_t flags) {
        Entry_t* const e = lists.Make(side, node, 1, 2, cost, 0, flags);
        e->link = link;
        return lists.Add(side, e);
    };
    struct Kept_t {
        bool known = false;
        std::uint32_t link = 0;
        bool direction = false;
        bool operator==(Kept_t const&) const = default;
    };
    auto const settle = [&] {
        std::uint32_t const node = side->root->node;
        EXPECT_EQ(rte_move_olist_root_to_clist(route, side), 0);
        RTE_clist_entry_type const* closed = RTE_clist_find_seg(route, side, node, 1, 2);
        Kept_t kept;
        EXPECT_NE(closed, nullptr);
        if (closed) kept.known = rte_clist_arrival_link(route, closed, &kept.link, &kept.direction);
        return kept;
    };
    add(10, 1, 700, RTE_OL_DIRECTION);
    add(11, 2, 0x12345678, 0);
    add(12, 3, 900, RTE_OL_GOAL | RTE_OL_DIRECTION);
    add(13, 4, 400, 0);
    add(14, 6, 500, RTE_OL_DIRECTION);
    EXPECT_EQ(settle(), (Kept_t{true, 700, true}));
    EXPECT_EQ(settle(), (Kept_t{true, 0x12345678, false}));
    EXPECT_EQ(settle(), Kept_t{});  // A goal entry's link is its goal's, whatever its key.
    // Node 14's entry takes a cheaper arrival of its key over link 600, and keeps its link 500: from then on no link
    // is known, neither node 13's, whose entry never changed, nor node 14's.
    EXPECT_EQ(add(14, 5, 600, RTE_OL_DIRECTION), 0);
    EXPECT_EQ(settle(), Kept_t{});
    EXPECT_EQ(settle(), Kept_t{});
    RTE_clist_entry_type const* first = RTE_clist_find_seg(route, side, 10, 1, 2);
    Kept_t kept;
    kept.known = rte_clist_arrival_link(route, first, &kept.link, &kept.direction);
    EXPECT_EQ(kept, (Kept_t{true, 700, true}));  // Those kept before stay true.
    rte_clist_detach_index(route);
    rte_close_search_room(route);
    EXPECT_FALSE(rte_clist_arrival_link(route, first, &kept.link, &kept.direction));
}

TEST(RouteLists, SettlingARootWithAParentIsAnInconsistency) {
    Lists_t lists;
    RTE_srch_wa_type* const side = &lists.route.fwd;
    lists.Add(side, lists.Make(side, 5, 0, 0, 0));
    Entry_t* const child = lists.Make(side, 1, 0, 0, 0);
    lists.Add(side, child);
    side->root = child;
    EXPECT_EQ(rte_move_olist_root_to_clist(&lists.route, side), 1);
}

TEST(RouteLists, AllocationStopsAtTheSidesLimitAndEvictionKeepsRootsAndTheOtherSide) {
    Lists_t lists(16);
    lists.route.olist_max = 5;
    RTE_srch_wa_type* const fwd = &lists.route.fwd;
    RTE_srch_wa_type* const bwd = &lists.route.bwd;
    for (std::uint32_t node : {50u, 20u, 10u, 60u, 70u}) lists.Add(fwd, lists.Make(fwd, node, 0, 0, node));
    EXPECT_EQ(lists.Make(fwd, 1, 0, 0, 0), nullptr);  // The side's limit; the other side still gets entries.
    lists.Add(bwd, lists.Make(bwd, 80, 0, 0, 0));
    lists.Add(bwd, lists.Make(bwd, 81, 0, 0, 9999));
    int evictions = 0;
    while (rte_olist_evict_entry(&lists.route, fwd) == 0) ++evictions;
    EXPECT_EQ(evictions, 4);
    EXPECT_EQ(InOrder(fwd->root).size(), 1u);
    EXPECT_EQ(fwd->open_cnt, 1u);
    EXPECT_EQ(bwd->open_cnt, 2u);
    EXPECT_EQ(InOrder(bwd->root).size(), 2u);
    EXPECT_NE(lists.Make(fwd, 1, 0, 0, 0), nullptr);
}

TEST(RouteLists, EvictionTakesTheLowestLevelThenTheHighestPriority) {
    Lists_t lists(16);
    RTE_srch_wa_type* const fwd = &lists.route.fwd;
    lists.Add(fwd, lists.Make(fwd, 50, 0, 0, 0, 0, 0));
    // Three leaves under the root's two children.
    lists.Add(fwd, lists.Make(fwd, 20, 0, 0, 1, 0, 0));
    lists.Add(fwd, lists.Make(fwd, 80, 0, 0, 1, 0, 0));
    lists.Add(fwd, lists.Make(fwd, 10, 0, 0, 300, 0, 2));
    lists.Add(fwd, lists.Make(fwd, 30, 0, 0, 100, 0, 1));
    lists.Add(fwd, lists.Make(fwd, 90, 0, 0, 50, 150, 1));
    auto const evicted = [&] {
        std::vector<std::uint32_t> before;
        for (Entry_t const* e : InOrder(fwd->root)) before.push_back(e->node);
        EXPECT_EQ(rte_olist_evict_entry(&lists.route, fwd), 0);
        std::vector<std::uint32_t> after;
        for (Entry_t const* e : InOrder(fwd->root)) after.push_back(e->node);
        std::vector<std::uint32_t> gone;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
        return gone;
    };
    // Level 1 before level 2; among level 1 the higher f: 90 (200) before 30 (100); the first found on a tie.
    EXPECT_EQ(evicted(), (std::vector<std::uint32_t>{90}));
    EXPECT_EQ(evicted(), (std::vector<std::uint32_t>{80}));  // A level-0 leaf now.
    EXPECT_EQ(evicted(), (std::vector<std::uint32_t>{30}));
}

}  // namespace

// The index beside the closed trees answers every lookup as the trees do: by key, and the first arrival met at a
// node, on both sides, with keys filed twice, arrivals at one node spread over a tree, runs of ascending nodes (which
// hang one below the other), and enough entries that the index grows several times; in ample room, and in a room
// that freezes the index part-way. Filed through the index, every tree takes the shape that filing by descent gives it.
TEST(RouteLists, TheClosedIndexAnswersAsTheTrees) {
    constexpr std::uint32_t cBlocks = 9000;
    for (std::size_t room : {static_cast<std::size_t>(-1), std::size_t{40} << 10}) {
        SCOPED_TRACE(room);
        Lists_t lists(64, cBlocks, 32), descended(64, cBlocks, 32);
        RTE_wa_type* const route = &lists.route;
        rte_open_search_room(route, room);
        rte_clist_attach_index(route);
        std::mt19937 random(44);
        std::uniform_int_distribution<std::uint32_t> node(0, 600), pred(0, 12), adj(0, 3), side(0, 1), step(1, 8);
        std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t>> filed;
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i + 1 < cBlocks - mdb_blk_heap_bitmap_cnt(&lists.route.clist_heap); ++i) {
            std::uint32_t const s = side(random);
            n = i % 3 == 0 ? node(random) : (n + step(random)) % 601;
            std::uint32_t const p = pred(random);
            auto const k = static_cast<std::uint8_t>(adj(random));
            filed.emplace_back(s, n, p, k);
            for (RTE_wa_type* r : {route, &descended.route}) {
                auto* e = static_cast<RTE_clist_entry_type*>(mdb_blk_heap_alloc(&r->clist_heap));
                ASSERT_NE(e, nullptr);
                e = new (e) RTE_clist_entry_type;
                e->node = n, e->pred = p, e->adj_idx = k;
                rte_clist_add_entry(r, s ? &r->bwd : &r->fwd, e);
            }
        }
        EXPECT_GT(rte_search_room_peak(), 0u);  // The index was there and took from the room.
        // The same blocks hold the same keys in both, linked alike.
        for (std::uint32_t b = mdb_blk_heap_bitmap_cnt(&route->clist_heap); b < cBlocks; ++b) {
            RTE_clist_entry_type const* e = rte_clist_entry_at(route, b);
            RTE_clist_entry_type const* d = rte_clist_entry_at(&descended.route, b);
            ASSERT_EQ(std::tie(e->node, e->pred, e->adj_idx), std::tie(d->node, d->pred, d->adj_idx)) << b;
            EXPECT_EQ(rte_clist_left(route, e), rte_clist_left(&descended.route, d)) << b;
            EXPECT_EQ(rte_clist_right(route, e), rte_clist_right(&descended.route, d)) << b;
        }
        struct Answers_t {
            std::vector<RTE_clist_entry_type const*> bySeg, byNode, threes;
            bool operator==(Answers_t const&) const = default;
        };
        auto const ask = [&] {
            Answers_t a;
            for (auto const& [s, at_node, p, k] : filed) {
                RTE_srch_wa_type* const at = s ? &route->bwd : &route->fwd;
                a.bySeg.push_back(RTE_clist_find_seg(route, at, at_node, p, k));
                a.bySeg.push_back(RTE_clist_find_seg(route, at, at_node, p + 100, k));  // Never filed.
                a.byNode.push_back(rte_clist_find_node(route, at, at_node));
                a.byNode.push_back(rte_clist_find_node(route, at, at_node + 1000));  // Never filed.
                std::array<RTE_clist_entry_type*, 3> three{};
                std::uint32_t const count = rte_clist_find_nodes(route, at, at_node, three.data(), 3);
                a.threes.insert(a.threes.end(), three.begin(), three.begin() + count);
            }
            return a;
        };
        Answers_t const indexed = ask();
        rte_clist_detach_index(route);
        rte_close_search_room(route);
        Answers_t const walked = ask();
        EXPECT_TRUE(indexed == walked);
        EXPECT_EQ(std::count(indexed.bySeg.begin(), indexed.bySeg.end(), nullptr), std::ptrdiff_t(filed.size()));
        // Every key filed twice was dropped the second time: the heap holds one block for each key.
        std::sort(filed.begin(), filed.end());
        auto const keys = static_cast<std::uint32_t>(std::unique(filed.begin(), filed.end()) - filed.begin());
        EXPECT_EQ(
            route->clist_heap.total_cnt - mdb_blk_heap_bitmap_cnt(&route->clist_heap) - route->clist_heap.free_cnt,
            keys);
    }
}
