// The "Attributes" page: the hosted component's listed attributes with their types and
// values. A value typed in is kept as the attribute's pending text; applying checks every
// pending text against its attribute's type first and sets them all only when all fit.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include "ComponentPage.h"
#include "Identifiers.h"
#include "ObjectTable.h"
#include "Registration.h"
#include "TextConversion.h"
#include "ThreadErrorInfo.h"
#include "kv/Attribute.h"
#include "kv/KvString.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
enum : int { AttributeList = 1000, NameText = 1001, ValueEdit = 1003, TypeText = 1004 };
// Longest text the edit control takes, in characters; KeepEdit's buffer adds one byte for the
// terminator.
constexpr int PendingLimit = 64;
constexpr UINT BadValueText = 2010;

// A number as the C library's strtol/strtod read it: leading blanks, then at least one
// digit; what follows the number is ignored ("12abc" is 12).
bool ReadWhole(const std::string& text, int64_t low, int64_t high, int64_t* out) {
    // strtoll sets errno on overflow but never resets it, so a leftover ERANGE from an earlier
    // call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // An unmoved end pointer means that no digit was read. For a short, "70000" parses but is
    // refused by the range, and out stays untouched on every refusal.
    if (end == text.c_str() || errno == ERANGE || value < low || value > high) return false;
    *out = value;
    return true;
}

bool ReadReal(const std::string& text, double* out) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod reads words such as "inf" and "nan" without a range error, so the finite test is what
    // keeps them out.
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// The pending text in the exact storage of the type code (the component reads as many
// bytes as the type takes); false when the text is no value of the type.
bool StoreValue(int32_t code, const std::string& text, uint64_t* cell) {
    *cell = 0;
    int64_t whole = 0;
    double real = 0;
    switch (code) {
    case KvTypeShort:
    case KvTypeBoolean:
        // The bytes go to the start of the cell and the rest stays zero: "-5" as a short becomes
        // FB FF followed by six zero bytes on this little-endian platform.
        if (!ReadWhole(text, INT16_MIN, INT16_MAX, &whole)) return false;
        { int16_t v = static_cast<int16_t>(whole); std::memcpy(cell, &v, 2); }
        return true;
    case KvTypeUShort:
        if (!ReadWhole(text, 0, UINT16_MAX, &whole)) return false;
        { uint16_t v = static_cast<uint16_t>(whole); std::memcpy(cell, &v, 2); }
        return true;
    case KvTypeUChar:
    case KvTypeByte:
        if (!ReadWhole(text, 0, UINT8_MAX, &whole)) return false;
        { uint8_t v = static_cast<uint8_t>(whole); std::memcpy(cell, &v, 1); }
        return true;
    case KvTypeLong:
        if (!ReadWhole(text, INT32_MIN, INT32_MAX, &whole)) return false;
        { int32_t v = static_cast<int32_t>(whole); std::memcpy(cell, &v, 4); }
        return true;
    case KvTypeULong:
        if (!ReadWhole(text, 0, UINT32_MAX, &whole)) return false;
        { uint32_t v = static_cast<uint32_t>(whole); std::memcpy(cell, &v, 4); }
        return true;
    case KvTypeSingle:
        // The magnitude is tested while the value is still a double, because converting a double
        // beyond float's range to float is undefined.
        if (!ReadReal(text, &real) || std::fabs(real) > 3.402823466e38) return false;
        { float v = static_cast<float>(real); std::memcpy(cell, &v, 4); }
        return true;
    case KvTypeDouble:
        if (!ReadReal(text, &real)) return false;
        std::memcpy(cell, &real, 8);
        return true;
    case KvTypeChar:
    case KvTypeWChar:
        // Only the first byte of the text is stored, for both character types, so "abc" is kept as
        // "a". An empty text has no first byte and is refused.
        if (text.empty()) return false;
        std::memcpy(cell, text.data(), 1);
        return true;
    // KvTypeString ends up here too, which is why ApplyPending does not call this function for
    // strings.
    default: return false;
    }
}

