// A compiled Basic module (".ZEX") as plain data: what the module writer lays out and
// what the reader gives back after verifying a file. Offsets are not kept here; the
// writer computes them and the reader resolves them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace image {

constexpr uint16_t kMagic = 0xFEED;
constexpr uint16_t kVersion = 0x0413;
constexpr uint8_t kFormatMark = 3;
// The header's byte after the format mark: the module's options (older images hold 0).
constexpr uint8_t kOptionTextCompare = 1;   // Option Compare Text: Variants compare text without case
constexpr uint32_t kHeaderSize = 68;
constexpr uint32_t kRunTimeArea = 172;          // inserted by the loader before the load part
constexpr uint32_t kMaxLoadPartEnd = 0xFF53;    // 65535 - 172

enum : int16_t {
    kErrTooManyRecords = -2150,
    kErrTooManyDlls = -2151,
    kErrTooManyDllProcs = -2152,
    kErrTooMuchConstant = -2153,
    kErrTooManyProcedures = -2154,
    kErrLoadDataTooLarge = -2155,
    kErrSharedDataTooLarge = -2156,
    kErrModuleBaseTooLarge = -2157,
    kErrDebugDataTooLarge = -2158,
    kErrTooManyModuleVars = -2159,
    kErrTooManyExternalModules = -2160,
    kErrTooManyLocals = -2161,
    kErrTooManyGlobals = -2162,
    kErrTooManyExternalProcs = -2163,
    kErrProcedureTooLarge = -2305,
    kErrCannotCreateOutput = -2244,
    kErrWriteFailed = -2245,
    kErrClassUseTooLarge = -2447,
    kErrIoError = -1012,
    kErrBadFormat = -1013,
};

constexpr uint16_t kMaxProcedures = 512;
constexpr uint16_t kMaxExternalProcedures = 512;
constexpr uint16_t kMaxExternalModules = 1024;
constexpr uint16_t kMaxVariables = 1024;
constexpr uint16_t kMaxReferences = 2560;
constexpr uint16_t kMaxDllProcedures = 2560;
constexpr uint16_t kMaxDllLibraries = 128;
constexpr uint16_t kMaxTypeRecords = 512;
constexpr uint32_t kMaxConstantData = 20480;

using NameList = std::vector<std::string>;

// Layout flag of a procedure's Static local: the variable lives in the module's data (at
// its offset there, where the module's layout also holds it); the frame has no slot for it.
constexpr uint16_t kVariableStatic = 0x400;

struct Variable {
    uint32_t type = 0;     // ZEL_DT
    uint16_t offset = 0;
    uint16_t flags = 0;
};

struct GlobalVariable {
    uint32_t type = 0;
    uint16_t offset = 0;
    uint16_t flags = 0;
    uint32_t typeCrc = 0;
    uint16_t size = 0;
};

struct Procedure {
    uint32_t prototypeCrc = 0;
    uint16_t compilerWord = 0;       // entry +16
    uint16_t firstLine = 0;          // +18
    uint16_t lineWord = 0;           // +20
    uint16_t kind = 0;               // +24
    std::vector<uint8_t> code;
    bool hasLocals = false;
    std::vector<Variable> locals;    // written only when hasLocals
    NameList localNames;
};

struct ExternalProcedure {
    uint32_t prototypeCrc = 0;
    uint16_t moduleIndex = 0;
};

// The kind in a procedure reference's flags: where the callee's address comes from.
constexpr uint32_t kReferenceKindMask = 7;
constexpr uint32_t kReferenceKindDll = 0;      // the module's DLL-procedure table
constexpr uint32_t kReferenceKindMember = 1;   // the module's binding section (a registered member)
constexpr uint32_t kReferenceObjectResult = 8;

struct ProcedureReference {
    uint32_t entryWord = 0;      // +0
    uint16_t resultType = 0;     // +4
    uint16_t locator = 0;        // +6
    uint32_t word8 = 0;
    uint32_t word12 = 0;
    uint32_t flags = 0;          // +16
    uint32_t word20 = 0;
};

struct DllProcedure {
    uint16_t library = 0;        // index in dllLibraries
    bool byOrdinal = false;
    uint16_t ordinalOrName = 0;  // ordinal, or index in dllEntryNames
};

// Parameter and result types of a procedure: types[0] is the result type.
struct Signature {
    bool present = false;
    std::vector<uint32_t> types;
    NameList parameterNames;
};

struct ClassUse {
    std::string name;
    uint16_t typeIndex = 0;
    uint32_t version = 0;
};

struct Prototype {
    std::string name;
    uint16_t classIndex = 0;
    std::vector<uint8_t> record;   // the engine's procedure record, as compiled
};

// The procedures of one of the module's abstract data types, found by the loader in the
// module's DLL procedure table: lifetime, read member, write member, copy.
struct AdtBinding {
    const void* procedures[4] = {};
    uint32_t version = 0;
};

struct ModuleImage {
    uint16_t moduleStorageSize = 0;   // header +34
    uint16_t descriptorSlots = 0;     // header +36
    uint16_t classIndex = 0;          // header +64
    bool textCompare = false;         // header +1, kOptionTextCompare
    std::vector<uint8_t> constantData;
    std::vector<Procedure> procedures;
    NameList procedureNames;          // parallel to procedures
    std::vector<ExternalProcedure> externalProcedures;
    NameList externalModuleNames;
    NameList externalProcedureNames;
    std::vector<ProcedureReference> references;
    std::vector<DllProcedure> dllProcedures;
    NameList dllLibraries;
    NameList dllEntryNames;
    std::vector<GlobalVariable> globals;
    NameList globalNames;
    std::vector<Variable> moduleVariables;
    NameList moduleVariableNames;
    std::vector<std::vector<uint8_t>> typeRecords;   // as written: name-area word 0
    std::vector<Signature> signatures;               // one per procedure, or none at all
    NameList dllDeclaredNames;                       // debug data
    bool hasClassUse = false;
    uint16_t highestClassIndex = 0;
    std::vector<ClassUse> classUse;
    std::vector<Prototype> prototypes;
    // Filled by the loader, not read or written: module-local class index -> the
    // instance's type index of the class-use entry's class (0 where unbound).
    std::vector<uint16_t> classMap;
    // Filled by the loader: per type record, the bound procedures of an abstract data
    // type (all null for other kinds).
    std::vector<AdtBinding> adtBindings;
};

// The instance's type index for a module-local class index (bit 15 ignored), or 0.
inline uint16_t BoundClassIndex(const ModuleImage* m, uint16_t local) {
    local &= 0x7FFF;
    return m && local < m->classMap.size() ? m->classMap[local] : 0;
}

// Writes the image; 0, or the engine code of the limit it passes.
int16_t WriteModuleImage(const ModuleImage& module, std::vector<uint8_t>* out);
// Verifies and reads an image: 0, -1012 when a block runs past the end of the bytes,
// -1013 for a bad magic, version or any inconsistent count, offset or length, -2157
// for a load part that cannot be placed.
int16_t ReadModuleImage(const uint8_t* bytes, size_t size, ModuleImage* out);

}  // namespace image
