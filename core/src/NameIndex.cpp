#include "NameIndex.h"
#include <algorithm>

// An AVL tree: the heights of a node's two subtrees differ by at most one, so the tree
// stays about log2(n) deep whatever order names arrive in (members are often added in
// name order, which would make a plain search tree a list). The recursion goes only as
// deep as the tree.

KvNameTree::~KvNameTree() { Destroy(root_); }

void KvNameTree::Destroy(Node* node) {
    if (!node) return;
    Destroy(node->left);
    Destroy(node->right);
    delete node;
}

int KvNameTree::Height(const Node* node) { return node ? node->height : 0; }

void KvNameTree::Update(Node* node) { node->height = 1 + std::max(Height(node->left), Height(node->right)); }

KvNameTree::Node* KvNameTree::RotateRight(Node* node) {
    Node* top = node->left;
    node->left = top->right;
    top->right = node;
    Update(node);
    Update(top);
    return top;
}

KvNameTree::Node* KvNameTree::RotateLeft(Node* node) {
    Node* top = node->right;
    node->right = top->left;
    top->left = node;
    Update(node);
    Update(top);
    return top;
}

KvNameTree::Node* KvNameTree::Balance(Node* node) {
    Update(node);
    int lean = Height(node->left) - Height(node->right);
    if (lean > 1) {
        if (Height(node->left->left) < Height(node->left->right)) node->left = RotateLeft(node->left);
        return RotateRight(node);
    }
    if (lean < -1) {
        if (Height(node->right->right) < Height(node->right->left)) node->right = RotateRight(node->right);
        return RotateLeft(node);
    }
    return node;
}

KvNameTree::Node* KvNameTree::Insert(Node* node, const char* key, KvObject* item, bool& added) {
    if (!node) {
        added = true;
        return new Node{item, nullptr, nullptr, 1};
    }
    int16_t result = Compare(key, node->item);
    if (result == 0) return node;
    if (result < 0) node->left = Insert(node->left, key, item, added);
    else node->right = Insert(node->right, key, item, added);
    return added ? Balance(node) : node;
}

KvStatus KvNameTree::Insert(const char* key, KvObject* item) {
    bool added = false;
    root_ = Insert(root_, key, item, added);
    return added ? KvOk : KvFail;
}

KvObject* KvNameTree::Find(const char* key) const {
    Node* node = root_;
    while (node) {
        int16_t result = Compare(key, node->item);
        if (result == 0) return node->item;
        node = result < 0 ? node->left : node->right;
    }
    return nullptr;
}

// Takes the leftmost node out of the subtree into `taken`.
KvNameTree::Node* KvNameTree::TakeLeftmost(Node* node, Node*& taken) {
    if (!node->left) {
        taken = node;
        return node->right;
    }
    node->left = TakeLeftmost(node->left, taken);
    return Balance(node);
}

KvNameTree::Node* KvNameTree::Remove(Node* node, const char* key, bool& removed) {
    if (!node) return nullptr;
    int16_t result = Compare(key, node->item);
    if (result < 0) {
        node->left = Remove(node->left, key, removed);
    } else if (result > 0) {
        node->right = Remove(node->right, key, removed);
    } else {
        removed = true;
        Node* left = node->left;
        Node* right = node->right;
        delete node;
        if (!right) return left;
        // The in-order successor takes the removed node's place.
        Node* successor = nullptr;
        Node* rest = TakeLeftmost(right, successor);
        successor->left = left;
        successor->right = rest;
        return Balance(successor);
    }
    return removed ? Balance(node) : node;
}

KvStatus KvNameTree::Remove(const char* key) {
    bool removed = false;
    root_ = Remove(root_, key, removed);
    return removed ? KvOk : KvFail;
}

int KvNameTree::Depth() const { return Height(root_); }
