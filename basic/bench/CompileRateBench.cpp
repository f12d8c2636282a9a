// Compile rate: generated modules of 100,000 lines in all (two, as no module holds code
// past line 65,535) compiled through ZelCompile; prints the lines per minute (goal: at least
// one million).
#include <windows.h>
#include <cstdio>
#include <fstream>
#include <string>
#include "kvvb.h"

namespace {
// Shows the compile's messages (a generated module should have none).
int16_t ShowMessage(uint16_t, int32_t code, uint32_t line, const char*, const char* text) {
    printf("message %d at line %u: %s\n", code, line, text);
    return 0;
}
}  // namespace

// Writes a module of `procedures` functions of 250 lines each (a module holds 512
// procedures, and no line past 65,535); its line count.
long WriteModule(const std::string& source, int procedures) {
    const int kBlocksPerProcedure = 41;
    {
        std::ofstream out(source, std::ios::binary);
        out << "Function Len2(t As String) As Long\r\n  Len2 = 2\r\nEnd Function\r\n";
        for (int p = 0; p < procedures; ++p) {
            out << "Function F" << p << "(n As Long) As Long\r\n  Dim i As Long, s As Long, t As String\r\n";
            for (int b = 0; b < kBlocksPerProcedure; ++b) {
                out << "  For i = 1 To n\r\n    s = (s + i * 7) Mod 1000003\r\n"
                       "    If s > 100 Then t = t & \"x\" Else t = \"\"\r\n  Next i\r\n"
                       "  Do While s > 10: s = s \\ 2: Loop\r\n  s = s + Len2(t)\r\n";
            }
            out << "  F" << p << " = s\r\nEnd Function\r\n";
        }
    }
    std::ifstream in(source, std::ios::binary);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

int main() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string source = std::string(temp) + "kvvb_compile_rate.bas";
    std::string output = std::string(temp) + "kvvb_compile_rate.zex";
    // Two modules of 200 x 250 lines: 100,000 lines in all.
    const int kModules = 2, kProcedures = 200;
    ZEL_INSTANCE instance = nullptr;
    if (ZelInitiate(&instance, nullptr) != 0) return 1;
    long lines = 0;
    double seconds = 0;
    int16_t result = 0;
    for (int m = 0; m < kModules && result == 0; ++m) {
        lines += WriteModule(source, kProcedures);
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        result = ZelCompile(instance, source.c_str(), output.c_str(), reinterpret_cast<void*>(&ShowMessage), nullptr,
                            nullptr, nullptr);
        QueryPerformanceCounter(&end);
        seconds += double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    }
    printf("compile: %ld lines in %.3f s = %.0f lines per minute (result %d)\n", lines, seconds,
           lines / seconds * 60.0, result);
    ZelTerminate(instance);
    DeleteFileA(source.c_str());
    DeleteFileA(output.c_str());
    return result == 0 ? 0 : 1;
}
