#include "kv/ComponentOpenError.h"
#include <string>
#include "kv/ErrorList.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace {
// The core's texts (its string table), reported through the factory of its projects.
constexpr int16_t CannotOpenBecauseText = 100;
constexpr int16_t CannotOpenText = 101;

struct FirstError {
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    ~FirstError() {
        if (message) message->Release();
        if (source) source->Release();
    }
    std::string Text() const {
        char* value = nullptr;
        return message && message->GetText(&value) == KvOk && value ? value : "";
    }
};

// The list's first error, taken out: the list is emptied.
void TakeFirst(ErrorList* errors, FirstError* first) {
    errors->GetFirstError(&first->code, &first->message, &first->source);
    errors->Clear();
}
}

// The composed error keeps the cause's number, which scripts test.
KvStatus ReportCannotOpen(ProjectCache* environment, const char* member) {
    // A component without a name (a reference whose description never came) has nothing to
    // be named by: its errors stay as they were recorded.
    if (!member || !*member) return KvFail;
    KvObject* object = nullptr;
    if (!environment || environment->GetSharedObject(ServiceErrorInfo, &object) != KvOk || !object) return KvFail;
    auto* errors = static_cast<ErrorList*>(object);
    FirstError cause;
    TakeFirst(errors, &cause);
    const std::string because = cause.Text();
    KvFactory* core = nullptr;
    KvStatus status = environment->GetFactory("Project", &core);
    if (status == KvOk && core) {
        status = because.empty() ? core->ReportError(0, CannotOpenText, member)
                                 : core->ReportError(0, CannotOpenBecauseText, member, because.c_str());
        core->Release();
    }
    FirstError composed;
    if (status == KvOk) TakeFirst(errors, &composed);
    // Without the core's text the cause at least stays.
    const FirstError& kept = composed.Text().empty() ? cause : composed;
    status = kept.message && kept.source ? errors->AddError(int16_t(cause.code ? cause.code : kept.code), kept.message, kept.source)
                                         : KvFail;
    errors->Release();
    return &kept == &composed ? status : KvFail;
}

KvStatus ReportCannotOpen(KvFactory* factory, const char* member) {
    KvObject* environment = nullptr;
    if (!factory || factory->GetService(ServiceCache, &environment) != KvOk || !environment) return KvFail;
    const KvStatus status = ReportCannotOpen(static_cast<ProjectCache*>(environment), member);
    environment->Release();
    return status;
}
