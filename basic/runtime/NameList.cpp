/*
 * Keeps names in one growing block of back-to-back strings closed by an empty string.
 * CreateNameList sets up the block, AddName writes at its end after MakeRoom has ensured space,
 * and the list is finally freed, detached as a bare buffer or written to a file. Lookup and
 * counting by buffer walk the strings from the start, so they need no NameList and also work on a
 * detached buffer. Growing may move the block, so pointers into it do not outlast the next
 * AddName.
 */
#include "NameList.h"
#include <windows.h>
#include <cstring>
#include "EngineHeap.h"

namespace {

constexpr uint16_t kMinimumGrowth = 16;

// Includes the closing NUL: an empty list uses 1 byte, and adding "abc" makes it 5.
uint16_t Used(const NameList* list) { return static_cast<uint16_t>(list->capacity - list->freeBytes); }

// Grows by the shortfall or by list->growth, whichever is larger. With capacity 17, 16 bytes free
// and 30 needed, 14 are missing, so a growth of 16 gives capacity 33 and 32 free. On failure the
// list is unchanged.
int16_t MakeRoom(NameList* list, uint32_t needed) {
    if (needed <= list->freeBytes) return 0;
    uint32_t missing = needed - list->freeBytes;
    uint32_t grow = missing > list->growth ? missing : list->growth;
    uint32_t capacity = uint32_t(list->capacity) + grow;
    if (capacity > kNameListMaxBytes) return kNameListTooLarge;
    // Kept as an offset because resizing may move the block and leave the old write position
    // dangling.
    uint16_t writeOffset = static_cast<uint16_t>(list->writePosition - list->buffer);
    char* grown = static_cast<char*>(engine::ResizeRecord(list->buffer, capacity + 1));
    if (!grown) return kNameListNoMemory;
    list->buffer = grown;
    list->writePosition = grown + writeOffset;
    list->capacity = static_cast<uint16_t>(capacity);
    list->freeBytes = static_cast<uint16_t>(list->freeBytes + grow);
    return 0;
}

}  // namespace

int16_t CreateNameList(uint16_t capacity, uint16_t flags, ZEL_HEAP heap, uint16_t growth, NameList** out) {
    if (!heap) return kNameListNoHeap;
    if (capacity > kNameListMaxBytes) return kNameListTooLarge;
    // One byte is added for the closing NUL, up to the limit: 100 becomes 101 bytes with 100 free,
    // while 65,512 stays 65,512 with 65,511 free.
    uint32_t bytes = uint32_t(capacity) + 1 < kNameListMaxBytes ? uint32_t(capacity) + 1 : kNameListMaxBytes;
    auto* list = static_cast<NameList*>(ZelAllocMem(heap, sizeof(NameList)));
    char* buffer = list ? static_cast<char*>(ZelAllocMem(heap, bytes + 1)) : nullptr;
    if (!buffer) {
        engine::FreeRecord(list);
        return kNameListNoMemory;
    }
    list->buffer = list->writePosition = buffer;
    list->flags = flags;
    list->capacity = static_cast<uint16_t>(bytes);
    list->freeBytes = static_cast<uint16_t>(bytes - 1);   // the list's own terminating NUL
    list->growth = growth > kMinimumGrowth ? growth : kMinimumGrowth;
    list->heap = heap;
    *out = list;
    return 0;
}

