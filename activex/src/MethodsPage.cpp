// The "Methods" page (display only): the hosted component's methods, and for the one
// selected its result type and its parameters with their types.
#include <new>
#include "ComponentPage.h"
#include "Identifiers.h"
#include "ObjectTable.h"
#include "kv/Method.h"
#include "kv/Parameter.h"

namespace kvole {
namespace {
// Fills a dialog page with the methods of the first bound object and shows the signature of the
// one selected. Fill loads the method list and stores with each entry the method's index in the
// description. A selection change reaches Command, and ShowSelected uses the stored index to fetch
// the method again. No method pointer is kept between the two; both release what they fetch before
// they end.
enum : int { ResultText = 1004, NameText = 1005, MethodList = 1006, ParameterList = 1008 };

class MethodsPage final : public ComponentPage {
public:
    MethodsPage(IUnknown* outer, int32_t row) : ComponentPage(outer, row) {}

    void Command(int control, int notification) override {
        if (control == MethodList && notification == LBN_SELCHANGE) ShowSelected();
    }

private:
    LRESULT Send(int id, UINT message, WPARAM wParam, LPARAM lParam) {
        return SendDlgItemMessageA(Dialog(), id, message, wParam, lParam);
    }

    // The old lists and result are cleared before the binding is tried, so a page without an
    // object or description shows no methods left from the previous one.
    void Fill() override {
        if (!GetDlgItem(Dialog(), MethodList) || !GetDlgItem(Dialog(), ParameterList)) return;
        Send(MethodList, LB_RESETCONTENT, 0, 0);
        Send(ParameterList, LB_RESETCONTENT, 0, 0);
        SetItemText(ResultText, "");
        if (!BindFirstObject() || !Description()) return;
        SetItemText(NameText, ComponentName());
        int16_t count = 0;
        Description()->GetMethodCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* method = nullptr;
            const char* name = nullptr;
            if (Description()->GetMethod(i, &method, 0) != KvOk || !method) continue;
            method->GetName(&name, 0);
            LRESULT item = Send(MethodList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
            // The list position can differ from the method index, because unreadable methods are
            // skipped: if method 1 of 0 to 2 fails, method 2 sits at position 1. A negative item
            // means the string was not added.
            if (item >= 0) Send(MethodList, LB_SETITEMDATA, item, i);
            method->Release();
        }
    }

    void ShowSelected() {
        LRESULT item = Send(MethodList, LB_GETCURSEL, 0, 0);
        KvComponent* member = nullptr;
        // The tests run in order: without a selection there is no item data to read, and without a
        // description nothing to look it up in. On failure the earlier details stay on the page.
        if (item == LB_ERR || !Description() ||
            Description()->GetMethod(static_cast<int16_t>(Send(MethodList, LB_GETITEMDATA, item, 0)), &member, 0) !=
                KvOk ||
            !member)
            return;
        auto* method = static_cast<Method*>(member);
        const TypeDesc* result = nullptr;
        SetItemText(ResultText, method->GetReturnType(&result) == KvOk && result ? TypeName(*result) : "None");
        Send(ParameterList, LB_RESETCONTENT, 0, 0);
        int16_t count = 0;
        method->GetParameterCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* parameter = nullptr;
            if (method->GetParameter(i, &parameter) != KvOk || !parameter) continue;
            const char* name = nullptr;
            const TypeDesc* type = nullptr;
            parameter->GetName(&name, 0);
            static_cast<Parameter*>(parameter)->GetType(&type);
            std::string line = std::string(name ? name : "") + " As " + (type ? TypeName(*type) : "None");
            Send(ParameterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            parameter->Release();
        }
        // This also covers a failed count call, since count starts at 0.
        if (count <= 0) Send(ParameterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
        method->Release();
    }
};
}

IUnknown* CreateMethodsPage(IUnknown* outer) {
    auto* page = new (std::nothrow) MethodsPage(outer, FindRow(CLSID_MethodsPage));
    return page ? page->InnerUnknown() : nullptr;
}

}
