// DDEInitiate, DDEExecute, DDEPoke, DDERequest, DDETerminate and DDEAppReturnCode: the
// client side of Dynamic Data Exchange, text (CF_TEXT) only. Each instance has one DDEML
// client, which connects and ends conversations; their transactions go through DdeExchange.
// A channel number is the index of the conversation's slot. Every
// procedure asks the host's security callback (code 1) first.
#include "DdeBuiltins.h"
#include <windows.h>
#include <ddeml.h>
#include <cstring>
#include <string>
#include <vector>
#include "DataTypes.h"
#include "DdeExchange.h"
#include "Instance.h"

struct DdeClient {
    DWORD id = 0;                    // the DDEML instance; 0 when DdeInitialize failed
    std::vector<HCONV> channels;     // null: a free slot
    std::string requested;           // the text of the last DDERequest, which the engine copies
    UINT lastError = DMLERR_NO_ERROR;   // of the last transaction, for DDEAppReturnCode
};

namespace {

constexpr int32_t kSecurityDde = 1;
constexpr uint16_t kErrInternal = 51;
constexpr uint16_t kErrNoMemory = 7;
constexpr size_t kTableStep = 10;

HDDEDATA CALLBACK AnswerNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

void StoreError(zelContext* context, uint16_t code) { ZelContext(context, 2, &code); }

// The instance's client after the security question; null (with the error stored) when
// the host refused or the client has no DDEML instance.
DdeClient* ClientFor(zelContext* context) {
    if (ZelDoSecurityCallBack(context, kSecurityDde) == 0) return nullptr;   // 70 is stored
    auto* instance = static_cast<zelInstance*>(context->GetInstance());
    // The DDEML client starts with the first procedure that needs it: an instance that
    // never talks DDE keeps no DDEML instance and no windows of it.
    if (instance && !instance->ddeClient) {
        auto* started = new DdeClient;
        if (DdeInitializeA(&started->id, AnswerNothing, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) started->id = 0;
        instance->ddeClient = started;
    }
    DdeClient* client = instance ? instance->ddeClient : nullptr;
    if (!client || !client->id) {
        StoreError(context, kErrInternal);
        return nullptr;
    }
    return client;
}

// The conversation of a channel number; null with error 51 stored for a free or unknown one.
HCONV ChannelOf(zelContext* context, DdeClient* client, int16_t channel) {
    if (channel < 0 || size_t(channel) >= client->channels.size() || !client->channels[size_t(channel)]) {
        StoreError(context, kErrInternal);
        return nullptr;
    }
    return client->channels[size_t(channel)];
}

// A DDEML string handle for the length of one call.
class DdeString {
public:
    DdeString(DWORD id, const char* text) : id_(id), handle_(DdeCreateStringHandleA(id, text ? text : "", CP_WINANSI)) {}
    ~DdeString() {
        if (handle_) DdeFreeStringHandle(id_, handle_);
    }
    DdeString(const DdeString&) = delete;
    DdeString& operator=(const DdeString&) = delete;
    HSZ get() const { return handle_; }
private:
    DWORD id_;
    HSZ handle_;
};

}  // namespace

namespace dde {

int16_t RegisterDdeLibrary(zelInstance* instance) {
    HMODULE self = nullptr;
    char path[MAX_PATH] = {};
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&RegisterDdeLibrary), &self) ||
        !GetModuleFileNameA(self, path, sizeof path))
        return -1;
    const char* library = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    constexpr uint32_t kContext = kDtContext, kChannel = kDtInteger | kDtByValue, kText = kDtString | kDtByValue;
    struct Procedure {
        const char* name;
        std::vector<uint32_t> types;   // result, then the parameters
        uint16_t ordinal;
    };
    const Procedure procedures[] = {
        {"DDEAppReturnCode", {kDtInteger, kContext}, 360},
        {"DDEExecute\nchannel\ncommand", {kDtLong, kContext, kChannel, kText}, 361},
        {"DDEInitiate\napplication\ntopic", {kDtInteger, kContext, kText, kText}, 362},
        {"DDEPoke\nchannel\nitem\ndata", {kDtVoid, kContext, kChannel, kText, kText}, 363},
        {"DDERequest\nchannel\nitem", {kDtString, kContext, kChannel, kText}, 364},
        {"DDETerminate\nchannel", {kDtVoid, kContext, kChannel}, 365},
    };
    for (const Procedure& p : procedures)
        if (ZelRegisterDLLProc(reinterpret_cast<ZEL_INSTANCE>(instance), p.name,
                               static_cast<uint16_t>(p.types.size() - 1), p.types.data(), library, p.ordinal))
            return 1;
    return 0;
}

void EndDdeClient(zelInstance* instance) {
    DdeClient* client = instance->ddeClient;
    if (!client) return;
    for (HCONV conversation : client->channels)
        if (conversation) dde::Unwatch(conversation);
    // Ending the DDEML instance ends every conversation still open.
    if (client->id) DdeUninitialize(client->id);
    delete client;
    instance->ddeClient = nullptr;
}

}  // namespace dde

extern "C" {

int16_t BasicDdeInitiate(zelContext* context, const char* application, const char* topic) {
    DdeClient* client = ClientFor(context);
    if (!client) return 0;
    DdeString service(client->id, application), subject(client->id, topic);
    HCONV conversation = DdeConnect(client->id, service.get(), subject.get(), nullptr);
    if (!conversation) {
        StoreError(context, kErrInternal);
        return 0;
    }
    size_t slot = 0;
    while (slot < client->channels.size() && client->channels[slot]) ++slot;
    if (slot == client->channels.size()) {
        if (slot + kTableStep > size_t(INT16_MAX)) {
            DdeDisconnect(conversation);
            StoreError(context, kErrNoMemory);
            return 0;
        }
        client->channels.resize(slot + kTableStep);
    }
    if (!dde::Watch(conversation)) {
        DdeDisconnect(conversation);
        StoreError(context, kErrInternal);
        return 0;
    }
    client->channels[slot] = conversation;
    return static_cast<int16_t>(slot);
}

int32_t BasicDdeExecute(zelContext* context, int16_t channel, const char* command) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return 0;
    dde::Outcome done = dde::Execute(conversation, command);
    client->lastError = done.error;
    return done.answered ? static_cast<int32_t>(done.status) : 0;   // an unanswered execute has no result word
}

void BasicDdePoke(zelContext* context, int16_t channel, const char* item, const char* data) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return;
    dde::Outcome done = dde::Poke(conversation, item, data);
    client->lastError = done.error;
    // A poke the server refused or never acknowledged in time is a failed transaction.
    if (!done.accepted) StoreError(context, kErrInternal);
}

const char* BasicDdeRequest(zelContext* context, int16_t channel, const char* item) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return "";
    dde::Outcome done = dde::Request(conversation, item);
    client->lastError = done.error;
    client->requested = std::move(done.text);
    return client->requested.c_str();
}

void BasicDdeTerminate(zelContext* context, int16_t channel) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return;
    dde::Unwatch(conversation);
    DdeDisconnect(conversation);
    client->channels[size_t(channel)] = nullptr;
}

int16_t BasicDdeAppReturnCode(zelContext* context) {
    DdeClient* client = ClientFor(context);
    if (!client) return 0;
    // Like DDEML's own, the code is read once: asking again gives no error.
    UINT code = client->lastError != DMLERR_NO_ERROR ? client->lastError : DdeGetLastError(client->id);
    client->lastError = DMLERR_NO_ERROR;
    return static_cast<int16_t>(code);
}

}  // extern "C"
