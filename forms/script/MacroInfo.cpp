// What a host needs to call a form's script procedures itself: the form's loaded module
// with the object of its calls, and the instance's Basic instance.
#include <cstring>
#include "ScriptBridge.h"
#include "kvmacro.h"

extern "C" {

// A null info or a zero size answers 0xFFFF before any handle is looked at; an unknown instance
// gives -103, an unknown form -104. A form without a script module still answers 0, with module 0
// and a null moduleObject.
int TRFormGetMacroInfo(UINT handle, UINT formHandle, TRFORMMACROINFO* info) {
    if (!info || info->size == 0) return 0xFFFF;
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return -103;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return -104;
    auto* macro = static_cast<TRMacro*>(form->scriptModule);
    info->module = macro ? macro->module : 0;
    info->moduleObject = macro ? macro->moduleObject : nullptr;
    // The name starts empty, so a caller's buffer receives an empty string, not its old bytes,
    // when no module is loaded.
    if (info->nameBuffer && info->nameCapacity > 0) {
        char name[64] = "";
        if (macro && macro->module && macro->engine) ZelGetModuleName(macro->engine->basic, macro->module, name);
        MEMCopyStringN(info->nameBuffer, name, info->nameCapacity);
    }
    info->instanceData = form->instanceData;
    info->scriptClass = form->scriptClass;
    return 0;
}

// Unlike TRFormGetMacroInfo, a null info shares -103 with a bad handle. Without script support the
// call still succeeds, with null pointers and an empty language name.
int TRGetMacroInfo(UINT handle, TRMACROINFO* info) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || !info) return -103;
    auto* record = static_cast<TRMacroEngine*>(instance->scriptSupport);
    if (info->languageBuffer && info->languageCapacity > 0)
        MEMCopyStringN(info->languageBuffer, record ? APIGetLanguageName() : "", info->languageCapacity);
    info->scriptSupport = record;
    info->basic = record ? record->basic : nullptr;
    void* thread = nullptr;
    // A failed query resets the pointer, so the host sees either a current thread or null.
    if (record && ZelGetCurrentThread(&thread) != 0) thread = nullptr;
    info->thread = thread;
    info->threadData = 0;
    info->reserved = 0;
    return 0;
}

}  // extern "C"
