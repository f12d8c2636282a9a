// Basic against Lua, the Basic half: each program of bench/programs is compiled, loaded
// and its Function Bench called on a Basic thread, timed inside the process as the
// thread's CPU time, as Lua's os.clock times its half (wall-clock time would count the
// time a loaded machine gives to other processes against Basic alone). The thread's CPU
// time is counted in steps of a clock tick (10 ms under Wine), so each sample calls
// Bench until kSampleSeconds of it have passed and takes the time per call; the fastest
// of kSamples samples counts, so that the first call's loading of the code and the
// machine's other work do not. Each program runs in two forms, whose samples are taken
// in turn: as written ("stored": Bench's result is kept), and "printed", where the timed
// call is Printed, whose `Print Bench()` runs the whole program inside an open output
// statement (the text goes to a user input/output callback that keeps it). Prints ns per
// unit (the "' units:" line of the program) and the result as the checksum, and writes
// them to basic_vs_lua.txt, where basic_vs_lua_bench.sh finds them beside the Lua runs of
// the same programs. Programs are compiled optimised (-O). With --list, each program's
// source and listing (.ZEM) are left in the current folder, to see the code the machine
// runs; with program names, those programs run in the order given (a name may come
// again: the state earlier programs leave in the engine's heap shows in a later run).
#include <windows.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "kvvb.h"

namespace {

const char* const kPrograms[] = {"intloop", "floatloop", "strings", "arrays", "fib", "parser", "recordsort", "textwork"};
// As run_lua_program.lua samples the Lua version.
constexpr int kSamples = 5;
constexpr double kSampleSeconds = 0.3;

// The printed form: added to the program, Printed prints Bench's result inside the timed
// call and answers it, as Bench does.
const char kPrintedDeclaration[] = "Dim printedResult As Double\r\n";
const char kPrintedProcedures[] =
    "\r\nFunction Kept(value As Double) As Double\r\n"
    "    printedResult = value\r\n"
    "    Kept = value\r\n"
    "End Function\r\n"
    "\r\nFunction Printed() As Double\r\n"
    "    Print Kept(Bench())\r\n"
    "    Printed = printedResult\r\n"
    "End Function\r\n";

std::string lastPrinted;

int16_t KeepPrinted(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    lastPrinted.assign(text && text->length ? static_cast<const char*>(ZelEngineAddressToPointer(text->text)) : "",
                       text ? text->length : 0);
    return 0;
}

int16_t ShowMessage(uint16_t, int32_t code, uint32_t line, const char*, const char* text) {
    printf("message %d at line %u: %s\n", code, line, text);
    return 0;
}

std::string ReadSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long UnitsOf(const std::string& source) {
    size_t at = source.find("' units:");
    return at == std::string::npos ? 0 : atol(source.c_str() + at + 8);
}

// The calling thread's CPU time (user and kernel) in seconds.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime); };
    return (ticks(kernel) + ticks(user)) * 100e-9;
}

// One loaded form of a program and what its calls gave so far.
struct TimedForm {
    const char* form;            // "stored" or "printed"
    std::string output;          // its compiled image
    uint32_t module = 0;
    uint16_t procedure = 0;
    int calls = 0;
    double result = 0;           // every call must give the same
    double ns = 0;               // the fastest sample's ns per unit
};

// One sample of the form: its procedure called until kSampleSeconds of CPU time have
// passed; false (after saying why) when a call fails or gives another result.
bool Sample(void* thread, const char* name, long units, TimedForm& f) {
    int made = 0;
    double start = ThreadSeconds(), spent = 0;
    do {
        double value = 0;
        uintptr_t args[] = {reinterpret_cast<uintptr_t>(&value)};
        int16_t status = ZelCallProc(thread, f.module, f.procedure, args);
        if (status != 0) {
            printf("%s %s: stopped with %d\n", name, f.form, status);
            return false;
        }
        if (f.calls > 0 && value != f.result) {
            printf("%s %s: call %d gave %.10g after %.10g\n", name, f.form, f.calls + 1, value, f.result);
            return false;
        }
        f.result = value;
        ++f.calls;
        ++made;
        spent = ThreadSeconds() - start;
    } while (spent < kSampleSeconds);
    double sampleNs = spent * 1e9 / made / double(units);
    if (made == f.calls || sampleNs < f.ns) f.ns = sampleNs;
    return true;
}

