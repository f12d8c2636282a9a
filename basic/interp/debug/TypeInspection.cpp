// Record types of a module for a debugging host: ZelBeginEnumType / ZelGetNextType /
// ZelEndEnumType, ZelFindType, ZelGetTypeInfo and ZelGetTypeMembers. The instance has
// no record types of its own (hosts register classes, not records), so source 8 adds
// none.
//
// Type records as loaded: kind byte at +0; a record (kind 0) has its member count at
// +14, its flag word at +16 and {u32 type, u16 offset, u16 size} members from +20; an
// abstract data type (kind 2) its member count at +24 and members from +28. Behind the
// members: the type's name, then each member's name, each ended by a NUL.
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "Machine.h"
#include "EnumerationHandle.h"
#include "ThreadFrames.h"

namespace {

constexpr int16_t kErrTypeInfoSize = -1074;
constexpr int16_t kErrMemberBufferSize = -1073;
constexpr int16_t kErrBadTypeFlags = -1055;
constexpr int16_t kErrNoSuchType = -1075;
constexpr int16_t kErrNullPointer = -1021;
constexpr uint16_t kSourceModule = 4, kSourceInstance = 8;
constexpr uint8_t kKindRecord = 0, kKindAdt = 2;

// A decoded copy of one type record. It owns its strings, so it stays valid apart from the
// record's bytes.
struct TypeView {
    uint8_t kind = 0;
    // The record's raw flag word, 0 for an abstract data type; Describe translates it for the
    // host.
    uint16_t flags = 0;
    std::string name;
    struct Member { std::string name; uint32_t type; uint16_t offset; };
    std::vector<Member> members;
};

// Reads a little-endian word: bytes 34 12 (hex) give 0x1234. There is no bounds check, so the
// caller must know that at + 1 lies inside the record.
uint16_t U16(const std::vector<uint8_t>& r, size_t at) { return static_cast<uint16_t>(r[at] | r[at + 1] << 8); }

// Reads the next NUL-ended name at `*at`; false when the record ends first.
bool NextName(const std::vector<uint8_t>& r, size_t* at, std::string* out) {
    // The search is bounded by the record's size, so a name without its NUL is refused rather than
    // read past the end. On success *at moves behind the NUL, ready for the next name.
    const void* end = *at < r.size() ? memchr(r.data() + *at, 0, r.size() - *at) : nullptr;
    if (!end) return false;
    size_t length = static_cast<const uint8_t*>(end) - (r.data() + *at);
    out->assign(reinterpret_cast<const char*>(r.data() + *at), length);
    *at += length + 1;
    return true;
}

// The record or abstract data type at `index` of the module's type table; false for
// any other kind, an index outside the table or a damaged record.
bool ReadType(const image::ModuleImage& m, int32_t index, TypeView* out) {
    // Hosts pass signed indexes, so a negative one is refused before the cast to size_t would make
    // it huge.
    if (index < 0 || size_t(index) >= m.typeRecords.size()) return false;
    const std::vector<uint8_t>& r = m.typeRecords[index];
    if (r.empty() || (r[0] != kKindRecord && r[0] != kKindAdt)) return false;
    bool record = r[0] == kKindRecord;
    size_t first = record ? 20 : 28;
    // The fixed part must be present before the member count inside it can be read.
    if (r.size() < first) return false;
    uint16_t count = U16(r, record ? 14 : 24);
    // Each member takes 8 bytes: with 3 members the names start at 20 + 24 = 44 in a record and at
    // 28 + 24 = 52 in an abstract data type.
    size_t names = first + 8u * count;
    // This one test covers all the member reads in the loop below; the names are checked one by
    // one by NextName.
    if (names > r.size()) return false;
    out->kind = r[0];
    out->flags = record ? U16(r, 16) : 0;
    if (!NextName(r, &names, &out->name)) return false;
    // Callers reuse one view for many types, so the old member list is cut or grown to this count.
    // After a false return the view may be half filled and must not be used.
    out->members.resize(count);
    for (uint16_t i = 0; i < count; ++i) {
        size_t at = first + 8u * i;
        auto& member = out->members[i];
        // The 32-bit type is put together from two words, low word first. The member's size word
        // at +6 is not taken over.
        member.type = U16(r, at) | static_cast<uint32_t>(U16(r, at + 2)) << 16;
        member.offset = U16(r, at + 4);
        if (!NextName(r, &names, &member.name)) return false;
    }
    return true;
}

// Fills the host's structure from a decoded view; module and index are passed in because the view
// does not know where it came from.
void Describe(const TypeView& type, uint32_t module, uint16_t index, ZEL_TYPE_INFO* info) {
    inspection::CopyName(info->typeName, sizeof info->typeName, type.name.c_str());
    info->module = module;
    info->typeIndex = index;
    info->memberCount = static_cast<uint16_t>(type.members.size());
    info->source = kSourceModule;
    if (type.kind == kKindAdt) {
        info->flags = 1;
    } else {
        // Bit 0 stays, while bits 1 and 2 change places: a flag word of 3 becomes 1 | 4 = 5, and 4
        // becomes 2.
        info->flags = static_cast<uint16_t>(((type.flags & 1) ? 1 : 0) | ((type.flags & 2) ? 4 : 0) |
                                            ((type.flags & 4) ? 2 : 0));
    }
}

// The module whose types a call with `source` reads (null for the instance's, which
// has none): -1055 for another source, -1053 for a module not loaded.
int16_t ModuleOfSource(ZEL_INSTANCE handle, uint32_t module, uint16_t source, bool moduleAlias, LoadedModule** out) {
    *out = nullptr;
    zelInstance* instance = InstanceOf(handle);
    if (!instance) return kErrBadModuleHandle;
    // The source is compared as a whole value, not as a mask, so 4 | 8 is refused. Only the member
    // functions pass moduleAlias and so also accept 1 for the module.
    bool fromModule = source == kSourceModule || (moduleAlias && source == 1);
    if (!fromModule && source != kSourceInstance) return kErrBadTypeFlags;
    // Success with *out still null: callers must test the module as well as the status, and they
    // answer kErrNoSuchType.
    if (!fromModule) return 0;
    *out = modules::ByHandle(instance, module);
    return *out ? 0 : kErrBadModuleHandle;
}

// Keeps the table indexes found at the start, not the types themselves; each step decodes its
// record again.
struct TypeEnumeration {
    static constexpr uint32_t kSignature = 0x54595045;   // "TYPE"
    uint32_t signature = kSignature;
    ZEL_INSTANCE instance = nullptr;
    uint32_t module = 0;
    std::vector<uint16_t> indexes;
    size_t next = 0;
};


}  // namespace

