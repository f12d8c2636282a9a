// The host's entries to the engine's dialogs.
#include <cstring>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DialogFunction.h"
#include "DialogTemplate.h"
#include "EngineObjects.h"
#include "Instance.h"
#include "MessageDialogs.h"

namespace {
constexpr int16_t kErrBufferTooSmall = -1090;

std::string TextOrEmpty(const ZEL_STRING_DESCR* d) { return std::string(TextOf(d)); }
}  // namespace

// The point size is stored before the buffer is checked, so a host gets it even when the call
// returns kErrBufferTooSmall. size includes the final NUL: a name of 5 characters needs at least
// 6.
int16_t ZelGetDialogFont(ZEL_INSTANCE, uint16_t* points, char* buffer, int16_t size) {
    DialogFont font = InstanceDialogFont();
    if (points) *points = font.points;
    if (!buffer || static_cast<int>(font.name.size()) + 1 > size) return kErrBufferTooSmall;
    memcpy(buffer, font.name.c_str(), font.name.size() + 1);
    return 0;
}

ZEL_STRING_DESCR ZelInputBox(ZEL_INSTANCE instance, const ZEL_STRING_DESCR* prompt, const ZEL_STRING_DESCR* title,
                             const ZEL_STRING_DESCR* defaultText, const int16_t* x, const int16_t* y, uint16_t flags) {
    void* handle = nullptr;
    // The dialog needs a context to run in, and the host may call without one, so a temporary
    // thread supplies it. If none can be created, the result is an empty descriptor.
    if (ZelCreateThread(instance, &handle) != 0 || !handle) return {};
    auto* thread = static_cast<zelThreadCore*>(handle);
    zelInstanceCore* previousInstance = engine::CurrentInstance();
    zelThreadCore* previousThread = engine::CurrentThread();
    engine::SetCurrent(thread->Instance(), thread);
    InputBoxRequest request{TextOrEmpty(prompt), TextOrEmpty(title), TextOrEmpty(defaultText), x, y, (flags & 1) != 0};
    zelContext* context = thread->GetContext();
    std::string text = RunInputDialog(context, request);
    ZEL_STRING_DESCR result{};
    // The text is copied into a descriptor of the instance before the thread is ended. An empty
    // answer allocates nothing and returns a zeroed descriptor.
    if (!text.empty()) result = MakeStringDescr(thread->Instance(), text.data(), static_cast<uint16_t>(text.size()));
    if (previousInstance || previousThread) engine::SetCurrent(previousInstance, previousThread);
    ZelKillThread(handle);
    return result;
}

ZEL_STRING_DESCR ZelInputBoxB(ZEL_INSTANCE instance, ZEL_STRING_DESCR* out, const ZEL_STRING_DESCR* prompt,
                              const ZEL_STRING_DESCR* title, const ZEL_STRING_DESCR* defaultText, const int16_t* x,
                              const int16_t* y, uint16_t flags) {
    if (!out) return ZelInputBox(instance, prompt, title, defaultText, x, y, flags);
    // The old length is read here, so the host must initialise *out before the first call. The
    // value returned at the end is a plain copy of *out, and both describe the same string.
    if (out->length) ZelFreeDescr(out);
    *out = ZelInputBox(instance, prompt, title, defaultText, x, y, flags);
    return *out;
}

// Returns 1 for a window that has no open dialog. The context handed out points into the dialog's
// own node, so it must not be kept beyond the dialog's life.
int16_t ZelGetDlgContext(HWND window, ZEL_CONTEXT* out) {
    ActiveDialog* node = window ? FindActiveDialog(window) : nullptr;
    if (!node || node->closed) return 1;
    if (out) *out = &node->hostContext;
    return 0;
}

int16_t ZelGetDialogLong(HWND window, uint32_t* out) {
    // Windows returns 0 for a bad window as well as for a value never set, and this call reports
    // success in both cases.
    if (out) *out = static_cast<uint32_t>(GetWindowLongPtrA(window, DWLP_USER));
    return 0;
}

int16_t ZelSetDialogLong(HWND window, uint32_t value) {
    SetWindowLongPtrA(window, DWLP_USER, static_cast<LONG_PTR>(value));
    return 0;
}

int16_t ZelDlgGetControlId(ZEL_INSTANCE, HWND window, const char* identifier, int32_t* out) {
    ActiveDialog* node = window ? FindActiveDialog(window) : nullptr;
    if (!node || node->closed || !identifier) return -1;
    int entry = FindIdentifierEntry(*node->record, identifier);
    // Looks the name up as an entry first and then finds the control of that entry. Entries that
    // start with '#' are treated as not found. With a null out the call merely tells whether the
    // control exists.
    if (entry < 0 || node->record->identifiers[static_cast<size_t>(entry)][0] == '#') return -1;
    DialogControl* control = ControlAtEntry(*node->record, static_cast<size_t>(entry));
    if (!control) return -1;
    if (out) *out = control->id;
    return 0;
}

int16_t ZelSetDlgFuncCallBack(ZEL_INSTANCE instance, ZEL_DLGFUNC_CALLBACK callback) {
    if (!instance) return kErrBadContext;
    // BeginDialog reads this field while it builds a record, so a change affects dialogs declared
    // afterwards. While a callback is set, the script's own dialog function isn't checked or
    // flagged.
    InstanceOf(instance)->dialogFunctionCallback = callback;
    return 0;
}

int16_t ZelGetDlgFuncCallBack(ZEL_INSTANCE instance, ZEL_DLGFUNC_CALLBACK* out) {
    if (!instance) return kErrBadContext;
    if (out) *out = InstanceOf(instance)->dialogFunctionCallback;
    return 0;
}

int16_t ZelSetDlgIndirectCallBack(ZEL_INSTANCE instance, ZEL_DLGCREATE_CALLBACK callback) {
    if (!instance) return kErrBadContext;
    InstanceOf(instance)->dialogCreateCallback = callback;
    return 0;
}

int16_t ZelGetDlgIndirectCallBack(ZEL_INSTANCE instance, ZEL_DLGCREATE_CALLBACK* out) {
    if (!instance) return kErrBadContext;
    if (out) *out = InstanceOf(instance)->dialogCreateCallback;
    return 0;
}

int16_t ZelIniDlgFuncThread(ZEL_CONTEXT context, void* thread) {
    if (!context) return kErrBadContext;
    return ServeDialogFromThread(context, thread);
}

int16_t ZelFinDlgFuncThread(void* thread) { return StopServingDialog(thread); }
