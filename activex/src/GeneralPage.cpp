// The "General" page: the hosted component's name and comment, and the object's Link,
// which the page can change (unless the object hosts no linked project).
#include <new>
#include "KvOleInterface.h"
#include "ComponentPage.h"
#include "Identifiers.h"
#include "ObjectTable.h"
#include "TextConversion.h"
#include "kv/KvString.h"

namespace kvole {
namespace {
enum : int { LinkEdit = 1000, NameText = 1001, CommentText = 1009 };
// A link is a path: the edit holds as much as a path may be, so a link is never cut.
constexpr int LinkLimit = MAX_PATH - 1;

class GeneralPage final : public ComponentPage {
public:
    GeneralPage(IUnknown* outer, int32_t row) : ComponentPage(outer, row) {}

    void Prepare() override { SendDlgItemMessageA(Dialog(), LinkEdit, EM_LIMITTEXT, LinkLimit, 0); }
    void Command(int control, int notification) override {
        if (control == LinkEdit && notification == EN_CHANGE && !Filling()) MakeDirty();
    }
    HRESULT ApplyValues() override { return ApplyLink(); }

private:
    IKvOle* FirstControl() {
        int32_t position = 0;
        IUnknown* first = FirstObject(position);
        IKvOle* control = nullptr;
        if (first && FAILED(first->QueryInterface(IID_IKvOle, reinterpret_cast<void**>(&control)))) control = nullptr;
        return control;
    }

    void Fill() override {
        if (!BindFirstObject()) return;
        if (IKvOle* control = FirstControl()) {
            BSTR link = nullptr;
            std::string text = SUCCEEDED(control->get_Link(&link)) ? AnsiFromWide(link) : std::string();
            SysFreeString(link);
            control->Release();
            SetItemText(LinkEdit, text);
            SendDlgItemMessageA(Dialog(), LinkEdit, EM_SETREADONLY, KvString(text.c_str()) == "Not Linked", 0);
        }
        if (!Description()) return;
        SetItemText(NameText, ComponentName());
        const char* comment = nullptr;
        Description()->GetComment(&comment);
        SetItemText(CommentText, comment && *comment ? comment : "No Comment");
    }

    HRESULT ApplyLink() {
        if (!IsDirty()) return S_OK;
        IKvOle* control = FirstControl();
        if (!control) return S_FALSE;
        char text[LinkLimit + 1] = "";
        GetDlgItemTextA(Dialog(), LinkEdit, text, sizeof text);
        BSTR path = SysAllocString(WideText(text).get());
        HRESULT result = path ? control->put_Link(path) : E_OUTOFMEMORY;
        SysFreeString(path);
        control->Release();
        if (SUCCEEDED(result)) Fill();   // the page now shows the new component
        return result;
    }
};
}

IUnknown* CreateGeneralPage(IUnknown* outer) {
    auto* page = new (std::nothrow) GeneralPage(outer, FindRow(CLSID_GeneralPage));
    return page ? page->InnerUnknown() : nullptr;
}

}
