// The tool-window pattern of the development host's property sheet and script editor.
#include "ToolWindowPattern.h"
#include <cstdio>
#include <cstdlib>
#include "kv/FormManager.h"
#include "kv/HelpObject.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"
#include "kv.h"
#include "Workbench.h"

namespace formcomp {
namespace {

const char kSection[] = "kvcw";

int16_t Short(int value) { return int16_t(value); }

template <class T>
T* Service(KvComponent& owner, int32_t id) {
    KvObject* object = nullptr;
    if (!owner.GetFactory() || owner.GetFactory()->GetService(id, &object) != KvOk) return nullptr;
    return static_cast<T*>(object);
}

// The form's object of that name (compared without regard to case), or null.
HCTL FindControl(UINT engine, UINT form, const char* name) {
    for (HCTL object = TRGetFormControl(engine, form); object; object = TRGetControl(object, 0x1003)) {
        char found[64] = "";
        TRGetControlName(object, found);
        if (lstrcmpiA(found, name) == 0) return object;
    }
    return nullptr;
}

// The named object becomes the only selected one, so the window shows it when it opens.
void SelectAlone(UINT engine, UINT form, HCTL chosen) {
    for (HCTL object = TRGetControl(TRGetFormControl(engine, form), 0x1002); object; object = TRGetControl(object, 0x1003))
        if (object != chosen) TRSelectControl(object, FALSE);
    TRSelectControl(chosen, TRUE);
}

}  // namespace

ToolWindowPattern::ToolWindowPattern(KvComponent& owner, const ToolWindowKind& kind) : owner_(owner), kind_(kind) {
    rect_ = kind.initialRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void ToolWindowPattern::Attach() {
    auto* cache = Service<ProjectCache>(owner_, ServiceCache);
    if (!cache) return;
    KvObject* manager = nullptr;
    cache->GetSharedObject(ServiceFormManager, &manager);
    if (!hostWindow_) {
        KvObject* host = nullptr;
        if (cache->GetSharedObject(ServiceHostWindow, &host) == KvOk && host) hostWindow_ = static_cast<KvComponent*>(host);
        TellWorkbench(1);
    }
    cache->Release();
    if (!manager) return;
    UINT* engine = nullptr;
    if (static_cast<FormManager*>(manager)->GetEngineInstance(&engine) == KvOk && engine) engine_ = *engine;
    manager->Release();
}

void ToolWindowPattern::TellWorkbench(int32_t state) { SetWorkbenchButton(hostWindow_, kind_.workbenchButton, state); }

HWND ToolWindowPattern::EngineWindow() {
    LPARAM window = 0;
    if (!engine_ || TRAttrGet(engine_, kind_.windowAttribute, &window) != 0) return nullptr;
    return reinterpret_cast<HWND>(window);
}

KvStatus ToolWindowPattern::FireWithOwner(int16_t eventId) {
    KvPtrList params;
    params.Add(&owner_);
    return owner_.FireEvent(eventId, &params);
}

KvStatus ToolWindowPattern::Create(HWND parent) {
    Attach();
    if (!engine_) return KvFail;
    TRStyle(engine_, kind_.windowId, kind_.caption, kind_.windowStyle, parent, 0x17);
    if (!helpConnected_)
        if (auto* help = Service<KvComponent>(owner_, ServiceHelp)) {
            helpConnected_ = help->Connect(EventHelpRequested, &owner_, EventHelpRequested) == KvOk;
            help->Release();
        }
    PlaceFromProfile();
    return Move(Short(rect_.left), Short(rect_.top), Short(rect_.right - rect_.left), Short(rect_.bottom - rect_.top));
}

// All four keys or none: a key that is missing, not a number or off the screen leaves
// the window where it was.
void ToolWindowPattern::PlaceFromProfile() {
    auto* loader = Service<Loader>(owner_, ServiceLoader);
    if (!loader) return;
    const int limits[4] = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN)};
    int values[4] = {};
    bool accepted = true;
    for (int i = 0; i < 4 && accepted; ++i) {
        char text[8] = "";
        accepted = loader->ReadProfileString(kSection, kind_.profileKeys[i], text, sizeof text) == KvOk;
        values[i] = atoi(text);
        accepted = accepted && values[i] >= 0 && values[i] <= limits[i];
    }
    loader->Release();
    if (accepted) rect_ = {values[0], values[1], values[0] + values[2], values[1] + values[3]};
}

