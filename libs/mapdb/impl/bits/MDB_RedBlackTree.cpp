// The red-black tree: insertion and deletion with their repairs, the search, and the in-order walk.
#include "bits/MDB_RedBlackTree.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::uint8_t cRed = 1;
constexpr std::uint8_t cBlack = 0;

// A missing child counts as black, so the repairs can test children without checking for null
// first.
bool IsRed(_UTL_rbt_node const* node) {
    return node != nullptr && node->colour == cRed;
}

// Puts `replacement` where `node` hangs from its parent (or the root).
void Replace(UTL_rbt_tree* tree, _UTL_rbt_node* node, _UTL_rbt_node* replacement) {
    // Changes only the link from above and the replacement's parent. The node keeps its own
    // pointers, so callers can still read them, and must move its children themselves.
    _UTL_rbt_node* parent = node->parent;
    if (parent == nullptr) {
        tree->root = replacement;
    } else if (parent->left == node) {
        parent->left = replacement;
    } else {
        parent->right = replacement;
    }
    if (replacement != nullptr) replacement->parent = parent;
}

// Returns a reference so that callers can assign through it, which lets each repair serve both
// mirror images.
_UTL_rbt_node*& Child(_UTL_rbt_node* node, bool left) {
    return left ? node->left : node->right;
}

// Rotates so that `node`'s child on side `left` rises into its place.
void RotateUp(UTL_rbt_tree* tree, _UTL_rbt_node* node, bool left) {
    // The child on that side must exist. Its inner subtree changes over to the node, which keeps
    // the in-order sequence; colours are left to the caller. Replace has to run before
    // node->parent is overwritten, as it finds the place through that pointer.
    _UTL_rbt_node* pivot = Child(node, left);
    Child(node, left) = Child(pivot, !left);
    if (Child(pivot, !left) != nullptr) Child(pivot, !left)->parent = node;
    Replace(tree, node, pivot);
    Child(pivot, !left) = node;
    node->parent = pivot;
}

// Walks down to the equal entry, or to the node below which `key` belongs and the last answer there.
int Find(UTL_rbt_tree const* tree, void const* key, _UTL_rbt_node** node, int* answer) {
    _UTL_rbt_node* at = tree->root;
    *node = nullptr;
    *answer = 0;
    // The node is recorded before comparing, so after a miss it is the last one visited, and null
    // only for an empty tree.
    while (at != nullptr) {
        *node = at;
        *answer = tree->compare(key, UTL_rbt_data(at), tree->compare_context);
        if (*answer == UTL_RBT_EQUAL) return UTL_RBT_DONE;
        if (*answer == UTL_RBT_BEFORE) {
            at = at->left;
        } else if (*answer == UTL_RBT_AFTER) {
            at = at->right;
        } else {
            // An answer that is none of the three orders counts as a failed comparison and ends
            // the walk.
            return UTL_RBT_COMPARE_FAILED;
        }
    }
    return UTL_RBT_NOT_FOUND;
}

// The new node is red, so black heights are still right and the only possible breach is a red
// parent.
void RepairInsert(UTL_rbt_tree* tree, _UTL_rbt_node* node) {
    while (IsRed(node->parent)) {
        _UTL_rbt_node* parent = node->parent;
        _UTL_rbt_node* grand = parent->parent;  // A red parent is never the root.
        bool const parentLeft = grand->left == parent;
        _UTL_rbt_node* uncle = Child(grand, !parentLeft);
        // With a red uncle, recolouring is enough here, but the grandparent turns red and may now
        // clash with its own parent, so the loop goes on from there.
        if (IsRed(uncle)) {
            parent->colour = cBlack;
            uncle->colour = cBlack;
            grand->colour = cRed;
            node = grand;
            continue;
        }
        if (Child(parent, !parentLeft) == node) {  // The inner grandchild rises to the parent's place first.
            RotateUp(tree, parent, !parentLeft);
            // The rotation reversed their roles; swapping the names makes parent the upper of the
            // two again for the final rotation. Inserting 10, 30, 20 takes this path: 20 rises
            // above 30, then above 10.
            std::swap(node, parent);
        }
        RotateUp(tree, grand, parentLeft);
        parent->colour = cBlack;
        grand->colour = cRed;
        break;
    }
    // The loop may have left the root red, or the new node may be the root itself.
    tree->root->colour = cBlack;
}

