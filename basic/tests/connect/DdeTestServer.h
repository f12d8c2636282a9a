// A DDE server for the client tests: its own thread with a DDEML instance and a message
// loop, service "ElvaneTest<process id>" (DDE reaches every process of the desktop, and
// tests run side by side), every topic whose name starts with "Items" (this DDEML
// keeps one conversation per service and topic of a client). It answers requests for "Greeting", for any
// item poked before, for "Executed" (the last command it was sent) and "Huge" (40000 bytes).
#pragma once
#include <windows.h>
#include <ddeml.h>
#include <map>
#include <string>
#include "ServerThread.h"

class DdeTestServer {
public:
    explicit DdeTestServer(const std::string& suffix = "")
        : service_name_("ElvaneTest" + std::to_string(GetCurrentProcessId()) + suffix) {
        ResetEvent(released);
        thread_.Start([this] { Serve(); });
    }
    ~DdeTestServer() {
        thread_.Stop();
    }
    DdeTestServer(const DdeTestServer&) = delete;
    DdeTestServer& operator=(const DdeTestServer&) = delete;
    bool Registered() const { return registered_; }
    const std::string& Service() const { return service_name_; }

private:
    static inline thread_local DdeTestServer* self = nullptr;
    static inline HANDLE released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    static constexpr DWORD kLongestHold = 30000;   // a client that never releases does not hang the test

    void Serve() {
        self = this;
        if (DdeInitializeA(&id_, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0) ==
            DMLERR_NO_ERROR) {
            service_ = DdeCreateStringHandleA(id_, service_name_.c_str(), CP_WINANSI);
            registered_ = DdeNameService(id_, service_, nullptr, DNS_REGISTER) != nullptr;
        }
        thread_.Ready();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (id_) {
            DdeNameService(id_, service_, nullptr, DNS_UNREGISTER);
            DdeFreeStringHandle(id_, service_);
            DdeUninitialize(id_);
        }
    }

    std::string Text(HSZ handle) const {
        char text[256] = {};
        DdeQueryStringA(id_, handle, text, sizeof text, CP_WINANSI);
        return text;
    }
    HDDEDATA Data(HSZ item, const void* bytes, DWORD size) const {
        return DdeCreateDataHandle(id_, static_cast<LPBYTE>(const_cast<void*>(bytes)), size, 0, item, CF_TEXT, 0);
    }
    HDDEDATA Answer(HSZ item) {
        std::string name = Text(item);
        if (name == "Huge") {
            std::string huge(40000, 'x');
            return Data(item, huge.c_str(), static_cast<DWORD>(huge.size() + 1));
        }
        if (name == "Release") SetEvent(released);
        std::string value = name == "Greeting" ? "Hello from the server" : values_[name];
        return Data(item, value.c_str(), static_cast<DWORD>(value.size() + 1));
    }
    std::string Received(HDDEDATA data) const {
        DWORD size = 0;
        const char* bytes = reinterpret_cast<const char*>(DdeAccessData(data, &size));
        std::string text = bytes ? std::string(bytes, strnlen(bytes, size)) : std::string();
        if (bytes) DdeUnaccessData(data);
        return text;
    }

    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR,
                                      ULONG_PTR) {
        switch (type) {
        case XTYP_CONNECT:
            return reinterpret_cast<HDDEDATA>(static_cast<INT_PTR>(self->Text(topic).rfind("Items", 0) == 0));
        case XTYP_REQUEST: return format == CF_TEXT ? self->Answer(item) : nullptr;
        case XTYP_POKE: {
            std::string name = self->Text(item);
            if (name == "Refused") return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
            if (name == "Late") WaitForSingleObject(released, kLongestHold);
            self->values_[name] = self->Received(data);
            return reinterpret_cast<HDDEDATA>(DDE_FACK);
        }
        case XTYP_EXECUTE:
            self->values_["Executed"] = self->Received(data);
            return reinterpret_cast<HDDEDATA>(DDE_FACK);
        default: return nullptr;
        }
    }

    std::string service_name_;
    ServerThread thread_;
    bool registered_ = false;
    DWORD id_ = 0;
    HSZ service_ = nullptr;
    std::map<std::string, std::string> values_;
};
