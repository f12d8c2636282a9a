// The menu object's properties: each is an array whose index is an entry id (-1 the
// designer's current entry), read and written through the menu class's control procedure.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "Menu.h"

namespace {

// Answers reads, checks and writes of the menu's array properties. MENUControlProc passes the
// three property messages to MENUGet, MENUCheck and MENUSet and leaves the rest to the default
// procedure. Addressed turns the array index into an entry; MENUSet then stores the value in that
// entry and, where the property calls for it, carries it into the live menu in run mode or lays
// the design windows out again, and marks the form modified. The entry holds the value, and the
// windows and the run-time menu follow it.
struct KeyName {
    const char* name;
    int code;
};
// The key names AccelChar takes besides letters and digits.
const KeyName kKeyNames[] = {
    {"F1", 0x70}, {"F2", 0x71}, {"F3", 0x72}, {"F4", 0x73}, {"F5", 0x74}, {"F6", 0x75}, {"F7", 0x76},
    {"F8", 0x77}, {"F9", 0x78}, {"F10", 0x79}, {"F11", 0x7A}, {"F12", 0x7B}, {"DEL", 0x2E}, {"INSERT", 0x2D},
    {"HOME", 0x24}, {"END", 0x23}, {"PAGE UP", 0x21}, {"PAGE DOWN", 0x22}, {"NUMPAD +", 0x6B}, {"NUMPAD -", 0x6D},
};

// Makes a new string on the object's heap for each read; whoever reads the property has to destroy
// it, as WriteEntryProperties does.
TRHSZ NewText(HCTL object, const char* text) { return TRCreateHsz(object->heap, MEMStringOrEmpty(text)); }

void AccelText(const TRMenuEntry* e, char* text, size_t size) {
    text[0] = 0;
    if (e->kind != kEntryCommand || !e->accelKey) return;
    // Named keys come first because a code such as 0x70, F1, is also the character code of a
    // letter, here p.
    for (const KeyName& k : kKeyNames)
        if (k.code == e->accelKey) {
            MEMCopyStringN(text, k.name, UINT(size));
            return;
        }
    snprintf(text, size, "%c", char(e->accelKey));
}

// Letters and digits stand for their own keys; other keys go by name. A punctuation
// character is refused: its character code is the code of some other key.
int AccelCode(const char* text) {
    // Upper case makes the code the virtual key: a gives 0x41. Names compare without regard to
    // case, so f5 gives 0x74; unknown text gives 0.
    if (strlen(text) == 1 && isalnum(uint8_t(text[0]))) return toupper(uint8_t(text[0]));
    for (const KeyName& k : kKeyNames)
        if (lstrcmpiA(k.name, text) == 0) return k.code;
    return 0;
}

TRMenuEntry* Addressed(HCTL object, const TRArrayValue* data) {
    // Index 0 is stopped here, since IMENUFindEntry would take it for the current entry.
    if (!data || data->element == 0) return nullptr;
    return IMENUFindEntry(MenuOfObject(object), data->element);
}

void RepaintParent(TRMenuInfo* menu, TRMenuEntry* e) {
    if (InDesign(menu) && e->parent && e->parent->popupWindow) InvalidateRect(e->parent->popupWindow, nullptr, TRUE);
}

// Carries an entry's caption and flags into the run-time menu.
void ModifyRunItem(TRMenuInfo* menu, TRMenuEntry* e, int oldId) {
    HMENU parent = RunMenuOfParent(menu, e);
    if (menu->form->mode != kModeRun || !parent) return;
    if (e->kind == kEntryCommand) {
        char text[2 * kCaptionLimit];
        RunText(e, text, sizeof text);
        // The run-time item still bears the old id, so it is found by that and given the entry's
        // present one.
        ModifyMenuA(parent, UINT(oldId), MF_BYCOMMAND | RunFlags(e) | ((e->flags & kMenuSeparator) ? MF_SEPARATOR : 0),
                    UINT(e->id), text);
    } else {
        // Items with a popup are found by place. The index is looked up because a bar entry's
        // position is 0 wherever it stands.
        ModifyMenuA(parent, UINT(IndexInSiblings(menu, e)), MF_BYPOSITION | MF_POPUP | RunFlags(e),
                    UINT_PTR(e->entryMenu), MEMStringOrEmpty(e->caption));
    }
    RedrawRunMenu(menu->form);
}

void SetFlag(TRMenuEntry* e, uint16_t flag, bool on) { e->flags = on ? uint16_t(e->flags | flag) : uint16_t(e->flags & ~flag); }

void AfterLayoutChange(TRMenuInfo* menu) {
    if (!InDesign(menu)) return;
    IMENULayoutAll(menu);
    IMENURepaint(menu);
}

}  // namespace