// Exchanges the places and colours of `node` and its in-order successor, which has no left child.
void SwapWithSuccessor(UTL_rbt_tree* tree, _UTL_rbt_node* node, _UTL_rbt_node* successor) {
    // The nodes trade places instead of their data, so a pointer held to the successor still leads
    // to the same entry. The links are saved first because the steps below overwrite them.
    _UTL_rbt_node* const left = node->left;
    _UTL_rbt_node* const right = node->right;
    _UTL_rbt_node* const successorParent = successor->parent;
    _UTL_rbt_node* const successorRight = successor->right;
    Replace(tree, node, successor);
    successor->left = left;
    left->parent = successor;
    // When the successor is the node's own right child, the general branch would make it its own
    // child.
    if (successor == right) {
        successor->right = node;
        node->parent = successor;
    } else {
        successor->right = right;
        right->parent = successor;
        successorParent->left = node;
        node->parent = successorParent;
    }
    node->left = nullptr;
    node->right = successorRight;
    if (successorRight != nullptr) successorRight->parent = node;
    // The colours stay with the places, so the tree's colouring is unchanged and only the removal
    // that follows can upset it.
    std::swap(node->colour, successor->colour);
}

// Restores the black heights after a black node was removed above `node` (which may be null) under `parent`.
void RepairDelete(UTL_rbt_tree* tree, _UTL_rbt_node* node, _UTL_rbt_node* parent) {
    // The side of node is one black short. A null node has no parent pointer, which is why parent
    // is carried separately.
    while (node != tree->root && !IsRed(node)) {
        // Works for a null node too: the other side still has a black more, so the sibling exists
        // and only one child can be null.
        bool const left = parent->left == node;
        _UTL_rbt_node* sibling = Child(parent, !left);
        // A red sibling is rotated above the parent, which leaves a black sibling for the cases
        // below.
        if (IsRed(sibling)) {
            sibling->colour = cBlack;
            parent->colour = cRed;
            RotateUp(tree, parent, !left);
            sibling = Child(parent, !left);
        }
        // Reddening the sibling makes both sides equally short, so the shortage moves up to the
        // parent. If the parent is red, the loop ends and the last line blackens it.
        if (!IsRed(sibling->left) && !IsRed(sibling->right)) {
            sibling->colour = cRed;
            node = parent;
            parent = node->parent;
            continue;
        }
        // Only the inner child is red; it is rotated up so that the red one lies on the outer
        // side, as the final rotation needs.
        if (!IsRed(Child(sibling, !left))) {
            Child(sibling, left)->colour = cBlack;
            sibling->colour = cRed;
            RotateUp(tree, sibling, left);
            sibling = Child(parent, !left);
        }
        // The sibling takes over the parent's place and colour, and the blackened parent gives the
        // short side its missing black. Nothing above changes, so the loop can stop.
        sibling->colour = parent->colour;
        parent->colour = cBlack;
        Child(sibling, !left)->colour = cBlack;
        RotateUp(tree, parent, !left);
        node = tree->root;
        break;
    }
    if (node != nullptr) node->colour = cBlack;
}

_UTL_rbt_node* Leftmost(_UTL_rbt_node* node) {
    while (node->left != nullptr) node = node->left;
    return node;
}

}  // namespace

// The callbacks and data_size must be filled in before this call. The release callback isn't
// required.
int UTL_rbt_tree_init(UTL_rbt_tree* tree) {
    tree->root = nullptr;
    return tree->compare != nullptr && tree->allocate != nullptr && tree->data_size != 0 ? UTL_RBT_DONE
                                                                                         : UTL_RBT_UNUSABLE;
}

