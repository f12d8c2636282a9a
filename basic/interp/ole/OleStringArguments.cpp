/*
 * Turns Basic strings and variants into BSTRs and VARIANTs for a call, and brings changed
 * arguments and results back. Each conversion method keeps the OLE value in the object and writes
 * to the slot what the callee receives. CopyBack has to run after the call and before the
 * destructor, which frees what the holders then contain. Several slots point into the object's
 * containers, so elements must stay in place while arguments are added, and the object must
 * outlive the call.
 */
#include "OleStringArguments.h"
#include <string>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "ClassRegistry.h"
#include "Context.h"
#include "EngineAddress.h"
#include "ErrorText.h"
#include "NameLookup.h"
#include "OleErrors.h"
#include "OleLibrary.h"
#include "OleText.h"
#include "OleValues.h"
#include "Variant.h"

namespace ole {

namespace {

constexpr int16_t kErrBadArgument = 5;
constexpr int32_t kNotOleClassText = -2509;   // "A variant contained an object of class %.40s, ..."

std::string_view DescriptorText(const ZEL_STRING_DESCR& d) {
    return std::string_view(d.length ? ZelDescrText(d) : "", d.length);
}

bool OutOfMemory(zelContext* context) {
    StoreErrorText(context, kErrOutOfMemory, nullptr);
    return false;
}

// The variable takes the BSTR's text; false when it is too long for a String.
bool AssignFromBstr(zelContext* context, ZEL_STRING_DESCR* variable, BSTR text) {
    std::string ansi = AnsiFromBstr(text);
    // The length is checked before the cast to 16 bits, which would turn 65540 characters into 4.
    // A text that is too long leaves the variable as it was.
    if (ansi.size() > kDescrMaxLength) {
        StoreErrorText(context, kErrOutOfStringSpace, nullptr);
        return false;
    }
    AssignStringDescr(HeapOf(context), SinkOf(context), variable, ansi.data(), static_cast<uint16_t>(ansi.size()));
    return true;
}

}  // namespace

// The numbers 26 and 27 fall between the accepted ones and give false.
bool IsOleStringConvention(uint32_t convention) {
    return (convention >= 21 && convention <= 25) || convention == 28 || convention == 29;
}

OleStringArguments::~OleStringArguments() {
    for (BSTR b : values_) SysFreeString(b);
    for (VARIANT& v : variants_) VariantClear(&v);
    for (StringReference& s : strings_) SysFreeString(s.text);
    for (VariantReference& r : references_) VariantClear(&r.value);
}

bool OleStringArguments::StringByValue(std::string_view text, uint64_t* slot) {
    BSTR b = BstrFromAnsi(text);
    if (!b) return OutOfMemory(context_);
    values_.push_back(b);
    *slot = reinterpret_cast<uintptr_t>(b);
    return true;
}

bool OleStringArguments::StringByReference(ZEL_STRING_DESCR* variable, uint64_t* slot) {
    BSTR b = BstrFromAnsi(DescriptorText(*variable));
    if (!b) return OutOfMemory(context_);
    // The slot gets the address of the stored BSTR, not the BSTR itself, so a callee that replaces
    // the string changes the holder that CopyBack reads.
    strings_.push_back({variable, b});
    *slot = reinterpret_cast<uintptr_t>(&strings_.back().text);
    return true;
}

bool OleStringArguments::MakeVariant(const ZEL_VARIANT& value, VARIANT* out) {
    if (BasicToOle(context_, value, out)) return true;
    // The element is already in its container when conversion fails, so it must be a valid empty
    // VARIANT for the destructor's VariantClear.
    VariantInit(out);
    if (value.type == kVtObject) {
        // Only OLE objects can cross; the text names the class the object has.
        char text[160] = "";
        zelClassTypeSymbol* cls = ClassOfIndex(static_cast<zelInstanceCore*>(context_->GetInstance()), value.classIndex);
        FormatErrorMessageV(nullptr, text, sizeof text, kNotOleClassText, cls && cls->name ? cls->name : "");
        StoreErrorText(context_, kErrBadArgument, text);
        return false;
    }
    if (value.type == kVtString) return OutOfMemory(context_);
    StoreErrorText(context_, kErrBadArgument, nullptr);
    return false;
}

bool OleStringArguments::VariantByValue(const ZEL_VARIANT& value, uint64_t* slot) {
    variants_.emplace_back();
    if (!MakeVariant(value, &variants_.back())) return false;
    *slot = reinterpret_cast<uintptr_t>(&variants_.back());
    return true;
}

bool OleStringArguments::VariantByReference(ZEL_VARIANT* variable, uint64_t* slot) {
    references_.push_back({variable, {}});
    if (!MakeVariant(*variable, &references_.back().value)) return false;
    *slot = reinterpret_cast<uintptr_t>(&references_.back().value);
    return true;
}

bool OleStringArguments::CopyBack() {
    bool done = true;
    // The assignment stands before `&& done` so that one failure does not stop the remaining
    // strings from being written back.
    for (StringReference& s : strings_) done = AssignFromBstr(context_, s.variable, s.text) && done;
    OleState* state = StateOf(context_);
    for (VariantReference& r : references_) {
        ZEL_VARIANT value{};
        // Conversion goes into a temporary first, so a variable whose value cannot be converted
        // keeps its old content. Only after success is the old value cleared and the new one moved
        // in.
        if (!state || !OleToBasic(context_, *state, r.value, &value)) { done = false; continue; }
        ClearVariant(SinkOf(context_), r.variable);
        *r.variable = value;
    }
    return done;
}

// Consumes `text` on every path, since it is freed before the length is checked. An empty result
// needs no allocation: it is a string variant made from a null pointer, so a null `counted` means
// lack of memory only when there was text.
bool TakeBstrResult(zelContext* context, BSTR text, ZEL_VARIANT* out) {
    *out = ZEL_VARIANT{};
    std::string ansi = AnsiFromBstr(text);
    SysFreeString(text);
    if (ansi.size() > kBstrMaxLength) {
        StoreErrorText(context, kErrOutOfStringSpace, nullptr);
        return false;
    }
    ZEL_BSTR counted = ansi.empty() ? nullptr : ZelAllocStringLen(ansi.data(), static_cast<uint16_t>(ansi.size()));
    if (!ansi.empty() && !counted) return OutOfMemory(context);
    out->type = kVtString;
    out->value.bstr = engine::AddressOf(counted);
    return true;
}

bool TakeVariantResult(zelContext* context, VARIANT* value, ZEL_VARIANT* out) {
    *out = ZEL_VARIANT{};
    OleState* state = StateOf(context);
    bool done = state && OleToBasic(context, *state, *value, out);
    // The result is cleared whether or not it was converted, so the caller must not use or clear
    // its content again.
    VariantClear(value);
    return done;
}

}  // namespace ole
