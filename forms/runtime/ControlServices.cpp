// Services of the control interface besides properties and events: window and object
// lookups, object relations, twips, capture, colours, control flags and error texts.
#include <cstring>
#include "Engine.h"

namespace {

// Answers questions about a control from the records the engine already holds: its form's object
// table, its parent and z position, its window and its flags. Relation lookups scan the form's
// table through the small helpers, while window lookups try the designer's map first and then fall
// back to the owning form. Most entries accept a null object and answer null, zero or nothing
// done. Two pieces of state outlive a call: the screen density, fixed at first use, and the single
// error text that one call stores and another reads back.
struct ScreenDensity {
    int x, y;
};

// The screen's pixels per inch, read once when first needed.
const ScreenDensity& Density() {
    static ScreenDensity density = [] {
        HDC screen = GetDC(nullptr);
        ScreenDensity d = {GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
        ReleaseDC(nullptr, screen);
        // A density of zero or less becomes 96, so the twips conversions never divide by zero.
        if (d.x <= 0) d.x = 96;
        if (d.y <= 0) d.y = 96;
        return d;
    }();
    return density;
}

// There is one slot for the whole module, so a newly set message replaces the last one, whichever
// control set it.
struct ErrorMessage {
    UINT id;
    char text[1025];
} g_errorMessage;

HCTL SiblingAtZ(HCTL object, UINT z) {
    TRForm* form = object->form;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->parent == object->parent && form->objects[i]->zPosition == z) return form->objects[i];
    return nullptr;
}

// Z positions count upwards, so the topmost child is the one whose position equals the parent's
// child count. An object without children gives null.
HCTL ChildAtTop(HCTL object) {
    TRForm* form = object->form;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->parent == object && form->objects[i]->zPosition == object->childCount)
            return form->objects[i];
    return nullptr;
}

int TableIndex(HCTL object) {
    for (int i = 0; i < object->form->objectCount; ++i)
        if (object->form->objects[i] == object) return i;
    return -1;
}

HCTL NextSelected(TRForm* form, int from) {
    for (int i = from; i < form->objectCount; ++i)
        if (IOBJIsSelected(form->objects[i])) return form->objects[i];
    return nullptr;
}

// Callers test this before they read object->parent->childCount, so an object without a parent
// never reaches that read.
bool Alone(HCTL object) { return !object->parent || object->parent->childCount <= 1; }

}  // namespace

extern "C" {

HWND TRGetControlHwnd(HCTL object) { return object ? object->window : nullptr; }

HCTL TRGetHwndControl(HWND window) {
    // A control still being created may not be in the lookup yet, so it is matched by its window
    // next. Only then is the owning form's table searched, and a window of the form that belongs
    // to none of its objects answers the form object.
    if (HCTL object = IDSGNLookup(nullptr, window)) return object;
    HCTL creating = CreatingObject();
    if (creating && creating->window == window) return creating;
    auto* form = static_cast<TRForm*>(IOBJFindOwnerFromWindow(window));
    if (!form) return nullptr;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->window == window) return form->objects[i];
    return FormObject(form);
}

// Codes 0 to 3 are first, last, next and previous in z order, counted from the top. With three
// siblings and the object at position 2, they give positions 3, 1, 1 and 3. An only child is its
// own first and last and has no neighbours.
HCTL TRGetControl(HCTL object, UINT relation) {
    if (!object) return nullptr;
    TRForm* form = object->form;
    bool formObject = ObjectClassIndex(object) == kClassForm;
    switch (relation) {
    case 0: return formObject || Alone(object) ? object : SiblingAtZ(object, object->parent->childCount);
    case 1: return formObject || Alone(object) ? object : SiblingAtZ(object, 1);
    case 2: return formObject || Alone(object) || object->zPosition <= 1 ? nullptr : SiblingAtZ(object, object->zPosition - 1);
    // For the topmost object the position asked for is one past the child count, so the search
    // finds nothing and gives null.
    case 3: return formObject || Alone(object) ? nullptr : SiblingAtZ(object, object->zPosition + 1);
    case 5: return ChildAtTop(object);
    case 4096: return object->container;
    case 4097: return FormObject(form);
    case 4098: return form->objectCount > 1 ? form->objects[1] : nullptr;
    case 4099: {
        int index = TableIndex(object);
        return index >= 0 && index + 1 < form->objectCount ? form->objects[index + 1] : nullptr;
    }
    case 4100: return NextSelected(form, 1);
    // The search starts just after the object's own slot, so repeating the call with each answer
    // walks the selection in table order until null.
    case 4101: return NextSelected(form, TableIndex(object) + 1);
    default: return nullptr;
    }
}

