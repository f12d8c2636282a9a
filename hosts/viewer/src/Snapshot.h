// What a window shows, as a picture: the window prints itself and its children into a
// bitmap (WM_PRINT), which is written as a PNG file.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// The window's image as RGB rows, top to bottom; false when it has no area.
bool CaptureWindow(HWND window, int* width, int* height, std::vector<uint8_t>* rgb);
bool RenderWindowToPng(HWND window, const std::string& path, std::string* error);

}  // namespace viewer
