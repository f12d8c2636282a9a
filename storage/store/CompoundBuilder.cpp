/*
 * Builds a tree of storages and streams in memory and offers it through the COM interfaces
 * IStorage and IStream. CompoundBuilder holds the root node; Root wraps it in a BuiltStorage,
 * whose create and open calls look a name up among the current node's children and wrap the node
 * they add or find. Stream bytes, names and class ids live in the nodes, not in the wrappers, so
 * two wrappers of one node see the same content.
 */
#include "CompoundBuilder.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace kvp {
namespace {
// Largest size a stream may reach, 2^31 - 1 bytes; Write, Seek and SetSize all refuse to pass it.
constexpr uint64_t MaxStream = 0x7FFFFFFF;

// Reference counting shared by both element objects; each keeps the whole tree alive.
template <typename Interface> class Element : public Interface {
public:
    Element(std::shared_ptr<CompoundNode> tree, CompoundNode* node) : tree_(std::move(tree)), node_(node) {}
    // Virtual because Release deletes through this base while the object is a BuiltStream or
    // BuiltStorage.
    virtual ~Element() = default;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local, since references_ is gone once the object is deleted.
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    // Only IUnknown and the wrapper's own interface are answered, and the pointer handed out
    // carries a reference the caller must release.
    HRESULT Answer(REFIID id, REFIID own, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, own)) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    void StatOf(STATSTG* stat, DWORD flags, DWORD type, uint64_t size) {
        memset(stat, 0, sizeof *stat);
        stat->type = type;
        stat->cbSize.QuadPart = size;
        stat->clsid = node_->classId;
        if (!(flags & STATFLAG_NONAME)) {
            // The copy includes the terminator, so five characters need (5 + 1) * 2 = 12 bytes;
            // the caller frees it with CoTaskMemFree.
            size_t bytes = (node_->name.size() + 1) * sizeof(wchar_t);
            stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (stat->pwcsName) memcpy(stat->pwcsName, node_->name.c_str(), bytes);
        }
    }

    std::shared_ptr<CompoundNode> tree_;
    CompoundNode* node_;

private:
    // Starts at one for whoever receives the new object, so no AddRef follows construction.
    LONG references_ = 1;
};

// A stream over one node's bytes with a seek position of its own: opening the same stream twice
// gives two positions over one buffer.
class BuiltStream : public Element<IStream> {
public:
    using Element::Element;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override { return Answer(id, IID_IStream, out); }
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
        std::vector<uint8_t>& data = node_->data;
        // The end test comes first because Seek and SetSize can leave position_ past the data,
        // where the subtraction would wrap. With 10 bytes and position_ 8, a request for 5 gives n
        // = 2 and the next gives 0, both with S_OK.
        ULONG n = position_ >= data.size() ? 0 : static_cast<ULONG>(std::min<uint64_t>(count, data.size() - position_));
        if (n) memcpy(buffer, data.data() + position_, n);
        position_ += n;
        if (read) *read = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written) *written = 0;
        if (!count) return S_OK;
        if (!buffer) return STG_E_INVALIDPOINTER;
        if (position_ + count > MaxStream) return STG_E_MEDIUMFULL;
        std::vector<uint8_t>& data = node_->data;
        try {
            // Writing past the end grows the data, and resize fills any gap with zeros: with 4
            // bytes held and position_ 6, a write of 3 grows to 9 and leaves bytes 4 and 5 zero.
            // If growth fails, position_ has not moved.
            if (position_ + count > data.size()) data.resize(static_cast<size_t>(position_ + count));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        memcpy(data.data() + position_, buffer, count);
        position_ += count;
        if (written) *written = count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? int64_t(position_)
                     : origin == STREAM_SEEK_END ? int64_t(node_->data.size()) : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        int64_t target = base + move.QuadPart;
        // The target may lie beyond the data, which does not grow until a write; a refused seek
        // leaves position_ where it was.
        if (target < 0 || uint64_t(target) > MaxStream) return STG_E_INVALIDFUNCTION;
        position_ = uint64_t(target);
        if (now) now->QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
        if (size.QuadPart > MaxStream) return STG_E_MEDIUMFULL;
        try {
            // Growth adds zero bytes and shrinking drops the tail; position_ stays, even if it is
            // now past the end.
            node_->data.resize(static_cast<size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        StatOf(stat, flags, STGTY_STREAM, node_->data.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return STG_E_UNIMPLEMENTEDFUNCTION; }

private:
    uint64_t position_ = 0;
};

class BuiltStorage : public Element<IStorage> {
public:
    using Element::Element;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override { return Answer(id, IID_IStorage, out); }

    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** out) override {
        CompoundNode* node = nullptr;
        // Create rejects a null out and clears a valid one first, so the lines below dereference
        // it only on success. Of mode, only STGM_CREATE has an effect.
        HRESULT result = Create(name, mode, false, &node, reinterpret_cast<void**>(out));
        if (SUCCEEDED(result)) *out = new (std::nothrow) BuiltStream(tree_, node);
        return SUCCEEDED(result) && !*out ? STG_E_INSUFFICIENTMEMORY : result;
    }
    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* name, void*, DWORD, DWORD, IStream** out) override {
        CompoundNode* node = nullptr;
        HRESULT result = Open(name, false, &node, reinterpret_cast<void**>(out));
        if (SUCCEEDED(result)) *out = new (std::nothrow) BuiltStream(tree_, node);
        return SUCCEEDED(result) && !*out ? STG_E_INSUFFICIENTMEMORY : result;
    }
    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStorage** out) override {
        CompoundNode* node = nullptr;
        HRESULT result = Create(name, mode, true, &node, reinterpret_cast<void**>(out));
        if (SUCCEEDED(result)) *out = new (std::nothrow) BuiltStorage(tree_, node);
        return SUCCEEDED(result) && !*out ? STG_E_INSUFFICIENTMEMORY : result;
    }
    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* name, IStorage*, DWORD, SNB, DWORD, IStorage** out) override {
        CompoundNode* node = nullptr;
        HRESULT result = Open(name, true, &node, reinterpret_cast<void**>(out));
        if (SUCCEEDED(result)) *out = new (std::nothrow) BuiltStorage(tree_, node);
        return SUCCEEDED(result) && !*out ? STG_E_INSUFFICIENTMEMORY : result;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* name) override {
        if (!name) return STG_E_INVALIDPOINTER;
        CompoundNode* found = Find(name);
        if (!found) return STG_E_FILENOTFOUND;
        Remove(found);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR*, const OLECHAR*) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID id) override {
        node_->classId = id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        StatOf(stat, flags, STGTY_STORAGE, 0);
        return S_OK;
    }

