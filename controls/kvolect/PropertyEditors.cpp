// Editors the property window offers for some dynamic properties: the control's primary
// verb, its about box and a font dialog, each reached through a hidden proxy pop-up.
#include "DynamicProperties.h"

namespace {
enum : UINT { kRunEditor = WM_USER + 1 };
}

LRESULT CALLBACK EditorProxyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* tenant = reinterpret_cast<Tenant*>(GetWindowLongPtrA(window, 0));
    if (message == WM_SHOWWINDOW) {
        if (wParam) {
            ShowWindow(window, SW_HIDE);
            if (tenant) PostMessageA(window, kRunEditor, 0, 0);
        }
        return 0;
    }
    if (message == kRunEditor && tenant) tenant->RunPropertyEditor(UINT(GetWindowLongPtrA(window, sizeof(LONG_PTR))));
    // Whoever ends the window (the property window when its row goes, or the tenant), the
    // tenant must not keep the handle: the platform hands it out again to other windows.
    if (message == WM_NCDESTROY && tenant) {
        SetWindowLongPtrA(window, 0, 0);
        tenant->ForgetPropertyEditorWindow(window);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Tenant::GetPropertyEditorWindow(UINT position) {
    if (position < kFixedPropertyCount || position - kFixedPropertyCount >= dynamicCount_) return 0;
    DynamicProperty* entry = dynamicProperties_[position - kFixedPropertyCount];
    if (entry->kind == kPlainValue || entry->kind == kEnumerated) return -1;
    HWND window = CreateWindowA("KVOLEDUMMY", "NULL", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ModuleInstance(), nullptr);
    if (!window) return 0;
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window, sizeof(LONG_PTR), LONG_PTR(position));
    if (editorWindow_) DestroyWindow(editorWindow_);
    editorWindow_ = window;
    return reinterpret_cast<LRESULT>(window);
}

void Tenant::ForgetPropertyEditorWindow(HWND window) {
    if (editorWindow_ == window) editorWindow_ = nullptr;
}

void Tenant::RunPropertyEditor(UINT position) {
    if (position < kFixedPropertyCount || position - kFixedPropertyCount >= dynamicCount_) return;
    DynamicProperty* entry = dynamicProperties_[position - kFixedPropertyCount];
    if (entry->kind == kPlainValue || entry->kind == kEnumerated) return;
    TREnableTaskWindows(data_->instance, FALSE);
    if (entry->kind == kCustom) {
        MSG message = {nullptr, WM_LBUTTONDBLCLK, 0, 0, DWORD(GetMessageTime()), {0, 0}};
        DoVerb(OLEIVERB_PRIMARY, &message);
    } else if (entry->kind == kAboutBox) {
        ShowAboutBox();
    } else if (entry->kind == kFont && entry->fontDialog) {
        entry->fontDialog->lStructSize = sizeof(CHOOSEFONTA);
        entry->fontDialog->hwndOwner = nullptr;
        entry->fontDialog->Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
        entry->fontDialog->nFontType = SCREEN_FONTTYPE;
        if (ChooseFontA(entry->fontDialog)) SetDynamicProperty(position, 0);
    }
    TREnableTaskWindows(data_->instance, TRUE);
}
