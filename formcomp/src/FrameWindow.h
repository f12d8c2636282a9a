// The frame window that holds one engine form: a top-level or owned window (or, for a
// form shown modally, a dialog box built in memory) whose client area the form fills.
#pragma once
#include <windows.h>
#include <cstdint>

namespace formcomp {

class FormImpl;

// Frame kinds: the form's border style, plus the design frame.
enum FrameKind : uint32_t { FrameNone = 0, FrameSingle = 1, FrameSizable = 2, FrameDialog = 3, FrameDesign = 6 };

class FormFrameWindow {
public:
    FormFrameWindow();
    virtual ~FormFrameWindow() = default;   // the owner destroys the window first

    // 1 when a window was made. A modal frame returns when its dialog has ended;
    // `creationMessage` 1 makes a modeless frame ask its form to create the engine form.
    int Create(FormImpl* owner, HWND parent, int16_t modal, uint32_t kind, uint32_t reserved, DWORD style,
               int16_t creationMessage);
    // Whether Restyle can make this frame's window a frame of `kind`: not for a modal
    // frame, nor across window classes.
    bool CanRestyle(uint32_t kind) const;
    // Makes the frame's window what Create would make for `parent`, `kind` and `style`,
    // in place; the window is hidden, as a new one starts.
    void Restyle(HWND parent, uint32_t kind, DWORD style);
    int Destroy();
    HWND GetWindow() const { return window_; }
    int SetWindow(HWND window);
    int SetText(const char* text);
    int GetText(char* buffer, int size);
    int GetWindowRect(RECT* out);
    void Show(int command);
    void Enable(BOOL enable);
    void Move(int x, int y, int width, int height, BOOL repaint);
    int SetFocus();

private:
    int CreateModal(HWND parent, DWORD style);
    int CreateModeless(HWND parent, DWORD style, int16_t creationMessage);

    HWND window_;
    HINSTANCE module_;
    FormImpl* owner_;
    uint32_t kind_;
    int16_t modal_;
};

LRESULT CALLBACK FormFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RunModeFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WaitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ModalFormDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Frame messages: create the engine form, fire a form event by name, fire Load and then Activate.
enum FrameMessage : UINT {
    FrameCreateForm = WM_USER, FrameCreated = WM_USER + 1, FrameFireEvent = WM_USER + 2,
    RunFrameEnded = WM_USER + 3, FrameFireLoad = WM_USER + 4,
};

}  // namespace formcomp
