// The server's module state: its own module handle, the server locks, the loader
// library (loaded once per process from the server's own folder) and its texts.
#pragma once
#include <windows.h>
#include <string>

class KvFactory;

namespace kvapplic {
HMODULE ServerModule();
void SetServerModule(HMODULE module);

void CountLock(LONG delta);
// True when no Application object lives and no lock is held.
bool CanUnload();

// The loader library's factory. The library is loaded on first use from the folder the
// server itself was loaded from (its registered InprocServer32 path); a failure shows
// its message box and answers null, and the next creation tries again.
KvFactory* LoaderFactory();
// Frees the libraries the server loaded for good; at process detach only.
void FreeServerLibraries();

// Keeps the library serving "OleProxy" loaded while the server is: its automation
// objects must outlive the calls that made them.
void KeepProxyLibrary(HMODULE library);
bool ProxyLibraryKept();

std::string ServerText(unsigned id);
// The text of the id with its one "%s" replaced by the insert.
std::string ServerTextWith(unsigned id, const std::string& insert);
// A start failure: the text in a box without owner, with the server's caption.
void ShowStartFailure(unsigned id);
}