int UTL_rbt_insert(UTL_rbt_tree* tree, void const* data, _UTL_rbt_node** existing) {
    // Set to null first, so the caller sees a node here only when an equal entry was already in
    // the tree.
    if (existing != nullptr) *existing = nullptr;
    _UTL_rbt_node* parent = nullptr;
    int answer = 0;
    int const found = Find(tree, data, &parent, &answer);
    if (found == UTL_RBT_DONE) {
        if (existing != nullptr) *existing = parent;
        return UTL_RBT_EXISTS;
    }
    if (found == UTL_RBT_COMPARE_FAILED) return UTL_RBT_COMPARE_FAILED;
    // Nothing is linked until the allocation succeeds, so running out of memory leaves the tree as
    // it was.
    auto* node = static_cast<_UTL_rbt_node*>(tree->allocate(UTL_rbt_node_size(tree->data_size), tree->memory_context));
    if (node == nullptr) return UTL_RBT_NO_MEMORY;
    *node = {parent, nullptr, nullptr, cRed};
    // The copy is skipped when the data already lies in the new block, where source and
    // destination would be the same bytes.
    if (UTL_rbt_data(node) != data) std::memcpy(UTL_rbt_data(node), data, tree->data_size);
    ++tree->count;
    if (parent == nullptr) {
        tree->root = node;
    } else {
        // The last comparison tells which side of the parent is free.
        Child(parent, answer == UTL_RBT_BEFORE) = node;
    }
    RepairInsert(tree, node);
    return UTL_RBT_DONE;
}

int UTL_rbt_search(UTL_rbt_tree const* tree, void const* key, _UTL_rbt_node** node) {
    _UTL_rbt_node* at = nullptr;
    int answer = 0;
    // A failed comparison is also reported as not found, and the caller's node is left untouched.
    if (Find(tree, key, &at, &answer) != UTL_RBT_DONE) return UTL_RBT_NOT_FOUND;
    *node = at;
    return UTL_RBT_DONE;
}

int UTL_rbt_delete(UTL_rbt_tree* tree, void const* key) {
    _UTL_rbt_node* node = nullptr;
    int answer = 0;
    int const found = Find(tree, key, &node, &answer);
    if (found == UTL_RBT_COMPARE_FAILED) return UTL_RBT_COMPARE_FAILED;
    if (found != UTL_RBT_DONE) return UTL_RBT_NOTHING_TO_DELETE;
    // After the exchange the node has no left child, so it can be unlinked by putting its single
    // child, or null, in its place.
    if (node->left != nullptr && node->right != nullptr) SwapWithSuccessor(tree, node, Leftmost(node->right));
    _UTL_rbt_node* const child = node->left != nullptr ? node->left : node->right;
    _UTL_rbt_node* const parent = node->parent;
    Replace(tree, node, child);
    // Removing a red node changes no black height, so it needs no repair.
    if (node->colour == cBlack) RepairDelete(tree, child, parent);
    --tree->count;
    // Released last, once no link leads to it. Without a release callback the node is only
    // unlinked.
    if (tree->release != nullptr) tree->release(node, tree->memory_context);
    return UTL_RBT_DONE;
}

int UTL_rbt_inorder_start(UTL_rbt_tree const* tree, _UTL_rbt_node** node) {
    if (tree->root == nullptr) return UTL_RBT_NOT_FOUND;
    *node = Leftmost(tree->root);
    return UTL_RBT_DONE;
}

int UTL_rbt_inorder_next(_UTL_rbt_node const* node, _UTL_rbt_node** next) {
    // The next entry is the leftmost of the right subtree. Without one, it is the first ancestor
    // reached from its left side; climbing to the root only from right sides means this was the
    // last entry.
    if (node->right != nullptr) {
        *next = Leftmost(node->right);
        return UTL_RBT_DONE;
    }
    while (node->parent != nullptr && node->parent->right == node) node = node->parent;
    if (node->parent == nullptr) return UTL_RBT_NOT_FOUND;
    *next = node->parent;
    return UTL_RBT_DONE;
}

// Releases children before their parents, going down and back up by the parent pointers, so a deep
// tree needs no recursion or extra memory.
void UTL_rbt_destroy(UTL_rbt_tree* tree) {
    _UTL_rbt_node* node = tree->root;
    while (node != nullptr) {
        if (node->left != nullptr) {
            node = node->left;
        } else if (node->right != nullptr) {
            node = node->right;
        } else {
            _UTL_rbt_node* const parent = node->parent;
            // The link is cleared before the release so that the walk, back at the parent, doesn't
            // go down to the freed node again.
            if (parent != nullptr) Child(parent, parent->left == node) = nullptr;
            if (tree->release != nullptr) tree->release(node, tree->memory_context);
            node = parent;
        }
    }
    tree->root = nullptr;
    tree->count = 0;
}
