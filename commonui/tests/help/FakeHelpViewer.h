// A window of the class WinHelp talks to, standing in for the help viewer: it records
// each request it is sent and answers as told.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct HelpRequest {
    uint16_t command;
    int32_t context;
    std::string file;
    HWND owner = nullptr;   // the window WinHelp was called for
};

// The help viewer's side of WinHelp: a WM_COPYDATA record {size 16, command 16,
// data 32, reserved 32, file offset 16, data offset 16} followed by the file name.
class FakeHelpViewer {
public:
    std::vector<HelpRequest> requests;
    bool answer = true;

    FakeHelpViewer() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MS_WINHELP";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "MS_WINHELP", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeHelpViewer() {
        DestroyWindow(window_);
        UnregisterClassA("MS_WINHELP", GetModuleHandleA(nullptr));
    }
    bool Ready() const { return window_ != nullptr; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<FakeHelpViewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message != WM_COPYDATA || !self) return DefWindowProcA(window, message, wParam, lParam);
        self->Record(reinterpret_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return self->answer;
    }

    void Record(HWND owner, const COPYDATASTRUCT& data) {
        const auto* bytes = static_cast<const unsigned char*>(data.lpData);
        if (data.cbData < 16) { requests.push_back({0xFFFF, 0, "<short record>", owner}); return; }
        HelpRequest request;
        request.owner = owner;
        uint16_t fileOffset = 0;
        std::memcpy(&request.command, bytes + 2, 2);
        std::memcpy(&request.context, bytes + 4, 4);
        std::memcpy(&fileOffset, bytes + 12, 2);
        if (fileOffset && fileOffset < data.cbData)
            request.file.assign(reinterpret_cast<const char*>(bytes + fileOffset),
                                strnlen(reinterpret_cast<const char*>(bytes + fileOffset), data.cbData - fileOffset));
        requests.push_back(request);
    }

    HWND window_;
};
