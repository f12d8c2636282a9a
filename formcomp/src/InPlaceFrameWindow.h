// The windows an object active in place on a running form gets from the form: a top-level
// frame titled "In-Place Frame" over the form's frame, with a status bar along its bottom.
#pragma once
#include <windows.h>
#include "kv/KvString.h"

namespace formcomp {

class FormContainerObject;

class InPlaceFrameWindow {
public:
    explicit InPlaceFrameWindow(FormContainerObject* containerObject);
    ~InPlaceFrameWindow();
    InPlaceFrameWindow(const InPlaceFrameWindow&) = delete;
    InPlaceFrameWindow& operator=(const InPlaceFrameWindow&) = delete;

    int Create();
    // The frame window, made first when there is none; null when it cannot be made.
    HWND GetWindow();
    void Destroy();
    int SetTitle(const char* text);
    int GetClientRect(RECT* out);
    // Shown only while the object asked for border space or menus; Show(0) also withdraws
    // that permission.
    int Show(int16_t flag);
    void SetShowAllowed(int16_t flag) { showAllowed_ = flag; }
    int16_t ShowAllowed() const { return showAllowed_; }
    int SetStatusText(const char* text);
    void Layout();
    HWND Window() const { return window_; }
    HWND StatusWindow() const { return statusWindow_; }

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StatusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HWND statusWindow_ = nullptr;
    KvString statusText_;
    FormContainerObject* containerObject_;   // the owner
    int16_t showAllowed_ = 0;
};

}  // namespace formcomp
