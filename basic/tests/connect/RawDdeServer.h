// A DDE server for the client tests written with the bare DDE messages, no DDEML: its own
// thread and hidden windows, service "ElvaneRaw<process id>", topic "Raw". Unlike this
// platform's DDEML server it answers a request with its data alone (no acknowledgement after
// it), asks for an acknowledgement of "Greeting"'s data and counts the acknowledgements that
// come back, refuses requests for "Missing", and otherwise answers like DdeTestServer: the
// text poked last, "Executed" for the last command.
#pragma once
#include <windows.h>
#include <dde.h>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include "ServerThread.h"

// Starts its thread in the constructor and runs a message loop there until the destructor stops
// it. One listener window takes the broadcasts that open conversations, and an accepted one gets a
// window of its own, paired with the client's window in a map. Procedure finds the server object
// behind a window and hands DDE messages to Answer, which replies by way of Post. The
// conversations and the stored texts are touched on the server thread alone; the acknowledgement
// count is what other threads may read while it runs.
class RawDdeServer {
public:
    RawDdeServer() : service_("ElvaneRaw" + std::to_string(GetCurrentProcessId())) {
        // Start returns only after Serve calls Ready, so the listener creation has been attempted
        // before the constructor ends.
        thread_.Start([this] { Serve(); });
    }
    ~RawDdeServer() {
        // Stopped here rather than left to thread_'s own destructor: the members declared after
        // thread_ are destroyed before it, while the loop could still use them.
        thread_.Stop();
    }
    RawDdeServer(const RawDdeServer&) = delete;
    RawDdeServer& operator=(const RawDdeServer&) = delete;
    const std::string& Service() const { return service_; }
    // The acknowledgement is a posted message, so the count can lag behind the client's receipt of
    // the data.
    int DataAcknowledged() const { return acknowledged_; }

private:
    static constexpr const char* kClass = "ElvaneRawDdeServer";

    void Serve() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassA(&windowClass);   // a second server of the process finds it registered
        // Top-level, so that the initiate broadcast reaches it.
        listener_ = CreateWindowA(kClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, this);
        thread_.Ready();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        // Windows must be destroyed by the thread that made them, hence here. Their closing
        // messages go to DefWindowProcA and leave clients_ unchanged during the walk.
        for (auto& [window, client] : clients_) DestroyWindow(window);
        DestroyWindow(listener_);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<RawDdeServer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (!self || message < WM_DDE_FIRST || message > WM_DDE_LAST)
            return DefWindowProcA(window, message, wParam, lParam);
        self->Answer(window, message, reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    }

    // An atom that can't be resolved gives an empty string, because the buffer starts zeroed.
    static std::string Name(UINT_PTR atom) {
        char text[256] = {};
        GlobalGetAtomNameA(static_cast<ATOM>(atom), text, sizeof text);
        return text;
    }
    void Post(HWND window, UINT message, LPARAM lParam) {
        PostMessageA(clients_[window], message, reinterpret_cast<WPARAM>(window), lParam);
    }
    void Acknowledge(HWND window, bool positive, UINT_PTR item) {
        // For a poke or a refused request the item is its atom; for an execute it is the handle of
        // the command's memory.
        Post(window, WM_DDE_ACK, PackDDElParam(WM_DDE_ACK, positive ? DDE_FACK : 0, item));
    }

    void Answer(HWND window, UINT message, HWND from, LPARAM lParam) {
        if (window == listener_) {
            // Both names must match exactly, so an initiate with a null atom as wildcard gets no
            // answer.
            if (message == WM_DDE_INITIATE && Name(LOWORD(lParam)) == service_ && Name(HIWORD(lParam)) == "Raw") {
                HWND conversation = CreateWindowA(kClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                                  GetModuleHandleA(nullptr), this);
                clients_[conversation] = from;
                // The reply to an initiate is sent, not posted, and carries its two atoms directly
                // in lParam instead of packed.
                SendMessageA(from, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation),
                             MAKELPARAM(GlobalAddAtomA(service_.c_str()), GlobalAddAtomA("Raw")));
            }
            return;
        }
        UINT_PTR low = 0, high = 0;
        switch (message) {
        case WM_DDE_REQUEST: {
            const UINT_PTR item = HIWORD(lParam);
            const std::string name = Name(item);
            if (name == "Missing") return Acknowledge(window, false, item);
            // An item never poked is answered with an empty text, not refused.
            const std::string value = name == "Greeting" ? "Hello, raw" : values_[name];
            // Header, text and terminating null: "Hello, raw" takes 4 + 10 + 1 = 15 bytes.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT,
                                        offsetof(DDEDATA, Value) + value.size() + 1);
            auto* data = static_cast<DDEDATA*>(GlobalLock(block));
            data->fResponse = 1;
            // Tells the client to free the block, which is why it isn't freed here after posting.
            data->fRelease = 1;
            data->fAckReq = name == "Greeting";
            data->cfFormat = CF_TEXT;
            memcpy(data->Value, value.c_str(), value.size() + 1);
            GlobalUnlock(block);
            return Post(window, WM_DDE_DATA, PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), item));
        }
        case WM_DDE_ACK:   // the client acknowledging data that asked for it
            UnpackDDElParam(WM_DDE_ACK, lParam, &low, &high);
            FreeDDElParam(WM_DDE_ACK, lParam);
            // The name has to be read before the atom is released below.
            if ((low & DDE_FACK) && Name(high) == "Greeting") ++acknowledged_;
            GlobalDeleteAtom(static_cast<ATOM>(high));
            return;
        case WM_DDE_POKE: {
            UnpackDDElParam(WM_DDE_POKE, lParam, &low, &high);
            FreeDDElParam(WM_DDE_POKE, lParam);
            HGLOBAL block = reinterpret_cast<HGLOBAL>(low);
            const auto* poke = static_cast<const DDEPOKE*>(GlobalLock(block));
            // GlobalSize may exceed what was asked for, so this is only an upper limit; the text
            // ends at its first null.
            const SIZE_T size = GlobalSize(block) - offsetof(DDEPOKE, Value);
            values_[Name(high)] = std::string(reinterpret_cast<const char*>(poke->Value),
                                              strnlen(reinterpret_cast<const char*>(poke->Value), size));
            const bool release = poke->fRelease;
            GlobalUnlock(block);
            if (release) GlobalFree(block);
            return Acknowledge(window, true, high);
        }
        case WM_DDE_EXECUTE: {
            // An execute passes the memory handle itself in lParam, with nothing to unpack. The
            // handle goes back in the acknowledgement and the block is not freed here.
            HGLOBAL block = reinterpret_cast<HGLOBAL>(lParam);
            const char* text = static_cast<const char*>(GlobalLock(block));
            values_["Executed"] = std::string(text, strnlen(text, GlobalSize(block)));
            GlobalUnlock(block);
            return Acknowledge(window, true, reinterpret_cast<UINT_PTR>(block));
        }
        case WM_DDE_TERMINATE:
            // Posted before the erase, since Post looks up the client through this window's entry.
            Post(window, WM_DDE_TERMINATE, 0);
            clients_.erase(window);
            DestroyWindow(window);
            return;
        default: return;
        }
    }

    std::string service_;
    ServerThread thread_;
    std::atomic<int> acknowledged_{0};
    HWND listener_ = nullptr;
    std::map<HWND, HWND> clients_;   // conversation window -> client window
    // Shared by all conversations, so a text poked in one can be requested in another.
    std::map<std::string, std::string> values_;
};
