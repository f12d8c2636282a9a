/*
 * Gives Basic code text access to the Windows clipboard through one reference-counted object.
 * Registration lists the members by address, then registers the class, a variable of that class
 * and a global whose value is the object's engine handle, each step running only if the one before
 * succeeded. The members that touch the clipboard open it, do their work and close it before
 * returning, so nothing stays open between calls. When opening fails they give back 0 or an empty
 * text, or do nothing. The count starts at 1, and the release that brings it to 0 frees both the
 * handle and the object.
 */
#include "ClipboardObject.h"
#include <windows.h>
#include <cstring>
#include <new>
#include <string>
#include "BuiltinSupport.h"
#include "EngineAddress.h"
#include "EngineObjects.h"
#include "Instance.h"
#include "kvvb.h"
#include "kvclipboard.h"

namespace {

constexpr UINT kTextFormat = CF_TEXT, kOemTextFormat = CF_OEMTEXT;
constexpr int16_t kErrStringSpace = 14;

// An omitted format is the plain text format.
UINT FormatOf(int16_t format) { return format == 0 ? kTextFormat : static_cast<uint16_t>(format); }
// GetText and SetText move data for these two formats only; GetFormat skips this test and can ask
// about other formats.
bool IsTextFormat(UINT format) { return format == kTextFormat || format == kOemTextFormat; }

// The static_cast must come first: it adjusts the pointer from one class to the other, which
// reinterpret_cast alone would not do.
HWND OwnerOf(const ClipboardObject* object) {
    return ZelGetOwnerWnd(reinterpret_cast<ZEL_INSTANCE>(static_cast<zelInstance*>(object->instance)));
}

// Opens the clipboard for the instance's owner window, or for the calling thread when the
// host gave the instance none (a plain instance, a form run by the forms engine alone).
bool Open(const ClipboardObject* object) { return KvOpenClipboard(OwnerOf(object)) != 0; }

// The optional parameters are part of count, not added to it: SetText passes 3 and 1 for context,
// Text and an optional Format.
ZEL_METHOD_DESC Member(const char* name, void* address, ZEL_DT result, const ZEL_PARAM_DESC* params, uint16_t count,
                       uint16_t optional) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.params = params;
    d.paramCount = count;
    d.optionalCount = optional;
    d.invokeKind = ZELINVOKE_FUNC;
    d.resultType = result;
    d.binding = 2;
    d.address = address;
    return d;
}

// Used for AddRef and DecRef, whose C++ signatures take no context, unlike the other members.
ZEL_METHOD_DESC Reserved(const char* name, void* address) {
    ZEL_METHOD_DESC d = Member(name, address, 5, nullptr, 0, 0);
    d.convention = 27;   // the object alone
    return d;
}

}  // namespace

namespace clipboard {

int16_t Clear(ClipboardObject* object, zelContext*) {
    if (!Open(object)) return 0;
    bool emptied = EmptyClipboard() != 0;
    // Closing is a statement of its own so that it also runs when emptying failed; inside the &&
    // below it would be skipped and the clipboard left open.
    bool closed = CloseClipboard() != 0;
    return emptied && closed ? 1 : 0;
}

// FormatOf reads the signed Basic integer as unsigned bits, so -16383 asks for format 0xC001.
int16_t GetFormat(ClipboardObject* object, zelContext*, int16_t format) {
    if (!Open(object)) return 0;
    bool available = IsClipboardFormatAvailable(FormatOf(format)) != 0;
    bool closed = CloseClipboard() != 0;
    return available && closed ? 1 : 0;
}

// The text of the clipboard data: bounded by the block's size (another program may have
// put text there without its terminating zero), ending at the first NUL.
static bool ReadText(HANDLE data, std::string* text) {
    SIZE_T size = GlobalSize(data);
    auto* bytes = static_cast<const char*>(GlobalLock(data));
    if (!bytes) return false;
    const void* nul = memchr(bytes, 0, size);
    // A 16-byte block holding "abc" and a NUL gives length 3; with no NUL in it, all 16 bytes
    // count.
    size_t length = nul ? static_cast<const char*>(nul) - bytes : size;
    text->assign(bytes, length);
    GlobalUnlock(data);
    return true;
}

ZEL_STRING_DESCR GetText(ClipboardObject* object, zelContext* context, int16_t format) {
    UINT wanted = FormatOf(format);
    std::string text;
    if (Open(object)) {
        HANDLE data = IsTextFormat(wanted) ? GetClipboardData(wanted) : nullptr;
        // The handle still belongs to the clipboard, so it is not freed here, and its bytes must
        // be copied before CloseClipboard.
        if (data) ReadText(data, &text);
        CloseClipboard();
    }
    // Checked after the clipboard is closed, so the error is never raised while it is held open.
    if (text.size() > kClipboardTextMax) {
        RaiseErrorWithText(context, kErrStringSpace, "The text on the clipboard is longer than 32767 characters");
        return {};
    }
    return StringResult(context, text);
}

void SetText(ClipboardObject* object, zelContext*, ZEL_STRING_DESCR* text, int16_t format) {
    UINT wanted = FormatOf(format);
    if (!Open(object)) return;
    if (IsTextFormat(wanted)) {
        std::string_view value = TextOf(text);
        // The extra zeroed byte is the terminating NUL, which memcpy does not write.
        // SetClipboardData needs movable memory.
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, value.size() + 1)) {
            if (void* bytes = GlobalLock(block)) {
                if (!value.empty()) memcpy(bytes, value.data(), value.size());
                GlobalUnlock(block);
            }
            // Once SetClipboardData succeeds the system owns the block, so it is freed only when
            // the call fails.
            if (!SetClipboardData(wanted, block)) GlobalFree(block);
        }
    }
    CloseClipboard();
}