// Compiles source into output, loads it and finds its procedure; false (after saying why)
// when it does not compile or load.
bool LoadProgram(ZEL_INSTANCE instance, const std::string& source, const std::string& name, const char* procName,
                 bool list, const std::string& output, uint32_t* module, uint16_t* procedure) {
    std::string input = output.substr(0, output.size() - 4) + ".bas";
    std::ofstream(input, std::ios::binary) << source;
    bool compiled = ZelCompile(instance, input.c_str(), output.c_str(), reinterpret_cast<void*>(&ShowMessage), nullptr,
                               "-O", nullptr) == 0;
    if (!list) DeleteFileA(input.c_str());
    if (!compiled) {
        printf("%s: does not compile\n", name.c_str());
        return false;
    }
    if (list && ZelDumpModule(output.c_str(), instance) != 0) printf("%s: no listing\n", name.c_str());
    bool loaded = ZelLoad(instance, output.c_str(), module) == 0 && ZelFindProc(instance, *module, procName, procedure) == 0;
    if (!loaded) printf("%s: does not load\n", name.c_str());
    return loaded;
}

// Runs one program in both forms, their samples taken in turn so that the machine's
// other work falls on both alike; false when a form does not compile, load or run, or
// when the printed form printed something other than its result.
bool RunProgram(ZEL_INSTANCE instance, void* thread, const char* name, FILE* results, bool list) {
    std::string source = ReadSource(std::string(KVVB_BENCH_PROGRAMS "/") + name + ".bas");
    long units = UnitsOf(source);
    if (units <= 0) {
        printf("%s: no units\n", name);
        return false;
    }
    char temp[MAX_PATH] = "";
    if (!list) GetTempPathA(MAX_PATH, temp);
    TimedForm forms[2];
    forms[0].form = "stored";
    forms[1].form = "printed";
    bool ran = true;
    for (TimedForm& f : forms) {
        bool printed = &f == &forms[1];
        f.output = std::string(temp) + "kvvb_bench_" + name + "_" + f.form + ".zex";
        ran = ran && LoadProgram(instance, printed ? kPrintedDeclaration + source + kPrintedProcedures : source,
                                 std::string(name) + " " + f.form, printed ? "PRINTED" : "BENCH", list, f.output,
                                 &f.module, &f.procedure);
    }
    lastPrinted.clear();
    for (int sample = 0; ran && sample < kSamples; ++sample)
        for (TimedForm& f : forms) ran = ran && Sample(thread, name, units, f);
    for (TimedForm& f : forms) DeleteFileA(f.output.c_str());
    if (!ran) return false;
    if (std::fabs(atof(lastPrinted.c_str()) - forms[1].result) > 1e-9 * std::fabs(forms[1].result)) {
        printf("%s: printed \"%s\" for %.10g\n", name, lastPrinted.c_str(), forms[1].result);
        return false;
    }
    for (TimedForm& f : forms) {
        printf("%-10s %-7s basic %9.1f ns/unit  checksum %.10g\n", name, f.form, f.ns, f.result);
        fprintf(results, "%s %s %.3f %.10g\n", name, f.form, f.ns, f.result);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool list = argc > 1 && strcmp(argv[1], "--list") == 0;
    ZEL_INSTANCE instance = nullptr;
    void* thread = nullptr;
    if (ZelInitiate(&instance, nullptr) != 0 || ZelSetUserIOCallBack(instance, KeepPrinted) != 0 ||
        ZelCreateThread(instance, &thread) != 0)
        return 1;
    FILE* results = fopen("basic_vs_lua.txt", "wb");
    if (!results) return 1;
    bool good = true;
    if (argc > 1 && !list) {
        for (int i = 1; i < argc; ++i) good = RunProgram(instance, thread, argv[i], results, false) && good;
    } else {
        for (const char* name : kPrograms) good = RunProgram(instance, thread, name, results, list) && good;
    }
    fclose(results);
    ZelTerminate(instance);
    return good ? 0 : 1;
}
