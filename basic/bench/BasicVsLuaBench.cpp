// Basic against Lua, the Basic half: each program of bench/programs is compiled, loaded
// and its Function Bench called on a Basic thread, timed inside the process with
// QueryPerformanceCounter around the call, which is made kCalls times: the fastest counts,
// so that the first call's loading of the code and the machine's other work between calls
// do not. Prints ns per unit (the "' units:" line of the program) and the result as the
// checksum, and writes them to basic_vs_lua.txt, where
// basic_vs_lua_bench.sh finds them beside the Lua runs of the same programs. Programs are
// compiled optimised (-O). With --list, each program's listing (.ZEM) is left in the
// current folder as well, to see the code the machine runs; with a program name, only
// that program runs.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "kvvb.h"

namespace {

const char* const kPrograms[] = {"intloop", "floatloop", "strings", "arrays", "fib"};
constexpr int kCalls = 5;   // as run_lua_program.lua calls the Lua version

int16_t ShowMessage(uint16_t, int32_t code, uint32_t line, const char*, const char* text) {
    printf("message %d at line %u: %s\n", code, line, text);
    return 0;
}

long UnitsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("' units:");
        if (at != std::string::npos) return atol(line.c_str() + at + 8);
    }
    return 0;
}

// Calls the program's Bench kCalls times: the fastest call's ns per unit and the result,
// which every call must give alike; false (after saying why) when one does not.
bool TimeCalls(void* thread, uint32_t module, uint16_t procedure, const char* name, long units, double* ns,
               double* result) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int call = 0; call < kCalls; ++call) {
        double value = 0;
        uintptr_t args[] = {reinterpret_cast<uintptr_t>(&value)};
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        int16_t status = ZelCallProc(thread, module, procedure, args);
        QueryPerformanceCounter(&end);
        if (status != 0) {
            printf("%s: stopped with %d\n", name, status);
            return false;
        }
        if (call > 0 && value != *result) {
            printf("%s: call %d gave %.10g after %.10g\n", name, call + 1, value, *result);
            return false;
        }
        *result = value;
        double callNs = double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / double(units);
        if (call == 0 || callNs < *ns) *ns = callNs;
    }
    return true;
}

// Runs one program; false when it does not compile, load or run.
bool RunProgram(ZEL_INSTANCE instance, void* thread, const char* name, FILE* results, bool list) {
    std::string source = std::string(KVVB_BENCH_PROGRAMS "/") + name + ".bas";
    char temp[MAX_PATH] = "";
    if (!list) GetTempPathA(MAX_PATH, temp);
    std::string output = std::string(temp) + "kvvb_bench_" + name + ".zex";
    long units = UnitsOf(source);
    if (units <= 0 || ZelCompile(instance, source.c_str(), output.c_str(), reinterpret_cast<void*>(&ShowMessage), nullptr,
                                 "-O", nullptr) != 0) {
        printf("%s: does not compile\n", name);
        return false;
    }
    if (list && ZelDumpModule(output.c_str(), instance) != 0) printf("%s: no listing\n", name);
    uint32_t module = 0;
    uint16_t procedure = 0;
    if (ZelLoad(instance, output.c_str(), &module) != 0 || ZelFindProc(instance, module, "BENCH", &procedure) != 0) {
        printf("%s: does not load\n", name);
        return false;
    }
    double result = 0, ns = 0;
    bool ran = TimeCalls(thread, module, procedure, name, units, &ns, &result);
    DeleteFileA(output.c_str());
    if (!ran) return false;
    printf("%-10s basic %9.1f ns/unit  checksum %.10g\n", name, ns, result);
    fprintf(results, "%s %.3f %.10g\n", name, ns, result);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool list = argc > 1 && strcmp(argv[1], "--list") == 0;
    // A program name runs that program alone (to profile one of them).
    const char* only = argc > 1 && !list ? argv[1] : nullptr;
    ZEL_INSTANCE instance = nullptr;
    void* thread = nullptr;
    if (ZelInitiate(&instance, nullptr) != 0 || ZelCreateThread(instance, &thread) != 0) return 1;
    FILE* results = fopen("basic_vs_lua.txt", "wb");
    if (!results) return 1;
    bool good = true;
    for (const char* name : kPrograms)
        if (!only || strcmp(only, name) == 0) good = RunProgram(instance, thread, name, results, list) && good;
    fclose(results);
    ZelTerminate(instance);
    return good ? 0 : 1;
}
