/*
 * Moves errors between the environment's error list and plain structs that own their text, so a
 * failure can be kept while further attempts fill and empty the list. Taking copies the first
 * entry and clears the list; putting clears it the same way and then adds. Both reach the list
 * through one lookup, whose reference they release before returning. The library's own errors are
 * built from string table texts without touching the list.
 */
#include "RecordedError.h"
#include <cstdio>
#include "Registration.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
// A null object, a failed read and a null text all give "", so callers can pass whatever they
// received.
std::string TextOf(KvStringBase* text) {
    char* value = nullptr;
    return text && text->GetText(&value) == KvOk && value ? std::string(value) : std::string();
}

// The caller releases the list it gets. Null stands for a missing environment as well as for a
// failed lookup.
ErrorList* ErrorsOf(ProjectCache* environment) {
    KvObject* errors = nullptr;
    if (!environment || environment->GetSharedObject(ServiceErrorInfo, &errors) != KvOk) return nullptr;
    return static_cast<ErrorList*>(errors);
}

KvStringBase* NewString(ProjectCache* environment, const std::string& text) {
    KvObject* made = nullptr;
    if (environment->CreateComponent("String", &made) != KvOk || !made) return nullptr;
    auto* string = static_cast<KvStringBase*>(made);
    if (string->SetText(text.c_str()) == KvOk) return string;
    made->Release();
    return nullptr;
}
}

RecordedError TakeFirstError(ProjectCache* environment) {
    RecordedError taken;
    ErrorList* errors = ErrorsOf(environment);
    if (!errors) return taken;
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    if (errors->GetFirstError(&code, &message, &source) == KvOk) {
        taken.present = true;
        taken.code = static_cast<int16_t>(code);
        taken.message = TextOf(message);
        taken.source = TextOf(source);
    }
    if (message) message->Release();
    if (source) source->Release();
    // Runs even when no first error could be read. The texts were copied above, so nothing in the
    // result depends on the list's objects.
    errors->Clear();
    errors->Release();
    return taken;
}

void PutError(ProjectCache* environment, const RecordedError& error) {
    TakeFirstError(environment);
    AddError(environment, error);
}

void AddError(ProjectCache* environment, const RecordedError& error) {
    ErrorList* errors = ErrorsOf(environment);
    if (!errors) return;
    KvStringBase* message = error.present ? NewString(environment, error.message) : nullptr;
    // The source is made only once the message exists, so the test of source below covers both
    // strings and an error that is not present.
    KvStringBase* source = message ? NewString(environment, error.source) : nullptr;
    if (source) errors->AddError(error.code, message, source);
    if (message) message->Release();
    if (source) source->Release();
    errors->Release();
}

std::string OwnText(UINT textId, const char* first, const char* second) {
    char format[256] = "", text[1200] = "";
    // The loaded text is used as the printf format: it may hold at most two %s, filled in the
    // order first, second, and a literal percent sign must be doubled. Output beyond 1199
    // characters is cut.
    if (LoadStringA(ModuleHandle(), textId, format, sizeof format) <= 0) return "";
    std::snprintf(text, sizeof text, format, first ? first : "", second ? second : "");
    return text;
}

RecordedError OwnError(std::string text, int16_t code) {
    RecordedError error;
    error.present = true;
    error.code = code;
    error.message = std::move(text);
    error.source = "Elvane";
    return error;
}

}
