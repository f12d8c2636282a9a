// RUN_IMPLICIT: a statement naming another module runs that module's MAIN, loading
// the module on first use, with its own command text; the caller's command text comes
// back when that MAIN's frame is left.
#include <cstring>
#include <string>
#include "BasicStrings.h"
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
    if (!target) {
        const char* name = m.externalModuleNames[externalModule].c_str();
        uint32_t loaded = 0;
        if (int16_t status = modules::LoadByName(instance, name, name, &loaded)) return status;
        target = modules::ByHandle(instance, loaded);
        if (!target) return kErrModuleNotFound;
        handle = loaded;
    }
    uint16_t main = 0xFFFF;
    for (size_t i = 0; i < target->image.procedureNames.size(); ++i)
        if (_stricmp(target->image.procedureNames[i].c_str(), "MAIN") == 0) main = static_cast<uint16_t>(i);
    if (main == 0xFFFF) return kErrNoMain;
    std::string command(ZelDescrText(*text), text->length);
    t->sp -= 4;
    int16_t status = CallProcedure(t, target, main, 0);
    if (status != 0) {
        t->sp += 4;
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
