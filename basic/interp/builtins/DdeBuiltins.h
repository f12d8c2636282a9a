// The DDE client procedures every instance registers (bound to the engine's own exports by
// ordinal) and the instance's DDEML client behind them.
#pragma once
#include <cstdint>

class zelInstance;

namespace dde {

// Starts the instance's DDEML client and registers DDEAppReturnCode ... DDETerminate;
// 0, 1 when a registration failed, -1 when the engine's file name cannot be read.
int16_t RegisterDdeLibrary(zelInstance* instance);
// Ends the client and every conversation it still has.
void EndDdeClient(zelInstance* instance);

}  // namespace dde
