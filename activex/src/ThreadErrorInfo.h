// The calling thread's COM error information, as automation clients and property frames
// read it (GetErrorInfo).
#pragma once
#include <windows.h>
#include <oleauto.h>

namespace kvole {
// Sets the thread's error information to the text and source; `guid` (may be null) names
// the interface that failed.
void SetThreadErrorInfo(const wchar_t* description, const wchar_t* source, const GUID* guid);
}