// With no flags, a known name returns its existing index and 0. With kNameListUniqueNames it
// returns that index and kNameListDuplicate. With both flags the name is appended again, and
// kNameListDuplicate is just a notice. kNameListAlwaysAppend alone skips the search.
int16_t AddName(NameList* list, const char* name, uint16_t* index) {
    if (!list || !name) return kNameListEmptyName;
    size_t length = strlen(name);
    if (int16_t status = MakeRoom(list, static_cast<uint32_t>(length + 1))) return status;
    bool appendAlways = (list->flags & kNameListAlwaysAppend) && !(list->flags & kNameListUniqueNames);
    bool duplicate = false;
    uint16_t found = 0;
    if (!appendAlways && list->count && FindNameIndex(list->buffer, name, &found) == 0) {
        duplicate = true;
        if (!(list->flags & kNameListAlwaysAppend)) {
            if (index) *index = found;
            return (list->flags & kNameListUniqueNames) ? kNameListDuplicate : 0;
        }
    }
    // Overwrites the list's closing NUL, and a new one is set after the name. That byte was
    // reserved at creation, so a name costs its length plus 1.
    memcpy(list->writePosition, name, length + 1);
    list->writePosition += length + 1;
    *list->writePosition = 0;
    list->freeBytes = static_cast<uint16_t>(list->freeBytes - (length + 1));
    if (index) *index = list->count;
    ++list->count;
    return duplicate ? kNameListDuplicate : 0;
}

// The index is the position in the list: in "Alpha", "Beta" the name "BETA" is found at 1.
int16_t FindNameIndex(const char* buffer, const char* name, uint16_t* index) {
    if (!name || !*name) return kNameListEmptyName;
    if (!buffer || !*buffer) return kNameListNotFound;
    uint16_t at = 0;
    for (const char* p = buffer; *p; p += strlen(p) + 1, ++at) {
        if (lstrcmpiA(p, name) == 0) {
            if (index) *index = at;
            return 0;
        }
    }
    return kNameListNotFound;
}

// The result points into the buffer and is not a copy. An index equal to the count stops at the
// closing NUL and is not found.
int16_t GetNameAt(const char* buffer, uint16_t index, const char** name) {
    if (!buffer || !*buffer) return kNameListNotFound;
    const char* p = buffer;
    for (uint16_t at = 0; at < index && *p; ++at) p += strlen(p) + 1;
    if (!*p) return kNameListNotFound;
    if (name) *name = p;
    return 0;
}

int16_t GetNameCount(const NameList* list, uint16_t* count) {
    *count = list ? list->count : 0;
    return 0;
}

int16_t CountNames(const char* buffer, uint16_t* count) {
    uint16_t n = 0;
    for (const char* p = buffer; p && *p; p += strlen(p) + 1) ++n;
    *count = n;
    return 0;
}

// Counts the closing NUL: "ab" and "c" take 3 + 2 + 1 = 6 bytes. An empty list has size 1, a null
// buffer 0.
int16_t GetNameListSize(const char* buffer, uint16_t* size) {
    if (!buffer) {
        *size = 0;
        return 0;
    }
    const char* p = buffer;
    while (*p) p += strlen(p) + 1;
    *size = static_cast<uint16_t>(p - buffer + 1);
    return 0;
}

int16_t GetNameListUsed(const NameList* list, uint16_t* used) {
    *used = list ? Used(list) : 0;
    return 0;
}

// The list still owns the buffer it lends out here.
int16_t GetNameListBuffer(const NameList* list, char** buffer, uint16_t* used) {
    *buffer = list ? list->buffer : nullptr;
    *used = list ? Used(list) : 0;
    return 0;
}

void FreeNameList(NameList* list) {
    if (!list) return;
    engine::FreeRecord(list->buffer);
    engine::FreeRecord(list);
}

// Frees the list record alone; the buffer now belongs to the caller, who must free it.
char* DetachNameListBuffer(NameList* list) {
    if (!list) return nullptr;
    char* buffer = list->buffer;
    engine::FreeRecord(list);
    return buffer;
}

// Pads the output with zeros to a multiple of 4: 6 used bytes get 2 more, 8 get none. The list
// must not be null.
int16_t WriteNameList(const NameList* list, void* file, NameListWrite write) {
    uint16_t used = Used(list);
    if (write(file, list->buffer, used) != used) return kNameListShortWrite;
    static const char zeros[4] = {0, 0, 0, 0};
    uint16_t padding = static_cast<uint16_t>((4 - used % 4) % 4);
    if (padding && write(file, zeros, padding) != padding) return kNameListShortWrite;
    return 0;
}