// The value a get of the attribute's type left in `cell`, as the page shows it.
std::string FormatValue(int32_t code, const uint64_t& cell) {
    // Starts empty, so a type code without a case below is shown as an empty text.
    char text[64] = "";
    int16_t s = 0;
    uint16_t us = 0;
    int32_t l = 0;
    uint32_t ul = 0;
    float f = 0;
    double d = 0;
    uint8_t b = 0;
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: std::memcpy(&s, &cell, 2); std::snprintf(text, sizeof text, "%hd", s); break;
    case KvTypeUShort: std::memcpy(&us, &cell, 2); std::snprintf(text, sizeof text, "%hu", us); break;
    case KvTypeChar: case KvTypeWChar: std::memcpy(text, &cell, 1); text[1] = 0; break;
    // These two are shown as numbers, so a byte of 65 appears as "65" where KvTypeChar shows "A".
    // The widening to short fits the %hd format.
    case KvTypeUChar: case KvTypeByte: std::memcpy(&b, &cell, 1); std::snprintf(text, sizeof text, "%hd", short(b)); break;
    case KvTypeLong: std::memcpy(&l, &cell, 4); std::snprintf(text, sizeof text, "%ld", long(l)); break;
    case KvTypeULong: std::memcpy(&ul, &cell, 4); std::snprintf(text, sizeof text, "%lu", (unsigned long)ul); break;
    // %f prints six decimals, so 0.5 is shown as "0.500000" and 0.0000001 as "0.000000".
    case KvTypeSingle: std::memcpy(&f, &cell, 4); std::snprintf(text, sizeof text, "%f", double(f)); break;
    case KvTypeDouble: std::memcpy(&d, &cell, 8); std::snprintf(text, sizeof text, "%f", d); break;
    default: break;
    }
    return text;
}

// The page revolves around pending_: KeepEdit writes the typed text there, ValueText prefers it to
// the component's value when the selection changes, ApplyPending turns it into typed cells and
// sets them, and Fill drops it. The attribute's index in the description is the key that ties list
// rows, pending texts and Invoke calls together.
class AttributesPage final : public ComponentPage {
public:
    AttributesPage(IUnknown* outer, int32_t row) : ComponentPage(outer, row) {}

    void Prepare() override { SendDlgItemMessageA(Dialog(), ValueEdit, EM_LIMITTEXT, PendingLimit, 0); }
    void Command(int control, int notification) override {
        if (control == AttributeList && notification == LBN_SELCHANGE) ShowSelected();
        // An edit control sends EN_CHANGE for text set by the program as well, so changes that
        // arrive while Filling() holds are not taken for the user's typing.
        if (control == ValueEdit && notification == EN_CHANGE && !Filling()) KeepEdit();
    }
    HRESULT ApplyValues() override { return ApplyPending(); }

private:
    // A non-null result is released by the caller; null means that there is no description or that
    // it did not deliver this attribute.
    Attribute* AttributeAt(int16_t index) {
        KvComponent* member = nullptr;
        if (!Description() || Description()->GetAttribute(index, &member, 0) != KvOk) return nullptr;
        return static_cast<Attribute*>(member);
    }

    // The description's index of the attribute selected in the list, or -1.
    int16_t Selected() {
        LRESULT item = SendDlgItemMessageA(Dialog(), AttributeList, LB_GETCURSEL, 0, 0);
        if (item == LB_ERR) return -1;
        // The row number is not the attribute's index, since Fill leaves some attributes out. With
        // attributes 0, 1 and 2 and number 1 unlisted, the list has two rows, and the one for
        // attribute 2 carries 2 as its item data.
        return static_cast<int16_t>(SendDlgItemMessageA(Dialog(), AttributeList, LB_GETITEMDATA, item, 0));
    }