extern "C" {

ZEL_STATUS ZelBeginEnumType(ZEL_INSTANCE instance, uint32_t module, uint16_t sources, void** out) {
    if (!out) return kErrNullPointer;
    if (!InstanceOf(instance)) return kErrBadModuleHandle;
    auto* state = new (std::nothrow) TypeEnumeration;
    if (!state) return 7;
    state->instance = instance;
    state->module = module;
    // Here sources is a mask, unlike in the other calls. Without the module bit the enumeration is
    // still created, but it is empty and completes on the first step.
    if (sources & kSourceModule) {
        LoadedModule* m = modules::ByHandle(InstanceOf(instance), module);
        if (!m) {
            // The host gets no handle on this path, so the state has to be freed here.
            delete state;
            return kErrBadModuleHandle;
        }
        TypeView type;
        // Abstract data types and records that cannot be decoded are skipped, so the indexes
        // delivered may have gaps.
        for (size_t i = 0; i < m->image.typeRecords.size(); ++i)
            if (ReadType(m->image, static_cast<int32_t>(i), &type) && type.kind == kKindRecord)
                state->indexes.push_back(static_cast<uint16_t>(i));
    }
    *out = state;
    return 0;
}

ZEL_STATUS ZelGetNextType(void* handle, ZEL_TYPE_INFO* info, uint16_t size) {
    static_assert(sizeof(ZEL_TYPE_INFO) == 53, "the size hosts pass and the engine checks");
    TypeEnumeration* state = inspection::EnumerationOf<TypeEnumeration>(handle);
    if (!state) return kErrBadModuleHandle;
    if (size != sizeof(ZEL_TYPE_INFO) || !info) return kErrTypeInfoSize;
    if (state->next >= state->indexes.size()) return kErrEnumerationCompleted;
    // The module is looked up by handle again, since it may have been unloaded between two calls.
    LoadedModule* m = modules::ByHandle(InstanceOf(state->instance), state->module);
    TypeView type;
    uint16_t index = state->indexes[state->next];
    if (!m || !ReadType(m->image, index, &type)) return kErrBadModuleHandle;
    Describe(type, state->module, index, info);
    // Advances only after info is filled; a failed call leaves the position where it was.
    state->next++;
    return 0;
}

ZEL_STATUS ZelEndEnumType(void* handle) {
    return inspection::EndEnumeration<TypeEnumeration>(handle, kErrBadModuleHandle);
}

ZEL_STATUS ZelFindType(ZEL_INSTANCE instance, uint32_t module, uint16_t source, const char* name, uint16_t* index) {
    LoadedModule* m = nullptr;
    if (int16_t status = ModuleOfSource(instance, module, source, false, &m)) return status;
    if (!m || !name) return kErrNoSuchType;
    TypeView type;
    // A linear search that decodes each type in turn; if two records share a name, the lower index
    // wins.
    for (size_t i = 0; i < m->image.typeRecords.size(); ++i) {
        if (!ReadType(m->image, static_cast<int32_t>(i), &type) || type.kind != kKindRecord) continue;
        if (_stricmp(type.name.c_str(), name) != 0) continue;
        // A null index is allowed and makes the call a plain test for existence.
        if (index) *index = static_cast<uint16_t>(i);
        return 0;
    }
    return kErrNoSuchType;
}

ZEL_STATUS ZelGetTypeInfo(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index, ZEL_TYPE_INFO* info,
                          uint16_t size) {
    if (size != sizeof(ZEL_TYPE_INFO) || !info) return kErrTypeInfoSize;
    LoadedModule* m = nullptr;
    if (int16_t status = ModuleOfSource(instance, module, source, false, &m)) return status;
    TypeView type;
    // ReadType accepts both kinds, so an abstract data type can be described by its index although
    // ZelFindType finds only records.
    if (!m || !ReadType(m->image, index, &type)) return kErrNoSuchType;
    Describe(type, module, static_cast<uint16_t>(index), info);
    return 0;
}

ZEL_STATUS ZelGetTypeMembers(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index,
                             ZEL_MEMBER_INFO* buffer, int16_t size) {
    static_assert(sizeof(ZEL_MEMBER_INFO) == 47, "the size hosts pass and the engine checks");
    LoadedModule* m = nullptr;
    if (int16_t status = ModuleOfSource(instance, module, source, true, &m)) return status;
    TypeView type;
    if (!m || !ReadType(m->image, index, &type)) return kErrNoSuchType;
    // At 47 bytes per entry, 3 members need 141 bytes.
    int32_t needed = static_cast<int32_t>(type.members.size() * sizeof(ZEL_MEMBER_INFO));
    // A record's buffer may be larger than needed, but for an abstract data type the size must
    // match exactly.
    bool fits = type.kind == kKindRecord ? size >= needed : size == needed;
    // A type without members needs no buffer, so null passes in that case.
    if (!fits || (needed > 0 && !buffer)) return kErrMemberBufferSize;
    for (size_t i = 0; i < type.members.size(); ++i) {
        ZEL_MEMBER_INFO& out = buffer[i];
        inspection::CopyName(out.memberName, sizeof out.memberName, type.members[i].name.c_str());
        out.dataType = type.members[i].type;
        out.offset = type.members[i].offset;
    }
    return 0;
}

ZEL_STATUS ZelFindMember(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index, const char* name,
                         uint16_t* member) {
    LoadedModule* m = nullptr;
    if (int16_t status = ModuleOfSource(instance, module, source, true, &m)) return status;
    TypeView type;
    if (!m || !ReadType(m->image, index, &type)) return kErrNoSuchType;
    // A null name skips the loop and ends as not found. The member number returned is the position
    // in declaration order of the type's member list, the same order ZelGetTypeMembers uses.
    for (size_t i = 0; name && i < type.members.size(); ++i)
        if (lstrcmpiA(type.members[i].name.c_str(), name) == 0) {
            if (member) *member = static_cast<uint16_t>(i);
            return 0;
        }
    // The type exists but has no such member; kErrNoSuchType is kept for a type that cannot be
    // read.
    return 1;
}

}  // extern "C"
