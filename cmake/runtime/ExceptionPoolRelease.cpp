// Gives back, when this library unloads, the emergency pool its copy of the C++ run time
// allocated when it loaded.
//
// The run time keeps a pool of 73 KB for exceptions thrown while memory is short, taken
// with malloc before any of our code runs and never freed: it is meant to live as long as
// the process. Linked into each of our libraries, every load of a library took a new pool
// and every unload left it behind, so each environment that starts after the last one
// ended (the loader unloads and loads its libraries again) kept about 600 KB of heap.
#include <cstdlib>

namespace __gnu_cxx {
// Frees the emergency pool and forgets it; the run time defines it beside the pool, for
// leak checkers, and declares it in no header.
void __freeres();
}

namespace {

void ReleaseExceptionPool() { __gnu_cxx::__freeres(); }

// Registered before any other constructor of this library runs, the release runs after
// the library's last destructor, when nothing of it can throw any more.
__attribute__((constructor(101))) void NoteExceptionPool() { std::atexit(ReleaseExceptionPool); }

}  // namespace
