/*
 * Routes a property page's dialog messages to the steps a derived page supplies, and holds the
 * component those steps read. BindFirstObject replaces the hosted instance and its description
 * together, so both come from the same object. SetItemText raises a counter around its change,
 * which a page can test when the control's notification arrives.
 */
#include "ComponentPage.h"
#include "AutoObject.h"
#include "kv/Instance.h"

namespace kvole {

ComponentPage::~ComponentPage() {
    if (description_) description_->Release();
}

INT_PTR ComponentPage::PageDialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: Prepare(); return TRUE;
    // The sender passes the address of an HRESULT in lParam; the TRUE returned here only says that
    // the message was handled.
    case PageObjectsChanged: Fill(); *reinterpret_cast<HRESULT*>(lParam) = S_OK; return TRUE;
    case PageApply: *reinterpret_cast<HRESULT*>(lParam) = ApplyValues(); return TRUE;
    case WM_COMMAND: Command(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

IUnknown* ComponentPage::BindFirstObject() {
    int32_t position = 0;
    IUnknown* first = FirstObject(position);
    if (description_) description_->Release();
    description_ = nullptr;
    if (instance) instance->Release();
    instance = nullptr;
    AutoObject* object = AutoObject::FromUnknown(first);
    if (object) instance = object->GetHostedInstance();
    KvComponent* described = nullptr;
    if (instance && static_cast<Instance*>(instance)->GetAttached(&described, AttachBuild) == KvOk)
        description_ = static_cast<CompDesc*>(described);
    // Taken only while the page has no environment yet, and with a reference of its own, because
    // the EngineContext destructor releases it.
    if (object && object->environment && !environment) {
        environment = object->environment;
        environment->AddRef();
    }
    return first;
}

std::string ComponentPage::ComponentName() const {
    const char* name = nullptr;
    return description_ && description_->GetName(&name, 0) == KvOk && name ? name : "";
}

void ComponentPage::SetItemText(int id, const std::string& text) {
    ++filling_;
    SetDlgItemTextA(Dialog(), id, text.c_str());
    --filling_;
}

std::string TypeName(const TypeDesc& type) {
    static const char* const scalars[] = {
        "Short Integer", "Unsigned Short Integer", "ANSI Character", "Unsigned Character",
        "Wide Character", "Boolean", "Long Integer", "Unsigned Long Integer",
        "Single-Precision Real", "Double-Precision Real", "Byte", "String",
    };
    switch (type.kind) {
    // The code indexes the table, so 6 gives "Long Integer"; a negative code or one from
    // KvTypeCodeCount up gives "None".
    case KvKindScalar: return type.value >= 0 && type.value < KvTypeCodeCount ? scalars[type.value] : "None";
    case KvKindString: return "String";
    case KvKindLocalComponent: return "Local Component";
    case KvKindRemoteComponent: return "Remote Component";
    case KvKindVariant: return "Variant";
    case KvKindNamedText: return type.value ? reinterpret_cast<const char*>(type.value) : "None";
    default: return "None";
    }
}

}
