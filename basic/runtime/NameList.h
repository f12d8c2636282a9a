// Name lists: NUL-terminated names back to back, ended by an empty name; a name's
// number is its position. Names are found without regard to case.
#pragma once
#include <cstdint>
#include "kvvb.h"

enum : int16_t {
    kNameListNoHeap = -102,
    kNameListNoMemory = -103,
    kNameListTooLarge = -106,
    kNameListDuplicate = -120,
    kNameListNotFound = -130,
    kNameListEmptyName = -131,
    kNameListShortWrite = -160,
};

enum : uint16_t {
    kNameListAlwaysAppend = 1,
    kNameListUniqueNames = 2,
};

constexpr uint32_t kNameListMaxBytes = 65512;

struct NameList {
    char* buffer;
    uint16_t flags;
    uint16_t count;
    char* writePosition;   // the list's terminating NUL
    uint16_t capacity;
    uint16_t freeBytes;
    uint16_t growth;
    ZEL_HEAP heap;
};

using NameListWrite = uint32_t (*)(void* file, const void* bytes, uint32_t count);

int16_t CreateNameList(uint16_t capacity, uint16_t flags, ZEL_HEAP heap, uint16_t growth, NameList** out);
int16_t AddName(NameList* list, const char* name, uint16_t* index);
int16_t FindNameIndex(const char* buffer, const char* name, uint16_t* index);
int16_t GetNameAt(const char* buffer, uint16_t index, const char** name);
int16_t GetNameCount(const NameList* list, uint16_t* count);
int16_t CountNames(const char* buffer, uint16_t* count);
int16_t GetNameListSize(const char* buffer, uint16_t* size);
int16_t GetNameListUsed(const NameList* list, uint16_t* used);
int16_t GetNameListBuffer(const NameList* list, char** buffer, uint16_t* used);
void FreeNameList(NameList* list);
char* DetachNameListBuffer(NameList* list);
int16_t WriteNameList(const NameList* list, void* file, NameListWrite write);

// How the six string comparisons of the operator table compare: 1 binary, 2 text.
void SetStringCompareMode(int16_t mode);

struct StringCompareRow {
    uint16_t opcode;
    int16_t (*fold)(const char* a, const char* b);   // -1 true, 0 false
};
enum StringComparison { kCompareNE, kCompareEQ, kCompareLT, kCompareLE, kCompareGT, kCompareGE, kStringComparisons };
const StringCompareRow& GetStringCompareRow(StringComparison which);
int16_t GetStringCompareMode();
