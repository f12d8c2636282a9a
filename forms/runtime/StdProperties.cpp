// The standard properties of TRStdProperties, served on the object record: BASEGet reads
// them, BASEPreSet stores colours before the control sees the change, BASEPostSet (run by
// the default control procedure for 0x1005) writes the rest.
#include "Engine.h"
#include "FontSize.h"

namespace {

// The block records the heap it came from, so whoever receives the text can free it with
// TRDestroyHsz without knowing the object.
LPARAM NewText(HCTL object, const char* text) { return LPARAM(TRCreateHsz(object->heap, text)); }
// Values being set arrive as plain character pointers, not as the string handles BASEGet gives
// out. Null becomes "", so the setters below get a real string.
const char* Text(LPARAM value) { return value ? reinterpret_cast<const char*>(value) : ""; }

// Standard number -> font style bit of FontBold, FontItalic, FontStrikeThru, FontUnderLine.
UINT FontBit(int n) {
    // The bits do not rise with the standard numbers: 16 gives 0x08 and 17 gives 0x04.
    switch (n) {
    case 14: return 0x01;
    case 15: return 0x02;
    case 16: return 0x08;
    case 17: return 0x04;
    default: return 0;
    }
}

// Starts from the present rectangle and changes one measure of it. A new left or top moves the
// opposite edge along, so the size stays: edges 10 and 110 with a new left of 30 become 30 and
// 130. A new width or height keeps the top left corner.
void Reposition(HCTL object, int n, int value) {
    RECT r;
    IOBJGetPosition(object, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    switch (n) {
    case 5: case 36: r.left = value, r.right = value + width; break;
    case 6: case 37: r.top = value, r.bottom = value + height; break;
    case 7: r.right = r.left + value; break;
    case 8: r.bottom = r.top + value; break;
    default: return;
    }
    // For an aligned object directly on the form only the size is taken over, and
    // IOBJRealignObjects then lays out that side again. A new left or top leaves the size as it
    // was, so it brings about no more than the realignment.
    if (object->align && object->parent == FormObject(object->form)) {
        object->rect.right = object->rect.left + (r.right - r.left);
        object->rect.bottom = object->rect.top + (r.bottom - r.top);
        IOBJRealignObjects(object->form, object->align);
        return;
    }
    IOBJSetPosition(object, &r);
}

// Names change at design time only. The host is asked first with message 27, and any answer but 0
// keeps the old name; callback 415 follows once the new name is in place. The characters of the
// name are not checked here, that is the work of TRCheckObjectName.
void Rename(HCTL object, const char* name) {
    if (object->form->mode == kModeRun) return;
    if (TRRaiseMessage(object->form->instance, object->form, 27, LPARAM(object), LPARAM(name), 0)) return;
    IOBJSetName(object, name);
    TRInternalCallback(object->form->instance, object->form, 415, LPARAM(object));
}

}  // namespace

extern "C" {

// The index counts in the class's own property list and is turned into the standard number before
// the switch. The result is 0 even for a number without a case, and then *value is left untouched,
// so the caller must not take 0 as a sign that a value was written.
int BASEGet(HCTL object, UINT index, LPARAM* value) {
    if (ObjectClassIndex(object) == kClassForm) return FORMGetProperty(object, index, value);
    int n = IOBJGetStdPropNumber(object, index);
    RECT r;
    IOBJGetPosition(object, &r);
    switch (n) {
    case 0: *value = NewText(object, IOBJGetName(object)); break;
    case 1: *value = 0; break;
    // Menu bars and menu items answer with the form's surface instead of object->window.
    case 2:
        *value = LPARAM(ObjectClassIndex(object) == kClassMenuBar || ObjectClassIndex(object) == kClassMenuItem
                            ? object->form->surface
                            : object->window);
        break;
    case 3: *value = LPARAM(IOBJGetBackColor(object)); break;
    case 4: *value = LPARAM(IOBJGetForeColor(object)); break;
    // Positions and sizes are cut to a signed 16-bit integer, so an edge at 40000 reads as -25536.
    case 5: case 36: *value = int16_t(r.left); break;
    case 6: case 37: *value = int16_t(r.top); break;
    case 7: *value = int16_t(r.right - r.left); break;
    case 8: *value = int16_t(r.bottom - r.top); break;
    case 9: *value = IOBJGetEnabled(object); break;
    case 10: *value = IOBJGetVisible(object); break;
    case 11: *value = LPARAM(object->mousePointer); break;
    case 12: case 27: *value = NewText(object, IOBJGetText(object)); break;
    case 13: *value = NewText(object, IOBJGetFontName(object)); break;
    case 14: case 15: case 16: case 17: *value = IOBJGetFontStyle(object, FontBit(n)); break;
    case 18: *value = LPARAM(IOBJGetFontSize(object)); break;
    case 19: *value = IOBJGetTabIndex(object); break;
    // This is the form object even when object->parent is another object.
    case 20: *value = LPARAM(FormObject(object->form)); break;
    case 21: *value = IOBJGetDragMode(object); break;
    case 22: *value = LPARAM(object->dragCursor); break;
    case 44: *value = LPARAM(object->dragOverCursor); break;
    // The three BorderStyle entries of the standard table differ in their choices but share this
    // one field.
    case 23: case 28: case 43: *value = object->borderStyle; break;
    case 24: *value = IOBJGetTabStop(object); break;
    case 25: *value = NewText(object, IOBJGetTag(object)); break;
    case 31: *value = LPARAM(IOBJGetHelpId(object)); break;
    case 38: *value = IOBJGetAlign(object); break;
    case 40: *value = NewText(object, MEMStringOrEmpty(object->dataSource)); break;
    case 41: *value = NewText(object, MEMStringOrEmpty(object->dataField)); break;
    // A set bit reads as -1, not 1. BASEPostSet tests the low word, so writing that -1 back sets
    // the bit again.
    case 42: *value = (object->controlFlags & 0x20) ? -1 : 0; break;
    default: break;  // left to the control procedure
    }
    return 0;
}

// BASEPostSet has no case for 3 or 4, so the colours are stored here or not at all by this pair.
// The value is passed on with its top bit, which marks a system colour whose index is in the low
// byte, as the surface's Paint reads it.
int BASEPreSet(HCTL object, UINT index, LPARAM value) {
    int n = IOBJGetStdPropNumber(object, index);
    if (n == 3) IOBJSetBackColor(object, COLORREF(value));
    if (n == 4) IOBJSetForeColor(object, COLORREF(value));
    return 0;
}

// Values are stored without a range check; TRCheckPropertyValue is the place for that. Index, hwnd
// and Parent (1, 2 and 20) have no case, so a write to them changes nothing here.
int BASEPostSet(HCTL object, UINT index, LPARAM value) {
    int n = IOBJGetStdPropNumber(object, index);
    switch (n) {
    case 0: Rename(object, Text(value)); break;
    // Only the low 16 bits count, read as signed: 65535 moves the object to -1.
    case 5: case 36: case 6: case 37: case 7: case 8: Reposition(object, n, int16_t(value)); break;
    // The on/off properties look at the low byte alone, so 0x100 counts as off. DataChanged below
    // tests the whole low word, and there 0x100 counts as on.
    case 9: IOBJSetEnabled(object, (value & 0xFF) != 0); break;
    case 10: IOBJSetVisible(object, (value & 0xFF) != 0); break;
    case 11:
        // The new cursor must be stored before IOBJChangeCursor runs, so that the object already
        // holds it. At design time it is only stored.
        ReplaceCursor(&object->mousePointer, value);
        if (object->form->mode == kModeRun) IOBJChangeCursor(object);
        break;
    case 12: case 27: IOBJSetText(object, Text(value)); break;
    case 13: IOBJSetFontName(object, Text(value)); break;
    case 14: case 15: case 16: case 17: IOBJSetFontStyle(object, (value & 0xFF) != 0, FontBit(n)); break;
    case 18: IOBJSetFontSize(object, UINT(value) & kFontSizeMask); break;
    case 19: IOBJSetTabIndex(object, int16_t(value)); break;
    case 21: IOBJSetDragMode(object, int(value & 0xFF)); break;
    case 22: ReplaceCursor(&object->dragCursor, value); break;
    // The object keeps its DragOverCursor as it keeps its DragIcon: a drag over it shows it.
    case 44: ReplaceCursor(&object->dragOverCursor, value); break;
    case 23: case 28: case 43: IOBJSetBorderStyle(object, int(value & 0xFF)); break;
    case 24: IOBJSetTabStop(object, (value & 0xFF) != 0); break;
    case 25: IOBJSetTag(object, Text(value)); break;
    case 31: IOBJSetHelpId(object, UINT(value)); break;
    case 38: IOBJSetAlign(object, int(value & 0xFF)); break;
    case 40: FormStringReplace(object->form, &object->dataSource, Text(value)); break;
    case 41: FormStringReplace(object->form, &object->dataField, Text(value)); break;
    case 42: TRSetControlFlags(object, 0x20, (value & 0xFFFF) ? 0x20 : 0); break;
    default: break;  // left to the control procedure
    }
    return 0;
}

}  // extern "C"
