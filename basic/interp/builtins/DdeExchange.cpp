// Requests, pokes and executes on a DDEML client conversation, posted as DDE messages from
// the conversation's client window, whose window procedure is replaced here so that every
// answer from the server comes to this code and never to DDEML.
//
// Why not DdeClientTransaction: this platform's DDEML never retires an asynchronous
// transaction, so it hands every later answer of the conversation to the first transaction's
// handler, which releases atoms that are not its own; and a synchronous transaction that
// timed out leaves its late answer to be taken as the next transaction's.
//
// A server answers a conversation's messages in the order they came, so the transactions
// are kept in the order posted, those given up on after the time-out included: a late answer
// finds its own transaction and is never taken for the next one's. This platform's DDEML
// server follows a request's data with a positive acknowledgement naming the same item and
// carrying no reference of its own: that "spare" is the first message after the data, and
// the data's item atom is held until it has been seen (or something else came instead), so
// the atom's number names no other item meanwhile.
#include "DdeExchange.h"
#include <dde.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

namespace dde {
namespace {

constexpr DWORD kTimeout = 1000;
constexpr SIZE_T kLongestText = 32768;   // a request's value this long or longer gives the empty string

enum class Kind { Request, Poke, Execute };

// A transaction posted and not answered yet. Its atom and block travel with the message and
// come back with the answer, which names them.
struct Sent {
    Kind kind;
    UINT_PTR key;      // the item atom, or an execute's command block
    Outcome* waiter;   // null once the caller stopped waiting
};

// Whether the server follows a request's data with a spare acknowledgement: known for this
// platform's DDEML servers by their windows' class, else learnt from what comes right after
// a request's data.
enum class Spares { Unknown, Sent, None };

Spares SparesOf(HWND server) {
    char name[64] = {};
    GetClassNameA(server, name, sizeof name);
    return strncmp(name, "WineDdeServerConv", 17) == 0 ? Spares::Sent : Spares::Unknown;
}

struct Conversation {
    WNDPROC original = nullptr;
    HWND server = nullptr;
    std::deque<Sent> sent;   // in the order posted
    ATOM held = 0;           // the item of the data that came last while its spare may follow
    Spares spares = Spares::Unknown;
};

// DDEML's windows belong to the thread that runs the client, as does this map.
thread_local std::map<HWND, Conversation> conversations;

bool Fits(const Sent& sent, UINT message, UINT_PTR low, UINT_PTR high) {
    if (sent.key != high) return false;
    if (sent.kind == Kind::Request) return message == WM_DDE_DATA || !(low & DDE_FACK);   // data or a refusal
    return message == WM_DDE_ACK;
}

std::deque<Sent>::iterator FirstFitting(Conversation& conversation, UINT message, UINT_PTR low, UINT_PTR high) {
    return std::find_if(conversation.sent.begin(), conversation.sent.end(),
                        [&](const Sent& sent) { return Fits(sent, message, low, high); });
}

// Settles whether a message is the spare acknowledgement of the data before it; true when it
// is, with the message released. One that could equally answer a poke of the same item is
// taken for the spare only when this server was seen to send spares: otherwise the poke takes
// it, at worst a moment early, and the spare that may follow answers nothing.
bool TakeSpare(Conversation& conversation, UINT message, UINT_PTR low, UINT_PTR high, LPARAM lParam) {
    const ATOM held = conversation.held;
    if (!held) return false;
    conversation.held = 0;
    const bool spare = message == WM_DDE_ACK && (low & DDE_FACK) && high == held;
    GlobalDeleteAtom(held);   // the data's own reference, given back now that the question is settled
    if (!spare) {
        conversation.spares = Spares::None;
        return false;
    }
    const bool couldAnswer = FirstFitting(conversation, message, low, high) != conversation.sent.end();
    if (couldAnswer && conversation.spares != Spares::Sent) return false;
    if (!couldAnswer) conversation.spares = Spares::Sent;
    FreeDDElParam(message, lParam);
    return true;
}

// What a WM_DDE_DATA block (a DDEDATA: flags and format, then the value) holds: its text,
// within the block's size and up to its first zero, and what the server asked of the client.
struct DataBlock {
    std::string text;
    bool ackRequested = false;
    bool release = false;
};

DataBlock ReadData(HGLOBAL block) {
    constexpr SIZE_T kHeader = offsetof(DDEDATA, Value);
    DataBlock read;
    const SIZE_T size = block ? GlobalSize(block) : 0;
    if (size < kHeader) return read;
    if (const auto* data = static_cast<const DDEDATA*>(GlobalLock(block))) {
        read.ackRequested = data->fAckReq;
        read.release = data->fRelease;
        const char* value = reinterpret_cast<const char*>(data) + kHeader;
        if (size - kHeader < kLongestText) read.text.assign(value, strnlen(value, size - kHeader));
        GlobalUnlock(block);
    }
    return read;
}

// A request's data: its text read, the block freed when the server left that to the client,
// the item atom returned with an acknowledgement when the server asked for one and otherwise
// held until the spare question is settled.
void TakeData(HWND window, Conversation& conversation, UINT_PTR block, UINT_PTR item, LPARAM lParam, Outcome& outcome) {
    DataBlock data = ReadData(reinterpret_cast<HGLOBAL>(block));
    outcome.accepted = true;
    outcome.text = std::move(data.text);
    if (data.release) GlobalFree(reinterpret_cast<HGLOBAL>(block));
    if (data.ackRequested) {
        LPARAM ack = ReuseDDElParam(lParam, WM_DDE_DATA, WM_DDE_ACK, DDE_FACK, item);
        if (!PostMessageA(conversation.server, WM_DDE_ACK, reinterpret_cast<WPARAM>(window), ack)) {
            FreeDDElParam(WM_DDE_ACK, ack);
            GlobalDeleteAtom(static_cast<ATOM>(item));
        }
        return;
    }
    FreeDDElParam(WM_DDE_DATA, lParam);
    conversation.held = static_cast<ATOM>(item);
}

void TakeAnswer(HWND window, Conversation& conversation, UINT message, LPARAM lParam) {
    UINT_PTR low = 0, high = 0;
    UnpackDDElParam(message, lParam, &low, &high);
    if (TakeSpare(conversation, message, low, high, lParam)) return;
    auto fitting = FirstFitting(conversation, message, low, high);
    if (fitting == conversation.sent.end()) {
        // It answers nothing sent: what it names may have been given back already, so only
        // the message itself is released.
        FreeDDElParam(message, lParam);
        return;
    }
    // Those posted before it were all given up on, and a server answers in order: they will
    // get no answer any more.
    const Sent answered = *fitting;
    conversation.sent.erase(conversation.sent.begin(), fitting + 1);
    Outcome outcome;
    outcome.answered = true;
    if (message == WM_DDE_DATA) {
        TakeData(window, conversation, low, high, lParam, outcome);
    } else {
        outcome.status = LOWORD(low);
        outcome.accepted = (low & DDE_FACK) != 0;
        FreeDDElParam(WM_DDE_ACK, lParam);
        if (answered.kind != Kind::Execute) GlobalDeleteAtom(static_cast<ATOM>(high));
        // A poke's data and an execute's commands are left to the server: this platform's
        // DDEML server frees them itself, and freeing them again could free a block given
        // out anew meanwhile.
    }
    if (!outcome.accepted) outcome.error = (outcome.status & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED;
    if (answered.waiter) *answered.waiter = std::move(outcome);
}

void Forget(std::map<HWND, Conversation>::iterator found) {
    if (found->second.held) GlobalDeleteAtom(found->second.held);
    conversations.erase(found);
}

LRESULT CALLBACK TakeAnswers(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = conversations.find(window);
    if (found == conversations.end()) return DefWindowProcA(window, message, wParam, lParam);
    const WNDPROC original = found->second.original;
    if (message == WM_NCDESTROY) {
        // The conversation ended without DDETerminate; a later window may get the handle.
        Forget(found);
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    if ((message != WM_DDE_ACK && message != WM_DDE_DATA) || reinterpret_cast<HWND>(wParam) != found->second.server)
        return CallWindowProcA(original, window, message, wParam, lParam);
    TakeAnswer(window, found->second, message, lParam);
    return 0;
}

HWND ClientWindowOf(HCONV conversation, HWND* server = nullptr) {
    CONVINFO info = {};
    info.cb = sizeof info;
    if (!DdeQueryConvInfo(conversation, QID_SYNC, &info)) return nullptr;
    if (server) *server = info.hwndPartner;
    return info.hwnd;
}

Outcome Failed(UINT error) {
    Outcome outcome;
    outcome.error = error;
    return outcome;
}

UINT TimeoutError(Kind kind) {
    switch (kind) {
    case Kind::Poke: return DMLERR_POKEACKTIMEOUT;
    case Kind::Execute: return DMLERR_EXECACKTIMEOUT;
    default: return DMLERR_DATAACKTIMEOUT;
    }
}

// Posts a transaction's message and waits for its answer while this thread's DDE messages
// are served. `undo` releases what the message carries when it cannot be posted.
template <class Undo>
Outcome Exchange(HWND window, Kind kind, UINT_PTR key, UINT message, LPARAM lParam, Undo undo) {
    auto found = conversations.find(window);
    if (found == conversations.end() ||
        !PostMessageA(found->second.server, message, reinterpret_cast<WPARAM>(window), lParam)) {
        undo();
        return Failed(found == conversations.end() ? DMLERR_NO_CONV_ESTABLISHED : DMLERR_POSTMSG_FAILED);
    }
    Outcome outcome;
    found->second.sent.push_back({kind, key, &outcome});
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (!outcome.answered && PeekMessageA(&msg, nullptr, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
            DispatchMessageA(&msg);
        const DWORD spent = GetTickCount() - start;
        if (outcome.answered || spent >= kTimeout) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kTimeout - spent, QS_POSTMESSAGE);
    }
    if (!outcome.answered) {
        // It stays in the order, to take its own late answer; the conversation may be gone.
        found = conversations.find(window);
        if (found != conversations.end())
            for (Sent& sent : found->second.sent)
                if (sent.waiter == &outcome) sent.waiter = nullptr;
        outcome.error = TimeoutError(kind);
    }
    return outcome;
}

}  // namespace

bool Watch(HCONV conversation) {
    HWND server = nullptr;
    HWND window = ClientWindowOf(conversation, &server);
    if (!window || !server) return false;
    Conversation& watched = conversations[window];
    watched = Conversation{};
    watched.server = server;
    watched.spares = SparesOf(server);
    watched.original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TakeAnswers)));
    return true;
}

