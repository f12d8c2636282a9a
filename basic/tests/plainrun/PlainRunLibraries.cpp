// A Basic program that only computes and prints, compiled and run in a process of its own
// that links nothing but the engine: afterwards neither the window library nor OLE may be
// loaded (starting them is most of such a program's start-up under Wine). Exits 0 when
// the program printed its line and none of them was loaded; else names what went wrong.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "kvvb.h"

namespace {
std::string g_printed;
int16_t Keep(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    if (text && text->length) g_printed.append(static_cast<const char*>(ZelEngineAddressToPointer(text->text)), text->length);
    return 0;
}
}  // namespace

int main() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string stem = std::string(temp) + "kvvb_plain_run_" + std::to_string(GetCurrentProcessId());
    std::string source = stem + ".bas", module = stem + ".zex";
    if (FILE* out = std::fopen(source.c_str(), "wb")) {
        // A global variable, a String built and upper-cased names on the way.
        std::fputs("Global Total As Long\r\nSub Main\r\n    Dim s As String\r\n    For i = 1 To 3\r\n"
                   "        Total = Total + i\r\n        s = s & CStr(i)\r\n    Next\r\n"
                   "    Print s & \" \" & CStr(Total)\r\nEnd Sub\r\n", out);
        std::fclose(out);
    }
    ZEL_INSTANCE instance = nullptr;
    void* thread = nullptr;
    uint32_t handle = 0;
    uint16_t main = 0;
    bool ran = ZelInitiate(&instance, nullptr) == 0 &&
               ZelCompile(instance, source.c_str(), module.c_str(), nullptr, nullptr, nullptr, nullptr) == 0 &&
               ZelSetUserIOCallBack(instance, Keep) == 0 && ZelCreateThread(instance, &thread) == 0 &&
               ZelLoad(instance, module.c_str(), &handle) == 0 && ZelFindProc(instance, handle, "MAIN", &main) == 0 &&
               ZelCallProc(thread, handle, main, nullptr) == 0;
    if (instance) ZelTerminate(instance);
    DeleteFileA(source.c_str());
    DeleteFileA(module.c_str());
    int status = 0;
    if (!ran || g_printed != "123 6") {
        std::printf("the program did not run as written: \"%s\"\n", g_printed.c_str());
        status = 1;
    }
    for (const char* library : {"user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll"})
        if (GetModuleHandleA(library)) {
            std::printf("%s was loaded\n", library);
            status = 1;
        }
    return status;
}
