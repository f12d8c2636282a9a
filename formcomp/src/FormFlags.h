// The flag bits a form keeps in its description and the window styles of its frames,
// in one place for the whole library.
#pragma once
#include <windows.h>
#include <cstdint>

namespace formcomp {

// The description's stream holds the script source with the form.
inline constexpr uint32_t FlagHasSource = 0x8000;
// The compiled module stored with the form matches its source.
inline constexpr uint32_t FlagCompiledMatches = 0x10000;

// A design frame (and the script editor's window): a pop-up overlapped window with caption, system menu, sizing border and
// both boxes.
inline constexpr DWORD kDesignStyle = 0x80CF0000;
// The design-time and run-time frames of the development host, which its forms sit in:
// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS.
inline constexpr DWORD kFrameStyle = 0x94000000;

}  // namespace formcomp
