// What the three pages of the hosted component share: the component they were filled
// from (taken through the first object, one of this library's automation objects), its
// description, the type names they show, and setting a control's text without the page
// taking its own change for the user's.
#pragma once
#include <string>
#include "PropertyPageBase.h"
#include "kv/CompDesc.h"
#include "kv/TypeDesc.h"

namespace kvole {

class ComponentPage : public PropertyPageBase {
public:
    using PropertyPageBase::PropertyPageBase;
    ~ComponentPage() override;

    // Hands the base's messages and the controls' notifications to the page's steps.
    INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void Prepare() {}
    // Loads the controls from the objects.
    virtual void Fill() = 0;
    // Writes the page's values to the objects; only pages that edit anything do.
    virtual HRESULT ApplyValues() { return S_OK; }
    virtual void Command(int control, int notification) = 0;

    // Takes up the hosted component of the first object (and its description) in place
    // of any earlier one; the first object itself, or null when there is none.
    IUnknown* BindFirstObject();
    CompDesc* Description() const { return description_; }
    KvComponent* Hosted() const { return static_cast<KvComponent*>(instance); }
    // The description's name, or "".
    std::string ComponentName() const;

    void SetItemText(int id, const std::string& text);
    // True while the page itself is changing a control's text.
    bool Filling() const { return filling_ != 0; }

private:
    CompDesc* description_ = nullptr;
    int filling_ = 0;
};

// The name a page shows for a type ("Long Integer", "Variant", ...).
std::string TypeName(const TypeDesc& type);
// The create functions of the object table's page rows.
IUnknown* CreateGeneralPage(IUnknown* outer);
IUnknown* CreateAttributesPage(IUnknown* outer);
IUnknown* CreateMethodsPage(IUnknown* outer);

}
