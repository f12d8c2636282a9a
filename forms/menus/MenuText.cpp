// The menu in a form's text listing. Entries are no objects, so each is listed as a block
// of its own inside the menu object's block, named by its id (the index its properties
// take), with the properties whose values differ from a new entry's; children follow in
// their parent's block, in menu order.
#include <cstdio>
#include <cstring>
#include "FormRecords.h"
#include "Menu.h"
#include "PropertyStore.h"
#include "TextListing.h"

namespace {

// A new entry's help string is one blank: no line for it.
bool IsDefaultText(UINT property, const char* text) {
    return !text[0] || (property == kHelpString && strcmp(text, " ") == 0);
}

void WriteEntryProperties(FILE* stream, HCTL menuObject, const TRMenuEntry* e) {
    for (UINT i = 0; i < IOBJNumProps(menuObject); ++i) {
        const PROPINFO* info = IOBJGetProperty(menuObject, i);
        // The id names the block; it reads back only for the designer's current entry.
        if (!info || !info->name || !(info->flags & kPropSaveData) || i == kId) continue;
        TRArrayValue data = {0, 1, 2, e->id};
        MENUGet(menuObject, i, &data);
        UINT type = PROPDataType(info);
        char value[2 * kCaptionLimit] = "";
        if (type == TRDATA_HSZ || type == TRDATA_HLSTR) {
            auto text = reinterpret_cast<TRHSZ>(data.value);
            MEMCopyStringN(value, text ? TRDerefHsz(text) : "", sizeof value);
            if (text) TRDestroyHsz(text);
            if (IsDefaultText(i, value)) continue;
        } else {
            if (data.value == 0) continue;
            snprintf(value, sizeof value, "%ld", long(data.value));
        }
        IDSGNWritePropertyLine(stream, info, value, data.value);
    }
}

void WriteEntry(FILE* stream, HCTL menuObject, const TRMenuEntry* e, int depth) {
    int indent = 4 + 2 * depth;
    fprintf(stream, "%*sBegin MenuItem  %d\n", indent, "", e->id);
    WriteEntryProperties(stream, menuObject, e);
    // The reader checks nesting when it reads a menu; the listing follows the same bound.
    if (depth < kMaxMenuDepth)
        for (uint16_t i = 0; i < e->childCount; ++i) WriteEntry(stream, menuObject, e->children[i], depth + 1);
    fprintf(stream, "%*sEnd\n", indent, "");
}

}  // namespace

void IMENUWriteText(FILE* stream, TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || !form->menuBar) return;
    for (uint16_t i = 0; i < menu->count; ++i) WriteEntry(stream, form->menuBar, menu->entries[i], 0);
}