char* TRGetControlName(HCTL object, char* buffer) {
    strcpy(buffer, IOBJGetName(object));
    return buffer;
}

// The data control named by the bound control's DataSource: the data-control module
// lists the data controls (4098 the first of the object's form, 4099 the one after the
// given one); without the module it is looked up by name on the form.
HCTL TRGetDataSourceControl(HCTL object, int* flag) {
    *flag = 1;
    // A negative index means the class does not list standard property 40, so the control has no
    // data source to resolve.
    if (!object || IOBJFindStdProp(object, 40) < 0) return nullptr;
    const char* source = MEMStringOrEmpty(object->dataSource);
    if (!source[0]) return nullptr;
    using GetDataControl = HCTL(WINAPI*)(HCTL, UINT);
    auto next = reinterpret_cast<GetDataControl>(object->form->instanceRecord->dataEntries[kDataGetDataControl]);
    if (!next) return IDSGNFindObjectByName(object->form, source);
    // The walk is bounded by the form's objects, whatever the module answers.
    HCTL candidate = next(object, 4098);
    for (int step = 0; candidate && step <= object->form->objectCount; ++step) {
        if (lstrcmpiA(IOBJGetName(candidate), source) == 0) return candidate;
        candidate = next(candidate, 4099);
    }
    return nullptr;
}

// The division comes first, so the factor is a whole number of twips per pixel: at 96 per inch it
// is 15, and 10 pixels give 150.
int TRXPixelsToTwips(int x) { return (1440 / Density().x) * x; }
int TRYPixelsToTwips(int y) { return (1440 / Density().y) * y; }
// Here the multiplication comes first and the result is cut towards zero: at 96 per inch, 100
// twips are 9600 / 1440, which is 6 pixels.
int TRXTwipsToPixels(int twips) { return twips * Density().x / 1440; }
int TRYTwipsToPixels(int twips) { return twips * Density().y / 1440; }

void TRClientToScreen(HCTL object, POINT* point) {
    if (object && object->window) ClientToScreen(object->window, point);
}

void TRScreenToClient(HCTL object, POINT* point) {
    if (object && object->window) ScreenToClient(object->window, point);
}

void TRInvalidateRect(HCTL object, const RECT* rectangle, BOOL erase) {
    if (!object || !object->window) return;
    if (IsGraphicalClass(object->cls)) IOBJInvalidate(object);
    InvalidateRect(object->window, rectangle, erase);
}

void TRUpdateControl(HCTL object) {
    if (object && object->window) UpdateWindow(object->window);
}

BOOL TRIsControlVisible(HCTL object) { return object && IOBJGetVisible(object); }
BOOL TRIsControlEnabled(HCTL object) { return object && IOBJGetEnabled(object); }

COLORREF TRTranslateColor(HCTL object, COLORREF colour) {
    // With the top bit set, the low byte is a system colour index: 0x8000000F asks for index 15.
    // Without an object, a plain value is also taken as an index, from its low 16 bits.
    if (colour & 0x80000000) return GetSysColor(int(colour & 0xFF));
    return object ? colour : GetSysColor(int(colour & 0xFFFF));
}

void TRPaletteChanged(HCTL object) {
    if (object && object->form == object->form->instanceRecord->currentForm) IOBJInvalidate(FormObject(object->form));
}

