// OLE failures as Basic errors: the creation texts chosen from an HRESULT, the outcome
// of a late-bound Invoke, and an exception's source and description.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>

class zelContext;

namespace ole {

constexpr int16_t kErrCreationFailed = 429, kErrNoSuchMember = 438, kErrArgumentMismatch = 439, kErrObjectError = 440;
constexpr uint32_t kTextBadClass = 300, kTextBadFileName = 260, kTextNoAutomation = 309, kTextUnsupportedType = 257;

// Stores `basicError` in the context unless it holds an error already. The text is string
// `textId` when nonzero, else the one the HRESULT selects, else the error's own text.
void RaiseOleError(zelContext* context, int16_t basicError, uint32_t textId, HRESULT hr);
// Stores the error an Invoke outcome maps to (nothing for success); the exception
// information is read (and its strings freed) for DISP_E_EXCEPTION.
void RaiseInvokeError(zelContext* context, HRESULT hr, EXCEPINFO* exception);
// A failed HRESULT of a method called through its interface: the error number is its low
// 16 bits, the text the object's error description when it supports error information
// for `iid`.
void RaiseMethodError(zelContext* context, HRESULT hr, IUnknown* object, const IID& iid);
// An error with the given text, unless the context holds one already.
void StoreErrorText(zelContext* context, int16_t basicError, const char* text);

}  // namespace ole
