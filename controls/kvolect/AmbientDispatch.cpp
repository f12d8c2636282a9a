// The ambient properties an OLE control reads from its container.
#include <cstring>
#include "Sites.h"

namespace {

// Answers an embedded control's questions about its surroundings: colours, font, name, locale and
// mode. Invoke does the work: it checks the call, picks a value by DISPID and writes it into the
// caller's VARIANT, mostly through small helpers that set type and value together. The values come
// from the form object found in the constructor, from the tenant and its window, from the system
// colours, or are fixed. Type information and name lookup are refused, so a caller has to know the
// ambient DISPIDs.
enum : UINT { kFormBackColor = 0 };

void SetBool(VARIANT* result, bool value) {
    V_VT(result) = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so a C++ true cannot be stored as it is.
    V_BOOL(result) = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetLong(VARIANT* result, LONG value) {
    V_VT(result) = VT_I4;
    V_I4(result) = value;
}

void SetText(VARIANT* result, const char* text) {
    wchar_t wide[256];
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256);
    // Ends the text even if the conversion filled the whole buffer. The BSTR made from it belongs
    // to whoever clears the VARIANT.
    wide[255] = 0;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = SysAllocString(wide);
}

// The font selected in a device context of the window, as a font object.
HRESULT WindowFont(HWND window, int pixelsPerInchY, VARIANT* result) {
    HDC dc = GetDC(window);
    HFONT font = HFONT(SendMessageA(window, WM_GETFONT, 0, 0));
    if (!font) font = HFONT(GetCurrentObject(dc, OBJ_FONT));
    LOGFONTW description = {};
    GetObjectW(font, sizeof description, &description);
    ReleaseDC(window, dc);
    FONTDESC request = {};
    request.cbSizeofstruct = sizeof(FONTDESC);
    request.lpstrName = description.lfFaceName;
    LONG height = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight;
    // Pixels become points, and CY counts in ten-thousandths: a height of -16 at 96 pixels per
    // inch gives 12 points, stored as 120000. A resolution of 0 is taken as 96 to avoid dividing
    // by zero.
    request.cySize.int64 = LONGLONG(MulDiv(height, 72, pixelsPerInchY ? pixelsPerInchY : 96)) * 10000;
    request.sWeight = SHORT(description.lfWeight);
    request.sCharset = SHORT(description.lfCharSet);
    request.fItalic = description.lfItalic != 0;
    request.fUnderline = description.lfUnderline != 0;
    request.fStrikethrough = description.lfStrikeOut != 0;
    IDispatch* dispatch = nullptr;
    HRESULT created = OleCreateFontIndirect(&request, IID_IFontDisp, reinterpret_cast<void**>(&dispatch));
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = SUCCEEDED(created) ? dispatch : nullptr;
    return SUCCEEDED(created) ? S_OK : created;
}

}  // namespace

// The form object is looked up once, here. Without control data it stays null, and the back colour
// is then answered as 0.
TenantAmbientDispatch::TenantAmbientDispatch(Tenant* tenant) : TenantPart(tenant), formObject_(nullptr) {
    if (OleControlData* data = tenant->data()) formObject_ = TRGetFormControl(data->instance, data->form);
}

STDMETHODIMP TenantAmbientDispatch::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

STDMETHODIMP TenantAmbientDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TenantAmbientDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) {
    if (ids) ids[0] = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TenantAmbientDispatch::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS*,
                                           VARIANT* result, EXCEPINFO*, UINT*) {
    // The flags are tested for the one bit, so a call that combines property get with method call
    // is accepted too.
    if (iid != IID_NULL || !result || !(flags & DISPATCH_PROPERTYGET)) return E_INVALIDARG;
    VariantInit(result);
    SetBool(result, false);
    switch (member) {
    case DISPID_AMBIENT_BACKCOLOR: {
        LPARAM colour = 0;
        if (formObject_) TRGetControlProperty(formObject_, kFormBackColor, &colour);
        DWORD value = DWORD(colour);
        // A set high bit marks a system colour whose index is in the low byte: 0x80000005 becomes
        // GetSysColor(5), so the control receives a plain RGB value.
        if (value & 0x80000000) value = GetSysColor(int(value & 0xFF));
        SetLong(result, LONG(value));
        return S_OK;
    }
    case DISPID_AMBIENT_DISPLAYNAME: {
        char name[64] = {};
        char buffer[256] = {};
        TRGetControlName(tenant_->control(), buffer);
        strncpy(name, buffer, sizeof name - 1);
        SetText(result, name);
        return S_OK;
    }
    case DISPID_AMBIENT_FONT: {
        // 2540 HIMETRIC units are one inch, so the converted height is the vertical pixels per
        // inch that WindowFont needs.
        SIZE inch = tenant_->HimetricSizeToPixels({2540, 2540});
        return WindowFont(tenant_->window(), inch.cy, result);
    }
    case DISPID_AMBIENT_FORECOLOR: SetLong(result, LONG(GetSysColor(COLOR_WINDOWTEXT))); return S_OK;
    case DISPID_AMBIENT_LOCALEID: SetLong(result, 0x400); return S_OK;
    case DISPID_AMBIENT_MESSAGEREFLECT: SetBool(result, false); return S_OK;
    case DISPID_AMBIENT_SCALEUNITS: SetText(result, "TR_MM_TEXT"); return S_OK;
    case DISPID_AMBIENT_TEXTALIGN:
        V_VT(result) = VT_I2;
        V_I2(result) = 0;
        return S_OK;
    case DISPID_AMBIENT_USERMODE: SetBool(result, !tenant_->designMode()); return S_OK;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_DISPLAYASDEFAULT: SetBool(result, false); return S_OK;
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
    case DISPID_AMBIENT_AUTOCLIP: SetBool(result, true); return S_OK;
    // Empties the false stored before the switch, so an unknown member leaves no value behind.
    default: VariantInit(result); return DISP_E_MEMBERNOTFOUND;
    }
}
