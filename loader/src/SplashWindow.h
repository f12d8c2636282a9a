// The borderless start-up window with the product picture and the version text,
// shown while the loader creates the environment.
#pragma once
#include <windows.h>
#include <string>

class SplashWindow {
public:
    SplashWindow(HMODULE resources, UINT bitmapId);
    ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    bool Create();   // false when the window could not be made
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);

    HMODULE resources_;
    HBITMAP main_;
    HBITMAP corner_;
    std::string version_;
    int width_ = 0;
    int height_ = 0;
    HWND window_ = nullptr;
};