private:
    // Answers null when no direct child has the name. Lookups, inserts and removals must all use
    // CompoundNameKey, or byName would miss entries.
    CompoundNode* Find(const OLECHAR* name) {
        auto found = node_->byName.find(CompoundNameKey(name));
        return found == node_->byName.end() ? nullptr : found->second;
    }

    void Remove(CompoundNode* child) {
        // The map entry goes first: its key is computed from child->name, and erasing from
        // children destroys the node with any subtree it owns. The child must belong to this node.
        node_->byName.erase(CompoundNameKey(child->name));
        auto& children = node_->children;
        children.erase(std::find_if(children.begin(), children.end(),
                                    [child](const std::unique_ptr<CompoundNode>& c) { return c.get() == child; }));
    }

    // A new element; an existing one of the name is replaced when the mode says
    // STGM_CREATE and is an error otherwise.
    HRESULT Create(const OLECHAR* name, DWORD mode, bool storage, CompoundNode** node, void** out) {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!name) return STG_E_INVALIDNAME;
        size_t length = wcslen(name);
        if (length == 0 || length > MaxCompoundName) return STG_E_INVALIDNAME;
        if (CompoundNode* existing = Find(name)) {
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
            // The old element goes whatever its kind, so a stream can replace a storage; none of
            // its content carries over.
            Remove(existing);
        }
        try {
            auto child = std::make_unique<CompoundNode>();
            child->name = name;
            child->isStorage = storage;
            // The raw pointers are taken while child still owns the node, as the push_back below
            // leaves child null. They survive a reallocation of children, which moves only the
            // unique_ptrs.
            node_->byName[CompoundNameKey(child->name)] = child.get();
            *node = child.get();
            node_->children.push_back(std::move(child));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }

    HRESULT Open(const OLECHAR* name, bool storage, CompoundNode** node, void** out) {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!name) return STG_E_INVALIDNAME;
        CompoundNode* found = Find(name);
        // An element of the other kind counts as missing: opening a storage as a stream answers
        // STG_E_FILENOTFOUND.
        if (!found || found->isStorage != storage) return STG_E_FILENOTFOUND;
        *node = found;
        return S_OK;
    }
};
}  // namespace

CompoundBuilder::CompoundBuilder() : tree_(std::make_shared<CompoundNode>()) { tree_->isStorage = true; }

// Each call makes a new wrapper over the same root, with one reference owned by the caller, or
// answers null if memory runs out. The wrapper shares tree_, so it can outlive the builder.
IStorage* CompoundBuilder::Root() { return new (std::nothrow) BuiltStorage(tree_, tree_.get()); }
}  // namespace kvp
