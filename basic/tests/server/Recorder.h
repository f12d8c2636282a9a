// The "Elvane.Recorder" object: an IDispatch answered by hand (it takes more members than
// its type library declares, so the engine's late binding meets names the library lacks)
// that records every GetIDsOfNames and Invoke it receives, plus the interface of plain
// methods RecorderCalc, error information, and IPersistFile: loading a file makes its
// first line the Recorder's Name.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstring>
#include <string>
#include <vector>
#include "RecorderServer.h"

namespace recorder {

// The object's calls arrive on two routes: late-bound ones resolve names in GetIDsOfNames and then
// run through the switch in Invoke, while ICalc's methods are called directly through the method
// table. Both lean on the same private helpers to check, convert and build texts. What a test
// wants to look at afterwards goes into the single Records behind Recorded(), shared by all
// Recorders in the DLL. Construction and the final Release also report to ObjectMade and
// ObjectGone, whose separate count decides whether the DLL may unload.
Records& Recorded();
void ObjectMade();
void ObjectGone();

class Recorder final : public IDispatch, public ICalc, public ISupportErrorInfo, public IPersistFile {
public:
    // The live count and the ObjectMade count go up here and come down together in Release, so an
    // object has to end through Release for both to balance.
    Recorder() {
        ++Recorded().live;
        ObjectMade();
    }
    // More than a label: GetIDsOfNames and the default member in Invoke behave differently while
    // it is "wrapper". Load and a put of Name can both change it during the object's life.
    std::wstring name = L"recorder";