void AddRef(ClipboardObject* object) { ++object->references; }
// After this call the caller must not use the object unless it holds another reference.
void DecRef(ClipboardObject* object) {
    if (--object->references == 0) Destroy(object);
}

void Destroy(ClipboardObject* object) {
    engine::ReleaseHandle(object->handle);
    delete object;
}

}  // namespace clipboard

int16_t RegisterClipboardObject(zelInstanceCore* core) {
    // The codes follow the built-in table's formals: 9 is the context, 4 a string, 0x100 by value
    // and 0x8000 optional. Each list must keep the order of the C++ function's parameters after
    // the object.
    static const ZEL_PARAM_DESC kContextOnly[] = {{"context", 9, {}}};
    static const ZEL_PARAM_DESC kFormat[] = {{"context", 9, {}}, {"Format", 0x180, {}}};
    static const ZEL_PARAM_DESC kOptionalFormat[] = {{"context", 9, {}}, {"Format", 0x180 | 0x8000, {}}};
    static const ZEL_PARAM_DESC kTextFormatParams[] = {{"context", 9, {}}, {"Text", 4, {}}, {"Format", 0x180 | 0x8000, {}}};
    const ZEL_METHOD_DESC members[] = {
        Member("Clear", reinterpret_cast<void*>(&clipboard::Clear), 0x80, kContextOnly, 1, 0),
        Member("GetFormat", reinterpret_cast<void*>(&clipboard::GetFormat), 0x80, kFormat, 2, 0),
        Member("GetText", reinterpret_cast<void*>(&clipboard::GetText), 4, kOptionalFormat, 2, 1),
        Member("SetText", reinterpret_cast<void*>(&clipboard::SetText), 5, kTextFormatParams, 3, 1),
        Reserved("_addref", reinterpret_cast<void*>(&clipboard::AddRef)),
        Reserved("_decref", reinterpret_cast<void*>(&clipboard::DecRef)),
    };
    auto* object = new (std::nothrow) ClipboardObject{core, 1, 0};
    if (!object) return 0;   // no object: the instance goes on without one
    ZEL_INSTANCE instance = reinterpret_cast<ZEL_INSTANCE>(static_cast<zelInstance*>(core));
    uint16_t failed = 0;
    int16_t status = 0;
    uint32_t type = ZelRegisterClass(instance, "_Clipboard", 1, 0, 0, nullptr, sizeof members / sizeof *members, members,
                                     nullptr, nullptr, ZEL_CLASS_NOSUBCLASSES, &failed, &status);
    if (status == 0) status = ZelRegisterVar(instance, "Clipboard", type, 1);
    // The handle is made only now because it is the value the new global holds.
    if (status == 0) {
        object->handle = engine::AddressOf(object);
        uint32_t handle = object->handle;
        status = ZelCreateGlobalEx(instance, "Clipboard", type, &handle, 2);
    }
    if (status != 0) clipboard::Destroy(object);
    return status;
}
