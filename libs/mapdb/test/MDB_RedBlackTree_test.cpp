/*
 * Drives the UTL_rbt functions through random inserts and deletes and compares the tree after each
 * step with a std::set, then checks the answers in empty, refused and failing cases. Tree_t binds
 * a tree to a comparison counter and to a pool of fixed slots, which the tree reaches through the
 * two context pointers and the callbacks. The checks cover the red-black rules, the order of the
 * walk and the addresses of the nodes, which must not change while an entry lives.
 */
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "bits/MDB_RedBlackTree.h"

namespace {

// Only the key orders entries. The tag holds the step of the insert, which shows that the data
// found is that of this insert and not left over from a reused slot.
struct Entry_t {
    std::uint32_t key;
    std::uint32_t tag;
};

int CompareEntries(void const* key, void const* data, void* context) {
    ++*static_cast<int*>(context);
    std::uint32_t const a = static_cast<Entry_t const*>(key)->key;
    std::uint32_t const b = static_cast<Entry_t const*>(data)->key;
    // Compares with < and > because the difference of two unsigned keys, taken as an int, has the
    // wrong sign once they lie far enough apart.
    return a < b ? UTL_RBT_BEFORE : a > b ? UTL_RBT_AFTER : UTL_RBT_EQUAL;
}

// Nodes come from a pool of fixed slots, as a cache keeps them; freed slots are reused.
struct Pool_t {
    // Sized once before the first insert. Growing it later could move the bytes and leave the
    // links between the nodes dangling.
    std::vector<unsigned char> storage;
    std::vector<std::size_t> free;
    std::size_t used = 0;
    std::size_t nodeSize = UTL_rbt_node_size(sizeof(Entry_t));
    int allocations = 0, releases = 0;
};

// Prefers the slot freed last, then the next unused one, and answers null when neither exists or
// when the size asked for is not that of a node. With 200 slots, used = 199 still fits and used =
// 200 does not. The tree turns the null into UTL_RBT_NO_MEMORY.
void* Allocate(std::size_t size, void* context) {
    auto& pool = *static_cast<Pool_t*>(context);
    if (size != pool.nodeSize) return nullptr;
    std::size_t slot = 0;
    if (!pool.free.empty()) {
        slot = pool.free.back();
        pool.free.pop_back();
    } else if ((pool.used + 1) * size <= pool.storage.size()) {
        slot = pool.used++;
    } else {
        return nullptr;
    }
    ++pool.allocations;
    return pool.storage.data() + slot * size;
}

void Release(_UTL_rbt_node* node, void* context) {
    auto& pool = *static_cast<Pool_t*>(context);
    ++pool.releases;
    // The slot number is the node's distance from the start of the storage, divided by the node
    // size.
    pool.free.push_back(static_cast<std::size_t>(reinterpret_cast<unsigned char*>(node) - pool.storage.data()) /
                        pool.nodeSize);
}

// The tree keeps the addresses of compares and pool, so an object of this type must stay where it
// was built.
struct Tree_t {
    explicit Tree_t(std::size_t capacity) {
        pool.storage.resize(capacity * pool.nodeSize);
        tree = {&compares, &pool, CompareEntries, Allocate, Release, sizeof(Entry_t), nullptr, 0};
        EXPECT_EQ(UTL_rbt_tree_init(&tree), UTL_RBT_DONE);
    }
    int compares = 0;
    Pool_t pool;
    UTL_rbt_tree tree{};
};

std::uint32_t KeyOf(_UTL_rbt_node const* node) {
    return static_cast<Entry_t const*>(UTL_rbt_data(node))->key;
}

// The black height of the subtree, checking the links, the order and that no red node has a red child.
int BlackHeight(_UTL_rbt_node const* node, _UTL_rbt_node const* parent) {
    // An empty subtree counts as one black level. A black leaf therefore yields 2 and a red one 1.
    if (node == nullptr) return 1;
    EXPECT_EQ(node->parent, parent);
    if (node->colour == 1) {
        EXPECT_FALSE(node->left != nullptr && node->left->colour == 1);
        EXPECT_FALSE(node->right != nullptr && node->right->colour == 1);
    }
    if (node->left != nullptr) {
        // Looks at direct children only. That whole subtrees are in order follows from the walk in
        // the test below.
        EXPECT_LT(KeyOf(node->left), KeyOf(node));
    }
    if (node->right != nullptr) {
        EXPECT_GT(KeyOf(node->right), KeyOf(node));
    }
    int const left = BlackHeight(node->left, node);
    // Both sides must have the same number of black levels. The returned value uses the left one,
    // so a mismatch is reported at the node where it arises.
    EXPECT_EQ(left, BlackHeight(node->right, node));
    return left + (node->colour == 0 ? 1 : 0);
}

// Two inserts to one delete over 300 keys settle around 200 entries, since there 2/3 × 100/300
// equals 1/3 × 200/300. That is also the capacity, so the full pool is met as well as the growing
// tree.
TEST(RedBlackTree, FollowsASetThroughSeededInsertsAndDeletes) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        Tree_t t(200);
        std::set<std::uint32_t> model;
        std::map<std::uint32_t, _UTL_rbt_node*> addresses;
        for (int step = 0; step < 1500; ++step) {
            Entry_t const entry{static_cast<std::uint32_t>(random() % 300), static_cast<std::uint32_t>(step)};
            _UTL_rbt_node* node = nullptr;
            switch (random() % 3) {
                case 0:
                case 1: {
                    int const status = UTL_rbt_insert(&t.tree, &entry, &node);
                    // Asked before the capacity: a key already present must be answered with
                    // UTL_RBT_EXISTS and its node even when no slot is left.
                    if (model.count(entry.key)) {
                        ASSERT_EQ(status, UTL_RBT_EXISTS);
                        EXPECT_EQ(node, addresses[entry.key]);
                    } else if (model.size() == 200) {
                        ASSERT_EQ(status, UTL_RBT_NO_MEMORY);
                    } else {
                        ASSERT_EQ(status, UTL_RBT_DONE);
                        EXPECT_EQ(node, nullptr);
                        // A successful insert leaves the node pointer null, so the address has to
                        // be fetched by a search.
                        ASSERT_EQ(UTL_rbt_search(&t.tree, &entry, &node), UTL_RBT_DONE);
                        EXPECT_EQ(static_cast<Entry_t*>(UTL_rbt_data(node))->tag, entry.tag);
                        model.insert(entry.key);
                        addresses[entry.key] = node;
                    }
                    break;
                }
                default: {
                    int const status = UTL_rbt_delete(&t.tree, &entry);
                    // The set's erase returns 1 or 0, which tells whether the tree had anything to
                    // delete.
                    ASSERT_EQ(status, model.erase(entry.key) ? UTL_RBT_DONE : UTL_RBT_NOTHING_TO_DELETE);
                    addresses.erase(entry.key);
                }
            }
            ASSERT_EQ(t.tree.count, model.size());
            if (t.tree.root != nullptr) {
                EXPECT_EQ(t.tree.root->colour, 0);
            }
            BlackHeight(t.tree.root, nullptr);
            std::vector<std::uint32_t> walked;
            for (int s = UTL_rbt_inorder_start(&t.tree, &node); s == UTL_RBT_DONE;
                 s = UTL_rbt_inorder_next(node, &node)) {
                walked.push_back(KeyOf(node));
                // Stops a walk that runs in a circle, which would otherwise never end.
                ASSERT_LE(walked.size(), model.size());
            }
            ASSERT_EQ(walked, std::vector<std::uint32_t>(model.begin(), model.end()));
            for (auto const& [key, address] : addresses) {
                Entry_t const probe{key, 0};
                ASSERT_EQ(UTL_rbt_search(&t.tree, &probe, &node), UTL_RBT_DONE);
                // Deleting an entry with two children must relink nodes and not copy data from one
                // to another, or a pointer held to a surviving entry would show a different one.
                ASSERT_EQ(node, address) << "entry " << key << " moved at step " << step;
            }
            Entry_t const absent{1000, 0};
            EXPECT_EQ(UTL_rbt_search(&t.tree, &absent, &node), UTL_RBT_NOT_FOUND);
        }
        // Destroying must release one node per remaining entry. Together with the releases before,
        // this balances the allocations.
        int const released = t.pool.releases;
        UTL_rbt_destroy(&t.tree);
        EXPECT_EQ(t.pool.releases - released, static_cast<int>(model.size()));
        EXPECT_EQ(t.pool.allocations, t.pool.releases);
        EXPECT_EQ(t.tree.root, nullptr);
        EXPECT_EQ(t.tree.count, 0u);
    }
}

