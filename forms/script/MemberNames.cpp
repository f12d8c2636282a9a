// The member-name table of an engine's script support: the names behind the member
// indexes that member procedures of scripts pass, and the removal of script classes.
#include <cstring>
#include "ScriptBridge.h"

namespace {
constexpr uint16_t kStartCapacity = 128;
}

// A failed allocation isn't reported here: capacity 0 equals count 0, so the first
// MACROAddMemberName tries to allocate the table again.
void APIInitMemberNames(TRMacroEngine* record) {
    record->memberCount = 0;
    record->memberCapacity = kStartCapacity;
    record->memberNames = static_cast<TRMemberName**>(MEMAlloc(record->heap, kStartCapacity * sizeof(TRMemberName*)));
    if (!record->memberNames) record->memberCapacity = 0;
}

// Each entry owns its copied name, so the name goes before the entry that points to it. Pointers
// from APIGetMemberName end here.
void APIFreeMemberNames(TRMacroEngine* record) {
    for (uint16_t i = 0; i < record->memberCount; ++i) {
        MEMFree(record->memberNames[i]->name);
        MEMFree(record->memberNames[i]);
    }
    MEMFree(record->memberNames);
    record->memberNames = nullptr;
    record->memberCount = record->memberCapacity = 0;
}

extern "C" {

// The text stays owned by the table. Growing moves only the array of entry pointers, so a name
// handed out earlier keeps its address.
const char* APIGetMemberName(TRMacroEngine* record, int16_t index) {
    if (!record || index < 0 || index >= record->memberCount) return nullptr;
    return record->memberNames[index]->name;
}

// Appends a name and answers its index, or -1 when the table cannot take it.
int MACROAddMemberName(TRMacroEngine* record, const char* name) {
    // Indexes travel as int16_t, so the count stops at 0x7FFF and the highest index is 0x7FFE.
    // Duplicates aren't searched for: adding a name twice gives two indexes.
    if (!record || !name || record->memberCount == 0x7FFF) return -1;
    if (record->memberCount == record->memberCapacity) {
        // Capacity doubles from 128 up to 16384; the next doubling gives 32768, which still fits
        // uint16_t and is cut to 32767.
        uint16_t grown = uint16_t(record->memberCapacity ? record->memberCapacity * 2 : kStartCapacity);
        if (grown > 0x7FFF) grown = 0x7FFF;
        auto** table = static_cast<TRMemberName**>(record->memberNames
                                                       ? MEMReAlloc(record->memberNames, grown * sizeof(TRMemberName*))
                                                       : MEMAlloc(record->heap, grown * sizeof(TRMemberName*)));
        // Pointer and capacity change only after success, so the record never claims room it
        // lacks.
        if (!table) return -1;
        record->memberNames = table;
        record->memberCapacity = grown;
    }
    auto* entry = static_cast<TRMemberName*>(MEMAlloc(record->heap, sizeof(TRMemberName)));
    size_t length = strlen(name);
    char* copy = static_cast<char*>(MEMAlloc(record->heap, UINT(length + 1)));
    // Either allocation may have failed alone, so both are released; the count hasn't moved and no
    // index is used up.
    if (!entry || !copy) {
        MEMFree(entry);
        MEMFree(copy);
        return -1;
    }
    memcpy(copy, name, length + 1);
    entry->name = copy;
    record->memberNames[record->memberCount] = entry;
    return record->memberCount++;
}

int APIUnregisterClass(TRMacroEngine* record, const char* scriptClassName) {
    return record ? ZelUnregisterType(record->basic, scriptClassName) : 0;
}

}  // extern "C"