extern "C" {

void MENUGet(HCTL object, UINT property, TRArrayValue* data) {
    if (!data) return;
    TRMenuInfo* menu = MenuOfObject(object);
    property = LOWORD(property);
    if (property == kId) {
        // The id can be read just for index -1, which gives the current entry's; other indexes
        // give -1.
        data->value = data->element == -1 && InDesign(menu) && menu->current ? menu->current->id : -1;
        return;
    }
    if (property == kOleGroup || property == kHMenu) return;
    TRMenuEntry* e = Addressed(object, data);
    bool text = property == kHelpString || property == kCaption || property == kAccelChar;
    if (!e) {
        // Text properties give a new empty string even without an entry, so the reader can destroy
        // the result as usual.
        data->value = text ? LPARAM(NewText(object, "")) : 0;
        return;
    }
    char accel[16];
    switch (property) {
    case kGreyed: data->value = (e->flags & kMenuGrey) ? 1 : 0; break;
    case kChecked: data->value = (e->flags & kMenuChecked) ? 1 : 0; break;
    case kSeparator: data->value = (e->flags & kMenuSeparator) ? 1 : 0; break;
    case kHelpID: data->value = LPARAM(e->helpId); break;
    case kHelpString: data->value = LPARAM(NewText(object, e->helpString)); break;
    case kCaption: data->value = LPARAM(NewText(object, e->caption)); break;
    case kMenuBreak:
        data->value = e->kind == kEntrySubmenu ? 0 : (e->flags & kMenuColumnBreak) ? 2 : (e->flags & kMenuBarBreak) ? 1 : 0;
        break;
    case kAccelState: data->value = e->kind == kEntryCommand && e->accelState >= 0 && e->accelState <= 7 ? e->accelState : 0; break;
    case kAccelChar:
        AccelText(e, accel, sizeof accel);
        data->value = LPARAM(NewText(object, accel));
        break;
    default: break;
    }
}

void MENUSet(HCTL object, UINT property, TRArrayValue* data) {
    TRMenuInfo* menu = MenuOfObject(object);
    property = LOWORD(property);
    TRMenuEntry* e = property == kId && data && data->element == -1 ? IMENUFindEntry(menu, -1) : Addressed(object, data);
    // A found entry also proves that there is a menu, so the cases below use it unchecked.
    if (!e) return;
    LPARAM value = data->value;
    const char* text = reinterpret_cast<const char*>(value);
    int oldId = e->id;
    // A return leaves the form unmarked, while a break goes on to MarkMenuModified below.
    switch (property) {
    case kGreyed:
        if (e->kind == kEntryBar) return;
        e->flags &= uint16_t(~kMenuDisabled);
        // Just the low byte counts: 0x100 switches the flag off.
        SetFlag(e, kMenuGrey, value & 0xFF);
        // Bar entries have returned above, so position is the entry's index in its popup and can
        // address the run-time item.
        if (menu->form->mode == kModeRun && RunMenuOfParent(menu, e))
            EnableMenuItem(RunMenuOfParent(menu, e), UINT(e->position), MF_BYPOSITION | ((value & 0xFF) ? MF_GRAYED : MF_ENABLED));
        RepaintParent(menu, e);
        break;
    case kChecked:
        if (e->kind == kEntryBar) return;
        SetFlag(e, kMenuChecked, value & 0xFF);
        if (menu->form->mode == kModeRun && RunMenuOfParent(menu, e))
            CheckMenuItem(RunMenuOfParent(menu, e), UINT(e->position), MF_BYPOSITION | ((value & 0xFF) ? MF_CHECKED : MF_UNCHECKED));
        RepaintParent(menu, e);
        break;
    case kHelpID: e->helpId = uint32_t(value); break;
    case kHelpString: {
        char cut[kCaptionLimit];
        MEMCopyStringN(cut, MEMStringOrEmpty(text), sizeof cut);
        FormStringReplace(menu->form, &e->helpString, cut);
        break;
    }
    case kCaption: {
        // An open editor writes into the current entry as it is typed in, so it is closed before
        // the caption is replaced.
        CloseCaptionEditor(menu);
        char cut[kCaptionLimit];
        MEMCopyStringN(cut, MEMStringOrEmpty(text), sizeof cut);
        FormStringReplace(menu->form, &e->caption, cut);
        ModifyRunItem(menu, e, oldId);
        AfterLayoutChange(menu);
        break;
    }
    case kId:
        if (int(value) < 1 || !IMENUIsIdFree(menu, int(value))) return;
        e->id = int(value);
        // Bar and submenu items are addressed by place in the run-time menu, so a new id concerns
        // commands there.
        if (e->kind == kEntryCommand) ModifyRunItem(menu, e, oldId);
        break;
    case kSeparator:
        if (e->kind != kEntryCommand) return;
        CloseCaptionEditor(menu);
        SetFlag(e, kMenuSeparator, value & 0xFF);
        ModifyRunItem(menu, e, oldId);
        AfterLayoutChange(menu);
        break;
    case kMenuBreak:
        if (e->kind == kEntrySubmenu) return;
        // Both bits go first, so the two breaks exclude each other: 2 leaves just the column
        // break, and values other than 1 and 2 leave none.
        e->flags &= uint16_t(~(kMenuBarBreak | kMenuColumnBreak));
        if (int16_t(value) == 1) e->flags |= kMenuBarBreak;
        if (int16_t(value) == 2) e->flags |= kMenuColumnBreak;
        ModifyRunItem(menu, e, oldId);
        break;
    case kAccelState:
        if (e->kind == kEntryCommand && int16_t(value) >= 0 && int16_t(value) <= 7) e->accelState = int16_t(value);
        break;
    case kAccelChar:
        if (e->kind == kEntryCommand)
            if (int code = AccelCode(MEMStringOrEmpty(text))) e->accelKey = code;
        break;
    default: return;
    }
    MarkMenuModified(menu);
}

// 0 accepts a new value; otherwise the number of the message that refuses it.
int MENUCheck(HCTL object, UINT property, const TRArrayValue* data) {
    if (!data) return 0;
    long value = long(int32_t(data->value));
    switch (LOWORD(property)) {
    case kId: {
        TRMenuEntry* e = IMENUFindEntry(MenuOfObject(object), data->element == -1 ? -1 : data->element);
        // An entry may be given its own id again; an id held by another entry is refused.
        return e && value != e->id && !IMENUIsIdFree(MenuOfObject(object), int(value)) ? 5119 : 0;
    }
    // Values below and above the range get different message numbers; 0 to 2 pass.
    case kMenuBreak: return value < 0 ? 5115 : value > 2 ? 5114 : 0;
    case kAccelState: return value < 0 ? 5115 : value > 7 ? 5114 : 0;
    default: return 0;
    }
}

LRESULT CALLBACK MENUControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!object) return TRDefControlProc(object, window, message, wParam, lParam);
    auto* data = reinterpret_cast<TRArrayValue*>(lParam);
    switch (message) {
    case 0x1003: MENUGet(object, UINT(wParam), data); return 0;
    case 0x1004: return MENUCheck(object, UINT(wParam), data);
    case 0x1005: MENUSet(object, UINT(wParam), data); return 0;
    default: return TRDefControlProc(object, window, message, wParam, lParam);
    }
}

}  // extern "C"
