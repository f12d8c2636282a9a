// KvNameTree and KvNameIndex: an unbalanced binary search tree of objects keyed by
// name, serving a collection's name lookups once it has grown past 12 members.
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

protected:
    // Negative descends left, positive right, zero is a match.
    virtual int16_t Compare(const char* key, KvObject* item) const = 0;

private:
    struct Node {
        KvObject* item;
        Node* parent;
        Node* left;
        Node* right;
    };
    Node* FindNode(const char* key) const;
    void Unlink(Node* node);   // takes out a node with at most one child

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