// Only bits named in the mask can change, apart from the linked pair 0x04 and 0x08. The return
// value is the whole new flag word, so a mask of 0 simply reads it.
UINT TRSetControlFlags(HCTL object, UINT mask, UINT values) {
    if (!object) return 0;
    UINT& flags = object->controlFlags;
    auto apply = [&](UINT bit) { flags = (values & bit) ? flags | bit : flags & ~bit; };
    if (mask & 0x01) {
        UINT old = flags;
        apply(0x01);
        if ((old ^ flags) & 0x01) TRPaletteChanged(object);
    }
    if (mask & 0x02) apply(0x02);
    // Bits 0x04 and 0x08 exclude each other, and naming either one in the mask clears the other.
    // When both are named and set, 0x08 wins because it is handled last.
    if (mask & 0x04) flags &= ~0x08u, apply(0x04);
    if (mask & 0x08) flags &= ~0x04u, apply(0x08);
    // Bit 0x10 marks a changed value and is frozen while 0x20 is set. The data binding's fetch
    // relies on this: it clears 0x10, holds 0x20 while it sets the property, then drops 0x20, so a
    // fetched value is not stored back as a change.
    if ((mask & 0x10) && !(flags & 0x20)) {
        flags &= ~0x10u;
        TRForm* form = object->form;
        // Values set while the form loads or is being copied, or while a saved surface exists, do
        // not count as changes.
        if ((values & 0x10) && !form->loading && !form->copying && !form->savedSurface) flags |= 0x10;
    }
    // Handled after 0x10, so a call naming both bits judges 0x10 by the old state of 0x20.
    if (mask & 0x20) apply(0x20);
    if (mask & 0x08000000) apply(0x08000000);
    return flags;
}

HCTL TRGetCapture(void) { return IDSGNLookup(nullptr, GetCapture()); }
void TRSetCapture(HCTL object) {
    if (object && object->window) SetCapture(object->window);
}
void TRReleaseCapture(void) { ReleaseCapture(); }

HINSTANCE TRGetHInstance(void) { return GUIGetInstance(); }

char* TRGetAppTitle(char* buffer, UINT size) {
    MEMCopyStringN(buffer, "Application Title Missing???", size);
    return buffer;
}

UINT TRSetErrorMessage(UINT id, const char* text) {
    g_errorMessage.id = id;
    MEMCopyStringN(g_errorMessage.text, text ? text : "", sizeof g_errorMessage.text);
    return id;
}

int TRErrorString(UINT id, char* buffer, UINT size) {
    if (!size) return 0;
    // The stored text is used only for its own id and only when not empty, so setting a null or
    // empty text brings the engine's string for that id back.
    if (id == g_errorMessage.id && g_errorMessage.text[0]) MEMCopyStringN(buffer, g_errorMessage.text, size);
    else LoadEngineString(id, buffer, int(size));
    return int(strlen(buffer));
}

void TRDirtyForm(HCTL object) {
    if (object) IDSGNSetModifyFlag(object->form, TRUE);
}

// Run (2) while the form runs, while its run copy is built, and while it loads to run in
// place (its objects are made as at run time); design (1) otherwise. The run-in-place
// flag outlives the run, so alone it does not make a form that designs again run.
int16_t VBX_GetObjectMode(HCTL object) {
    TRForm* form = object ? object->form : nullptr;
    if (!form) return 1;
    return form->mode == kModeRun || form->copying || (form->runInPlace && form->loading) ? 2 : 1;
}

UINT_PTR TRVBX_Help(HCTL object, int kind, UINT n) {
    if (!object || !object->cls) return 0;
    // Kinds 0 and 1 carry n above the low byte: n = 5 gives 0x501 or 0x502. Kind 2 ignores n, and
    // other kinds send no message.
    WPARAM request = kind == 0 ? n * 256 + 1 : kind == 1 ? n * 256 + 2 : kind == 2 ? 3 : 0;
    if (!request) return 0;
    return UINT_PTR(TRSendControlMsg(object, 0x1022, request, LPARAM(object->cls)));
}

BOOL IOBJIsOwnWindow(HCTL object, HWND window) {
    if (IDSGNLookup(nullptr, window) || IOBJFindOwnerFromWindow(window)) return TRUE;
    TRForm* form = object ? object->form : nullptr;
    // For a window the engine does not know, the host decides through message 87. Without an
    // object there is no form to ask through, so the answer is false.
    return form && TRRaiseMessage(form->instance, form, 87, LPARAM(window), 0, 0) != 0;
}

// The dialog has no owner, so the task windows of the first engine instance are disabled
// around it to keep it modal.
INT_PTR TRDialogBoxParam(HINSTANCE module, const char* dialogTemplate, DLGPROC procedure, LPARAM parameter) {
    TRInstance* first = FirstInstance();
    if (first) TREnableTaskWindows(first->handle, FALSE);
    INT_PTR result = DialogBoxParamA(module, dialogTemplate, nullptr, procedure, parameter);
    // Runs whatever the dialog returned, even -1 for a dialog that could not be created; otherwise
    // the task windows would stay disabled.
    if (first) TREnableTaskWindows(first->handle, TRUE);
    return result;
}

}  // extern "C"
