// The script services a control module or host reaches through the engine's exported
// names: formatting, variant queries, the script-module settings of a form and the calls
// kept for older control modules that no longer do anything here.
#include "ScriptBridge.h"

// The bridge's workers these names stand on.
extern "C" {
void MACROSetCompileFlags(TRMacro* macro, const char* text);
int MACROSetInitCode(TRMacro* macro, const char* text);
int MACROSetInitVar(TRMacro* macro, const char* text);
UINT VBX_Format(uint16_t type, const void* value, const char* format, char* buffer, UINT size);
}

namespace {

TRMacro* MacroOfHandles(UINT instance, UINT formHandle) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    return form ? static_cast<TRMacro*>(form->scriptModule) : nullptr;
}

}  // namespace

extern "C" {

// Formatting follows Basic's rules only while the control being served runs.
KV_API UINT TRFormat(uint16_t type, const void* value, const char* format, char* buffer, UINT size) {
    return TRGetMode() == 2 ? VBX_Format(type, value, format, buffer, size) : 0;
}

// Control modules read a variant's type only for the plain value types.
KV_API uint16_t TRGetVariantType(const ZEL_VARIANT* variant) {
    return variant && variant->type >= 1 && variant->type <= 8 ? variant->type : 0;
}

// Variants are converted by the Basic engine's own services (VBX_*); these older names
// answer 0 and leave the value as it is.
KV_API int TRCoerceVariant(void*, uint16_t, void*) { return 0; }
KV_API int TRGetVariantValue(void*, void*) { return 0; }
KV_API int TRSetVariantValue(void*, uint16_t, void*) { return 0; }

// Calls of older control modules that have nothing to do in this engine.
KV_API int TRRuntimeError(int) { return 0; }
KV_API int TRCbSaveFPState(void*) { return 0; }
KV_API int TRRestoreFPState(void*) { return 0; }
KV_API int TRReadBasicFile(int, void*, UINT) { return 0; }
KV_API int TRWriteBasicFile(int, const void*, UINT) { return 0; }
KV_API int TRSeekBasicFile(int, LONG) { return 0; }
KV_API int TRRelSeekBasicFile(int, LONG) { return 0; }
KV_API int TRLinkPostAdvise(void*) { return 0; }
KV_API int TRPasteLinkOk(void*, void*) { return 0; }
KV_API int TRLinkMakeItemName(void*, char*) { return 0; }

KV_API int TRGetMacroHandle(UINT instance, void** out) {
    TRInstance* record = TRSystemFromHandle(instance);
    *out = record ? record->scriptSupport : nullptr;
    return 0;
}

KV_API int TRFormSetCompileFlags(UINT instance, UINT formHandle, const char* text) {
    MACROSetCompileFlags(MacroOfHandles(instance, formHandle), text);
    return 0;
}

KV_API int TRFormSetObjectFile(UINT instance, UINT formHandle, const char* path) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (form) MEMReplaceString(&form->objectFile, path ? path : "");
    return 0;
}

// Accepted only while the form's module is being generated (during host message 74).
KV_API int TRMacroSetInitCode(UINT instance, UINT formHandle, const char* text) {
    TRMacro* macro = MacroOfHandles(instance, formHandle);
    if (!macro || !macro->generating) return 0xFFFF;
    return MACROSetInitCode(macro, text) == 0 ? 0 : 0xFFFF;
}

KV_API int TRMacroSetInitVar(UINT instance, UINT formHandle, const char* text) {
    TRMacro* macro = MacroOfHandles(instance, formHandle);
    if (!macro || !macro->generating) return 0xFFFF;
    return MACROSetInitVar(macro, text) == 0 ? 0 : 0xFFFF;
}

}  // extern "C"
