// The engine's address conversion offered to hosts.
#include "EngineAddress.h"
#include "kvvb.h"

extern "C" {
void* ZelEngineAddressToPointer(ZEL_ADDR address) { return engine::PointerAt(address); }
ZEL_ADDR ZelPointerToEngineAddress(const void* pointer) { return engine::AddressOf(pointer); }
void ZelReleaseEngineHandle(ZEL_ADDR handle) { engine::ReleaseHandle(handle); }
}
