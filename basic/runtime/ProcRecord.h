// Procedure records: one callable signature (built-in, registered function, DLL
// procedure or class method) with its binding, convention, result and parameter types.
// Records of one name form a list, newest first.
#pragma once
#include <cstddef>
#include <cstdint>
#include "EngineObjects.h"

enum ProcBinding : uint32_t {
    kBindVirtual = 0, kBindDispatch = 1 /* a dispatch interface's member, by its id */, kBindDirect = 2, kBindDirect3 = 3, kBindFunctionPointer = 4,
    kBindBuiltin = 0xFC, kBindDllByName = 0xFD, kBindDll = 0xFF,
};
enum ProcFlags : uint16_t {
    kProcAdtResult = 0x10, kProcTemporary = 64, kProcRetval = 0x400, kProcClassMember = 0x800,
    kProcHiddenObject = 0x2000,
};
constexpr uint32_t kConventionBuiltin = 13;
constexpr uint32_t kConventionDllByName = 14;
constexpr uint32_t kHiddenObjectType = 0x10B;
constexpr uint16_t kNoOrdinal = 0xFFFF;

struct ZelProcRecord {
    ZelProcRecord* next;
    uintptr_t bindingValue;   // slot (bindings 0, 1), address (2, 3) or function (4)
    uint16_t functionIndex;   // per-compile index of a direct address
    uint8_t libraryLength;    // DLL bindings
    uint16_t ordinal;         // DLL bindings; kNoOrdinal when the entry is named
    uint32_t resultType;
    uint32_t convention;
    uint16_t paramCount;
    uint16_t flags;
    uint32_t invokeKind;
    uint32_t binding;
    uint16_t compileIndex;
    char* paramNames;
    uint32_t classType;
    uint32_t types[1];        // paramCount types, then the DLL names
};

struct ProcRecordSpec {
    int permanent = 1;
    uint32_t convention = 0;
    uint16_t count = 0;
    uint16_t flags = 0;
    uint32_t invokeKind = 1;
    uint32_t resultType = 0;
    uint32_t binding = 0;
    const uint32_t* types = nullptr;
    char* names = nullptr;
    const char* library = nullptr;
    const char* entry = nullptr;
    uint16_t ordinal = kNoOrdinal;
    uintptr_t address = 0;
    uint16_t slot = 0;
    bool hiddenObject = false;
    uint32_t classType = 0;
};

ZelProcRecord* CreateProcedureRecord(zelInstanceCore* instance, const ProcRecordSpec& shape, int16_t* status);
void GetProcRecordDllEntry(const ZelProcRecord* record, const char** library, const char** entry, uint16_t* ordinal);
uint32_t GetProcRecordSize(const ZelProcRecord* record);
void FreeProcRecordList(ZelProcRecord* head);
// The parameter types of a record (the hidden object parameter included).
inline const uint32_t* ProcParamTypes(const ZelProcRecord* r) { return r->types; }
// Whether a parameter is filled by the engine or the assignment rather than by an
// argument: the object, the context, a hidden constant, the RETVAL or right-hand side.
bool IsUncountedParam(uint32_t type);
// The record's ordinary parameters; *required: how many of them must be given.
uint16_t CountedParameters(const ZelProcRecord* r, uint16_t* required);
