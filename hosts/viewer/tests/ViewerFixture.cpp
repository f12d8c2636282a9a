/*
 * Looks inside the running form for the tests: both lookups take the shown form's engine and form
 * handles and pass them to engine functions found by name at run time. Each answers null when no
 * form is shown or a step fails, so a test checks the result before using it.
 */
#include "ViewerFixture.h"

namespace viewertest {

// Shared by the whole suite; it stays empty when the generator fails, and SetUp then fails the
// test.
std::string ViewerTest::sampleFolder;

namespace {
using FormControlFn = void* (*)(UINT, UINT);
using NextControlFn = void* (*)(void*, UINT);
using NameFn = const char* (*)(void*);
using WindowFn = HWND (*)(void*);
using FormAttrGetFn = int (*)(UINT, UINT, UINT, LPARAM*);

// The engine's object walk, reached in the library the form runs on (the test links no
// engine library, so every library can leave when the viewer ends).
template <class T> T Entry(const char* name) {
    // GetModuleHandleA takes no reference, so this lookup does not keep the library loaded.
    HMODULE engine = GetModuleHandleA("KV.dll");
    return engine ? reinterpret_cast<T>(GetProcAddress(engine, name)) : nullptr;
}
}  // namespace

HWND ViewerTest::ControlWindow(const char* name) const {
    Form* form = ShownForm();
    UINT* engine = nullptr;
    UINT* handle = nullptr;
    if (!form || form->GetEngineInstanceRef(&engine) != KvOk || form->GetFormHandleRef(&handle) != KvOk) return nullptr;
    auto formControl = Entry<FormControlFn>("TRGetFormControl");
    auto control = Entry<NextControlFn>("TRGetControl");
    auto nameOf = Entry<NameFn>("IOBJGetName");
    auto windowOf = Entry<WindowFn>("TRGetControlHwnd");
    if (!formControl || !control || !nameOf || !windowOf) return nullptr;
    void* formObject = formControl(*engine, *handle);
    // Each object found is the starting point for the next, until null ends the walk.
    for (void* object = control(formObject, 0x1002); object; object = control(object, 0x1003)) {
        const char* objectName = nameOf(object);
        // Nameless objects are skipped; case is ignored, so "nametext" finds "NameText".
        if (objectName && lstrcmpiA(objectName, name) == 0) return windowOf(object);
    }
    return nullptr;
}

HMENU ViewerTest::RunMenu() const {
    Form* form = ShownForm();
    UINT* engine = nullptr;
    UINT* handle = nullptr;
    auto attribute = Entry<FormAttrGetFn>("TRFormAttrGet");
    LPARAM menu = 0;
    // The null tests come first because the later calls use both pointers.
    if (!form || !attribute || form->GetEngineInstanceRef(&engine) != KvOk || form->GetFormHandleRef(&handle) != KvOk ||
        attribute(*engine, *handle, 29, &menu) != 0)
        return nullptr;
    return reinterpret_cast<HMENU>(menu);
}

}  // namespace viewertest
