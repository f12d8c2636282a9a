// Arguments of a native call under an OLE-string calling convention: Strings travel as
// BSTRs and Variants as OLE VARIANTs. By-value ones are made for the call and freed after
// it; by-reference ones point at a holder that, once the callee returned, is converted
// back into the caller's String or Variant (`CopyBack`), so no BSTR stays in a Basic
// value.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <deque>
#include <string_view>
#include "kvvb.h"

class zelContext;

namespace ole {

// Whether a calling-convention code passes Strings as BSTRs: 21 to 25, 28 and 29.
bool IsOleStringConvention(uint32_t convention);

class OleStringArguments {
public:
    explicit OleStringArguments(zelContext* context) : context_(context) {}
    ~OleStringArguments();
    OleStringArguments(const OleStringArguments&) = delete;
    OleStringArguments& operator=(const OleStringArguments&) = delete;

    // Each fills the 64-bit argument slot; false with the error stored in the context.
    bool StringByValue(std::string_view text, uint64_t* slot);
    bool StringByReference(ZEL_STRING_DESCR* variable, uint64_t* slot);
    bool VariantByValue(const ZEL_VARIANT& value, uint64_t* slot);
    bool VariantByReference(ZEL_VARIANT* variable, uint64_t* slot);
    // The callee's changes into the caller's variables; false with the error stored.
    bool CopyBack();

private:
    bool MakeVariant(const ZEL_VARIANT& value, VARIANT* out);
    struct StringReference { ZEL_STRING_DESCR* variable; BSTR text; };
    struct VariantReference { ZEL_VARIANT* variable; VARIANT value; };
    zelContext* context_;
    std::deque<BSTR> values_;
    std::deque<VARIANT> variants_;
    std::deque<StringReference> strings_;
    std::deque<VariantReference> references_;
};

// A String result that came back as a BSTR, as a Basic String (the BSTR is freed); false
// with the error stored.
bool TakeBstrResult(zelContext* context, BSTR text, ZEL_VARIANT* out);
// A VARIANT result as a Basic value (the VARIANT is cleared); false with the error stored.
bool TakeVariantResult(zelContext* context, VARIANT* value, ZEL_VARIANT* out);

}  // namespace ole
