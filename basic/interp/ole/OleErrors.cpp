/*
 * Turns failures of OLE calls into a Basic error number and text stored in the context. The three
 * Raise functions differ in how they choose the number and text, and whatever they store goes
 * through StoreErrorText. The first error stays: while the context holds a code, later ones are
 * dropped. A null or empty text stands for the Basic error's own text, which is how a missing
 * description is handled.
 */
#include "OleErrors.h"
#include <cstdio>
#include <string>
#include "Context.h"
#include "OleText.h"
#include "ResString.h"
#include "kvvb.h"

namespace ole {

namespace {

constexpr int kTextMax = 1025;
constexpr size_t kSourceMax = 1020;
constexpr int16_t kErrOutOfMemory = 7, kErrOverflow = 6;

struct HresultText { HRESULT hr; uint32_t textId; };
// The creation texts an HRESULT selects.
constexpr HresultText kCreationTexts[] = {
    {E_OUTOFMEMORY, 301}, {STG_E_INSUFFICIENTMEMORY, 301}, {MK_E_SYNTAX, 302}, {MK_E_NOOBJECT, 303},
    {STG_E_ACCESSDENIED, 304}, {STG_E_FILENOTFOUND, 305}, {STG_E_PATHNOTFOUND, 305}, {MK_E_CANTOPENFILE, 305},
    {STG_E_TOOMANYOPENFILES, 306}, {STG_E_SHAREVIOLATION, 307}, {STG_E_SHAREREQUIRED, 308},
};

struct HresultError { HRESULT hr; int16_t error; };
// The Basic error a failed Invoke gives.
constexpr HresultError kInvokeErrors[] = {
    {E_OUTOFMEMORY, kErrOutOfMemory},
    {DISP_E_UNKNOWNINTERFACE, kErrObjectError}, {DISP_E_NONAMEDARGS, kErrObjectError},
    {DISP_E_BADVARTYPE, kErrObjectError}, {DISP_E_UNKNOWNLCID, kErrObjectError},
    {DISP_E_BADPARAMCOUNT, kErrObjectError}, {DISP_E_MEMBERNOTFOUND, kErrNoSuchMember},
    {DISP_E_PARAMNOTFOUND, kErrArgumentMismatch}, {DISP_E_TYPEMISMATCH, kErrArgumentMismatch},
    {DISP_E_OVERFLOW, kErrOverflow},
};

std::string EngineText(uint32_t id) {
    char text[kTextMax] = "";
    LoadEngineString(id, text, sizeof text);
    return text;
}

// The error text of an exception: "source: description", or whichever is present.
std::string ExceptionText(EXCEPINFO* info) {
    // A server may postpone filling the structure, so this call has to come before the strings are
    // read.
    if (info->pfnDeferredFillIn) info->pfnDeferredFillIn(info);
    std::string source = AnsiFromBstr(info->bstrSource), description = AnsiFromBstr(info->bstrDescription);
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    // The receiver of an EXCEPINFO frees its strings; nulling the fields keeps them from being
    // freed twice.
    info->bstrSource = info->bstrDescription = info->bstrHelpFile = nullptr;
    // A source longer than 1020 characters is returned alone, without the description.
    if (!source.empty() && !description.empty() && source.size() <= kSourceMax) return source + ": " + description;
    return source.empty() ? description : source;
}

}  // namespace

void StoreErrorText(zelContext* context, int16_t basicError, const char* text) {
    if (!context || context->code != 0) return;
    // Always with a text: the error's own when none is given, so no earlier text stays.
    char own[kTextMax] = "";
    if (!text || !*text) {
        ZelGetPlainErrorText(basicError, own, sizeof own);
        text = own;
    }
    context->StoreCode(static_cast<uint16_t>(basicError), true);
    if (*text) context->StoreText(text);
}

void RaiseOleError(zelContext* context, int16_t basicError, uint32_t textId, HRESULT hr) {
    if (!context || context->code != 0) return;
    // An HRESULT without a row leaves the id zero, and the error's own text is used.
    if (textId == 0)
        for (const HresultText& row : kCreationTexts)
            if (row.hr == hr) textId = row.textId;
    StoreErrorText(context, basicError, textId ? EngineText(textId).c_str() : nullptr);
}

void RaiseInvokeError(zelContext* context, HRESULT hr, EXCEPINFO* exception) {
    if (SUCCEEDED(hr)) return;
    if (hr == DISP_E_EXCEPTION && exception) {
        // Done even when the context already holds an error, since this call also frees the
        // exception's strings.
        std::string text = ExceptionText(exception);
        StoreErrorText(context, kErrObjectError, text.empty() ? nullptr : text.c_str());
        return;
    }
    for (const HresultError& row : kInvokeErrors)
        if (row.hr == hr) return StoreErrorText(context, row.error, nullptr);
    // Any other failure is still a failure: the object's error with its code.
    char text[64];
    // E_FAIL, for example, gives "object error (0x80004005)".
    snprintf(text, sizeof text, "object error (0x%08lX)", static_cast<unsigned long>(hr));
    StoreErrorText(context, kErrObjectError, text);
}

void RaiseMethodError(zelContext* context, HRESULT hr, IUnknown* object, const IID& iid) {
    if (SUCCEEDED(hr) || !context || context->code != 0) return;
    // 0x800A01B8 gives 0x01B8, which is 440. A low word above 0x7FFF turns negative here, and the
    // cast back to 16 unsigned bits in StoreErrorText restores it.
    int16_t number = static_cast<int16_t>(hr & 0xFFFF);
    std::string text;
    ISupportErrorInfo* support = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
        IErrorInfo* info = nullptr;
        // The order matters: GetErrorInfo takes the thread's error object away, so it is called
        // only once the object has confirmed that it reports errors for this interface.
        if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &info) == S_OK && info) {
            BSTR description = nullptr;
            if (SUCCEEDED(info->GetDescription(&description))) text = AnsiFromBstr(description);
            SysFreeString(description);
            info->Release();
        }
        support->Release();
    }
    StoreErrorText(context, number, text.empty() ? nullptr : text.c_str());
}

}  // namespace ole
