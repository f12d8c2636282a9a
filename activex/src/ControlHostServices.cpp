/*
 * Lets the forms shown by project controls open URLs and fetch them into files, and passes the
 * forms' events on to the container. One shared service object lists the registered controls, and
 * a request is served by the control whose shown instance has the requester attached; without such
 * a control it ends with -1. In a fetch, FetchIntoFile opens the file and OnDownloadData fills it,
 * the two sharing downloadFile_ and downloadFailed_. Events take the opposite way:
 * ControlEventSink turns pairs of type code and value pointer into VARIANTs and fires them on the
 * control.
 */
#include "ControlHostServices.h"
#include <algorithm>
#include "ConnectionPoint.h"
#include "ProjectControl.h"
#include "RecordedError.h"
#include "TextConversion.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/TypeDesc.h"

namespace kvole {
namespace {
// The last parameter is passed by reference, which is why Invoke hands FireEvent the address of
// its SAFEARRAY pointer.
const VARTYPE controlEventTypes[] = {VT_BSTR, VT_BSTR, VT_BYREF | VT_ARRAY | VT_VARIANT};
const EventDescription controlEvent = {1, 3, controlEventTypes};

// The error a failed fetch leaves for the calling thread; the script's TransferURL takes it
// and raises it.
void RecordFetchFailure(ProjectCache* environment, const char* url) {
    AddError(environment, OwnError(std::string("The transfer of \"") + (url ? url : "") + "\" failed.", 1));
}
}

ControlHostServices& TheHostServices() {
    static ControlHostServices services;
    return services;
}

void ControlHostServices::Register(ProjectControl* control, ProjectCache* environment) {
    controls_.push_back(control);
    if (environment) environment->SetSharedObject(ServiceHostServices, this);
}

void ControlHostServices::Unregister(ProjectControl* control, ProjectCache* environment) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (!controls_.empty() || !environment) return;
    KvObject* named = nullptr;
    if (environment->GetSharedObject(ServiceHostServices, &named) == KvOk && named) {
        // Cleared only while the name still points here, since another object may have taken it.
        // The lookup gave out a reference, which has to be returned in either case.
        if (named == this) environment->SetSharedObject(ServiceHostServices, nullptr);
        named->Release();
    }
}

ProjectControl* ControlHostServices::FindShowing(KvComponent* requester) {
    for (ProjectControl* control : controls_) {
        KvObject* shown = control->GetHostedInstance();
        if (!shown) continue;
        KvComponent* description = nullptr;
        static_cast<Instance*>(shown)->GetAttached(&description, 0);
        shown->Release();
        if (!description) continue;
        description->Release();
        // The references are already dropped; the pointer serves only as an identity to compare
        // and is not followed.
        if (description == requester) return control;
    }
    return nullptr;
}

int16_t ControlHostServices::NavigateURL(KvComponent* requester, const char* url, const char* target) {
    ProjectControl* control = FindShowing(requester);
    if (!control) return -1;
    WideText address(url ? url : "");
    WideText frame(target ? target : "");
    NavigateToString(address.get(), nullptr, target ? frame.get() : nullptr, control->ControllingUnknown(), nullptr,
                     nullptr, 0, 0);
    return 0;
}

// A transfer that could not be made is reported to the script, not taken for done.
int16_t ControlHostServices::FetchURL(KvComponent* requester, const char* url, const char* localFile) {
    // With no control showing the requester there is no environment to record an error in, so this
    // -1 comes without one.
    ProjectControl* control = FindShowing(requester);
    if (!control) return -1;
    if (control->FetchIntoFile(url, localFile)) return 0;
    KvObject* environment = control->environment;
    RecordFetchFailure(static_cast<ProjectCache*>(environment), url);
    return -1;
}

