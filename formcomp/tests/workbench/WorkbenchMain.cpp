// The test workbench: a small development host over the FormManager and one FormEditor,
// for trying the form designer by hand and for the real-input design session. It opens a
// project (or makes one with the form "Main"), shows the form for design with the control
// palette, the property window and the script editor, and puts the FormEditor's command
// table on its menus and keys.
//
// Usage: designer-workbench.exe PROJECT.kvd (a missing file is made on the first save).
#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include "WorkbenchEnvironment.h"
#include "WorkbenchState.h"
#include "kv/Form.h"
#include "kv/FormEditor.h"
#include "kv/FormManager.h"
#include "kv/PropertySheet.h"
#include "kv/ScriptEditor.h"
#include "kv.h"

namespace {

// Menu ids that are no FormEditor command: saving, leaving and the editor's own slots.
enum : UINT {
    kSave = 1000, kWriteState, kExit, kUndo, kRedo, kPasteSpecial, kEndRun, kResume2, kShowGrid, kSnap, kBase = 2000
};

struct MenuItem {
    const char* text;
    UINT id;  // a FormEditor command is kBase + its id
};

struct MenuColumn {
    const char* title;
    std::initializer_list<MenuItem> items;  // an empty text is a separator
};

UINT Command(int32_t command) { return kBase + UINT(command); }

const MenuColumn kMenus[] = {
    {"&File", {{"&Save\tCtrl+S", kSave}, {"Write S&tate\tCtrl+Shift+W", kWriteState}, {"", 0}, {"E&xit\tCtrl+Q", kExit}}},
    {"&Edit",
     {{"&Undo\tCtrl+Z", kUndo}, {"&Redo\tCtrl+Y", kRedo}, {"", 0}, {"Cu&t\tCtrl+X", Command(EditorCut)},
      {"&Copy\tCtrl+C", Command(EditorCopy)}, {"&Paste\tCtrl+V", Command(EditorPaste)},
      {"Paste &Special...", kPasteSpecial}, {"&Delete", Command(EditorDelete)}, {"", 0},
      {"&Find...\tCtrl+F", Command(EditorFind)}, {"R&eplace...\tCtrl+H", Command(EditorReplace)}}},
    {"F&ormat",
     {{"Align &Lefts", Command(EditorAlignLefts)}, {"Align &Rights", Command(EditorAlignRights)},
      {"Align &Tops", Command(EditorAlignTops)}, {"Align &Bottoms", Command(EditorAlignBottoms)},
      {"Same &Height", Command(EditorSameHeight)}, {"Same &Width", Command(EditorSameWidth)},
      {"Same Si&ze", Command(EditorSameSize)}, {"Space &Vertically", Command(EditorSpaceVertically)},
      {"Space H&orizontally", Command(EditorSpaceHorizontally)}, {"", 0},
      {"Bring to &Front", Command(EditorBringToFront)}, {"Send to Bac&k", Command(EditorSendToBack)}, {"", 0},
      {"Snap Selection to &Grid", Command(EditorSnapToGrid)}, {"Show Gri&d", kShowGrid}, {"S&nap to Grid\tCtrl+Shift+G", kSnap},
      {"Grid &Settings...", Command(EditorGridSettings)}}},
    {"&View",
     {{"&Properties\tF4", Command(EditorShowProperties)}, {"&Script\tF7", Command(EditorShowScript)},
      {"&Variables", Command(EditorShowVariables)}, {"P&alette", Command(EditorShowPalette)}}},
    {"&Run",
     {{"&Run\tF5", Command(EditorRunForm)}, {"&Debug\tCtrl+F5", Command(EditorDebugForm)}, {"&End\tCtrl+Shift+F5", kEndRun},
      {"", 0}, {"Co&ntinue\tShift+F5", kResume2}, {"Step &Into\tF8", Command(EditorResume4)},
      {"Step &Over\tF10", Command(EditorResume1)}, {"", 0},
      {"Toggle &Breakpoint\tF9", Command(EditorToggleBreakpoint)}, {"&Clear Marks", Command(EditorClearMarks)}}},
};

const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'S', WORD(kSave)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'W', WORD(kWriteState)},
    {FVIRTKEY | FCONTROL, 'Q', WORD(kExit)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'G', WORD(kSnap)},
    {FVIRTKEY | FCONTROL, 'Z', WORD(kUndo)},
    {FVIRTKEY | FCONTROL, 'Y', WORD(kRedo)},
    {FVIRTKEY | FCONTROL, 'X', WORD(Command(EditorCut))},
    {FVIRTKEY | FCONTROL, 'C', WORD(Command(EditorCopy))},
    {FVIRTKEY | FCONTROL, 'V', WORD(Command(EditorPaste))},
    {FVIRTKEY | FCONTROL, 'F', WORD(Command(EditorFind))},
    {FVIRTKEY | FCONTROL, 'H', WORD(Command(EditorReplace))},
    {FVIRTKEY, VK_F4, WORD(Command(EditorShowProperties))},
    {FVIRTKEY, VK_F7, WORD(Command(EditorShowScript))},
    {FVIRTKEY, VK_F5, WORD(Command(EditorRunForm))},
    {FVIRTKEY | FCONTROL, VK_F5, WORD(Command(EditorDebugForm))},
    {FVIRTKEY | FSHIFT, VK_F5, WORD(kResume2)},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_F5, WORD(kEndRun)},
    {FVIRTKEY, VK_F8, WORD(Command(EditorResume4))},
    {FVIRTKEY, VK_F10, WORD(Command(EditorResume1))},
    {FVIRTKEY, VK_F9, WORD(Command(EditorToggleBreakpoint))},
};

