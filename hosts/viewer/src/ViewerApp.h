// The viewer's application object: starts the environment (the loader library, the
// Loader, the help object pointed at the viewer's topic), owns the main frame and the
// document, runs the message loop, and holds the close protocol every way of closing a
// shown component or the frame goes through.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "kv/HelpObject.h"
#include "kv/Instance.h"
#include "kv/Loader.h"
#include "kv/Project.h"
#include "ReleaseProtocol.h"

namespace viewer {

class MainFrame;
class ViewerDocument;

// What the command line asks for: a project to open, and, for a run without a screen,
// a PNG file to render the shown component into before the viewer closes. Unattended
// (always so when rendering) nobody answers a box: refused actions are refused silently.
struct ViewerCommandLine {
    std::string projectPath;
    std::string renderPath;
    bool unattended = false;
    bool valid = true;
};
ViewerCommandLine ParseCommandLine(const wchar_t* commandLine);
// The command line's words by the system's rules: the program's name runs to the next
// space, or between quotes without escapes; in the other words 2n backslashes before a
// quote stand for n and the quote opens or closes a quoted part, 2n+1 stand for n and a
// quote, other backslashes stand for themselves, and "" inside a quoted part is a quote.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line);

class ViewerApp {
public:
    ViewerApp();
    ~ViewerApp();
    ViewerApp(const ViewerApp&) = delete;
    ViewerApp& operator=(const ViewerApp&) = delete;

    // The start-up steps; false when the program must end (ExitInstance still runs).
    bool InitInstance(const ViewerCommandLine& commandLine);
    // The message loop until the frame is gone; answers the quit code.
    int Run();
    // Releases the help object and the Loader and unloads the loader library.
    int ExitInstance();

    // 1 when the caller may go on, 0 when the close was deferred because a call waits
    // in a nested message loop (the given instance, if any, then passes to the retry).
    // The project the instance shows (a reference, or null) leaves the project cache and
    // is released after the instance: a deferred close keeps it until then.
    int CloseViewerProject(Instance* instance, Project* project = nullptr);

    void ShowHelp();
    void PointHelpAtViewer();
    void ShowAbout();

    Loader* GetLoader() const { return loader_; }
    HMODULE LoaderLibrary() const { return loaderLibrary_; }
    HWND MainWindow() const;
    MainFrame* Frame() const { return frame_.get(); }
    ViewerDocument* Document() const { return document_.get(); }

private:
    KvStatus StartEnvironment(bool showSplash);

    HMODULE loaderLibrary_ = nullptr;
    Loader* loader_ = nullptr;
    DeferredReleases deferred_;
    HelpService* help_ = nullptr;
    std::unique_ptr<ViewerDocument> document_;
    std::unique_ptr<MainFrame> frame_;
};

}  // namespace viewer
