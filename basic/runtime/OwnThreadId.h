// The calling OS thread's id, as GetCurrentThreadId gives it, read from the thread's own
// record without a call: every heap operation takes the heap lock and asks for it.
#pragma once
#include <windows.h>
#include <cstdint>

inline uint32_t OwnThreadId() {
#if defined(__x86_64__)
    return static_cast<uint32_t>(__readgsqword(0x48));
#else
    return GetCurrentThreadId();
#endif
}
