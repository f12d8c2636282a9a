// DDEInitiate, DDEExecute, DDEPoke, DDERequest, DDETerminate and DDEAppReturnCode: the
// client side of Dynamic Data Exchange through DDEML, text (CF_TEXT) only. Each instance
// has one DDEML client; a channel number is the index of the conversation's slot. Every
// procedure asks the host's security callback (code 1) first.
#include "DdeBuiltins.h"
#include <windows.h>
#include <ddeml.h>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "DataTypes.h"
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
constexpr DWORD kTimeout = 1000;
constexpr DWORD kLongestRequest = 32768;   // longer data gives the empty string

// A transaction the client waits for, filled in as its answer comes.
struct PendingTransaction {
    bool completed = false;
    bool succeeded = false;
    DWORD status = 0;            // the acknowledgement's status word
    std::string text;            // a request's answer, copied while its data handle is valid
};

// Transactions are sent asynchronously and every answer passes through a watch on the
// conversation's client window before DDEML sees it. A server answers a conversation's
// messages in order, so the watch keeps the conversation's transactions in the order they
// were sent, those given up on after the time-out included: a late answer is matched to the
// transaction it belongs to and never taken as the answer to the next one. Answers that
// belong to no transaction (an acknowledgement naming another item, or a positive one for
// a request, which only data or a refusal answer; Wine's DDEML server sends such a spare
// acknowledgement after a request's data) are released here and never reach DDEML.
struct SentTransaction {
    UINT type;
    std::string item;
    PendingTransaction* waiter;   // null once the client gave up waiting
};
struct WatchedConversation {
    WNDPROC original = nullptr;
    std::deque<SentTransaction> sent;
};
// DDEML's windows belong to the thread that runs the client, as does this map.
thread_local std::map<HWND, WatchedConversation> watched;

std::string TextOf(HGLOBAL block);

bool IsAtom(UINT_PTR value) { return value >= 0xC000 && value <= 0xFFFF; }

std::string AtomText(UINT_PTR atom) {
    char text[256] = {};
    if (IsAtom(atom)) GlobalGetAtomNameA(static_cast<ATOM>(atom), text, sizeof text);
    return text;
}

// Whether an acknowledgement (status, item) answers the conversation's oldest transaction.
bool AnswersOldest(const WatchedConversation& conversation, UINT_PTR status, UINT_PTR item) {
    if (conversation.sent.empty()) return false;
    const SentTransaction& oldest = conversation.sent.front();
    if (oldest.type == XTYP_EXECUTE) return true;   // its acknowledgement names the command, not an item
    if (oldest.type == XTYP_REQUEST && (status & DDE_FACK)) return false;
    return lstrcmpiA(AtomText(item).c_str(), oldest.item.c_str()) == 0;
}

LRESULT CALLBACK WatchAnswers(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = watched.find(window);
    if (found == watched.end()) return DefWindowProcA(window, message, wParam, lParam);
    WatchedConversation& conversation = found->second;
    if (message == WM_NCDESTROY) {
        // The conversation ended without DDETerminate; a later window may get the handle.
        WNDPROC original = conversation.original;
        watched.erase(found);
        return CallWindowProcW(original, window, message, wParam, lParam);
    }
    if (message != WM_DDE_ACK && message != WM_DDE_DATA)
        return CallWindowProcW(conversation.original, window, message, wParam, lParam);
    UINT_PTR low = 0, high = 0;
    UnpackDDElParam(message, lParam, &low, &high);
    if (message == WM_DDE_ACK && !AnswersOldest(conversation, low, high)) {
        // Its item atom is left alone: a spare acknowledgement repeats an atom already
        // released with the answer it follows, and deleting it again would take the name
        // from under whoever holds it now.
        FreeDDElParam(message, lParam);
        return 0;
    }
    if (message == WM_DDE_DATA && (conversation.sent.empty() || conversation.sent.front().type != XTYP_REQUEST))
        return CallWindowProcW(conversation.original, window, message, wParam, lParam);   // DDEML's own
    SentTransaction oldest = conversation.sent.front();
    conversation.sent.pop_front();
    if (PendingTransaction* waiter = oldest.waiter) {
        waiter->completed = true;
        if (message == WM_DDE_ACK) {
            waiter->status = static_cast<DWORD>(low);
            waiter->succeeded = oldest.type != XTYP_REQUEST && (low & DDE_FACK);
        } else {
            waiter->succeeded = true;
            waiter->text = TextOf(reinterpret_cast<HGLOBAL>(low));
        }
    }
    // DDEML completes its own record of the transaction and releases the message.
    return CallWindowProcW(conversation.original, window, message, wParam, lParam);
}