    // Pending texts and controls are emptied before the checks, so when there is nothing to show
    // the page is left blank instead of keeping the values of an earlier component.
    void Fill() override {
        pending_.clear();
        SendDlgItemMessageA(Dialog(), AttributeList, LB_RESETCONTENT, 0, 0);
        for (int id : {NameText, TypeText, ValueEdit}) SetItemText(id, "");
        if (!BindFirstObject() || !Hosted() || !Description()) return;
        SetItemText(NameText, ComponentName());
        int16_t count = 0;
        Description()->GetAttributeCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            Attribute* attribute = AttributeAt(i);
            if (!attribute) continue;
            int16_t listed = 0;
            const char* name = nullptr;
            attribute->IsFlag10(&listed);
            attribute->GetName(&name, 0);
            // An attribute gets a row only when IsFlag10 reports non-zero and it has a name; the
            // others keep their index but cannot be selected.
            if (listed && name) {
                LRESULT item = SendDlgItemMessageA(Dialog(), AttributeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
                // LB_ADDSTRING answers a negative value on failure, and no item data may be
                // attached to such a row number. The stored index is what Selected and Refuse look
                // for.
                if (item >= 0) SendDlgItemMessageA(Dialog(), AttributeList, LB_SETITEMDATA, item, i);
            }
            attribute->Release();
        }
    }

    // The attribute's current value: its pending text, else what the component answers.
    std::string ValueText(int16_t index, int32_t code) {
        auto pending = pending_.find(index);
        if (pending != pending_.end()) return pending->second;
        // A string does not fit into the eight-byte cell, so the component is given a String
        // object to write its answer into. Invoke kind 1 reads the value here, where Set uses kind
        // 2.
        if (code == KvTypeString) {
            KvObject* text = nullptr;
            std::string shown;
            if (environment && static_cast<ProjectCache*>(environment)->CreateComponent("String", &text) == KvOk && text) {
                char* value = nullptr;
                if (Hosted()->Invoke(index, 1, nullptr, text) == KvOk &&
                    static_cast<KvStringBase*>(static_cast<KvComponent*>(text))->GetText(&value) == KvOk && value)
                    shown = value;
                text->Release();
            }
            return shown;
        }
        uint64_t cell = 0;
        return Hosted()->Invoke(index, 1, nullptr, &cell) == KvOk ? FormatValue(code, cell) : std::string();
    }

    void ShowSelected() {
        int16_t index = Selected();
        // Without a selection the index is -1 and AttributeAt is not called, so the controls keep
        // what they show.
        Attribute* attribute = index >= 0 ? AttributeAt(index) : nullptr;
        if (!attribute) return;
        int32_t code = KvTypeNone;
        int16_t readOnly = 0;
        attribute->GetType(&code);
        attribute->IsFlag40(&readOnly);
        attribute->Release();
        SetItemText(TypeText, TypeName(TypeDesc{KvKindScalar, code}));
        SetItemText(ValueEdit, ValueText(index, code));
        // The state is set on each selection, so an edit control made read-only for one attribute
        // becomes writable again for the next.
        SendDlgItemMessageA(Dialog(), ValueEdit, EM_SETREADONLY, readOnly, 0);
    }

    void KeepEdit() {
        int16_t index = Selected();
        if (index < 0) return;
        char text[PendingLimit + 1] = "";
        GetDlgItemTextA(Dialog(), ValueEdit, text, sizeof text);
        // Every change replaces the whole text kept for this attribute, so only the latest one is
        // applied. Texts of other attributes stay, which lets the user edit several before
        // applying.
        pending_[index] = text;
        // ApplyPending returns at once on a page that is not dirty, so a text kept without this
        // call would not be set.
        MakeDirty();
    }

