/*
 * Gives the built-ins their link to the calling context: where errors go, which heap holds results
 * and which thread state applies. Errors and heap both prefer the Basic thread of the context and
 * fall back to its instance, while the thread state comes from the installed locator or else from
 * the OS thread. The result helpers build on this, checking lengths before narrowing them to 16
 * bits and raising an error when a block cannot be made.
 */
#include "BuiltinSupport.h"
#include <cstring>
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "ErrorText.h"

namespace {
ThreadStateLocator gLocator = nullptr;
}

ThreadStateLocator SetThreadStateLocator(ThreadStateLocator locator) {
    ThreadStateLocator previous = gLocator;
    gLocator = locator;
    return previous;
}

BuiltinThreadState& ThreadStateOf(zelContext* context) {
    if (gLocator)
        if (BuiltinThreadState* s = gLocator(context)) return *s;
    // Also used when the locator returns null. Contexts running on the same OS thread then share
    // this one state.
    thread_local BuiltinThreadState own;
    return own;
}

zelErrorSink* SinkOf(zelContext* context) {
    if (!context) return nullptr;
    if (zelThreadCore* thread = context->GetThread()) return thread;
    return context->GetInstance();
}

zelHeapHolder* HeapOf(zelContext* context) {
    if (!context) return nullptr;
    if (zelThreadCore* thread = context->GetThread()) return thread;
    return context->GetInstance();
}

void RaiseError(zelContext* context, int32_t code) {
    if (zelErrorSink* sink = SinkOf(context)) RaiseBasicError(sink, code, 0);
}

void RaiseErrorWithText(zelContext* context, int32_t code, const char* text) {
    if (zelErrorSink* sink = SinkOf(context)) ReportMessageText(sink, code, text);
}

bool ErrorRaised(zelContext* context) {
    zelErrorSink* sink = SinkOf(context);
    return sink && sink->failed;
}

ZEL_STRING_DESCR StringResult(zelContext* context, std::string_view text) {
    ZEL_STRING_DESCR d{};
    if (text.empty()) return d;
    if (text.size() > kDescrMaxLength) { RaiseError(context, kErrOutOfStringSpace); return d; }
    if (text.size() == 1 && SharedCharacterDescr(static_cast<uint8_t>(text[0]), &d)) return d;
    d = MakeStringDescr(HeapOf(context), text.data(), static_cast<uint16_t>(text.size()));
    // A descriptor shorter than the text means the allocation failed.
    if (d.length != text.size()) { RaiseError(context, kErrNoMemory); return ZEL_STRING_DESCR{}; }
    return d;
}

ZEL_VARIANT* VariantResult(ZEL_VARIANT* result, uint16_t type) {
    memset(result, 0, sizeof *result);
    result->type = type;
    return result;
}

ZEL_VARIANT* VariantStringResult(zelContext* context, ZEL_VARIANT* result, std::string_view text) {
    VariantResult(result, 8);
    if (text.empty()) return result;
    // RaiseError may return, so the result is reset to type 0 and no half-made string reaches the
    // caller.
    if (text.size() > kBstrMaxLength) { RaiseError(context, kErrOutOfStringSpace); return VariantResult(result, 0); }
    ZEL_BSTR s = ZelAllocStringLen(text.data(), static_cast<uint16_t>(text.size()));
    if (!s) { RaiseError(context, kErrNoMemory); return VariantResult(result, 0); }
    result->value.bstr = engine::AddressOf(s);
    return result;
}

std::string_view TextOf(const ZEL_STRING_DESCR* d) {
    if (!d || !d->length || !d->text) return {};
    return {static_cast<const char*>(engine::PointerAt(d->text)), d->length};
}

std::string_view BstrText(uint32_t address) {
    auto* s = static_cast<ZEL_BSTR>(engine::PointerAt(address));
    if (!s) return {};
    // The length comes from the counted string, so zero bytes inside the text are kept.
    return {s, ZelStringLen(s)};
}
