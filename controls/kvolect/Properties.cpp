// Reading and writing the KVOleCT properties; positions from 27 on are the OLE
// control's own, which the tenant reads and writes through its dispatch interface.
#include <string>
#include "Tenant.h"

namespace {

// Maps property positions to the tenant's state, to the control's own data or, from
// kFixedPropertyCount on, to the dynamic properties of a tenant that is a control. Results are 0
// for success, -1 where the position is not handled here or lacks what it needs, or a positive
// error code such as kObjectRequired, which is no position. A control may have no tenant: many
// reads then give 0 or empty text, while writes that need one return -1.
enum : UINT {
    kObject = 1, kServerApp = 2, kLpOleObject = 3, kAppIsRunning = 4, kServerType = 5, kClientState = 6,
    kDisconnectAtRun = 7, kUpdateOptions = 8, kAutoActivate = 9, kBorderStyle = 10, kInPlaceState = 11,
    kClassId = 12, kClass = 13, kSizeMode = 14, kVisible = 22, kObjectRequired = 380
};

// Writes just 16 bits; the rest of *value keeps what the caller had there, so a reader must look
// at the low word.
void PutWord(LPARAM* value, uint16_t word) { *reinterpret_cast<uint16_t*>(value) = word; }

// The value becomes a string handle made by TRCreateHsz. Null text gives an empty string, and the
// limit of 255 leaves room for the terminator in the zeroed buffer.
void PutText(LPARAM* value, LPOLESTR text) {
    char buffer[256] = {};
    if (text) WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, 255, nullptr, nullptr);
    *value = reinterpret_cast<LPARAM>(TRCreateHsz(nullptr, buffer));
}

uint16_t ServerType(ObjectKind kind) {
    switch (kind) {
    case kStaticPicture: return 3;
    case kEmbedded: return 2;
    case kLinked: return 1;
    default: return 0;
    }
}

// The object's class in registry form or as its ProgID; empty without one.
void PutClass(Tenant* tenant, LPARAM* value, bool progId) {
    CLSID clsid = CLSID_NULL;
    // Stays null when there is no class or the conversion fails; PutText and CoTaskMemFree both
    // accept that.
    LPOLESTR text = nullptr;
    if (tenant && SUCCEEDED(tenant->GetUserClassId(&clsid))) {
        if (progId) ProgIDFromCLSID(clsid, &text);
        else StringFromCLSID(clsid, &text);
    }
    PutText(value, text);
    CoTaskMemFree(text);
}

}  // namespace

LRESULT GetOleProperty(HCTL control, UINT position, LPARAM* value) {
    OleControlData* data = ControlData(control);
    if (!data || !value) return -1;
    Tenant* tenant = data->tenant;
    LRESULT result = 0;
    switch (position) {
    case kObject: {
        IDispatch* dispatch = tenant ? tenant->ObjectDispatch() : nullptr;
        *value = reinterpret_cast<LPARAM>(dispatch);
        // A missing object is reported as an error code of its own rather than as -1.
        result = dispatch ? 0 : LRESULT(kObjectRequired);
        break;
    }
    case kServerApp: break;
    case kLpOleObject: *value = tenant ? reinterpret_cast<LPARAM>(tenant->oleObject()) : 0; break;
    case kAppIsRunning:
        // Either sign is enough: bit 2 of the client state, or an object active in place.
        PutWord(value, tenant && ((tenant->clientState() & 2) || tenant->inPlaceObject()) ? 1 : 0);
        break;
    case kServerType: PutWord(value, tenant ? ServerType(tenant->objectKind()) : 0); break;
    case kClientState: PutWord(value, tenant ? uint16_t(tenant->clientState()) : 0); break;
    case kDisconnectAtRun: PutWord(value, tenant ? uint16_t(tenant->disconnectAtRun()) : 0); break;
    case kUpdateOptions: PutWord(value, data->updateOptions); break;
    case kAutoActivate: PutWord(value, data->autoActivate); break;
    case kBorderStyle: PutWord(value, tenant ? uint16_t(tenant->borderStyle()) : 0); break;
    case kInPlaceState: PutWord(value, tenant && tenant->inPlaceObject() ? 1 : 0); break;
    case kClassId: PutClass(tenant, value, false); break;
    case kClass: PutClass(tenant, value, true); break;
    case kSizeMode: PutWord(value, 0); break;
    default: result = -1; break;
    }
    // Runs after the switch because dynamic positions end in its default case, whose -1 is
    // replaced by 0 here.
    if (tenant && tenant->isControl() && position >= kFixedPropertyCount) {
        tenant->GetDynamicProperty(position, value);
        result = 0;
    }
    return result;
}

LRESULT SetOleProperty(HCTL control, UINT position, LPARAM value) {
    OleControlData* data = ControlData(control);
    if (!data) return -1;
    Tenant* tenant = data->tenant;
    // Keeps the low 16 bits, so 0x10000 counts as 0 wherever word is used.
    uint16_t word = uint16_t(value);
    switch (position) {
    case kServerApp: return 0;
    case kDisconnectAtRun:
        if (!tenant) return -1;
        tenant->setDisconnectAtRun(word != 0);
        return 0;
    case kUpdateOptions: data->updateOptions = word; return 0;
    case kAutoActivate: data->autoActivate = word; return 0;
    case kBorderStyle:
        if (!tenant) return -1;
        tenant->SetBorderStyle(word);
        return 0;
    case kInPlaceState:
        if (!tenant) return -1;
        // A non-zero value runs the object's primary verb, and zero deactivates it.
        if (word) tenant->DoVerb(OLEIVERB_PRIMARY, nullptr);
        else tenant->Deactivate(false);
        return 0;
    case kVisible:
        // Visibility is passed on for controls alone, and not while TRGetMode returns 1.
        if (!tenant || !tenant->isControl() || TRGetMode() == 1) return -1;
        tenant->DoVerb(value ? OLEIVERB_SHOW : OLEIVERB_HIDE, nullptr);
        return 0;
    default: break;
    }
    // A property the control refuses is an error the script sees.
    if (position >= kFixedPropertyCount && tenant && tenant->isControl()) {
        int done = tenant->SetDynamicProperty(position, value);
        // Errors come back negative and are returned positive, so -380 becomes 380. Other results
        // go on to the -1 below.
        if (done < 0) return -done;
    }
    return -1;
}

// Position 0 is the one that matters here: after it is set, the host names are given to the object
// again.
LRESULT AfterSetOleProperty(HCTL control, UINT position) {
    OleControlData* data = ControlData(control);
    if (!data || !data->tenant) return -1;
    if (position == 0) data->tenant->SetHostNames();
    return 0;
}
