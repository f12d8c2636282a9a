// Control modules: libraries that register their classes from VBINITCC while the engine
// loads them, and that are unloaded with their classes again.
#include <cstdio>
#include <cstring>
#include "Engine.h"

namespace {

// A control library is loaded from the engine's folder, registers its classes from VBINITCC and is
// later taken down with them. While VBINITCC runs, g_load tells the registering code through
// CurrentModuleLoad which instance, module and file the classes belong to. Unloading is refused
// while an object on a form uses one of the classes; otherwise the class records go first, then
// VBTERMCC is called and the library freed. TRVBX_Terminate does the last two steps for modules
// left at the end of an instance. The tally and log helpers at the end are independent of this.
ModuleLoad g_load;

using InitCC = BOOL(WINAPI*)(USHORT version, BOOL runtime);
using TermCC = void(WINAPI*)(void);

// The order matters: each position is the index in the instance's dataEntries, from which
// ReportFocusToDataControl takes its function.
const char* const kDataEntryNames[4] = {"DataControl_GetBoundControl", "DataControl_GetDataControl",
                                        "BoundControl_Action", "DataControl_Action"};

const char* FileTitle(const char* name) {
    const char* slash = strrchr(name, '\\');
    const char* forward = strrchr(name, '/');
    if (forward > slash) slash = forward;
    return slash ? slash + 1 : name;
}

bool IsDataControlTitle(const char* title) {
    char dataModule[32];
    LoadEngineString(5123, dataModule, sizeof dataModule);
    // If the string resource is empty, no file counts as the data-control module.
    return dataModule[0] && lstrcmpiA(title, dataModule) == 0;
}

// A bare file name keeps the load inside the engine's own folder: names with a folder
// part or a parent reference would let a caller or a file pick any library to run.
bool IsBareModuleName(const char* name) {
    // "grid.vbx" passes; an empty name, "sub\grid.vbx", "C:grid.vbx" and "a..vbx" are refused.
    return name[0] && !strpbrk(name, "\\/:") && !strstr(name, "..");
}

bool ModulePath(TRInstance* instance, const char* name, char* path, size_t size) {
    char folder[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(instance->controlModule, folder, sizeof folder);
    // GetModuleFileNameA returns the buffer size when the path was cut off, so that length counts
    // as failure too.
    if (length == 0 || length >= sizeof folder) return false;
    char* slash = strrchr(folder, '\\');
    if (slash) slash[1] = 0;
    // snprintf returns the length the whole path needs, so a path that does not fit gives false
    // and is never loaded in shortened form.
    return size_t(snprintf(path, size, "%s%s", folder, name)) < size;
}

void UnregisterClassWindow(TRClass* cls) {
    char name[300] = "Ziduvud";
    // The 7 is the length of the prefix: class "Grid" has the window class "ZiduvudGrid". A change
    // to the prefix must change both 7s.
    lstrcpynA(name + 7, cls->model.className, sizeof name - 7);
    UnregisterClassA(name, GUIGetInstance());
}

struct TallyCounters {
    long pictureSlots, picturesLive, hlstrs;
} g_tally;

}  // namespace

const ModuleLoad& CurrentModuleLoad() { return g_load; }

bool IsModelFileRegistered(TRInstance* instance, const char* fileTitle) {
    for (int slot = 0; slot < instance->classCount; ++slot) {
        const TRClass* cls = instance->classes[slot];
        // Slots can be null after an unload, and classes without a module mark are passed over.
        // Case and folder do not matter to the comparison.
        if (cls && cls->moduleMark && lstrcmpiA(cls->fileTitle, FileTitle(fileTitle)) == 0) return true;
    }
    return false;
}

void TallyCount(TallyKind kind, int delta) {
    if (kind == kTallyPictures) {
        g_tally.picturesLive += delta;
        // The slot count never falls: two pictures added and one removed leave 2 slots and 1 live.
        if (delta > 0) g_tally.pictureSlots += delta;
    } else {
        g_tally.hlstrs += delta;
    }
}

extern "C" {

// Answers 0 on success, 1 for an unknown handle, 2 without a name, 3 for a refused name or failed
// load, 4 without VBINITCC and 5 if the library declines. Only 2, 4 and 5 are also reported with
// message 19.
int TRRegisterModelFile(UINT handle, const char* fileName) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return 1;
    if (!fileName) {
        TRRaiseMessage(handle, nullptr, 19, 5002, 0, 0);
        return 2;
    }
    char path[MAX_PATH * 4];
    if (!IsBareModuleName(fileName) || !ModulePath(instance, fileName, path, sizeof path)) return 3;
    g_load = {handle, nullptr, nullptr};
    HMODULE module = LoadLibraryA(path);
    if (!module) return 3;
    auto init = reinterpret_cast<InitCC>(GetProcAddress(module, "VBINITCC"));
    if (!init) {
        TRRaiseMessage(handle, nullptr, 19, 5004, reinterpret_cast<LPARAM>(fileName), 0);
        FreeLibrary(module);
        g_load = {};
        return 4;
    }
    // The full record must be in place before init is called, as classes are registered during
    // that call; it is emptied straight afterwards.
    g_load = {handle, module, fileName};
    BOOL runtime = (instance->flags & TRF_DESIGN) ? FALSE : TRUE;
    USHORT version = USHORT(GetPrivateProfileIntA("Trellimore", "VBXVersion", 768, instance->iniFile));
    BOOL registered = init(version, runtime);
    g_load = {};
    if (!registered) {
        TRRaiseMessage(handle, nullptr, 19, 5005, reinterpret_cast<LPARAM>(fileName), 0);
        FreeLibrary(module);
        return 5;
    }
    // A function the library does not export leaves a null entry, which ReportFocusToDataControl
    // tests for.
    if (IsDataControlTitle(FileTitle(fileName)))
        for (int i = 0; i < 4; ++i) instance->dataEntries[i] = GetProcAddress(module, kDataEntryNames[i]);
    return 0;
}

// Answers 0 as soon as one object on a form has a class from this file, and also for an unknown
// handle.
int TRCanUnRegisterModelFile(UINT handle, const char* fileTitle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return 0;
    for (int slot = 1; slot < instance->formCapacity; ++slot) {
        TRForm* form = instance->forms[slot];
        for (int i = 1; form && i < form->objectCount; ++i)
            if (lstrcmpiA(form->objects[i]->cls->fileTitle, fileTitle) == 0) return 0;
    }
    return 1;
}

int TRUnRegisterModelFile(UINT handle, const char* fileTitle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || !fileTitle) return -1;
    // Window classes are shared by the whole process, so they are unregistered only when no other
    // instance could still need them.
    bool lastInstance = InstanceCount() == 1;
    if (!TRCanUnRegisterModelFile(handle, fileTitle)) return -1;
    if (IsDataControlTitle(fileTitle))
        for (FARPROC& entry : instance->dataEntries) entry = nullptr;
    HMODULE module = nullptr;
    bool matched = false;
    for (int slot = 0; slot < instance->classCount; ++slot) {
        TRClass* cls = instance->classes[slot];
        if (!cls || lstrcmpiA(cls->fileTitle, fileTitle) != 0) continue;
        if (cls->moduleMark != 123) return 0;
        matched = true;
        if (lastInstance) UnregisterClassWindow(cls);
        // Kept in a local because the record is freed below, while the library must stay loaded
        // until all its classes are gone.
        module = cls->module;
        TRRaiseMessage(handle, nullptr, 47, reinterpret_cast<LPARAM>(cls), 0, 0);
        // Scripts compiled later must not find the class of a module that is gone.
        if (cls->scriptClassName && *cls->scriptClassName)
            APIUnregisterClass(static_cast<TRMacroEngine*>(instance->scriptSupport), cls->scriptClassName);
        FreeClassRecord(cls);
        // The slot is emptied, not closed up, so the other classes keep their index. Only empty
        // slots at the end are cut off, and loops over the classes must expect null.
        instance->classes[slot] = nullptr;
    }
    while (instance->classCount > 0 && !instance->classes[instance->classCount - 1]) --instance->classCount;
    if (!matched) return -1;
    if (module) {
        // VBTERMCC lies inside the library, so it has to run before FreeLibrary; a library without
        // it is just freed.
        if (auto term = reinterpret_cast<TermCC>(GetProcAddress(module, "VBTERMCC"))) term();
        FreeLibrary(module);
    }
    return 0;
}