    // Each base class has its own method table, so the pointer must be cast to the exact interface
    // before it becomes a void*. IUnknown is answered through IDispatch every time, which keeps
    // the object's COM identity to one pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // The class id doubles as the id of the Recorder's own dispatch interface.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kClsid) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        // IPersist has no base of its own here; IPersistFile derives from it, so the same pointer
        // serves both.
        if (iid == kCalcIid || iid == IID_ISupportErrorInfo || iid == IID_IPersistFile || iid == IID_IPersist) {
            *out = iid == kCalcIid                ? static_cast<void*>(static_cast<ICalc*>(this))
                   : iid == IID_ISupportErrorInfo ? static_cast<void*>(static_cast<ISupportErrorInfo*>(this))
                                                  : static_cast<void*>(static_cast<IPersistFile*>(this));
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied to a local because references_ is gone once the object has deleted
        // itself.
        LONG left = --references_;
        if (left == 0) {
            --Recorded().live;
            ObjectGone();
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    // Only ICalc's failures leave an error object for the caller to fetch; Invoke reports its own
    // through EXCEPINFO.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override { return iid == kCalcIid ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
        *clsid = kClsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR path, DWORD) override {
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        // Only the first 256 bytes are read, so a longer first line is cut there.
        char text[256];
        DWORD read = 0;
        BOOL done = ReadFile(file, text, sizeof text, &read, nullptr);
        CloseHandle(file);
        if (!done) return HRESULT_FROM_WIN32(GetLastError());
        std::string line(text, read);
        // Without a line break find_first_of gives npos and substr keeps the whole text;
        // "plan\r\nrest" leaves "plan".
        line = line.substr(0, line.find_first_of("\r\n"));
        // Each byte becomes one wide character, with no code page conversion.
        name.assign(line.begin(), line.end());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) override {
        *sum = a + b;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Greet(BSTR name, BSTR* text) override {
        *text = SysAllocString((L"hello " + Checked(name)).c_str());
        return S_OK;
    }
    // The text goes in and out through one BSTR: it is copied first, then the caller's string is
    // freed and replaced by a new one the caller owns. "abc" comes back as "ABC!!!".
    HRESULT STDMETHODCALLTYPE Shout(BSTR* text) override {
        std::wstring loud = Checked(*text);
        for (wchar_t& c : loud) c = static_cast<wchar_t>(towupper(c));
        SysFreeString(*text);
        *text = SysAllocString((loud + L"!!!").c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Fail(LONG*) override {
        ICreateErrorInfo* created = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&created))) {
            created->SetDescription(const_cast<LPOLESTR>(L"the calculation failed"));
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                // SetErrorInfo keeps a reference of its own for the calling thread, so both local
                // references can be released. E_FAIL is returned even when no error object could
                // be made.
                SetErrorInfo(0, info);
                info->Release();
            }
            created->Release();
        }
        return E_FAIL;
    }
    // The number in front is the VARTYPE as it arrived, before TextOf converts a copy: a Long 5
    // (VT_I4 = 3) gives "3:5".
    HRESULT STDMETHODCALLTYPE Kind(VARIANT value, BSTR* text) override {
        *text = SysAllocString((std::to_wstring(value.vt) + L":" + TextOf(value)).c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Swap(VARIANT* value) override {
        // The text must be taken before VariantClear, which frees the string or object the value
        // holds.
        std::wstring text = L"swapped " + TextOf(*value);
        VariantClear(value);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(text.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Self(IDispatch** me) override {
        *me = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    // Zero tells callers that the object offers no type information at run time, so they have to
    // resolve members by GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // names[0] is the member and the rest are names of its arguments; all are looked up in the
    // same table, whichever member they go with. Case is ignored, so {"JOIN", "second"} gives {11,
    // 101}.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const struct { const wchar_t* name; DISPID id; } kNames[] = {
            {L"Echo", kEcho}, {L"Twice", kTwice}, {L"Append", kAppend}, {L"Fail", kFail}, {L"Flag", kFlag},
            {L"Small", kSmall}, {L"Tiny", kTiny}, {L"Busy", kBusy}, {L"Child", kChild}, {L"Name", kName},
            {L"Join", kJoin}, {L"Types", kTypes}, {L"Strict", kStrict}, {L"AlwaysBusy", kAlwaysBusy},
            {L"Optional", kOptional}, {L"Describe", kDescribe}, {L"DoubleAll", kDouble}, {L"Grow", kGrow},
            {L"first", kFirst}, {L"second", kSecond},
        };
        ++Recorded().nameLookups;
        // Replaces the names of the previous lookup, whereas nameLookups adds up.
        Recorded().lookedUp.assign(names, names + count);
        HRESULT hr = S_OK;
        // A recorder named "wrapper" knows only its Name; its default member is a recorder
        // that knows the rest.
        bool wrapper = name == L"wrapper";
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const auto& n : kNames)
                if (_wcsicmp(n.name, names[i]) == 0 && (!wrapper || n.id == kName)) ids[i] = n.id;
            // One unknown name fails the whole lookup, but the loop goes on so that every entry of
            // ids is filled.
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT*) override {
        // The call is recorded before it is examined, so rejected, failing and unknown calls count
        // too, with the argument types as the caller passed them.
        Call call{member, flags, {}, {}};
        for (UINT i = 0; i < params->cArgs; ++i) call.types.push_back(params->rgvarg[i].vt);
        call.named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
        Recorded().calls.push_back(call);
        // Arguments lie in reverse order: args[0] is the last one written in the source, and named
        // arguments come before the positional ones.
        VARIANT* args = params->rgvarg;
        UINT count = params->cArgs;
        switch (member) {
        case DISPID_VALUE:
            if (count != 0) return DISP_E_BADPARAMCOUNT;
            if (name == L"wrapper") {
                // The new object's first reference passes to the caller, so no AddRef is needed.
                auto* inner = new Recorder;
                inner->name = L"inner";
                result->vt = VT_DISPATCH;
                result->pdispVal = inner;
                return S_OK;
            }
            return Text(result, L"value of " + name);
        case kEcho:   // Echo(a, b): "a,b" as texts; Echo(a): a itself
            if (count == 1) return VariantCopyInd(result, &args[0]);
            if (count != 2) return DISP_E_BADPARAMCOUNT;
            // For Echo(1, 2) args[1] holds 1 and args[0] holds 2, which gives "1,2".
            return Text(result, TextOf(args[1]) + L"," + TextOf(args[0]));
        case kJoin: {  // Join(first, second) with names
            std::wstring first, second;
            for (UINT i = 0; i < count; ++i) {
                bool named = i < params->cNamedArgs;
                // Named arguments fill the first cNamedArgs places; of the positional ones, the
                // last place is the first argument. Join("a", second:="b") has "b" at 0 with id
                // 101 and "a" at 1, giving "a+b".
                DISPID id = named ? params->rgdispidNamedArgs[i] : (i == count - 1 ? kFirst : kSecond);
                (id == kFirst ? first : second) = TextOf(args[i]);
            }
            return Text(result, first + L"+" + second);
        }
        case kTwice:  // Twice(n): n = n * 2 through the reference
            if (count != 1 || !(args[0].vt & VT_BYREF)) return DISP_E_TYPEMISMATCH;
            if (args[0].vt == (VT_BYREF | VT_I4)) *args[0].plVal *= 2;
            else if (args[0].vt == (VT_BYREF | VT_I2)) *args[0].piVal *= 2;
            else if (args[0].vt == (VT_BYREF | VT_R8)) *args[0].pdblVal *= 2;
            else if (args[0].vt == (VT_BYREF | VT_VARIANT)) {
                VARIANT* v = args[0].pvarVal;
                // The variable itself is converted, so its type may change as well as its value: a
                // Variant holding the text "21" ends as the Long 42.
                if (FAILED(VariantChangeType(v, v, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
                v->lVal *= 2;
            } else return DISP_E_TYPEMISMATCH;
            return S_OK;
        case kAppend: {  // Append(s): s = s & "!" when s is a reference; a value's BSTR is overwritten
            if (count != 1) return DISP_E_BADPARAMCOUNT;
            BSTR* place = args[0].vt == (VT_BYREF | VT_BSTR) ? args[0].pbstrVal
                        : args[0].vt == VT_BSTR ? &args[0].bstrVal : nullptr;
            if (!place) return DISP_E_TYPEMISMATCH;
            // A null BSTR counts as an empty text. The copy must be made before the string is
            // freed on the next line.
            std::wstring text = std::wstring(*place ? *place : L"") + L"!";
            SysFreeString(*place);
            *place = SysAllocString(text.c_str());
            return S_OK;
        }
        case kFail:
            // An exception carries its code in either wCode or scode, so wCode is zero when scode
            // is used. The caller frees the two strings.
            exception->wCode = 0;
            exception->scode = E_FAIL;
            exception->bstrSource = SysAllocString(L"Recorder");
            exception->bstrDescription = SysAllocString(L"it failed");
            return DISP_E_EXCEPTION;
        case kFlag: result->vt = VT_BOOL; result->boolVal = 1; return S_OK;
        // 200 fits only an unsigned byte; read as a signed one it would turn into -56.
        case kSmall: result->vt = VT_UI1; result->bVal = 200; return S_OK;
        case kTiny: result->vt = VT_I1; result->cVal = -5; return S_OK;
        case kBusy:
            // With rejections at 2, two calls are turned away and the third answers "done"; all
            // three appear in calls.
            if (Recorded().rejections > 0) { --Recorded().rejections; return RPC_E_CALL_REJECTED; }
            return Text(result, L"done");
        case kAlwaysBusy: return RPC_E_CALL_REJECTED;
        case kChild: {
            auto* child = new Recorder;
            child->name = L"child";
            result->vt = VT_DISPATCH;
            result->pdispVal = child;
            return S_OK;
        }
        case kName:
            if (flags & DISPATCH_PROPERTYPUT) {
                // A property put passes the new value as a single argument named
                // DISPID_PROPERTYPUT.
                if (count != 1 || params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                    return DISP_E_PARAMNOTFOUND;
                name = TextOf(args[0]);
                return S_OK;
            }
            return Text(result, name);
        case kTypes: {  // Types(...): the VARTYPEs received, source order
            std::wstring text;
            // Counts down from the last place to restore source order: Types(an Integer, a String)
            // has 8 at 0 and 2 at 1, and gives "2 8".
            for (UINT i = count; i-- > 0;) text += std::to_wstring(args[i].vt) + (i ? L" " : L"");
            return Text(result, text);
        }
        case kStrict:  // Strict(n As Long)
            // Nothing is converted here: an Integer, or a Long passed by reference, is refused, so
            // success shows that the caller did the conversion.
            if (count != 1 || args[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
            result->vt = VT_I4;
            result->lVal = args[0].lVal + 1;
            return S_OK;
        case kOptional:  // Optional(a, [b]): "missing" for a left-out b
            if (count != 2) return DISP_E_BADPARAMCOUNT;
            // A left-out argument still takes a place, as a VT_ERROR holding DISP_E_PARAMNOTFOUND,
            // which is why the count must be 2 in either case.
            return Text(result, args[0].vt == VT_ERROR && args[0].scode == DISP_E_PARAMNOTFOUND ? L"missing" : TextOf(args[0]));
        case kDescribe:  // Describe(array): "vt dims lower..upper ...: elements in memory order"
            if (count != 1 || !(args[0].vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
            return Text(result, Describe(ArrayOf(args[0])));
        case kDouble:    // DoubleAll(array): every element doubled in place (texts repeated)
            if (count != 1 || !(args[0].vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
            return ForEachElement(ArrayOf(args[0]), [](VARIANT* v) {
                if (v->vt == VT_BSTR) {
                    BSTR old = v->bstrVal;
                    HRESULT hr = VarBstrCat(old, old, &v->bstrVal);
                    // The old string is both inputs of the concatenation, so it can be freed only
                    // afterwards.
                    SysFreeString(old);
                    return hr;
                }
                VARIANT two, product;
                VariantInit(&two);
                VariantInit(&product);
                two.vt = VT_I2;
                two.iVal = 2;
                HRESULT hr = VarMul(v, &two, &product);
                // VarMul may answer a wider type than the element's, so the product is brought
                // back. An Integer 20000 gives 40000, which does not fit: the conversion fails,
                // the element keeps 20000 and the walk stops, with earlier elements already
                // doubled.
                if (SUCCEEDED(hr)) hr = VariantChangeType(&product, &product, 0, v->vt);
                if (SUCCEEDED(hr)) { VariantClear(v); *v = product; }
                return hr;
            });
        case kGrow: {    // Grow(array, n): the array becomes one of n elements from 1, valued 10, 20, ...
            // Requires an array passed by reference with no other flag set, since the caller's
            // array pointer is to be replaced; a Long array arrives as 0x6003.
            if (count != 2 || args[1].vt != (VT_BYREF | VT_ARRAY | (args[1].vt & VT_TYPEMASK))) return DISP_E_TYPEMISMATCH;
            VARIANT n;
            VariantInit(&n);
            if (FAILED(VariantChangeType(&n, &args[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
            VARTYPE vt = args[1].vt & VT_TYPEMASK;
            SAFEARRAYBOUND bound{static_cast<ULONG>(n.lVal), 1};
            SAFEARRAY* grown = SafeArrayCreate(vt, 1, &bound);
            for (LONG i = 1; grown && i <= n.lVal; ++i) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_I4;
                v.lVal = i * 10;
                if (vt != VT_VARIANT) VariantChangeType(&v, &v, 0, vt);
                // SafeArrayPutElement expects the BSTR itself for texts, but a pointer to the
                // value for other types. It stores a copy, so the local value is cleared after
                // each round.
                SafeArrayPutElement(grown, &i, vt == VT_VARIANT ? static_cast<void*>(&v) : vt == VT_BSTR ? static_cast<void*>(v.bstrVal) : static_cast<void*>(&v.lVal));
                VariantClear(&v);
            }
            SafeArrayDestroy(*args[1].pparray);
            *args[1].pparray = grown;
            return S_OK;
        }
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // A BSTR's text; its recorded length must match its characters, else it is no BSTR.
    static std::wstring Checked(BSTR text) {
        // wcslen stops at the first null character, so a text with one inside is counted as bad
        // too. A null pointer is a valid empty BSTR and is not counted.
        if (text && SysStringLen(text) != wcslen(text)) ++Recorded().badBstrs;
        return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    }
    // By reference the VARIANT holds the address of the caller's array pointer, by value the
    // pointer itself.
    static SAFEARRAY* ArrayOf(const VARIANT& v) { return (v.vt & VT_BYREF) ? *v.pparray : v.parray; }
    // Calls `change` with each element as a VARIANT in memory order and stores what it leaves.
    template <class Change>
    static HRESULT ForEachElement(SAFEARRAY* array, Change change) {
        VARTYPE vt = VT_EMPTY;
        if (!array || FAILED(SafeArrayGetVartype(array, &vt))) return DISP_E_TYPEMISMATCH;
        char* data = nullptr;
        if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) return E_FAIL;
        HRESULT hr = S_OK;
        ULONG total = 1;
        // The element count is the product of all dimensions, 6 for a 2 by 3 array, so one flat
        // index walks them all.
        for (UINT d = 0; d < array->cDims; ++d) total *= array->rgsabound[d].cElements;
        for (ULONG i = 0; i < total && SUCCEEDED(hr); ++i) {
            char* element = data + i * array->cbElements;
            // Variant elements are changed in place; other types go through a temporary VARIANT.
            if (vt == VT_VARIANT) { hr = change(reinterpret_cast<VARIANT*>(element)); continue; }
            VARIANT v;
            VariantInit(&v);
            v.vt = vt;
            // The union's members share one address, so copying to lVal fills whichever member vt
            // selects. A BSTR is only borrowed this way: the array still owns it, so v must not be
            // cleared.
            memcpy(&v.lVal, element, array->cbElements);
            hr = change(&v);
            // Written back even after a failure, because `change` may have freed the old string
            // and left another pointer in v.
            memcpy(element, &v.lVal, array->cbElements);
        }
        SafeArrayUnaccessData(array);
        return hr;
    }
    // A Long array (1 To 3) holding 10, 20 and 30 gives "3 1 1..3: 10 20 30".
    static std::wstring Describe(SAFEARRAY* array) {
        VARTYPE vt = VT_EMPTY;
        if (!array || FAILED(SafeArrayGetVartype(array, &vt))) return L"none";
        std::wstring text = std::to_wstring(vt) + L" " + std::to_wstring(SafeArrayGetDim(array));
        for (UINT d = 1; d <= SafeArrayGetDim(array); ++d) {
            LONG lower = 0, upper = 0;
            SafeArrayGetLBound(array, d, &lower);
            SafeArrayGetUBound(array, d, &upper);
            text += L" " + std::to_wstring(lower) + L".." + std::to_wstring(upper);
        }
        text += L":";
        ForEachElement(array, [&](VARIANT* v) {
            // An empty Variant would convert to an empty text, so it is spelled out to tell it
            // from a String without characters.
            text += L" " + (v->vt == VT_EMPTY ? std::wstring(L"empty") : TextOf(*v));
            return S_OK;
        });
        return text;
    }
    // A null result means the caller wants no value, which still counts as success. Otherwise the
    // new BSTR belongs to the caller.
    static HRESULT Text(VARIANT* result, const std::wstring& text) {
        if (!result) return S_OK;
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(text.c_str());
        return S_OK;
    }
    // Converts into a VARIANT of its own, following a reference to its value, and frees that
    // afterwards. What has no text form becomes "?".
    static std::wstring TextOf(const VARIANT& v) {
        VARIANT text;
        VariantInit(&text);
        if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&v), 0, VT_BSTR))) return L"?";
        std::wstring out = text.bstrVal ? text.bstrVal : L"";
        VariantClear(&text);
        return out;
    }
    // Starts at 1 for whoever calls new: Invoke passes that reference on with the object, while
    // the class factory drops it after its QueryInterface.
    LONG references_ = 1;
};

}  // namespace recorder
