#include "ViewerApp.h"
#include "MainFrame.h"
#include "ProgramFolder.h"
#include "ReleaseProtocol.h"
#include "Snapshot.h"
#include "UnattendedBoxes.h"
#include "ViewerDocument.h"
#include "ViewerPermissions.h"
#include "ViewerResources.h"
#include "ViewerStrings.h"
#include "kv/KvFactory.h"

namespace viewer {
namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);

constexpr int32_t kViewerHelpContext = 900750;
constexpr const char* kViewerHelpFile = "redazed.ora";

std::string Narrow(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size_t(size) : 1, '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}
}  // namespace

// Split here rather than by the shell library, whose loading costs every start of the
// viewer more than its own window does.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
    std::vector<std::wstring> words;
    if (!line) return words;
    auto space = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    const wchar_t* p = line;
    std::wstring program;
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) program += *p;
        if (*p) ++p;
    } else {
        for (; *p && !space(*p); ++p) program += *p;
    }
    words.push_back(program);
    for (;;) {
        while (space(*p)) ++p;
        if (!*p) return words;
        std::wstring word;
        bool quoted = false;
        while (*p && (quoted || !space(*p))) {
            size_t slashes = 0;
            while (p[slashes] == L'\\') ++slashes;
            if (slashes > 0 && p[slashes] != L'"') {
                word.append(slashes, L'\\');
                p += slashes;
            } else if (slashes > 0) {
                word.append(slashes / 2, L'\\');
                p += slashes;
                if (slashes % 2) word += *p++;   // an escaped quote
            } else if (*p == L'"') {
                if (quoted && p[1] == L'"') {
                    word += L'"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                word += *p++;
            }
        }
        words.push_back(word);
    }
}

ViewerCommandLine ParseCommandLine(const wchar_t* commandLine) {
    ViewerCommandLine parsed;
    std::vector<std::wstring> words = SplitCommandLine(commandLine);
    for (size_t i = 1; i < words.size(); ++i) {
        std::string argument = Narrow(words[i].c_str());
        if (lstrcmpiA(argument.c_str(), "/render") == 0 && i + 1 < words.size()) {
            parsed.renderPath = Narrow(words[++i].c_str());
            parsed.unattended = true;
        } else if (parsed.projectPath.empty() && argument.size() && argument[0] != '/') parsed.projectPath = argument;
        else parsed.valid = false;
    }
    return parsed;
}

ViewerApp::ViewerApp() = default;

ViewerApp::~ViewerApp() { ExitInstance(); }

// The loader library is taken from the program's own folder by its full path, which is
// where the plain-name load after making that folder current would find it too. The
// splash window shows while the environment starts, unless the viewer only renders
// (nobody sees it, and it costs the render a window of its own).
KvStatus ViewerApp::StartEnvironment(bool showSplash) {
    KvStatus status = KvFail;
    const std::string folder = ProgramFolder();
    SetCurrentDirectoryA(folder.c_str());
    loaderLibrary_ = LoadLibraryA((folder + "\\KvLoader.dll").c_str());
    if (!loaderLibrary_) return status;
    auto entry = reinterpret_cast<GetDllFactoryFn>(GetProcAddress(loaderLibrary_, "GetDllFactory"));
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    if (!factory) return status;
    KvObject* object = nullptr;
    status = factory->CreateInstance(nullptr, &object);
    if (status != KvOk || !object) return KvFail;
    loader_ = static_cast<Loader*>(object);
    status = loader_->Init(showSplash ? 1 : 0, 0);
    if (status != KvOk) {
        loader_->Release();
        loader_ = nullptr;
        return status;
    }
    KvObject* help = nullptr;
    status = factory->GetService(ServiceHelp, &help);
    if (status != KvOk || !help) return KvFail;
    help_ = static_cast<HelpService*>(help);
    help_->SetHelp(kViewerHelpContext, kViewerHelpFile);
    return KvOk;
}

bool ViewerApp::InitInstance(const ViewerCommandLine& commandLine) {
    // Nobody answers a box while rendering.
    if (!commandLine.renderPath.empty()) StartUnattendedBoxes();
    if (StartEnvironment(commandLine.renderPath.empty()) != KvOk) {
        ShowMessage(nullptr, IDS_NO_ENGINE, IDS_APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!commandLine.valid) return false;
    StartSecuritySession(loader_, commandLine.unattended || !commandLine.renderPath.empty());
    document_ = std::make_unique<ViewerDocument>(*this);
    frame_ = std::make_unique<MainFrame>(*this);
    if (!frame_->Create()) return false;
    frame_->ShowInitially(SW_SHOWDEFAULT);
    if (commandLine.projectPath.empty()) {
        document_->OnNewDocument();
        frame_->UpdateTitle();
    } else if (!frame_->OpenDocumentFile(commandLine.projectPath.c_str())) {
        return false;
    }
    if (!commandLine.renderPath.empty()) return frame_->RenderAndClose(commandLine.renderPath);
    return true;
}

int ViewerApp::Run() {
    MSG message;
    int result = 0;
    while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0) {
        if (frame_ && frame_->PreTranslate(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return result == 0 ? int(message.wParam) : 1;
}

int ViewerApp::ExitInstance() {
    // The shown component leaves before the window it runs in; the view forgets the
    // document first.
    if (frame_) frame_->DetachDocument();
    document_.reset();
    frame_.reset();
    if (help_) help_->Release();
    help_ = nullptr;
    if (loader_) loader_->Release();
    loader_ = nullptr;
    if (loaderLibrary_) FreeLibrary(loaderLibrary_);
    loaderLibrary_ = nullptr;
    StopUnattendedBoxes();
    return 0;
}

HWND ViewerApp::MainWindow() const { return frame_ ? frame_->Window() : nullptr; }

// While an object is registered a call waits in a nested message loop: nothing may be
// released under it. The waiting call is asked to end and the close is posted again;
// the nested loop dispatches the retry until nothing is registered any more.
int ViewerApp::CloseViewerProject(Instance* instance, Project* project) {
    Project* letGo = nullptr;
    if (deferred_.Release(loader_, instance, project, &letGo)) {
        if (letGo) {
            KvComponent* cache = nullptr;
            if (loader_ && loader_->GetProjectCache(&cache) == KvOk && cache) {
                static_cast<ProjectCache*>(cache)->RemoveProject(letGo);
                cache->Release();
            }
            letGo->Release();
        }
        return 1;
    }
    HWND main = MainWindow();
    if (instance) PostMessageA(main, WM_USER + 1, 0, reinterpret_cast<LPARAM>(instance));
    else PostMessageA(main, WM_CLOSE, 0, 0);
    return 0;
}

void ViewerApp::ShowHelp() {
    if (help_) help_->ShowHelp(0);
}

void ViewerApp::PointHelpAtViewer() {
    if (help_) help_->SetHelp(kViewerHelpContext, kViewerHelpFile);
}

}  // namespace viewer