// Modules whose classes are still listed at the end of an instance are ended once each.
void TRVBX_Terminate(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return;
    for (int slot = 0; slot < instance->classCount; ++slot) {
        TRClass* cls = instance->classes[slot];
        if (!cls || cls->moduleMark != 123 || !cls->module) continue;
        HMODULE module = cls->module;
        // Clears the module from every class that shares it. If slots 2, 5 and 6 belong to one
        // library, it is ended at slot 2, and the other two are then skipped.
        for (int other = slot; other < instance->classCount; ++other)
            if (instance->classes[other] && instance->classes[other]->module == module)
                instance->classes[other]->module = nullptr;
        if (auto term = reinterpret_cast<TermCC>(GetProcAddress(module, "VBTERMCC"))) term();
        FreeLibrary(module);
    }
}

const char* VBXTally(void) {
    // The text is overwritten by the next call, so a caller that wants to keep it must copy it.
    static char text[128];
    snprintf(text, sizeof text, "Pics: %ld (%ld) Strings: %ld (%ld) [%ld.%ld.%ld] TR_HLSTR [%ld]",
             g_tally.pictureSlots, g_tally.picturesLive, 0L, 0L, 0L, 0L, 0L, g_tally.hlstrs);
    return text;
}

void VBXAppendFile(const char* path, const char* text) {
    // Opened and closed for each line, so that earlier lines are already in the file if the
    // program stops. A file that cannot be opened is passed over silently.
    FILE* file = fopen(path, "at");
    if (!file) return;
    fprintf(file, "%s\n", text);
    fclose(file);
}

BOOL VBXClearFile(const char* path) { return DeleteFileA(path); }

}  // extern "C"
