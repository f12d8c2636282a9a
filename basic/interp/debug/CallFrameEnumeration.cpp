// ZelBeginEnumCallFrame / ZelGetNextCallFrame / ZelEndEnumCallFrame: a thread's call
// frames from the innermost outward.
#include <new>
#include "Machine.h"
#include "EnumerationHandle.h"
#include "ThreadFrames.h"

namespace {

constexpr int16_t kErrBadFrameInfoSize = -1048;

// Holds the thread's handle and level numbers rather than frame pointers, so each step finds its
// frame anew on the stack.
struct CallFrameEnumeration {
    static constexpr uint32_t kSignature = 0x46524D45;   // "FRME"
    uint32_t signature = kSignature;
    void* thread = nullptr;
    uint16_t depth = 0;      // the thread's depth when the enumeration began
    uint16_t next = 0;       // level of the next frame; 0 after the outermost
};


}  // namespace

extern "C" {

ZEL_STATUS ZelBeginEnumCallFrame(void* thread, void** out) {
    zelThread* t = zelThread::FromHandle(thread);
    if (!t) return kErrBadThread;
    if (!out) return -1021;
    auto* state = new (std::nothrow) CallFrameEnumeration;
    if (!state) return 7;
    state->thread = thread;
    // With depth 3 the calls deliver levels 3, 2 and 1, then next is 0 and the enumeration is
    // complete. A thread at depth 0 starts out complete.
    state->depth = state->next = t->depth;
    *out = state;
    return 0;
}

ZEL_STATUS ZelGetNextCallFrame(void* handle, ZEL_CALLFRAME_INFO* info, uint16_t size) {
    static_assert(sizeof(ZEL_CALLFRAME_INFO) == 98, "the size hosts pass and the engine checks");
    CallFrameEnumeration* state = inspection::EnumerationOf<CallFrameEnumeration>(handle);
    if (!state) return kErrBadThread;
    if (size != sizeof(ZEL_CALLFRAME_INFO) || !info) return kErrBadFrameInfoSize;
    if (state->next == 0) return kErrEnumerationCompleted;
    // The handle is resolved again on each call, because the thread may have ended since the
    // enumeration began.
    zelThread* t = zelThread::FromHandle(state->thread);
    if (!t) return kErrBadThread;
    // The thread has returned from frames since the enumeration began: they are gone.
    if (t->depth != state->depth) return inspection::kErrBadLevel;
    inspection::Frame f;
    // SelectFrame walks from the innermost frame down to this level each time. Any failure from
    // here on returns before next moves, so a repeated call tries the same frame.
    if (int16_t status = inspection::SelectFrame(t, static_cast<int16_t>(state->next), &f)) return status;
    LoadedModule* module = modules::ByHandle(t->Inst(), f.module);
    if (!module) return kErrBadModuleHandle;
    const image::ModuleImage& m = module->image;
    if (f.procedure >= m.procedureNames.size() || m.procedureNames[f.procedure].empty()) return kErrProcNotFound;
    inspection::CopyName(info->moduleName, sizeof info->moduleName, module->name);
    inspection::CopyName(info->procedureName, sizeof info->procedureName, m.procedureNames[f.procedure].c_str());
    info->module = f.module;
    info->procedure = f.procedure;
    info->line = static_cast<uint16_t>(m.procedures[f.procedure].firstLine + f.line);
    info->frameLevel = f.level;
    info->callRecord = Get<uint32_t>(f.fp + frame::kCallRecord);
    // Moves outward only once info is completely filled.
    state->next--;
    return 0;
}

ZEL_STATUS ZelEndEnumCallFrame(void* handle) {
    return inspection::EndEnumeration<CallFrameEnumeration>(handle, kErrBadThread);
}

}  // extern "C"
