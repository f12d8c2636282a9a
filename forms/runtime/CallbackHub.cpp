// The host callback: how every host message reaches the host, and the cases the engine
// answers itself.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "Engine.h"

namespace {

// Embedded and copying forms answer some messages inside the engine. True when answered.
bool AnsweredInside(TRForm* form, UINT id, LPARAM p1, LPARAM p2, LPARAM* answer) {
    // A message without a form cannot belong to an embedded or copying one and goes on to the
    // host.
    if (!form) return false;
    if ((form->embedded || form->copying) && (id == 63 || id == 64)) return *answer = 1, true;
    if (form->embedded && id == 4) {
        // The second parameter carries the new frame as edges, while MoveWindow wants a size: 10,
        // 20, 110, 70 becomes 100 by 50 at 10, 20.
        auto* frame = reinterpret_cast<const RECT*>(p2);
        MoveWindow(form->container, frame->left, frame->top, frame->right - frame->left, frame->bottom - frame->top,
                   TRUE);
        return *answer = 1, true;
    }
    if (form->embedded && id == 3) {
        // Here the first parameter is the rectangle to fill in.
        IOBJGetPosition(FormObject(form), reinterpret_cast<RECT*>(p1));
        return *answer = 1, true;
    }
    // Reached just for a form that is not embedded: its copy reports success and no window moves.
    if (form->copying && id == 4) return *answer = 1, true;
    if (id == 18 && form->reloadFile[0]) return *answer = 0, true;
    return false;
}

// Compared with strcmp, so the spelling must match the built-in models in letter case too.
const char* const kBuiltinClassNames[] = {"KVForm", "TRMenuBar", "TRMenuItem"};

bool IsBuiltinClassName(const char* name) {
    for (const char* builtin : kBuiltinClassNames)
        if (strcmp(name, builtin) == 0) return true;
    return false;
}

}  // namespace

LPARAM TRRaiseMessageWide(UINT handle, TRForm* form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3) {
    TRInstance* instance = TRSystemFromHandle(handle);
    // Ids count in their low 16 bits, so 0x10003 is treated as 3.
    id &= 0xFFFF;
    LPARAM answer = 0;
    // Comes before the callback test, so an embedded form gets its answers even when no host
    // callback is registered.
    if (AnsweredInside(form, id, p1, p2, &answer)) return answer;
    if (!instance || !instance->callback) return 0;
    return instance->callback(handle, form ? form->handle : 0, id, p1, p2, p3);
}

int TRRaiseMessage(UINT handle, TRForm* form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3) {
    // Keeps the low 16 bits as a signed number: 0xFFFF becomes -1. An answer that needs more bits
    // has to go through TRRaiseMessageWide.
    return int16_t(TRRaiseMessageWide(handle, form, id, p1, p2, p3) & 0xFFFF);
}

extern "C" {

int TRRegisterCallback(UINT handle, TRHOSTCALLBACK callback, LPARAM hostData) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    instance->callback = callback;
    instance->hostData = hostData;
    if (instance->flags & TRF_NOBUILTINCLASSES) return TRE_OK;
    for (int slot = 0; slot < instance->classCount; ++slot) {
        TRClass* cls = instance->classes[slot];
        // Message 40 tells the new callback about classes registered before it was set; empty
        // slots and built-in classes are left out.
        if (cls && !IsBuiltinClassName(cls->model.className))
            TRRaiseMessage(handle, nullptr, 40, reinterpret_cast<LPARAM>(cls), 0, 0);
    }
    return TRE_OK;
}

int TRSendClientMsg(HCTL object, UINT id, LPARAM p1, LPARAM p2, LPARAM p3) {
    if (!object || !object->form) return 0;
    return TRRaiseMessage(object->form->instance, object->form, id, p1, p2, p3);
}

void TRDebugString(const char* text) { OutputDebugStringA(text ? text : ""); }

void DebugOutput(UINT category, const char* format, ...) {
    char buffer[128];
    va_list arguments;
    va_start(arguments, format);
    // Longer traces are cut to 127 characters and the NUL.
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    (void)category;  // every trace is written; the category is informative only
    OutputDebugStringA(buffer);
}

}  // extern "C"
