// An ordered set whose nodes live in storage of the caller's: a red-black tree over fixed-size blocks of data.
//
// The allocate function hands out one node (header and data) at a time, so a caller can keep its nodes in an array of
// its own. Deleting a node with two children relinks it with its in-order successor rather than copying data, so
// every other entry stays at its address. The tree has its own status numbers: 9 done or found, 5 not found or no
// further entry, 2 an equal entry exists, 6 nothing to delete, 8 no memory, 1 the tree is not usable, 0 the compare
// function failed.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int {
    UTL_RBT_COMPARE_FAILED = 0,
    UTL_RBT_UNUSABLE = 1,
    UTL_RBT_EXISTS = 2,
    UTL_RBT_EMPTY = 4,
    UTL_RBT_NOT_FOUND = 5,
    UTL_RBT_NOTHING_TO_DELETE = 6,
    UTL_RBT_NO_MEMORY = 8,
    UTL_RBT_DONE = 9,
};

// The compare function's answers; any other answer is a failure.
enum : int { UTL_RBT_BEFORE = 1, UTL_RBT_AFTER = 2, UTL_RBT_EQUAL = 3 };

// A node's header; its data (the tree's data size in bytes) follows it, reached with `UTL_rbt_data`.
struct _UTL_rbt_node {
    _UTL_rbt_node* parent;
    _UTL_rbt_node* left;
    _UTL_rbt_node* right;
    std::uint8_t colour;  // 1 red, 0 black.
};

// The bytes an allocate function hands out for one node of `dataSize` bytes of data.
constexpr std::size_t UTL_rbt_node_size(std::size_t dataSize) {
    return sizeof(_UTL_rbt_node) + dataSize;
}
inline void* UTL_rbt_data(_UTL_rbt_node* node) {
    return node + 1;
}
inline void const* UTL_rbt_data(_UTL_rbt_node const* node) {
    return node + 1;
}

// Whether `key` sorts before (1) or after (2) the node's data, or equals it (3).
using UTL_rbt_compare_type = int (*)(void const* key, void const* data, void* context);
using UTL_rbt_alloc_type = void* (*)(std::size_t size, void* context);  // Null: no memory.
using UTL_rbt_free_type = void (*)(_UTL_rbt_node* node, void* context);

struct UTL_rbt_tree {
    void* compare_context;
    void* memory_context;
    UTL_rbt_compare_type compare;
    UTL_rbt_alloc_type allocate;
    UTL_rbt_free_type release;  // May be null.
    std::uint32_t data_size;
    _UTL_rbt_node* root;
    std::uint32_t count;
};

// Empties the root; 9 when the compare and allocate functions and the data size are set, else 1. The count is left
// as the caller set it.
int UTL_rbt_tree_init(UTL_rbt_tree* tree);
// Adds a copy of `data` (data size bytes): 9, the out node left null; 2 with the equal entry given out; 8 when the
// allocate function has no memory; 0 when the compare fails.
int UTL_rbt_insert(UTL_rbt_tree* tree, void const* data, _UTL_rbt_node** existing);
// 9 with the node of the equal entry; 5 otherwise, also for a failed compare.
int UTL_rbt_search(UTL_rbt_tree const* tree, void const* key, _UTL_rbt_node** node);
// Removes the equal entry and hands its node to the free function: 9; 6 when there is none; 0 when the compare fails.
int UTL_rbt_delete(UTL_rbt_tree* tree, void const* key);
// The smallest entry (9), or 5 for an empty tree; then each next larger one, and 5 after the largest.
int UTL_rbt_inorder_start(UTL_rbt_tree const* tree, _UTL_rbt_node** node);
int UTL_rbt_inorder_next(_UTL_rbt_node const* node, _UTL_rbt_node** next);
// Hands every node to the free function, children first, without recursion; the tree is then empty.
void UTL_rbt_destroy(UTL_rbt_tree* tree);
