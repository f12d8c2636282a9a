// The viewer's main frame: a top-level window with the File and Help menus, the
// accelerators and one view, the child window in which the document's component runs.
#pragma once
#include <windows.h>
#include <string>

namespace viewer {

class ViewerApp;

class MainFrame {
public:
    explicit MainFrame(ViewerApp& app);
    ~MainFrame();
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    bool Create();
    void ShowInitially(int show);
    HWND Window() const { return frame_; }
    HWND View() const { return view_; }

    // The document commands: each answers whether it went through.
    bool OpenDocumentFile(const char* path);
    bool SaveDocumentAs(const char* path);
    // Renders the view into a PNG file, reports where it is and closes the frame.
    bool RenderAndClose(const std::string& pngPath);

    void UpdateTitle();
    void DetachDocument();
    // The accelerators and the running component's own keys come first.
    bool PreTranslate(MSG* message);

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(UINT id);
    void OnClose();
    void OnInitMenuPopup(HMENU menu);
    void LayoutView();
    void PromptOpen();
    void PromptSaveAs();

    ViewerApp& app_;
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
    HACCEL accelerators_ = nullptr;
};

}  // namespace viewer
