// Calls through IDispatch as an automation client makes them: arguments in the caller's
// order (stored last first, as DISPPARAMS wants), named ones after the positional ones.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <utility>
#include <vector>

// Owns a VARIANT and whatever it holds. Constructors initialize it before storing a value, copies
// go through VariantCopy so that each has its own string, and the destructor clears it. This lets
// it live in vectors that move their elements around.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    explicit Variant(int32_t n) { VariantInit(&v); V_VT(&v) = VT_I4; V_I4(&v) = n; }
    explicit Variant(double d) { VariantInit(&v); V_VT(&v) = VT_R8; V_R8(&v) = d; }
    explicit Variant(const wchar_t* text) { VariantInit(&v); V_VT(&v) = VT_BSTR; V_BSTR(&v) = SysAllocString(text); }
    Variant(const Variant& other) { VariantInit(&v); VariantCopy(&v, const_cast<VARIANT*>(&other.v)); }
    Variant& operator=(const Variant& other) {
        if (this != &other) VariantCopy(&v, const_cast<VARIANT*>(&other.v));
        return *this;
    }
    ~Variant() { VariantClear(&v); }
    // "type:value" with the value as text (VT_BSTR of the value), for comparisons.
    std::string Text() const {
        VARIANT text;
        VariantInit(&text);
        std::string shown = std::to_string(V_VT(&v)) + ":";
        // An empty value shows only its type, "0:"; the 32-bit integer 5 shows as "3:5".
        // VARIANT_ALPHABOOL turns booleans into words instead of -1 and 0.
        if (V_VT(&v) != VT_EMPTY && SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&v), VARIANT_ALPHABOOL, VT_BSTR))) {
            char buffer[256] = "";
            WideCharToMultiByte(CP_ACP, 0, V_BSTR(&text), -1, buffer, sizeof buffer, nullptr, nullptr);
            shown += buffer;
        }
        VariantClear(&text);
        return shown;
    }
};

// One Invoke with its arguments and everything it gives back. The exception strings belong to the
// caller, so the destructor frees them; SysFreeString accepts null for those not filled in.
struct Call {
    std::vector<Variant> positional;
    std::vector<std::pair<DISPID, Variant>> named;
    Variant result;
    EXCEPINFO exception{};
    UINT argError = ~0u;

    ~Call() {
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
    }
    HRESULT Run(IDispatch* object, DISPID dispid, WORD flags) {
        std::vector<VARIANT> args;
        std::vector<DISPID> ids;
        // DISPPARAMS wants named values at the front, in step with their ids. Positional a, b and
        // named 5=x, 6=y become y, x, b, a with ids 6, 5. The VARIANTs are shallow copies still
        // owned by the two member vectors, so nothing here clears them.
        for (auto it = named.rbegin(); it != named.rend(); ++it) {
            args.push_back(it->second.v);
            ids.push_back(it->first);
        }
        for (auto it = positional.rbegin(); it != positional.rend(); ++it) args.push_back(it->v);
        DISPPARAMS params = {args.data(), ids.data(), static_cast<UINT>(args.size()), static_cast<UINT>(ids.size())};
        return object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result.v, &exception, &argError);
    }
    std::string Description() const {
        char buffer[256] = "";
        if (exception.bstrDescription)
            WideCharToMultiByte(CP_ACP, 0, exception.bstrDescription, -1, buffer, sizeof buffer, nullptr, nullptr);
        return buffer;
    }
};

// Gives DISPID_UNKNOWN when the object does not know the name, since the HRESULT is not passed on.
inline DISPID IdOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}
