// The last-error box: shows the first error recorded for the calling thread and
// empties the list, so the same failure is not shown twice.
#include "CommonUIComponent.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace commonui {
namespace {
const char* TextOf(KvStringBase* value) {
    char* text = nullptr;
    if (!value || value->GetText(&text) != KvOk || !text) return "";
    return text;
}

void ReleaseIfAny(KvObject* object) {
    if (object) object->Release();
}
}

// A host that registered its window object owns its boxes itself; otherwise the box
// belongs to whatever window is active.
HWND CommonUIComponent::LastErrorOwner() {
    KvObject* hostWindow = nullptr;
    if (environment_->GetSharedObject(ServiceHostWindow, &hostWindow) == KvOk && hostWindow) {
        hostWindow->Release();
        return nullptr;
    }
    return GetActiveWindow();
}

KvStatus CommonUIComponent::ShowLastError(int16_t) {
    if (!environment_) return KvFail;
    KvObject* object = nullptr;
    KvStatus status = environment_->GetSharedObject(ServiceErrorInfo, &object);
    if (status != KvOk || !object) return status != KvOk ? status : KvFail;
    auto* errors = static_cast<ErrorList*>(object);
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    status = errors->GetFirstError(&code, &message, &source);
    // The list is emptied only once its first entry has really been shown.
    if (status == KvOk) {
        if (MessageBoxA(LastErrorOwner(), TextOf(message), TextOf(source), MB_OK | MB_TASKMODAL) > 0)
            errors->Clear();
        else
            status = KvFail;
    }
    ReleaseIfAny(message);
    ReleaseIfAny(source);
    errors->Release();
    return status;
}
}
