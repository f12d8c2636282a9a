// A compound file laid out in one pass from a tree of storages and streams held in
// memory: header, streams, the mini stream, the allocation tables and the directory,
// with every storage's children in a balanced red-black tree. Building the same file
// through the platform's storage objects costs a scan of the whole directory for every
// element created, which grows with the square of the project's size; this costs time
// in proportion to the file.
#pragma once
#include <objbase.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvp {
struct CompoundNode {
    std::wstring name;
    bool isStorage = false;
    CLSID classId = {};
    std::vector<uint8_t> data;                            // a stream's bytes
    std::vector<std::unique_ptr<CompoundNode>> children;  // a storage's elements
    std::map<std::wstring, CompoundNode*> byName;         // the children by upper-case name
};

// The longest element name the format holds (in UTF-16 units, without the NUL).
inline constexpr size_t MaxCompoundName = 31;

// The file's bytes for a root storage and its tree (version 3, 512-byte sectors).
// E_OUTOFMEMORY, or STG_E_MEDIUMFULL for a file beyond 2 GB.
HRESULT WriteCompoundFile(const CompoundNode& root, std::vector<uint8_t>* out);

// Element names compare as the format orders them: shorter first, then by their
// upper-case characters.
int CompareCompoundNames(const std::wstring& a, const std::wstring& b);
// The upper-case form under which names are the same element.
std::wstring CompoundNameKey(const std::wstring& name);
}
