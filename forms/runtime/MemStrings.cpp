// Zero-terminated strings on the MEM heaps.
#include <cstring>
#include "Engine.h"

extern "C" {

char* MEMAllocString(UINT_PTR heap, uint16_t length) { return static_cast<char*>(MEMAlloc(heap, UINT(length) + 1)); }

void MEMFreeString(char* string) { MEMFree(string); }

const char* MEMStringOrEmpty(const char* string) { return string ? string : ""; }

// A failed resize keeps the old text: nothing is copied into a block that is not there.
int MEMReplaceString(char** field, const char* text) {
    if (*field == text) return 0;
    if (!text) text = "";
    size_t length = strlen(text);
    char* block = *field ? static_cast<char*>(MEMReAlloc(*field, UINT(length + 1)))
                         : static_cast<char*>(MEMAlloc(0, UINT(length + 1)));
    if (!block) return -1;
    memcpy(block, text, length + 1);
    *field = block;
    return 0;
}

void MEMCopyStringN(char* destination, const char* source, UINT size) {
    if (size == 0 || !destination) return;
    lstrcpynA(destination, source ? source : "", int(size));
}

}  // extern "C"