void ToolWindowPattern::SavePlace() {
    auto* loader = Service<Loader>(owner_, ServiceLoader);
    if (!loader) return;
    const int values[4] = {rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top};
    for (int i = 0; i < 4; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d", values[i]);
        loader->WriteProfileString(kSection, kind_.profileKeys[i], text);
    }
    loader->Release();
}

void ToolWindowPattern::Close() {
    HWND window = EngineWindow();
    if (window && !IsIconic(window)) GetWindowRect(window, &rect_);
    if (hostWindow_) hostWindow_->Release();
    hostWindow_ = nullptr;
    SavePlace();
    if (helpConnected_)
        if (auto* help = Service<KvComponent>(owner_, ServiceHelp)) {
            help->Disconnect(EventHelpRequested, &owner_, EventHelpRequested);
            help->Release();
        }
    helpConnected_ = false;
}

KvStatus ToolWindowPattern::SetParent(HWND window) {
    HWND own = nullptr;
    if (!engine_ || GetWindow(&own) != KvOk) return KvFail;
    if (own) ::SetParent(own, window);
    return KvOk;
}

KvStatus ToolWindowPattern::GetWindow(HWND* out) {
    LPARAM window = 0;
    *out = nullptr;
    if (!engine_ || TRAttrGet(engine_, kind_.windowAttribute, &window) != 0) return KvFail;
    *out = reinterpret_cast<HWND>(window);
    return KvOk;
}

KvStatus ToolWindowPattern::Show(int16_t state) {
    shown_ = state ? 1 : 0;
    if (!engine_) return KvFail;
    HWND window = EngineWindow();
    if (!state && window && !IsIconic(window)) GetWindowRect(window, &rect_);
    // The engine may report the opening or closing itself while it makes or destroys the
    // window (host messages 22 to 24); the sinks and the workbench hear of it once.
    reported_ = false;
    TRAttrSet(engine_, kind_.showAttribute, state ? 0 : 1);
    auto* cache = Service<ProjectCache>(owner_, ServiceCache);
    if (!cache) return KvOk;
    KvObject* manager = nullptr;
    cache->GetSharedObject(ServiceFormManager, &manager);
    cache->Release();
    if (!manager) return KvOk;
    if (!state) {
        if (!reported_) WindowClosed();
        TellWorkbench(1);
    } else if ((window = EngineWindow()) != nullptr) {
        // Only a window the engine made is reported open: a host that shows its own
        // keeps the sinks and the workbench as they were.
        if (!reported_) static_cast<FormManager*>(manager)->ToolWindowOpening(kind_.managerKind);
        TellWorkbench(3);
        ShowWindow(window, SW_SHOWNORMAL);
        BringWindowToTop(window);
    }
    manager->Release();
    return KvOk;
}

KvStatus ToolWindowPattern::SelectHelp(int32_t context) {
    auto* help = Service<HelpService>(owner_, ServiceHelp);
    if (!help) return KvFail;
    help->SetHelp(context, "kvref.hlp");
    help->Release();
    return KvOk;
}

KvStatus ToolWindowPattern::Update(int16_t show, Form* form, const char* controlName) {
    shown_ = show ? 1 : 0;
    currentForm_ = form;
    if (!show) Show(0);
    if (!form) {
        Show(show);
        return KvOk;
    }
    UINT* engine = nullptr;
    UINT* engineForm = nullptr;
    if (form->GetEngineInstanceRef(&engine) == KvOk && form->GetFormHandleRef(&engineForm) == KvOk && engine &&
        engineForm) {
        engine_ = *engine;
        engineForm_ = *engineForm;
        TRFormAttrSet(engine_, engineForm_, 13, 17);
        if (HCTL object = controlName ? FindControl(engine_, engineForm_, controlName) : nullptr) {
            SelectAlone(engine_, engineForm_, object);
            TRInfoReset(engine_, engineForm_, object);
        }
    }
    Show(shown_);
    return KvOk;
}

