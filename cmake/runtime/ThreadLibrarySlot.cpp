// Gives back, when this library unloads, the per-thread slot its copy of the thread
// library took.
//
// The thread library is linked into each of our libraries. Each loaded copy takes one
// slot of the platform's per-thread table (about a thousand in all) the first time
// anything in it uses the thread library (a thread-safe static, a thread_local,
// std::call_once), and never frees it. A library the loader unloads and loads again,
// as it does for every environment that starts after the last one ended, so took a slot
// for good each time, until the thread library, finding none left, ended the process.
#include <windows.h>
#include <pthread.h>
#include <cstdlib>

// The thread library's own notice of a thread's end, which the system gives each copy
// for every thread that ends while it is loaded.
extern "C" const PIMAGE_TLS_CALLBACK __xl_f;

namespace {

DWORD threadLibrarySlot = TLS_OUT_OF_INDEXES;

// The thread library keeps a record of every thread that used it (the loading thread's
// first of all: its thread handle, a start event, its key values) and gives it back when
// that thread ends. A library unloaded while the thread lives would keep it for good:
// the thread that unloads it, most often the one that loaded it, is given its end notice
// here, as the system gives it when a thread ends. The notice puts the record itself on
// the thread library's list of records to use again, a list that goes with the library
// and that nothing frees: once the record has left the thread, it is freed here, the last
// use of the thread library in this copy.
void ReleaseThreadLibrarySlot() {
    if (threadLibrarySlot == TLS_OUT_OF_INDEXES) return;
    if (void* record = TlsGetValue(threadLibrarySlot)) {
        __xl_f(nullptr, DLL_THREAD_DETACH, nullptr);
        if (!TlsGetValue(threadLibrarySlot)) std::free(record);
    }
    TlsFree(threadLibrarySlot);
    threadLibrarySlot = TLS_OUT_OF_INDEXES;
}

// Runs before every other constructor of this library, so the thread library has not
// taken its slot yet: it takes the lowest free one, which is the one just probed. The
// slot is ours to free only if it holds a value for this thread, which no other slot
// taken meanwhile by another thread can. Registered first, the release runs after every
// destructor of this library that could still use the thread library.
__attribute__((constructor(101))) void NoteThreadLibrarySlot() {
    const DWORD probe = TlsAlloc();
    if (probe == TLS_OUT_OF_INDEXES) return;
    TlsFree(probe);
    pthread_self();
    if (TlsGetValue(probe) == nullptr) return;
    threadLibrarySlot = probe;
    std::atexit(ReleaseThreadLibrarySlot);
}

}  // namespace
