// The forms engine's script module records: what a host needs to call a form's script
// procedures itself.
#pragma once
#include "kv.h"

#ifdef __cplusplus
extern "C" {
#endif

// The script module of a form and the script support of an instance, as hosts that call
// a form's procedures themselves need them. The size word is the caller's sizeof; fields
// that hold addresses or handles are pointer-wide (see docs/formats.md).
typedef struct TRFORMMACROINFO {
    uint16_t size;
    uint32_t module;        // the loaded module, 0 when none
    void* moduleObject;     // the object of the module's procedure calls
    char* nameBuffer;       // receives the module's name, cut to nameCapacity
    UINT nameCapacity;
    UINT_PTR instanceData;  // the form's instance data word
    UINT_PTR scriptClass;   // the form's script-class handle
} TRFORMMACROINFO;
typedef struct TRMACROINFO {
    uint16_t size;
    char* languageBuffer;   // receives the script language's display name
    UINT languageCapacity;
    void* scriptSupport;    // the instance's script-support record
    void* basic;            // the Basic instance (ZEL_INSTANCE)
    void* thread;           // the Basic thread running an event procedure now, or null
    UINT_PTR threadData;
    UINT reserved;
} TRMACROINFO;
KV_API int TRFormGetMacroInfo(UINT instance, UINT form, TRFORMMACROINFO* info);
KV_API int TRGetMacroInfo(UINT instance, TRMACROINFO* info);
// Where a script error of the form lies (index as for TRFormGetMacroErrorInfo): the
// procedure that holds its line, named as the module names it ("object_event"), and the
// line in that procedure's script, counted from 1. 0 when the line lies in a procedure;
// 1 when it lies in none (the general declarations: the form object's "Common" script,
// line 1); 0xFFFF when there is no error with that index.
KV_API int TRFormGetMacroErrorPlace(UINT instance, UINT form, int index, char* procedure, UINT size, int* line);

#ifdef __cplusplus
}
#endif