KvStatus ToolWindowPattern::GetCurrentForm(Form** out) {
    *out = currentForm_;
    return KvOk;
}

KvStatus ToolWindowPattern::SetCurrentForm(Form* form) {
    currentForm_ = form;
    return KvOk;
}

KvStatus ToolWindowPattern::WindowOpened() {
    reported_ = true;
    shown_ = 1;
    FireWithOwner(kind_.openedEvent);
    TellWorkbench(3);
    return KvOk;
}

KvStatus ToolWindowPattern::WindowClosed() {
    reported_ = true;
    FireWithOwner(kind_.closedEvent);
    // The engine keeps the window's last place in its style block; a minimised window
    // leaves no size worth keeping.
    if (const TRTOOLSTYLE* head = kind_.styleHead(engine_)) {
        int smallest = GetSystemMetrics(SM_CYICON) + 4;
        if (head->width > smallest && head->height > smallest)
            rect_ = {head->left, head->top, head->left + head->width, head->top + head->height};
    }
    TellWorkbench(1);
    HWND frame = nullptr;
    if (currentForm_ && !destroying_) {
        if (currentForm_->GetFrameWindow(&frame) == KvOk && frame) SetFocus(frame);
    } else if (!GetFocus() && hostWindow_) {
        if (HWND window = WorkbenchWindow(hostWindow_)) SetFocus(window);
    }
    return KvOk;
}

KvStatus ToolWindowPattern::Move(int16_t x, int16_t y, int16_t width, int16_t height) {
    if (!engine_ || TRMove(engine_, kind_.windowId, x, y, width, height) != 0) return KvFail;
    // Without a window the place given is the one to keep (and write back to kv.ini).
    if (HWND window = EngineWindow()) GetWindowRect(window, &rect_);
    else rect_ = {x, y, x + width, y + height};
    return KvOk;
}

KvStatus ToolWindowPattern::MoveTo(int16_t x, int16_t y) {
    HWND window = nullptr;
    if (GetWindow(&window) != KvOk) return KvFail;
    Move(x, y, Short(rect_.right - rect_.left), Short(rect_.bottom - rect_.top));
    return KvOk;
}

KvStatus ToolWindowPattern::WindowHidden() {
    shown_ = 0;
    return WindowClosed();
}

KvStatus ToolWindowPattern::Suspend(int16_t restore) {
    if (!restore) {
        TRAttrSet(engine_, kind_.showAttribute, 1);
        TellWorkbench(1);
        return KvOk;
    }
    TRAttrSet(engine_, kind_.showAttribute, shown_ == 1 ? 0 : 1);
    HWND window = EngineWindow();
    if (shown_ && window) {
        BringWindowToTop(window);
        TellWorkbench(3);
    } else {
        TellWorkbench(1);
    }
    return KvOk;
}

// Closed for a run: whether the window stood open now is what its return restores (the
// engine opens it on its own too, on a double click or at an error, without the host).
KvStatus ToolWindowPattern::DestroyWindow() {
    destroying_ = 1;
    HWND window = EngineWindow();
    shown_ = window && IsWindowVisible(window) ? 1 : 0;
    if (window) {
        if (!IsIconic(window)) GetWindowRect(window, &rect_);
        ::DestroyWindow(window);
    }
    return KvOk;
}

KvStatus ToolWindowPattern::RecreateWindow() {
    if (engine_) TRMove(engine_, kind_.windowId, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top);
    Suspend(1);
    destroying_ = 0;
    return KvOk;
}

// The focus anywhere inside the window (its edit field sits inside its list) counts.
KvStatus ToolWindowPattern::HelpRequested() {
    HWND window = EngineWindow();
    if (!window) return KvFail;
    HWND focus = GetFocus();
    if (TRGetActiveSystem(engine_) != kind_.activeKind || !focus || (focus != window && !IsChild(window, focus)))
        return KvOk;
    UINT first = engine_ ? TRGetFirstForm(engine_) : 0;
    if (!first) return KvFail;
    TRFormAttrSet(engine_, first, 23, 0x70);
    return KvOk;
}

}  // namespace formcomp