void Unwatch(HCONV conversation) {
    HWND window = ClientWindowOf(conversation);
    auto found = conversations.find(window);
    if (found == conversations.end()) return;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.original));
    Forget(found);
}

Outcome Request(HCONV conversation, const char* item) {
    HWND window = ClientWindowOf(conversation);
    const ATOM atom = GlobalAddAtomA(item ? item : "");
    if (!atom) return Failed(DMLERR_INVALIDPARAMETER);
    const LPARAM lParam = PackDDElParam(WM_DDE_REQUEST, CF_TEXT, atom);
    return Exchange(window, Kind::Request, atom, WM_DDE_REQUEST, lParam, [&] {
        FreeDDElParam(WM_DDE_REQUEST, lParam);
        GlobalDeleteAtom(atom);
    });
}

Outcome Poke(HCONV conversation, const char* item, const char* data) {
    HWND window = ClientWindowOf(conversation);
    const ATOM atom = GlobalAddAtomA(item ? item : "");
    if (!atom) return Failed(DMLERR_INVALIDPARAMETER);
    const size_t length = strlen(data ? data : "") + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, offsetof(DDEPOKE, Value) + length);
    auto* poke = block ? static_cast<DDEPOKE*>(GlobalLock(block)) : nullptr;
    if (!poke) {
        if (block) GlobalFree(block);
        GlobalDeleteAtom(atom);
        return Failed(DMLERR_MEMORY_ERROR);
    }
    poke->fRelease = 1;   // the server frees it once it took the data
    poke->cfFormat = CF_TEXT;
    memcpy(poke->Value, data ? data : "", length);
    GlobalUnlock(block);
    const LPARAM lParam = PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(block), atom);
    return Exchange(window, Kind::Poke, atom, WM_DDE_POKE, lParam, [&] {
        FreeDDElParam(WM_DDE_POKE, lParam);
        GlobalFree(block);
        GlobalDeleteAtom(atom);
    });
}

Outcome Execute(HCONV conversation, const char* command) {
    HWND window = ClientWindowOf(conversation);
    const size_t length = strlen(command ? command : "") + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, length);
    void* text = block ? GlobalLock(block) : nullptr;
    if (!text) {
        if (block) GlobalFree(block);
        return Failed(DMLERR_MEMORY_ERROR);
    }
    memcpy(text, command ? command : "", length);
    GlobalUnlock(block);
    // An execute's parameter is the block itself, not a packed pair.
    const auto key = reinterpret_cast<UINT_PTR>(block);
    return Exchange(window, Kind::Execute, key, WM_DDE_EXECUTE, static_cast<LPARAM>(key), [&] { GlobalFree(block); });
}

}  // namespace dde
