// The wizard frame and the protocol of its panes: child dialogs shown one at a time
// above the frame's Back / Next / Finished / Cancel / Help buttons.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class ProjectCache;

namespace commonui {
class WizardFrame;

class WizardPane {
public:
    explicit WizardPane(int templateId);
    virtual ~WizardPane();
    WizardPane(const WizardPane&) = delete;
    WizardPane& operator=(const WizardPane&) = delete;

    // Creates the pane's hidden window inside the frame.
    virtual void CreatePane(WizardFrame* frame);
    virtual bool CanAdvance() { return true; }
    virtual void OnActivate() {}
    virtual int32_t GetHelpContext() { return 0; }
    virtual void SetInitialFocus() {}

    HWND Window() const { return window_; }
    bool changed = false;   // tells the next pane that this pane's choice changed

protected:
    virtual void OnInitialise() {}
    virtual void OnCommand(int id, int code) { (void)id; (void)code; }
    virtual LRESULT OnNotify(const NMHDR* header) { (void)header; return 0; }
    HWND Item(int id) const { return GetDlgItem(window_, id); }

    WizardFrame* frame_ = nullptr;
    HWND window_ = nullptr;

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    int templateId_;
    HBRUSH grey_;
};

class WizardFrame {
public:
    WizardFrame(std::string title, ProjectCache* environment);
    ~WizardFrame();
    WizardFrame(const WizardFrame&) = delete;
    WizardFrame& operator=(const WizardFrame&) = delete;

    // 1 Finished, 2 Cancel; -1 when the dialog could not be shown.
    INT_PTR Run(HWND owner);

    void AddPane(WizardPane* pane);
    void RemovePane(int index);
    // Puts an optional pane at the end of the list, or takes it out; never twice.
    void ShowOptionalPane(WizardPane* pane, bool wanted);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    bool IsLastPane(const WizardPane* pane) const { return !panes_.empty() && panes_.back() == pane; }
    void UpdateButtons();
    void Next();
    void Back();
    void Finish();
    void Cancel();
    HWND Window() const { return window_; }
    ProjectCache* Environment() const { return environment_; }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam);
    void Initialise();
    void ShowCurrentPane();
    void HideCurrentPane();
    void DetachPanes();
    static void DetachPane(WizardPane* pane);
    void SetButton(int id, bool enabled, bool makeDefault);
    WizardPane* Current() const;

    std::string title_;
    ProjectCache* environment_;
    std::vector<WizardPane*> panes_;   // not owned
    int current_ = 0;
    bool finishing_ = false;
    HWND window_ = nullptr;
    HBRUSH grey_;
};
}
