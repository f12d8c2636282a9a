// The run-time dispatch description of a hosted component: an OLE type description made
// with CreateDispTypeInfo from the component's description (attributes as properties,
// methods as methods, DISPIDs from 1000 in description order) and a map from DISPID to
// the member.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <vector>
#include "kv/CompDesc.h"

class ProjectCache;

namespace kvole {

inline constexpr DISPID FirstMemberDispid = 1000;

struct DispidMapEntry {
    enum Kind : int32_t { Method = 0, Attribute = 1 };
    int32_t kind;
    int32_t memberIndex;    // the attribute's or method's index in the description
    int32_t firstRecord;    // a writable attribute's put record; its get record follows
    int32_t typeCode;       // the attribute's, or the method result's scalar code (None otherwise)
};

class ComponentTypeInfo {
public:
    ComponentTypeInfo(ProjectCache* environment, CompDesc* description);
    ~ComponentTypeInfo();
    ComponentTypeInfo(const ComponentTypeInfo&) = delete;
    ComponentTypeInfo& operator=(const ComponentTypeInfo&) = delete;

    KvStatus Build();

    CompDesc* Description() const { return description_; }
    // The type description with one reference added, or null before a build.
    ITypeInfo* TypeInfo() const;
    int32_t MapCount() const { return static_cast<int32_t>(map_.size()); }
    // The entry of a DISPID, or null outside 1000 .. 999 + MapCount().
    const DispidMapEntry* Entry(DISPID dispid) const;
    const METHODDATA& Record(int32_t index) const { return records_[static_cast<size_t>(index)]; }
    int32_t RecordCount() const { return static_cast<int32_t>(records_.size()); }

private:
    KvStatus AddAttribute(int16_t index);
    KvStatus AddMethod(int16_t index);
    METHODDATA* NewRecord(const char* name, WORD flags, VARTYPE result);

    ProjectCache* environment_;
    CompDesc* description_;
    ITypeInfo* typeInfo_ = nullptr;
    std::vector<METHODDATA> records_;
    std::vector<DispidMapEntry> map_;
};

}
