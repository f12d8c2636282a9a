// Where a component's storage lies in a .kvp file, kept in its description's extra
// text: the root's path is empty; a child's is its parent's path, "." and its name; a
// relation's is its owner's path, "-" and its name. Inside a name, ".", "-" and "\"
// are preceded by "\" so that a name holding them cannot be taken for two segments.
#pragma once
#include <objbase.h>
#include <string>
#include <vector>

namespace kvp {
inline constexpr char ChildSeparator = '.';
inline constexpr char RelationSeparator = '-';

std::string ChildPath(const std::string& parent, const char* name);
std::string RelationPath(const std::string& parent, const char* name);

// The storages opened on the way down a path. OLE reverts a storage whose parent is
// released, so every one stays open until the chain goes.
class StorageChain {
public:
    StorageChain() = default;
    StorageChain(const StorageChain&) = delete;
    StorageChain& operator=(const StorageChain&) = delete;
    ~StorageChain() { Clear(); }
    IStorage* Top() const { return chain_.empty() ? nullptr : chain_.back(); }
    void Push(IStorage* storage) { chain_.push_back(storage); }
    void Clear() {
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) (*it)->Release();
        chain_.clear();
    }

private:
    std::vector<IStorage*> chain_;
};

// Opens the storage a path names below the root (share-exclusive, read-only); the root
// itself for the empty path. A segment that starts with neither separator fails with
// STG_E_INVALIDPARAMETER; on failure the chain is empty.
HRESULT FollowPath(IStorage* root, const std::string& path, StorageChain& out);
}
