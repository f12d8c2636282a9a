/*
 * Copies the contents of one storage into another, choosing the creation order so that the
 * target's name tree comes out balanced. CopyElements lists the source, asks BalancedCreationOrder
 * for the sequence and passes each element to CopyStream or CopyStorage; the latter calls
 * CopyElements again one level deeper. Failures travel up as HRESULTs and stop the copy, leaving
 * in the target what was already created.
 */
#include "ElementOrder.h"
#include <algorithm>
#include <numeric>

namespace kvp {
namespace {
// Deeper than this is a damaged file, not a project.
constexpr int MaxCopyDepth = 64;

// Emits each range's middle before its halves, so a parent is created ahead of its children. Seven
// sorted elements come out as 3, 1, 0, 2, 5, 4, 6.
void MiddleFirst(const std::vector<size_t>& sorted, size_t begin, size_t end, std::vector<size_t>& out) {
    if (begin >= end) return;
    size_t middle = begin + (end - begin) / 2;
    out.push_back(sorted[middle]);
    MiddleFirst(sorted, begin, middle, out);
    MiddleFirst(sorted, middle + 1, end, out);
}

struct Element {
    std::wstring name;
    DWORD type;
};

// Takes a full list first, since the creation order depends on all the names. Each name is copied
// before the enumerator's string is freed, and the S_FALSE that ends the enumeration is turned
// into S_OK.
HRESULT ListElements(IStorage* storage, std::vector<Element>& out) {
    IEnumSTATSTG* elements = nullptr;
    HRESULT result = storage->EnumElements(0, nullptr, 0, &elements);
    if (FAILED(result)) return result;
    STATSTG stat;
    while ((result = elements->Next(1, &stat, nullptr)) == S_OK) {
        out.push_back({stat.pwcsName ? stat.pwcsName : L"", stat.type});
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
    return FAILED(result) ? result : S_OK;
}

// The platform's storage requires exclusive sharing for elements opened or created inside a
// storage.
constexpr DWORD ReadExclusive = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD CreateExclusive = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

HRESULT CopyStream(IStorage* from, IStorage* to, const wchar_t* name) {
    IStream* source = nullptr;
    IStream* target = nullptr;
    HRESULT result = from->OpenStream(name, nullptr, ReadExclusive, 0, &source);
    if (SUCCEEDED(result)) result = to->CreateStream(name, CreateExclusive, 0, 0, &target);
    STATSTG stat = {};
    // STATFLAG_NONAME means no name string is allocated, so there is nothing to free; only the
    // size is wanted.
    if (SUCCEEDED(result)) result = source->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(result)) result = source->CopyTo(target, stat.cbSize, nullptr, nullptr);
    if (target) target->Release();
    if (source) source->Release();
    return result;
}

HRESULT CopyStorage(IStorage* from, IStorage* to, const wchar_t* name, int depth) {
    IStorage* source = nullptr;
    IStorage* target = nullptr;
    HRESULT result = from->OpenStorage(name, nullptr, ReadExclusive, nullptr, 0, &source);
    if (SUCCEEDED(result)) result = to->CreateStorage(name, CreateExclusive, 0, 0, &target);
    if (SUCCEEDED(result)) result = CopyElements(source, target, depth + 1);
    if (target) target->Release();
    if (source) source->Release();
    return result;
}
}  // namespace

// The ordinal comparison ignores case and only sees names of equal length.
int CompareElementNames(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE);
    return order == CSTR_LESS_THAN ? -1 : order == CSTR_GREATER_THAN ? 1 : 0;
}

std::vector<size_t> BalancedCreationOrder(const std::vector<std::wstring>& names) {
    std::vector<size_t> sorted(names.size());
    std::iota(sorted.begin(), sorted.end(), size_t{0});
    // Sorts indices and leaves names alone, because the caller uses the result to index its own
    // list. Equal names keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](size_t a, size_t b) { return CompareElementNames(names[a], names[b]) < 0; });
    std::vector<size_t> order;
    order.reserve(names.size());
    MiddleFirst(sorted, 0, sorted.size(), order);
    return order;
}

HRESULT CopyElements(IStorage* from, IStorage* to, int depth) {
    // The depth starts at 0 by default, so level 64 is still copied and level 65 is refused.
    if (depth > MaxCopyDepth) return STG_E_DOCFILECORRUPT;
    std::vector<Element> elements;
    HRESULT result = ListElements(from, elements);
    if (FAILED(result)) return result;
    std::vector<std::wstring> names;
    for (const Element& element : elements) names.push_back(element.name);
    for (size_t i : BalancedCreationOrder(names)) {
        const Element& element = elements[i];
        if (element.type == STGTY_STREAM) result = CopyStream(from, to, element.name.c_str());
        else if (element.type == STGTY_STORAGE) result = CopyStorage(from, to, element.name.c_str(), depth);
        if (FAILED(result)) return result;
    }
    return S_OK;
}
}  // namespace kvp
