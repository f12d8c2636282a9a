#include "NameIndex.h"

KvNameTree::~KvNameTree() {
    // Iterative tear-down: an unbalanced tree can be as deep as it is large.
    Node* node = root_;
    while (node) {
        if (node->left) { node = node->left; continue; }
        if (node->right) { node = node->right; continue; }
        Node* parent = node->parent;
        if (parent) (parent->left == node ? parent->left : parent->right) = nullptr;
        delete node;
        node = parent;
    }
}

KvStatus KvNameTree::Insert(const char* key, KvObject* item) {
    Node* parent = nullptr;
    Node** link = &root_;
    while (*link) {
        int16_t result = Compare(key, (*link)->item);
        if (result == 0) return KvFail;
        parent = *link;
        link = result < 0 ? &parent->left : &parent->right;
    }
    *link = new Node{item, parent, nullptr, nullptr};
    return KvOk;
}

KvNameTree::Node* KvNameTree::FindNode(const char* key) const {
    Node* node = root_;
    while (node) {
        int16_t result = Compare(key, node->item);
        if (result == 0) return node;
        node = result < 0 ? node->left : node->right;
    }
    return nullptr;
}

KvObject* KvNameTree::Find(const char* key) const {
    Node* node = FindNode(key);
    return node ? node->item : nullptr;
}

void KvNameTree::Unlink(Node* node) {
    Node* child = node->left ? node->left : node->right;
    if (child) child->parent = node->parent;
    if (!node->parent) root_ = child;
    else if (node->parent->left == node) node->parent->left = child;
    else node->parent->right = child;
    delete node;
}

KvStatus KvNameTree::Remove(const char* key) {
    Node* node = FindNode(key);
    if (!node) return KvFail;
    if (node->left && node->right) {
        // The in-order successor takes the found node's place.
        Node* successor = node->right;
        while (successor->left) successor = successor->left;
        node->item = successor->item;
        node = successor;
    }
    Unlink(node);
    return KvOk;
}