struct Bench {
    WorkbenchEnvironment environment;
    FormEditor* editor = nullptr;
    WorkbenchWindowObject* windowObject = nullptr;
    HWND window = nullptr;
    std::string projectPath;
    bool gridShown = false, snapping = false;
};
Bench* g_bench = nullptr;

HMENU MakeMenu() {
    HMENU bar = CreateMenu();
    for (const MenuColumn& column : kMenus) {
        HMENU popup = CreatePopupMenu();
        for (const MenuItem& item : column.items)
            if (item.text[0]) AppendMenuA(popup, MF_STRING, item.id, item.text);
            else AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), column.title);
    }
    return bar;
}

// Saving writes the form with its script text into its description, then the project into
// its file.
bool Save(Bench& bench) { return bench.editor->Save(FormSaveSource) == KvOk && bench.environment.SaveProject(); }

// A run ends through the FormManager that began it (the Run and Debug commands go there):
// it stops every form of the run and takes down the run's frame and its state. Stopping
// the edited form alone left the run's frame standing, and the workbench took no key.
void EndRun(Bench& bench) {
    KvObject* shared = nullptr;
    if (bench.environment.Cache()->GetSharedObject(ServiceFormManager, &shared) != KvOk || !shared) return;
    static_cast<FormManager*>(shared)->EndRun();
    shared->Release();
}

// The tool windows laid out around the form as a development host lays them out: the
// palette at the left under the menu bar, the property window and the script editor to the
// right of the form, the variable window under it. None covers the menu bar, which a
// person reaches for at a debugger stop (Run > Step, Run > End).
void PlaceToolWindows(Bench& bench) {
    KvObject* shared = nullptr;
    if (bench.environment.Cache()->GetSharedObject(ServiceFormManager, &shared) != KvOk || !shared) return;
    auto* manager = static_cast<FormManager*>(shared);
    Form* form = nullptr;
    HWND frame = nullptr;
    if (bench.editor->GetForm(&form) == KvOk && form) {
        form->GetFrameWindow(&frame);
        form->Release();
    }
    RECT bar = {}, shape = {};
    GetWindowRect(bench.window, &bar);
    if (frame) GetWindowRect(GetAncestor(frame, GA_ROOT), &shape);
    const int top = int(bar.bottom) + 4, screenWidth = GetSystemMetrics(SM_CXSCREEN),
              screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int right = std::max(int(shape.right) + 4, screenWidth / 2), below = std::max(int(shape.bottom) + 4, top + 200);
    manager->MovePaletteTo(0, int16_t(top));
    const int middle = top + (screenHeight - top) / 2;
    KvComponent* tool = nullptr;
    if (manager->GetToolWindow(1, &tool) == KvOk && tool) {
        static_cast<PropertySheet*>(tool)->Move(int16_t(right), int16_t(top), int16_t(screenWidth - right),
                                                int16_t(middle - top - 2));
        tool->Release();
    }
    if (manager->GetToolWindow(0, &tool) == KvOk && tool) {
        static_cast<ScriptEditor*>(tool)->Move(int16_t(right), int16_t(middle + 2), int16_t(screenWidth - right),
                                               int16_t(screenHeight - middle - 2));
        tool->Release();
    }
    UINT* engine = nullptr;
    if (manager->GetEngineInstance(&engine) == KvOk && engine)
        TRMove(*engine, TR_VARIABLEWINDOW, 0, below, right - 4, std::max(120, screenHeight - below));
    shared->Release();
}

