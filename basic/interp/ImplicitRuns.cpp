// RUN_IMPLICIT: a statement naming another module runs that module's MAIN, loading
// the module on first use, with its own command text; the caller's command text comes
// back when that MAIN's frame is left.
#include <cstring>
#include <string>
#include "BasicStrings.h"
#include "BreakPoints.h"
#include "EngineAddress.h"
#include "Machine.h"

namespace {
constexpr int16_t kErrNoMain = 908;
}

int16_t RunImplicit(zelThread* t, uint16_t externalModule) {
    LoadedModule* module = t->moduleRecord;
    const image::ModuleImage& m = module->image;
    if (externalModule >= m.externalModuleNames.size()) return kErrBadAddress;
    if (t->sp - 4 < t->stackBase) return kErrBadAddress;
    auto* text = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(t->sp - 4), 8));
    if (!text) return kErrBadAddress;
    if (module->externalHandles.size() != m.externalModuleNames.size())
        module->externalHandles.assign(m.externalModuleNames.size(), 0xFFFFFFFF);
    zelInstance* instance = t->Inst();
    uint32_t& handle = module->externalHandles[externalModule];
    LoadedModule* target = handle != 0xFFFFFFFF ? modules::ByHandle(instance, handle) : nullptr;
    const char* name = m.externalModuleNames[externalModule].c_str();
    if (!target) target = modules::ByName(instance, name);
    uint32_t loadedOnDemand = 0;
    if (target) {
        handle = target->handle;
    } else {
        uint32_t loaded = 0;
        if (int16_t status = modules::LoadByName(instance, name, name, &loaded)) return status;
        target = modules::ByHandle(instance, loaded);
        if (!target) return kErrModuleNotFound;
        handle = loaded;
        loadedOnDemand = loaded;
    }
    uint16_t main = 0xFFFF;
    for (size_t i = 0; i < target->image.procedureNames.size(); ++i)
        if (_stricmp(target->image.procedureNames[i].c_str(), "MAIN") == 0) main = static_cast<uint16_t>(i);
    if (main == 0xFFFF) {
        if (loadedOnDemand) modules::Unload(instance, loadedOnDemand);
        return kErrNoMain;
    }
    std::string command(ZelDescrText(*text), text->length);
    // The command text's place on the stack takes the handle RESTORE_CMD unloads after
    // MAIN returns: only a module this run loaded (0: one loaded before stays).
    uint32_t savedText = Get<uint32_t>(t->sp - 4);
    Put<uint32_t>(t->sp - 4, loadedOnDemand);
    int16_t status = CallProcedure(t, target, main, 0);
    if (status != 0) {
        Put<uint32_t>(t->sp - 4, savedText);
        if (loadedOnDemand) modules::Unload(instance, loadedOnDemand);
        return status;
    }
    t->savedCommands.push_back({ThreadCommandLine(t), static_cast<uint16_t>(t->depth + 1)});
    SetThreadCommandLine(t, command.c_str(), command.size());
    return 0;
}

void RestoreCommandOfFrame(zelThread* t) {
    if (t->savedCommands.empty() || t->savedCommands.back().depth != t->depth) return;
    const std::string& saved = t->savedCommands.back().command;
    SetThreadCommandLine(t, saved.c_str(), saved.size());
    t->savedCommands.pop_back();
}

int16_t RestoreAfterImplicitRun(zelThread* t, uint32_t handle) {
    // A module still busy (another frame of it is running) stays loaded, and so does one
    // a debugging host set breakpoints in; it goes with the instance or the host's unload.
    if (handle && !breakpoints::IsSet(t->Inst(), handle)) modules::Unload(t->Inst(), handle);
    return 0;
}