bool ProjectControl::FetchIntoFile(const char* url, const char* localFile) {
    if (!url || !localFile) return false;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // An existing file is emptied at once, so its old contents are lost even if the fetch then
    // fails. The handle sits in a member because OnDownloadData writes through it while
    // StartDownload runs.
    downloadFile_ = CreateFileA(localFile, GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (downloadFile_ == INVALID_HANDLE_VALUE) return false;
    downloadFailed_ = false;
    HRESULT result = StartDownload(WideText(url).get(), FetchDataId);
    CloseHandle(downloadFile_);
    downloadFile_ = INVALID_HANDLE_VALUE;
    // The result alone is not enough: OnDownloadData returns what Read gave even when the write
    // fell short, and only downloadFailed_ carries that failure here.
    return SUCCEEDED(result) && !downloadFailed_;
}

HRESULT ProjectControl::OnDownloadData(DWORD id, DWORD, IStream* stream, DWORD size) {
    if (id != FetchDataId) return E_INVALIDARG;
    if (!stream) return E_POINTER;
    std::vector<BYTE> buffer;
    try {
        // At least one byte, so that Read gets a valid buffer even when size is 0.
        buffer.resize(size ? size : 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ULONG read = 0;
    HRESULT result = stream->Read(buffer.data(), size, &read);
    if (SUCCEEDED(result) && read > 0) {
        DWORD written = 0;
        if (!WriteFile(downloadFile_, buffer.data(), read, &written, nullptr) || written != read) downloadFailed_ = true;
    }
    return result;
}

VARIANT EventArgumentVariant(int32_t typeCode, const void* value) {
    VARIANT made;
    VariantInit(&made);
    // A missing value gives VT_EMPTY, as does an unknown type code below; a missing text goes on
    // and becomes an empty BSTR.
    if (!value && typeCode != KvTypeString) return made;
    switch (typeCode) {
    case KvTypeShort:
    case KvTypeUShort:
    case KvTypeBoolean: {
        int16_t number = 0;
        memcpy(&number, value, sizeof number);
        V_VT(&made) = VT_I2;
        V_I2(&made) = number;
        break;
    }
    case KvTypeChar:
        V_VT(&made) = VT_I2;
        // Read as signed, so the byte 0xFF becomes -1; the next case reads it as unsigned and
        // gives 255.
        V_I2(&made) = *static_cast<const signed char*>(value);
        break;
    case KvTypeWChar:
    case KvTypeByte:
        V_VT(&made) = VT_I2;
        V_I2(&made) = *static_cast<const unsigned char*>(value);
        break;
    case KvTypeUChar:
        // An unsigned character keeps its value as a byte.
        V_VT(&made) = VT_UI1;
        V_UI1(&made) = *static_cast<const unsigned char*>(value);
        break;
    case KvTypeLong:
    case KvTypeULong: {
        int32_t number = 0;
        memcpy(&number, value, sizeof number);
        V_VT(&made) = VT_I4;
        V_I4(&made) = number;
        break;
    }
    case KvTypeSingle:
        V_VT(&made) = VT_R4;
        memcpy(&V_R4(&made), value, sizeof(float));
        break;
    case KvTypeDouble:
        V_VT(&made) = VT_R8;
        memcpy(&V_R8(&made), value, sizeof(double));
        break;
    case KvTypeString: {
        char* text = nullptr;
        if (value) static_cast<StringValue*>(const_cast<void*>(value))->GetText(&text);
        V_VT(&made) = VT_BSTR;
        V_BSTR(&made) = SysAllocString(WideText(text ? text : "").get());
        break;
    }
    default: break;
    }
    return made;
}

KvStatus ControlEventSink::Invoke(int16_t member, int16_t, KvPtrList* params, void*) {
    if (!control_ || member != EventControlEvent) return -1;
    const int16_t count = params ? params->GetCount() : 0;
    // The list holds two names, then pairs of type code and value pointer. Six items give (6 - 2)
    // / 2 = 2 elements, read from positions 2 and 3, then 4 and 5. Without a full pair the array
    // still has one element, VT_NULL.
    const LONG elements = count < 4 ? 1 : (count - 2) / 2;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements));
    if (!array) return -1;
    VARIANT* slots = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&slots));
    if (count < 4) {
        V_VT(&slots[0]) = VT_NULL;
    } else {
        for (LONG k = 0; k < elements; ++k) {
            auto typeCode = static_cast<int32_t>(reinterpret_cast<intptr_t>(params->GetAt(static_cast<int16_t>(2 * k + 2))));
            slots[k] = EventArgumentVariant(typeCode, params->GetAt(static_cast<int16_t>(2 * k + 3)));
        }
    }
    SafeArrayUnaccessData(array);
    auto text = [params, count](int16_t i) {
        // A name that is absent or null reaches the container as an empty string.
        const char* item = i < count ? static_cast<const char*>(params->GetAt(i)) : nullptr;
        return SysAllocString(WideText(item ? item : "").get());
    };
    BSTR controlName = text(0);
    BSTR eventName = text(1);
    kvole::FireEvent(control_, controlEvent, controlName, eventName, &array);
    SysFreeString(controlName);
    SysFreeString(eventName);
    // Clears the VARIANTs in the array too, freeing their strings, so it has to come after the
    // event was fired.
    SafeArrayDestroy(array);
    return 0;
}

}
