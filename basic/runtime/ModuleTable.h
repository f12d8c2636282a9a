// Modules loaded into an instance: the record kept per module, the instance's table of
// them (255 slots) and the handles that name them: (slot << 16) | load serial.
#pragma once
#include <cstdint>
#include <vector>
#include "Instance.h"
#include "ModuleImage.h"

constexpr uint16_t kModuleNameMax = 40;
constexpr uint16_t kModuleLoadedByHost = 0x8000;

enum : int16_t {
    kErrBadFileName = 64,
    kErrFileNotFound = 53,
    kErrDllNotLoaded = 48,
    kErrDllProcNotFound = 35,
    kErrNotAvailable = 911,
    kErrTooManyModules = -1015,
    kErrModuleNotFound = -1016,
    kErrProcNotFound = -1017,
    kErrModuleBusy = -1018,
    kErrBadThread = -1020,
    kErrBadModuleHandle = -1053,
    kErrEnumerationCompleted = -1072,
    kErrProcInfoSize = -1047,
    kErrModuleInfoSize = -1054,
    kErrTypeBufferSmall = -1070,
    kErrBufferTooSmall = -1090,
};

struct LoadedModule {
    char name[kModuleNameMax + 1] = "";
    uint32_t handle = 0;
    uint16_t flags = 0;
    uint16_t busy = 0;
    image::ModuleImage image;
    std::vector<void*> code;             // per procedure, on the code heap once read
    // Per procedure, once its code is loaded and verified: what the verifier found (the
    // machine's bits, 0 before), and what a call inside the module reads of it, worked out
    // once (its code's size, and the frame its ENTER asks for).
    struct FrameShape {
        const uint8_t* code = nullptr;
        uint32_t codeSize = 0;
        uint16_t dataBytes = 0, argBytes = 0, tempBytes = 0, descrSlots = 0;
        uint8_t enterLength = 0;
        uint8_t checked = 0;
    };
    std::vector<FrameShape> frameShapes;
    // Per type record, worked out with the frame shapes: how a whole value of the record
    // type is copied. `size` is the value's size (0: no record type); `plain` when its
    // members are numbers, fixed-length Strings and at most 16 Strings, at `at`.
    struct RecordCopyPlan {
        uint16_t size = 0;
        uint8_t strings = 0;
        bool plain = false;
        uint16_t at[16] = {};
    };
    std::vector<RecordCopyPlan> recordCopyPlans;
    void* constants = nullptr;           // constant data on the code heap, for the machine
    void* descriptorArea = nullptr;      // module-level descriptor slots, on the instance heap
    std::vector<uint8_t*> globalData;    // per global of the module: the shared storage
    std::vector<uint32_t> globalSizes;
    ZEL_HEAP codeHeap = nullptr;
    void* moduleData = nullptr;          // module-level variables, on the instance heap
    std::vector<void*> libraries;        // DLLs of Declare statements
    std::vector<void*> dllAddresses;     // per DLL-procedure entry
    std::vector<uint32_t> externalHandles;
    bool classesCounted = false;         // the map's classes hold a use for this module
    // Per entry of the binding section: the registered procedure record it was bound to.
    std::vector<const struct ZelProcRecord*> memberBindings;
};

namespace modules {

// The record in the slot of `handle` (slot only), or null.
LoadedModule* BySlot(zelInstance* instance, uint32_t handle);
// The record when the slot holds that very handle, or null.
LoadedModule* ByHandle(zelInstance* instance, uint32_t handle);
LoadedModule* ByName(zelInstance* instance, const char* name);
// Reads, verifies and places a module image; the module's base name is `name`.
int16_t ReadModule(zelInstance* instance, const char* path, const char* name, uint32_t* handle);
int16_t LoadByName(zelInstance* instance, const char* path, const char* name, uint32_t* handle);
// The p-code of procedure `number`, copied to the module's code heap on first use.
int16_t LoadProcedureCode(zelInstance* instance, LoadedModule* module, uint16_t number, const uint8_t** code);
int16_t Unload(zelInstance* instance, uint32_t handle);
// Releases the strings, variants and arrays held by a module's variables (the block
// itself stays); run before a module is released.
void FreeModuleVariables(zelInstance* instance, LoadedModule* module);
// Gives a new module-data block its strings' and arrays' empty values and its locks.
int16_t InitialiseModuleVariables(zelInstance* instance, LoadedModule* module);
// Binds the module's class-use list by name (-2448 unknown class, -2449 refused
// version) and counts a use of every bound class; the release gives the uses back.
int16_t BindClassUses(zelInstance* instance, LoadedModule* module);
void ReleaseClassUses(zelInstance* instance, LoadedModule* module);
// The instance's type index of a class operand of the module's code (bit 15, the
// auto-instancing mark, ignored); 0 for the generic object and for unbound indexes.
uint16_t InstanceClassIndex(const LoadedModule* module, uint16_t operand);
// Unloads every module of an ending instance.
void UnloadAll(zelInstance* instance);
// Splits a module path into its base name (no folder, no extension); 64 when it has none
// or it is longer than a module name may be.
int16_t BaseName(const char* path, char* name);

}  // namespace modules
