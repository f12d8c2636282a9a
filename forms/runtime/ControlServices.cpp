// Services of the control interface that control modules call besides properties and
// events: window and object lookups, relations between objects, repainting, control
// flags, zero-terminated string handles and the screen-font lists.
#include <cstring>
#include "Engine.h"
#include "kvservices.h"

namespace {

// The object of a form's table with the given parent and z position.
IObject* SiblingAt(IObject* parent, int z) {
    if (!parent || z < 1) return nullptr;
    TRForm* form = parent->form;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->parent == parent && form->objects[i]->zPosition == z) return form->objects[i];
    return nullptr;
}

IObject* NextInTable(IObject* object, bool selectedOnly) {
    TRForm* form = object->form;
    bool after = false;
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* candidate = form->objects[i];
        if (after && (!selectedOnly || (candidate->flags & OBJ_SELECTED))) return candidate;
        if (candidate == object) after = true;
    }
    return nullptr;
}

IObject* FirstSelected(TRForm* form) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) return form->objects[i];
    return nullptr;
}

IObject* SiblingRelation(IObject* object, UINT relation) {
    IObject* parent = object->parent;
    bool alone = !parent || parent->childCount <= 1;
    switch (relation) {
    case 0: return alone ? object : SiblingAt(parent, parent->childCount);
    case 1: return alone ? object : SiblingAt(parent, 1);
    case 2: return alone ? nullptr : SiblingAt(parent, object->zPosition - 1);
    case 3: return alone ? nullptr : SiblingAt(parent, object->zPosition + 1);
    default: return nullptr;
    }
}

// A heap block {heap, text}: the handle is the block's address.
struct HszBlock {
    HANDLE heap;
    char text[1];
};

HANDLE g_stringHeap = nullptr;

HANDLE StringHeap() {
    if (g_stringHeap) return g_stringHeap;
    g_stringHeap = HeapCreate(0, 16000, 0);
    if (!g_stringHeap) DebugOutput(0x4000, "\n_createStringHSZ() Heap Creation Failure!\n");
    else DebugOutput(0x4000, "\n_createStringHSZ() created heap 0x%8.8lx\n", g_stringHeap);
    return g_stringHeap;
}

int CALLBACK AddFontName(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM target) {
    auto* list = reinterpret_cast<std::pair<HWND, UINT>*>(target);
    if (font->lfFaceName[0] != '@') SendMessageA(list->first, list->second, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    return 1;
}

void FillFonts(HCTL object, UINT addMessage) {
    HWND window = TRGetControlHwnd(object);
    if (!window) return;
    std::pair<HWND, UINT> target{window, addMessage};
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesA(screen, nullptr, AddFontName, reinterpret_cast<LPARAM>(&target));
    ReleaseDC(nullptr, screen);
}

}  // namespace

extern "C" {

HWND TRGetControlHwnd(HCTL object) { return object ? object->window : nullptr; }

HCTL TRGetHwndControl(HWND window) {
    if (!window) return nullptr;
    if (IObject* object = IDSGNLookup(nullptr, window)) return object;
    if (CreatingObject() && CreatingObject()->window == window) return CreatingObject();
    auto* form = static_cast<TRForm*>(IOBJFindOwnerFromWindow(window));
    if (!form) return nullptr;
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i]->window == window) return form->objects[i];
    return FormObject(form);
}

HCTL TRGetControl(HCTL object, UINT relation) {
    if (!object || !object->form) return nullptr;
    TRForm* form = object->form;
    switch (relation) {
    case 5: return SiblingAt(object, object->childCount);
    case 0x1000: return object->container;
    case 0x1001: return FormObject(form);
    case 0x1002: return form->objectCount > 1 ? form->objects[1] : nullptr;
    case 0x1003: return NextInTable(object, false);
    case 0x1004: return FirstSelected(form);
    case 0x1005: return NextInTable(object, true);
    default: return ObjectClassIndex(object) == kClassForm ? (relation <= 1 ? object : nullptr)
                                                           : SiblingRelation(object, relation);
    }
}

void TRInvalidateRect(HCTL object, const RECT* rectangle, BOOL erase) {
    if (!object || !object->window) return;
    if (IsGraphicalClass(object->cls)) IOBJInvalidate(object);
    InvalidateRect(object->window, rectangle, erase);
}

void TRUpdateControl(HCTL object) {
    if (object && object->window) UpdateWindow(object->window);
}

UINT TRSetControlFlags(HCTL object, UINT mask, UINT values) {
    if (!object) return 0;
    UINT& flags = object->controlFlags;
    auto assign = [&flags, values](UINT bit) { flags = (flags & ~bit) | (values & bit); };
    if (mask & 0x01) assign(0x01);
    if (mask & 0x02) assign(0x02);
    if (mask & 0x04) {
        flags &= ~0x08u;
        assign(0x04);
    }
    if (mask & 0x08) {
        flags &= ~0x04u;
        assign(0x08);
    }
    if ((mask & 0x10) && !(flags & 0x20)) {
        flags &= ~0x10u;
        if ((values & 0x10) && !object->form->loading && !object->form->copying) flags |= 0x10;
    }
    if (mask & 0x20) assign(0x20);
    if (mask & 0x08000000) assign(0x08000000);
    return flags;
}

HSZ TRCreateHsz(HANDLE heap, const char* text) {
    HANDLE target = heap ? heap : StringHeap();
    if (!target) return nullptr;
    size_t length = text ? strlen(text) : 0;
    auto* block = static_cast<HszBlock*>(HeapAlloc(target, 0, sizeof(HszBlock) + length));
    if (!block) {
        DebugOutput(0x4000, "\n_createStringHSZ() alloc failure for heap 0x%8.8lx\n 0x%8.8lx", target, GetLastError());
        return nullptr;
    }
    block->heap = target;
    memcpy(block->text, text ? text : "", length);
    block->text[length] = 0;
    return reinterpret_cast<HSZ>(block);
}

int TRDestroyHsz(HSZ handle) {
    if (!handle) {
        DebugOutput(0x4000, "_deleteString() Uninitialized String\n");
        return 0;
    }
    auto* block = reinterpret_cast<HszBlock*>(handle);
    if (!block->heap) {
        DebugOutput(0x4000, "_deleteString() zero handle\n");
        return 0;
    }
    if (!HeapFree(block->heap, 0, block)) DebugOutput(0x4000, "_deleteString() error in HeapFree(): handle=%8.8lx\n", handle);
    return 0;
}

char* TRDerefHsz(HSZ handle) {
    static char empty[1] = "";
    return handle ? reinterpret_cast<HszBlock*>(handle)->text : empty;
}

void _TRLBFonts(HCTL object) { FillFonts(object, LB_ADDSTRING); }
void _TRCBFonts(HCTL object) { FillFonts(object, CB_ADDSTRING); }

}  // extern "C"
