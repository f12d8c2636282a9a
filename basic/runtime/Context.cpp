/*
 * Holds the error a host routine leaves on a context until it is raised, and answers the host's
 * numbered requests about that context. ZelContext passes requests to the context's methods, which
 * derived contexts override where they can answer. The store methods weigh a new error against the
 * priority already held, between Lock and Unlock, and RaisePendingError later moves the result
 * into the instance's error.
 */
#include "Context.h"
#include <cstring>
#include "EngineAddress.h"
#include "ErrorText.h"

int16_t zelContext::StoreCode(uint16_t newCode, bool clearText) {
    Lock();
    int16_t status = 0;
    // An empty record holds kNoPriority and a plain code holds 0, so both give way here; only a
    // record stored with priority 1 or more blocks a plain code.
    if (priority >= 1) status = kErrLowerPriority;
    else if (readOnly) status = kErrContextReadOnly;
    else {
        code = newCode;
        if (clearText) text[0] = 0;
        priority = 0;
    }
    Unlock();
    if (status == 0) CodeStored();
    return status;
}

int16_t zelContext::StoreText(const char* newText) {
    Lock();
    int16_t status = 0;
    if (priority >= 1) status = kErrLowerPriority;
    else {
        // strncpy adds no terminator when the source fills the limit, hence the explicit zero in
        // the extra last byte. Null stores an empty text.
        strncpy(text, newText ? newText : "", kInstanceErrorTextMax);
        text[kInstanceErrorTextMax] = 0;
        priority = 0;
    }
    Unlock();
    return status;
}

// The read-only flag does not refuse a complete record: only an error of higher priority
// does, so a halt request can still be stored while the statement callback runs.
int16_t zelContext::StoreRecord(const ZEL_CONTEXT_ERROR& record) {
    Lock();
    int16_t status = 0;
    // Equal priority replaces: over a held 1, a record of 1 is stored and one of 0 is refused.
    if (priority > record.priority) status = kErrLowerPriority;
    else {
        code = record.code;
        priority = record.priority;
        errorFlags = record.flags;
        strncpy(text, record.text ? record.text : "", kInstanceErrorTextMax);
        text[kInstanceErrorTextMax] = 0;
    }
    Unlock();
    if (status == 0) {
        CodeStored();
        ErrorStored();
    }
    return status;
}

uint16_t zelContext::ReadCode(bool clear) {
    Lock();
    uint16_t value = code;
    if (clear) {
        // The text stays, because RaisePendingError still needs it after this reset.
        code = 0;
        priority = kNoPriority;
        errorFlags = 0;
    }
    Unlock();
    return value;
}

void zelContext::RaisePendingError() {
    uint16_t pending = ReadCode(true);
    if (pending == 0) return;
    zelInstanceCore* instance = GetInstance();
    if (instance) SetInstanceError(instance, pending, text[0] ? text : nullptr);
    text[0] = 0;
}

int16_t zelInstanceContext::GetCurrentModule(uint32_t* out) {
    if (currentModule == -1) return kErrNoContextData;
    if (out) *out = static_cast<uint32_t>(currentModule);
    return 0;
}

zelContext* ContextOfSink(zelErrorSink* sink) { return sink ? sink->GetContext() : nullptr; }

extern "C" ZEL_STATUS ZelContext(ZEL_CONTEXT context, int32_t request, void* data) {
    if (!context) return kErrBadContext;
    zelContext* c = context;
    auto out32 = static_cast<uint32_t*>(data);
    auto word = static_cast<uint16_t*>(data);
    switch (request) {
    case 0: {
        zelInstanceCore* instance = c->GetInstance();
        if (!instance) return kErrNoContextData;
        if (out32) *out32 = engine::AddressOf(instance);
        return 0;
    }
    case 1: {
        zelThreadCore* thread = c->GetThread();
        if (!thread) return kErrNoContextData;
        if (out32) *out32 = thread->address;
        return 0;
    }
    // Null is refused where a value must be read through the pointer; requests 0, 1 and 8 accept
    // it and write nothing.
    case 2: return word ? c->StoreCode(*word, true) : kErrBadRequest;
    case 3: return c->StoreText(static_cast<const char*>(data));
    case 4: return word ? c->StoreCode(*word, false) : kErrBadRequest;
    case 5: return c->GetCurrentModule(out32);
    case 6: return c->GetCurrentClass(out32);
    case 7: return c->GetCurrentClassData(out32);
    case 8: if (word) *word = c->ReadCode(false); return 0;
    case 9: return c->GetPosition(word);
    case 10: return word ? c->SetPosition(*word) : kErrBadRequest;
    case 11: return c->GetCallObject(out32);
    case 12: return data ? c->StoreRecord(*static_cast<const ZEL_CONTEXT_ERROR*>(data)) : kErrBadRequest;
    default: return kErrBadRequest;
    }
}