int FailingCompare(void const*, void const*, void*) {
    // None of the three orderings, so the tree must treat it as a failed comparison.
    return 7;
}

TEST(RedBlackTree, AnswersEmptyUnusableAndFailingCases) {
    Tree_t t(4);
    Entry_t const entry{5, 0};
    _UTL_rbt_node* node = nullptr;
    EXPECT_EQ(UTL_rbt_delete(&t.tree, &entry), UTL_RBT_NOTHING_TO_DELETE);
    EXPECT_EQ(UTL_rbt_search(&t.tree, &entry, &node), UTL_RBT_NOT_FOUND);
    EXPECT_EQ(UTL_rbt_inorder_start(&t.tree, &node), UTL_RBT_NOT_FOUND);
    ASSERT_EQ(UTL_rbt_insert(&t.tree, &entry, nullptr), UTL_RBT_DONE);
    EXPECT_EQ(UTL_rbt_inorder_start(&t.tree, &node), UTL_RBT_DONE);
    EXPECT_EQ(UTL_rbt_inorder_next(node, &node), UTL_RBT_NOT_FOUND);

    // The tree has one entry by now, so the operations do reach the comparison. Insert and delete
    // report the failure, while search only says that nothing was found.
    t.tree.compare = FailingCompare;
    Entry_t const other{6, 0};
    EXPECT_EQ(UTL_rbt_insert(&t.tree, &other, nullptr), UTL_RBT_COMPARE_FAILED);
    EXPECT_EQ(UTL_rbt_search(&t.tree, &other, &node), UTL_RBT_NOT_FOUND);
    EXPECT_EQ(UTL_rbt_delete(&t.tree, &other), UTL_RBT_COMPARE_FAILED);
    EXPECT_EQ(t.tree.count, 1u);

    // A copy of the tree's head, still pointing at the entry of t. It is restored before each
    // refusal so that one thing is wrong at a time.
    UTL_rbt_tree unusable = t.tree;
    unusable.allocate = nullptr;
    EXPECT_EQ(UTL_rbt_tree_init(&unusable), UTL_RBT_UNUSABLE);
    unusable = t.tree;
    unusable.compare = nullptr;
    EXPECT_EQ(UTL_rbt_tree_init(&unusable), UTL_RBT_UNUSABLE);
    unusable = t.tree;
    unusable.data_size = 0;
    EXPECT_EQ(UTL_rbt_tree_init(&unusable), UTL_RBT_UNUSABLE);
    // The copy came with the root of a tree of one entry, so a null here shows that the init
    // clears the root even when it refuses.
    EXPECT_EQ(unusable.root, nullptr);
    EXPECT_EQ(unusable.count, 1u);  // Left as the caller set it.
}

}  // namespace