    // Every pending text is checked before any is set: a text that is no value of its
    // attribute's type refuses the whole apply, selects the attribute and says why.
    HRESULT ApplyPending() {
        if (!Hosted() || !Description() || !IsDirty()) return S_OK;
        // One checked value waiting to be set. text points at the string inside pending_, so that
        // map entry must stay in place until the second loop is done; cell is left at 0 for a
        // string, whose text is used instead.
        struct Ready {
            int16_t index;
            int32_t code;
            uint64_t cell;
            const std::string* text;
        };
        std::vector<Ready> ready;
        // The binding is a reference to the map's entry, so &text below is the address of the
        // stored string and not of a copy made for the loop.
        for (const auto& [index, text] : pending_) {
            Attribute* attribute = AttributeAt(index);
            // An attribute that can no longer be fetched is passed over and does not refuse the
            // others.
            if (!attribute) continue;
            Ready value{index, KvTypeNone, 0, &text};
            const char* name = nullptr;
            attribute->GetType(&value.code);
            attribute->GetName(&name, 0);
            // The name is copied before the Release, because Refuse needs it after the attribute
            // has been let go.
            std::string attributeName = name ? name : "";
            attribute->Release();
            if (value.code != KvTypeString && !StoreValue(value.code, text, &value.cell))
                return Refuse(index, text, value.code, attributeName);
            ready.push_back(value);
        }
        // Nothing has been set up to this point. With "5" pending for attribute 2 and "abc" for a
        // long attribute 4, the first loop returns through Refuse and attribute 2 keeps its old
        // value too.
        for (const Ready& value : ready) Set(value.index, value.code, value.cell, *value.text);
        return S_OK;
    }

    // Failures of the single sets are not reported: the component keeps what it accepts.
    void Set(int16_t index, int32_t code, uint64_t cell, const std::string& text) {
        KvObject* string = nullptr;
        KvPtrList list(1);
        if (code == KvTypeString) {
            // When no String object can be made, the value is left unset and the remaining ones
            // still get their turn.
            if (!environment || static_cast<ProjectCache*>(environment)->CreateComponent("String", &string) != KvOk ||
                !string)
                return;
            static_cast<KvStringBase*>(static_cast<KvComponent*>(string))->SetText(text.c_str());
            list.Add(string);
        } else {
            // The list holds the address of the by-value parameter, which is valid until this
            // method returns and so throughout the Invoke below.
            list.Add(&cell);
        }
        int16_t status = 0;
        Hosted()->Invoke(index, 2, &list, &status);
        // Released only after Invoke, because the component reads the text through the pointer in
        // the list.
        if (string) string->Release();
    }

    HRESULT Refuse(int16_t index, const std::string& text, int32_t code, const std::string& name) {
        int count = static_cast<int>(SendDlgItemMessageA(Dialog(), AttributeList, LB_GETCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            if (SendDlgItemMessageA(Dialog(), AttributeList, LB_GETITEMDATA, item, 0) != index) continue;
            // LB_SETCURSEL does not send LBN_SELCHANGE to the dialog, so ShowSelected is called
            // here to bring the type and the refused text into view.
            SendDlgItemMessageA(Dialog(), AttributeList, LB_SETCURSEL, item, 0);
            ShowSelected();
        }
        char format[256] = "", message[512] = "";
        LoadStringA(ModuleHandle(), BadValueText, format, sizeof format);
        // The resource string serves as the format and must take its arguments as strings in this
        // order: typed text, type name, attribute name. A message longer than 511 characters is
        // cut.
        std::snprintf(message, sizeof message, format, text.c_str(), TypeName(TypeDesc{KvKindScalar, code}).c_str(),
                      name.c_str());
        SetThreadErrorInfo(WideText(message).get(), L"Elvane", nullptr);
        return CTL_E_INVALIDPROPERTYVALUE;
    }

    std::map<int16_t, std::string> pending_;   // by the attribute's index in the description
};
}

// Answers null when out of memory. The inner unknown is handed out, not the controlling one, so
// that an outer object can aggregate the page.
IUnknown* CreateAttributesPage(IUnknown* outer) {
    auto* page = new (std::nothrow) AttributesPage(outer, FindRow(CLSID_AttributesPage));
    return page ? page->InnerUnknown() : nullptr;
}

}
