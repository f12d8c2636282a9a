// KvNameTree and KvNameIndex: a balanced binary search tree of objects keyed by name,
// serving a collection's name lookups once it has grown past 12 members.
#pragma once
#include "kv/KvObject.h"

class KvNameTree {
public:
    KvNameTree() = default;
    KvNameTree(const KvNameTree&) = delete;
    KvNameTree& operator=(const KvNameTree&) = delete;
    virtual ~KvNameTree();

    KvStatus Insert(const char* key, KvObject* item);   // -1 for a key that is present
    KvObject* Find(const char* key) const;
    KvStatus Remove(const char* key);                   // -1 when absent
    // The number of nodes on the longest path from the root: about log2 of the count.
    int Depth() const;

protected:
    // Negative descends left, positive right, zero is a match.
    virtual int16_t Compare(const char* key, KvObject* item) const = 0;

private:
    struct Node {
        KvObject* item;
        Node* left;
        Node* right;
        int height;   // of the subtree rooted here; a leaf is 1
    };
    static void Destroy(Node* node);
    static int Height(const Node* node);
    static void Update(Node* node);
    static Node* RotateLeft(Node* node);
    static Node* RotateRight(Node* node);
    static Node* Balance(Node* node);
    static Node* TakeLeftmost(Node* node, Node*& taken);
    Node* Insert(Node* node, const char* key, KvObject* item, bool& added);
    Node* Remove(Node* node, const char* key, bool& removed);

    Node* root_ = nullptr;
};

class KvNameIndex : public KvNameTree {
protected:
    int16_t Compare(const char* key, KvObject* item) const override {
        int16_t result = 0;
        item->CompareName(key, &result, 0);   // the item's name against the key
        return static_cast<int16_t>(-result);
    }
};