void Run(Bench& bench, UINT id) {
    FormEditor* editor = bench.editor;
    switch (id) {
    case kSave:
        if (!Save(bench)) MessageBoxA(bench.window, "The project could not be saved.", "Designer Workbench", MB_OK);
        return;
    case kWriteState: WriteFormState(editor, bench.projectPath + ".state"); return;
    case kExit: DestroyWindow(bench.window); return;
    case kUndo: editor->Undo(); return;
    case kRedo: editor->Redo(); return;
    case kPasteSpecial: editor->PasteSpecial(); return;
    case kEndRun: EndRun(bench); return;
    case kResume2: editor->ResumeScript2(); return;
    case kShowGrid:
        bench.gridShown = !bench.gridShown;
        editor->SetShowGrid(bench.gridShown ? 1 : 0);
        CheckMenuItem(GetMenu(bench.window), kShowGrid, bench.gridShown ? MF_CHECKED : MF_UNCHECKED);
        return;
    case kSnap:
        bench.snapping = !bench.snapping;
        editor->SetSnapToGrid(bench.snapping ? 1 : 0);
        CheckMenuItem(GetMenu(bench.window), kSnap, bench.snapping ? MF_CHECKED : MF_UNCHECKED);
        return;
    default:
        if (id > kBase) editor->ExecuteCommand(int32_t(id - kBase));
    }
}

LRESULT CALLBACK WorkbenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (g_bench && g_bench->editor) Run(*g_bench, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        // A state report asked for by a file beside the project: the timer also runs while
        // the debugger's stop pumps the messages itself, where no menu key reaches the
        // workbench.
        if (g_bench && g_bench->editor && DeleteFileA((g_bench->projectPath + ".ask").c_str()))
            WriteFormState(g_bench->editor, g_bench->projectPath + ".state");
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int Fail(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "Designer Workbench", MB_OK | MB_ICONSTOP);
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 2) return Fail("Usage: designer-workbench.exe PROJECT.kvd");
    WNDCLASSA cls = {};
    cls.lpfnWndProc = WorkbenchProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    cls.lpszClassName = "ElvaneDesignerWorkbench";
    RegisterClassA(&cls);
    Bench bench;
    g_bench = &bench;
    bench.projectPath = __argv[1];
    bench.window = CreateWindowExA(0, cls.lpszClassName, "Designer Workbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   1000, 60, nullptr, MakeMenu(), instance, nullptr);
    std::string error;
    if (!bench.environment.Start(&error) || !bench.environment.OpenProject(__argv[1], &error)) return Fail(error);
    bench.windowObject = new WorkbenchWindowObject(bench.window);
    bench.windowObject->AddRef();
    bench.environment.Cache()->SetSharedObject(ServiceHostWindow, bench.windowObject);
    KvObject* object = nullptr;
    if (bench.environment.Cache()->CreateComponent("FormEditor", &object) != KvOk) return Fail("no FormEditor");
    bench.editor = static_cast<FormEditor*>(object);
    if (bench.editor->OpenDescription(bench.environment.MainForm(), bench.environment.CurrentProject()) != KvOk ||
        bench.editor->Open(bench.window, HostWorkbench) != KvOk)
        return Fail("the form Main cannot be opened for design");
    bench.editor->SetShowState(1);
    bench.editor->SetFormActive(1);
    bench.editor->ExecuteCommand(EditorShowPalette);
    bench.editor->ExecuteCommand(EditorShowProperties);
    PlaceToolWindows(bench);
    SetTimer(bench.window, 1, 100, nullptr);
    HACCEL keys = CreateAcceleratorTableA(const_cast<ACCEL*>(kKeys), int(sizeof kKeys / sizeof kKeys[0]));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorA(bench.window, keys, &message)) continue;
        if (bench.editor->TranslateAccelerator(&message) == KvOk) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyAcceleratorTable(keys);
    bench.editor->Release();
    bench.environment.Cache()->SetSharedObject(ServiceHostWindow, nullptr);
    bench.windowObject->Release();
    g_bench = nullptr;
    return 0;
}