HWND ClientWindowOf(HCONV conversation) {
    CONVINFO info = {};
    info.cb = sizeof info;
    return DdeQueryConvInfo(conversation, QID_SYNC, &info) ? info.hwnd : nullptr;
}

void Watch(HCONV conversation) {
    HWND window = ClientWindowOf(conversation);
    if (!window || watched.count(window)) return;
    watched[window].original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchAnswers)));
}

void Unwatch(HCONV conversation) {
    HWND window = ClientWindowOf(conversation);
    auto found = watched.find(window);
    if (found == watched.end()) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.original));
    watched.erase(found);
}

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

// The text of a WM_DDE_DATA message's block (a DDEDATA: two words of flags and format, then
// the value) within the block's size, up to its first zero; empty when the value is 32768
// bytes or more.
std::string TextOf(HGLOBAL block) {
    constexpr SIZE_T kHeader = offsetof(DDEDATA, Value);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    std::string text;
    if (size < kHeader) return text;
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
        if (size - kHeader < kLongestRequest) text.assign(bytes + kHeader, strnlen(bytes + kHeader, size - kHeader));
        GlobalUnlock(block);
    }
    return text;
}

UINT TimeoutError(UINT type) {
    switch (type) {
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    default: return DMLERR_DATAACKTIMEOUT;
    }
}

// One transaction of the conversation, waited for up to the time-out while this thread's
// DDE messages are served. One that times out stays queued, to take its own late answer.
PendingTransaction Transact(DdeClient* client, HCONV conversation, HSZ item, const char* itemText, UINT type,
                            const char* data) {
    PendingTransaction pending;
    auto found = watched.find(ClientWindowOf(conversation));
    DWORD id = 0;
    if (found == watched.end() ||
        !DdeClientTransaction(data ? TextData(data) : nullptr, data ? TextBytes(data) : 0, conversation, item, CF_TEXT,
                              type, TIMEOUT_ASYNC, &id)) {
        client->lastError = found == watched.end() ? DMLERR_NO_CONV_ESTABLISHED : DdeGetLastError(client->id);
        return pending;
    }
    std::deque<SentTransaction>& sent = found->second.sent;
    sent.push_back({type, itemText ? itemText : "", &pending});
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (!pending.completed && PeekMessageA(&msg, nullptr, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
            DispatchMessageA(&msg);
        const DWORD spent = GetTickCount() - start;
        if (pending.completed || spent >= kTimeout) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kTimeout - spent, QS_POSTMESSAGE);
    }
    if (!pending.completed) {
        for (SentTransaction& t : sent)
            if (t.waiter == &pending) t.waiter = nullptr;
        client->lastError = TimeoutError(type);
    } else {
        client->lastError = pending.succeeded ? DMLERR_NO_ERROR : DMLERR_NOTPROCESSED;
    }
    return pending;
}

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
        if (conversation) Unwatch(conversation);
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
    Watch(conversation);
    return static_cast<int16_t>(slot);
}

int32_t BasicDdeExecute(zelContext* context, int16_t channel, const char* command) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return 0;
    PendingTransaction done = Transact(client, conversation, nullptr, nullptr, XTYP_EXECUTE, command);
    return done.completed ? static_cast<int32_t>(done.status) : 0;   // a failed execute has no result word
}

void BasicDdePoke(zelContext* context, int16_t channel, const char* item, const char* data) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return;
    DdeString name(client->id, item);
    // A poke the server refused or never acknowledged in time is a failed transaction.
    if (!Transact(client, conversation, name.get(), item, XTYP_POKE, data).succeeded) StoreError(context, kErrInternal);
}

const char* BasicDdeRequest(zelContext* context, int16_t channel, const char* item) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return "";
    DdeString name(client->id, item);
    client->requested = Transact(client, conversation, name.get(), item, XTYP_REQUEST, nullptr).text;
    return client->requested.c_str();
}

void BasicDdeTerminate(zelContext* context, int16_t channel) {
    DdeClient* client = ClientFor(context);
    HCONV conversation = client ? ChannelOf(context, client, channel) : nullptr;
    if (!conversation) return;
    Unwatch(conversation);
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
