// The one place where the script bridge plugs into the engine (see TRScriptBridge).
#include "Engine.h"

namespace {
TRScriptBridge g_bridge = {};
bool g_registered = false;
}  // namespace

const TRScriptBridge* ScriptBridge() { return g_registered ? &g_bridge : nullptr; }

extern "C" void TRSetScriptBridge(const TRScriptBridge* bridge) {
    g_registered = bridge != nullptr;
    g_bridge = bridge ? *bridge : TRScriptBridge{};
}
