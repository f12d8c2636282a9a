#include "StoragePath.h"
#include "OleElements.h"

namespace kvp {
namespace {
constexpr char Escape = '\\';

bool NeedsEscape(char c) { return c == ChildSeparator || c == RelationSeparator || c == Escape; }

std::string Joined(const std::string& parent, char separator, const char* name) {
    std::string path = parent + separator;
    for (const char* p = name ? name : ""; *p; ++p) {
        if (NeedsEscape(*p)) path += Escape;
        path += *p;
    }
    return path;
}

// The name of the segment that starts at `at` (just after its separator); `at` moves
// to the next separator or the end. False for a trailing lone escape.
bool NextName(const std::string& path, size_t& at, std::string& name) {
    name.clear();
    while (at < path.size() && path[at] != ChildSeparator && path[at] != RelationSeparator) {
        if (path[at] == Escape && ++at == path.size()) return false;
        name += path[at++];
    }
    return true;
}

// One step: the container of the separator's kind, then the named storage inside it.
HRESULT Step(StorageChain& chain, char separator, const std::string& name) {
    IStorage* next = nullptr;
    const char* containerName = separator == ChildSeparator ? ContentsStorage : RelationStorage;
    HRESULT result = OpenStorage(chain.Top(), containerName, ReadElement, &next);
    if (FAILED(result)) return result;
    chain.Push(next);
    result = OpenStorage(chain.Top(), name.c_str(), ReadElement, &next);
    if (SUCCEEDED(result)) chain.Push(next);
    return result;
}
}

std::string ChildPath(const std::string& parent, const char* name) { return Joined(parent, ChildSeparator, name); }
std::string RelationPath(const std::string& parent, const char* name) { return Joined(parent, RelationSeparator, name); }

HRESULT FollowPath(IStorage* root, const std::string& path, StorageChain& out) {
    out.Clear();
    root->AddRef();
    out.Push(root);
    size_t at = 0;
    HRESULT result = S_OK;
    while (at < path.size() && SUCCEEDED(result)) {
        char separator = path[at++];
        std::string name;
        if (separator != ChildSeparator && separator != RelationSeparator) result = STG_E_INVALIDPARAMETER;
        else if (!NextName(path, at, name)) result = STG_E_INVALIDPARAMETER;
        if (SUCCEEDED(result)) result = Step(out, separator, name);
    }
    if (FAILED(result)) out.Clear();
    return result;
}
}
