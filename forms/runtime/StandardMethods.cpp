// Standard methods, form methods and script services. The standard methods pack their
// arguments and send the standard-method message 0x1011 to the object's control
// procedure, which decides what the method means; the form methods ask the host or set
// the form's request flags that its run loop acts on.
#include <cstring>
#include <initializer_list>
#include "Engine.h"
#include "Pictures.h"
#include "kvclipboard.h"

namespace {

enum MethodCode { kAddItem = 1, kRemoveItem = 2, kRefresh = 3, kMove = 4, kDrag = 5, kLinkSend = 6, kZorder = 7, kClear = 10 };

// The block: a count of its 32-bit words (the count included), then the arguments.
int Send(HCTL object, MethodCode code, std::initializer_list<int32_t> arguments) {
    if (!object) return 0;
    int32_t block[8] = {int32_t(arguments.size() + 1)};
    int i = 1;
    for (int32_t argument : arguments) block[i++] = argument;
    return int(TRSendControlMsg(object, 0x1011, code, arguments.size() ? LPARAM(block) : 0));
}

int LoadingFormHandle(TRForm* form) { return form->loadedBy ? int(form->loadedBy->handle) : 0; }

// The formats the engine knows: text, the picture formats, and its own object and menu formats.
bool IsKnownFormat(UINT format) {
    return format == CF_TEXT || format == CF_BITMAP || format == CF_METAFILEPICT || format == CF_DIB ||
           format == RegisterClipboardFormatA("Trellimore Object(s)") ||
           format == RegisterClipboardFormatA("Trellimore Menu(s)");
}

bool IsPictureFormat(UINT format) { return format == CF_BITMAP || format == CF_METAFILEPICT || format == CF_DIB; }

HWND ClipboardOwner(HCTL object) { return object ? object->form->surface : nullptr; }

const uint16_t kItemTypes[] = {20};
const uint16_t kIntegerTypes[] = {1, 1, 1, 1};

// Argument types: 1 integer, 20 string. The engine library binds by ordinal.
const METHODINFO kBaseMethods[] = {
    {"AddItem", 1, 2, kItemTypes, 0, 0, "kv.dll", nullptr, 10045},
    {"Clear", 0, 0, nullptr, 0, 0, "kv.dll", nullptr, 10046},
    {"Drag", 1, 1, kIntegerTypes, 0, 0, "kv.dll", nullptr, 10047},
    {"LinkSend", 0, 0, nullptr, 0, 0, "kv.dll", nullptr, 10048},
    {"Move", 4, 4, kIntegerTypes, 0, 0, "kv.dll", nullptr, 10049},
    {"Refresh", 0, 0, nullptr, 0, 0, "kv.dll", nullptr, 10050},
    {"RemoveItem", 1, 1, kIntegerTypes, 0, 0, "kv.dll", nullptr, 10051},
    {"SetFocus", 0, 0, nullptr, 0, 0, "kv.dll", nullptr, 10052},
    {"Zorder", 1, 1, kIntegerTypes, 0, 0, "kv.dll", nullptr, 10053},
    {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

extern "C" {

const METHODINFO* TRGetBaseMethods(void) { return kBaseMethods; }

// The item travels as a string handle that lives only for the call; the block holds it
// as a pointer-wide word after the count.
int BASEMethodAdditem(HCTL object, const char* text) {
    if (!object) return 0;
    TRHSZ item = TRCreateHsz(nullptr, text);
    struct {
        int32_t count;
        int32_t reserved;
        TRHSZ item;
    } block = {2, 0, item};
    int answer = int(TRSendControlMsg(object, 0x1011, kAddItem, LPARAM(&block)));
    TRDestroyHsz(item);
    return answer;
}

int BASEMethodRemoveItem(HCTL object, int index) { return Send(object, kRemoveItem, {index}); }
int BASEMethodClear(HCTL object) { return Send(object, kClear, {}); }
int BASEMethodDrag(HCTL object, int action) { return Send(object, kDrag, {action}); }
int BASEMethodLinkSend(HCTL object) { return Send(object, kLinkSend, {}); }
int BASEMethodMove(HCTL object, int left, int top, int width, int height) {
    return Send(object, kMove, {left, top, width, height});
}
int BASEMethodRefresh(HCTL object) { return Send(object, kRefresh, {}); }
int BASEMethodZorder(HCTL object, int position) { return Send(object, kZorder, {position}); }

int BASEMethodSetFocus(HCTL object) {
    if (object && object->window && !IOBJIsParent(object)) SetFocus(object->window);
    return 0;
}

int FORMShow(HCTL object, int style) {
    TRForm* form = object->form;
    if (form->loadedBy != form) form->shownByScript = 1;
    TRRaiseMessage(form->instance, form, 69, style, LoadingFormHandle(form), 0);
    return 0;
}

int FORMHide(HCTL object) {
    TRForm* form = object->form;
    TRRaiseMessage(form->instance, form, 70, LoadingFormHandle(form), 0, 0);
    return 0;
}

// A name that does not fit the reload buffer is refused rather than cut: a cut name
// would open another file.
int FORMReload(HCTL object, const char* fileName) {
    TRForm* form = object->form;
    if (!fileName) fileName = "";
    int answer = TRRaiseMessage(form->instance, form, 60, LPARAM(form->reloadFile), LPARAM(fileName), 0);
    if (answer == 2) return -1;
    if (strlen(fileName) > 255 || (answer == 0 && IDSGNTestFormFile(form, fileName) != 0)) {
        RaiseScriptError(form, 1002);
        return 0;
    }
    MEMCopyStringN(form->reloadFile, fileName, 256);
    form->reloadRequested = 1;
    return 0;
}

int FORMClose(HCTL object) {
    object->form->reloadFile[0] = 0;
    object->form->reloadRequested = 1;
    return 0;
}

int FORMPrint(HCTL object) {
    PostMessageA(object->form->surface, 0x1300, 0, 0);
    return 0;
}

int TRLoadFormByName(HCTL object, HCTL other) {
    if (other) TRRaiseMessage(object->form->instance, object->form, 67, other->form->handle, 0, 0);
    return 1;
}

int TRUnloadFormByName(HCTL object, HCTL other) {
    if (!other) return 0;
    if (other->form == object->form) object->form->unloadRequested = 1;
    else TRRaiseMessage(object->form->instance, object->form, 68, other->form->handle, 0, 0);
    return 1;
}

int ClipEmpty(HCTL object) {
    if (!KvOpenClipboard(ClipboardOwner(object))) return 0;
    EmptyClipboard();
    CloseClipboard();
    return 1;
}

int ClipGetFormat(HCTL object, UINT format) {
    if (!IsKnownFormat(format) || !KvOpenClipboard(ClipboardOwner(object))) return 0;
    int present = IsClipboardFormatAvailable(format) ? 1 : 0;
    CloseClipboard();
    return present;
}

TRHSZ ClipGetText(HCTL object) {
    if (!object || !KvOpenClipboard(object->form->surface)) return nullptr;
    TRHSZ text = nullptr;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            text = TRCreateHsz(nullptr, bytes);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

int ClipSetText(HCTL object, const char* text) {
    if (!text) text = "";
    size_t size = strlen(text) + 1;
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!data) return 0;
    memcpy(GlobalLock(data), text, size);
    GlobalUnlock(data);
    if (!KvOpenClipboard(ClipboardOwner(object))) {
        GlobalFree(data);
        return 0;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, data)) GlobalFree(data);
    CloseClipboard();
    return 1;
}

// Text and the engine's own formats are no pictures: they give none even when present.
HPIC ClipGetData(HCTL object, UINT format) {
    if (!object || !IsPictureFormat(format) || !KvOpenClipboard(ClipboardOwner(object))) return 0;
    HPIC picture = 0;
    if (HANDLE data = GetClipboardData(format)) TRPicFromCF(&picture, data, format);
    CloseClipboard();
    return picture;
}

// The picture replaces the clipboard's contents in one picture format (0 means bitmap);
// any other format leaves the clipboard alone. 1 when the picture was put.
int ClipSetData(HCTL object, HPIC picture, UINT format) {
    if ((format != 0 && !IsPictureFormat(format)) || !TRPictureFromHandle(picture)) return 0;
    if (!KvOpenClipboard(ClipboardOwner(object))) return 0;
    EmptyClipboard();
    int put = IOBJPutClipboardPicture(picture, format);
    CloseClipboard();
    return put;
}

}  // extern "C"
