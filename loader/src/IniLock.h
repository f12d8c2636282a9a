// Every writer of one kv.ini, in any process of the session, changes it in turn: a writer
// holds a named mutex of the file's full path from before it reads the file until its new
// text is in place, so a change made meanwhile by another host or thread is never read
// over and lost.
#pragma once
#include <windows.h>
#include <string>

namespace ini {

// The mutex's name for the file at path: its full path with every spelling of one file
// made one (relative parts, short names, forward slashes, case), backslashes turned into
// slashes (a name can hold none). A path too long for a name gives a name of its digest.
std::wstring WriteLockName(const std::string& path);

// Holds the mutex of name while it lives. A writer ended while holding it (a process
// killed, a thread gone) leaves the mutex to the next one, and the file whole: a new text
// only ever replaces kv.ini in one move.
class WriteLock {
public:
    explicit WriteLock(const std::wstring& name);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // False when the mutex could not be made or was not given within the wait: the write
    // is then refused rather than made unguarded.
    bool Held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

}  // namespace ini
