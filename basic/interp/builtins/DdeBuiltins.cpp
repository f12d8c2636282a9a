// DDEInitiate, DDEExecute, DDEPoke, DDERequest, DDETerminate and DDEAppReturnCode: the
// client side of Dynamic Data Exchange through DDEML, text (CF_TEXT) only. Each instance
// has one DDEML client; a channel number is the index of the conversation's slot. Every
// procedure asks the host's security callback (code 1) first.
#include "DdeBuiltins.h"
#include <windows.h>
#include <ddeml.h>
#include <cstring>
#include <string>
#include <vector>
#include "DataTypes.h"
#include "Instance.h"

struct DdeClient {
    DWORD id = 0;                    // the DDEML instance; 0 when DdeInitialize failed
    std::vector<HCONV> channels;     // null: a free slot
    std::string requested;           // the text of the last DDERequest, which the engine copies
};

namespace {

constexpr int32_t kSecurityDde = 1;
constexpr uint16_t kErrInternal = 51;
constexpr uint16_t kErrNoMemory = 7;
constexpr size_t kTableStep = 10;
constexpr DWORD kTimeout = 1000;
constexpr DWORD kLongestRequest = 32768;   // longer data gives the empty string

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

// Data for a transaction: the text with its terminating zero.
DWORD TextBytes(const char* text) { return static_cast<DWORD>(strlen(text ? text : "") + 1); }
LPBYTE TextData(const char* text) { return reinterpret_cast<LPBYTE>(const_cast<char*>(text ? text : "")); }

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
    client->channels[slot] = conversation;
    return static_cast<int16_t>(slot);
}

int32_t BasicDdeExecute(zelContext* context, int16_t channel, const char* command) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return 0;
    DWORD result = 0;
    if (!DdeClientTransaction(TextData(command), TextBytes(command), conversation, nullptr, CF_TEXT, XTYP_EXECUTE,
                              kTimeout, &result))
        return 0;   // a failed execute fills in no result word
    return static_cast<int32_t>(result);
}

void BasicDdePoke(zelContext* context, int16_t channel, const char* item, const char* data) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return;
    DdeString name(client->id, item);
    DdeClientTransaction(TextData(data), TextBytes(data), conversation, name.get(), CF_TEXT, XTYP_POKE, kTimeout,
                         nullptr);
}

const char* BasicDdeRequest(zelContext* context, int16_t channel, const char* item) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return "";
    DdeString name(client->id, item);
    HDDEDATA data =
        DdeClientTransaction(nullptr, 0, conversation, name.get(), CF_TEXT, XTYP_REQUEST, kTimeout, nullptr);
    client->requested.clear();
    if (!data) return "";
    DWORD size = 0;
    // The peer's data is read within the size DDEML reports, up to its first zero.
    if (const char* bytes = reinterpret_cast<const char*>(DdeAccessData(data, &size))) {
        if (size < kLongestRequest) client->requested.assign(bytes, strnlen(bytes, size));
        DdeUnaccessData(data);
    }
    DdeFreeDataHandle(data);
    return client->requested.c_str();
}

void BasicDdeTerminate(zelContext* context, int16_t channel) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return;
    DdeDisconnect(conversation);
    client->channels[size_t(channel)] = nullptr;
}

int16_t BasicDdeAppReturnCode(zelContext* context) {
    DdeClient* client = ClientFor(context);
    return client ? static_cast<int16_t>(DdeGetLastError(client->id)) : 0;
}

}  // extern "C"
