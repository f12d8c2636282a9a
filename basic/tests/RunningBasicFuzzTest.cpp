// Fuzz runs of running Basic. Generated programs (ProgramGenerator) are compiled and run
// with a statement limit, then compiled with the optimiser and run again, which must
// print the same and end the same way; mutants of compiled images that the reader and the verifier
// take are loaded and run with every guarded action refused. A run may end, stop with a
// Basic error or be halted by the limit; the process never crashes or hangs, and its
// memory stays bounded over the rounds.
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include "CodeVerifier.h"
#include "DialogWatcher.h"
#include "FuzzCorpus.h"
#include "FuzzRounds.h"
#include "ProgramGenerator.h"
#include "ProgramRunFixture.h"
#include "pcode/OpcodeTables.h"

namespace {

// Statements a run may take before the limit halts it, checked every kCheckEvery.
constexpr int kCheckEvery = 1000;
constexpr int kChecksAllowed = 300;
int g_checks = 0;

int16_t StatementLimit(int16_t code, ZEL_CONTEXT context) {
    if (code != 0) return code;   // an error no handler took ends the run
    if (++g_checks == kChecksAllowed) {
        ZEL_CONTEXT_ERROR halt{uint16_t(-1005), nullptr, 1, 0};
        ZelContext(context, 12, &halt);
    }
    return 0;
}

bool g_allowFiles = false;
int16_t Security(ZEL_CONTEXT, int32_t code) { return g_allowFiles && code == 3 ? 1 : 0; }

size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PagefileUsage : 0;
}

// The source with its line numbers, as the compiler's messages count them.
std::string Numbered(const std::string& source) {
    std::string out;
    int line = 1;
    size_t start = 0;
    for (size_t end; (end = source.find("\r\n", start)) != std::string::npos; start = end + 2)
        out += std::to_string(line++) + ": " + source.substr(start, end - start) + "\n";
    return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Presses the first push button of every dialog the process shows, as a user in a hurry
// would (an OK-only box takes no Escape, so a cancel alone would leave it open); a dialog
// without one is cancelled.
class DialogAnswerer {
public:
    DialogAnswerer() : worker_([this] {
        while (!stop_) {
            if (HWND dialog = FindVisibleDialog(GetCurrentProcessId())) {
                char caption[128] = "";
                GetWindowTextA(dialog, caption, sizeof caption);
                if (std::strstr(caption, "Assertion")) ++assertions;
                if (HWND button = FirstPushButton(dialog)) Press(button);
                else PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
            Sleep(100);
        }
    }) {}
    ~DialogAnswerer() {
        stop_ = true;
        worker_.join();
    }
    // The engine's assertion boxes answered: each is a fault the engine found in itself.
    std::atomic<int> assertions{0};
private:
    // Check boxes and option buttons are buttons too; pressing one closes nothing.
    static HWND FirstPushButton(HWND dialog) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char cls[32] = "";
            GetClassNameA(child, cls, sizeof cls);
            const LONG kind = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
            if (_stricmp(cls, "Button") == 0 && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) return child;
        }
        return nullptr;
    }
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

struct RunningBasicFuzz : ProgramRunFixture {
    void SetUp() override {
        ProgramRunFixture::SetUp();
        GuardInstance();
    }
    // Every run of the instance under the statement limit, every guarded action refused.
    void GuardInstance() {
        ASSERT_EQ(ZelSetCallBack(instance, StatementLimit, int16_t(-kCheckEvery)), 0);
        ASSERT_EQ(ZelSetSecurityCallBack(instance, Security), 0);
    }
    // Ends the instance and goes on with a new one (and a thread of it), guarded the same
    // way: nothing an earlier image left in the engine is there for the next.
    void UseFreshInstance() {
        ZelTerminate(instance);
        instance = nullptr;
        ZEL_INSTANCE fresh = nullptr;
        ASSERT_EQ(ZelInitiate(&fresh, nullptr), 0);
        UseInstance(fresh);
        GuardInstance();
    }
    // Runs MAIN of the image at path, if it loads and has one: the run's status, or 1
    // when it did not load.
    int16_t RunImage(const std::string& path) {
        lastCode = 0;
        haltStatus = 0;
        uint32_t module = 0;
        if (ZelLoad(instance, path.c_str(), &module) != 0) return 1;
        uint16_t main = 0;
        int16_t status = 1;
        if (ZelFindProc(instance, module, "MAIN", &main) == 0) status = CallProcedure(module, main);
        ZelUnload(instance, module);
        return status;
    }
    // Calls a procedure of a loaded module (args as ZelCallProc takes them, none by
    // default): the run's status. A run that stopped leaves its error in lastCode and
    // lastError, and the thread is halted.
    int16_t CallProcedure(uint32_t module, uint16_t procedure, uintptr_t* args = nullptr) {
        g_checks = 0;
        lastCode = 0;
        haltStatus = 0;
        printed.clear();
        const int16_t status = ZelCallProc(thread, module, procedure, args);
        if (status != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            lastCode = info.code;
            lastError = std::to_string(info.code) + " " + (info.text ? info.text : "");
            haltStatus = ZelThreadHalt(thread);
            ZEL_THREAD_INFO state{};
            if (haltStatus == 0 && ZelGetThreadInfo(thread, &state, sizeof state) == 0 && state.runState != 0)
                haltStatus = 1;   // the halt left a run behind
        }
        return status;
    }
    int32_t lastCode = 0;    // the last run's error, 0 for none
    int16_t haltStatus = 0;  // what the halt after a stopped run answered (1: it left a run)
    std::string lastError;   // its code and text
    // A run may open a dialog (a MsgBox, an InputBox, a user dialog) and wait for its
    // user: one is played, so that the run goes on instead of waiting for nobody.
    DialogAnswerer answersDialogs;
    // The files a generated program may have left (ProgramGenerator::FilePath).
    void RemoveProgramFiles() {
        for (int i = 0; i < 3; ++i) DeleteFileA((folder + "f" + std::to_string(i) + ".txt").c_str());
    }
    // An ended run, a Basic error or the limit's halt.
    static bool Sound(int16_t status) { return status == 0 || status == -1003 || status == -1005; }
    // How a run of an image the reader and the verifier took may end: not loaded (1), as
    // Sound, refused with an engine code (a module that needs an object, say), or stopped
    // with a Basic error the thread reports.
    bool EndedAsAVerifiedImageMay(int16_t status) const {
        return status == 1 || Sound(status) || status <= -1000 || lastCode != 0;
    }
};

TEST_F(RunningBasicFuzz, GeneratedProgramsRunToAnEndAnErrorOrTheLimit) {
    Mutator random(0xB4511C);
    ProgramGenerator generator(random, folder);
    g_allowFiles = true;
    int compiled = 0, refused = 0, ended = 0;
    std::string firstRefused;
    size_t baseline = 0;
    for (int round = 0, rounds = FuzzRounds(40); round < rounds; ++round) {
        const std::string source = generator.Program();
        // The program in flight is what a crash leaves behind.
        random.Keep(std::vector<uint8_t>(source.begin(), source.end()));
        if (Compile(source) != 0) {
            if (!refused++) firstRefused = MessagesText() + "in:\n" + Numbered(source);
            continue;
        }
        ++compiled;
        RemoveProgramFiles();
        int16_t status = RunImage(output);
        ASSERT_TRUE(Sound(status)) << "round " << round << " answered " << status << " (" << lastError << "), source:\n" << Numbered(source);
        ended += status == 0;
        // The same program compiled with the optimiser, from the same files, prints the
        // same and ends the same way (a run the limit halted may stop elsewhere).
        const std::vector<std::string> plain = printed;
        const int32_t plainCode = lastCode;
        RemoveProgramFiles();
        ASSERT_EQ(Compile(source, "-O"), 0) << MessagesText() << "in:\n" << Numbered(source);
        int16_t optimised = RunImage(output);
        ASSERT_TRUE(Sound(optimised)) << "round " << round << " optimised answered " << optimised << " (" << lastError << ")";
        if (status != -1005 && optimised != -1005) {
            EXPECT_EQ(optimised, status) << "round " << round << ", source:\n" << Numbered(source);
            EXPECT_EQ(lastCode, plainCode) << "round " << round << ", source:\n" << Numbered(source);
            EXPECT_EQ(printed, plain) << "round " << round << ", source:\n" << Numbered(source);
        }
        if (round == 10) baseline = CommittedBytes();
    }
    g_allowFiles = false;
    std::printf("generated programs: %d compiled, %d refused, %d ran to their end\n", compiled, refused, ended);
    // The generator's programs are the dialect's: most compile, and some run through.
    EXPECT_GT(compiled, refused * 2) << firstRefused;
    EXPECT_GT(ended, 0);
    if (baseline) EXPECT_LT(CommittedBytes(), baseline + (64u << 20)) << "memory grew over the rounds";
}

TEST_F(RunningBasicFuzz, MutatedImagesThatPassTheVerifierRun) {
    // Seeds: generated programs without files, and the record and string test programs.
    Mutator random(0x1A6F);
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* name : {"calls.bas", "records.bas", "strings.bas"}) {
        std::ifstream in(std::string(KVVB_TEST_PROGRAMS) + "/" + name, std::ios::binary);
        ASSERT_EQ(Compile(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())), 0) << name;
        seeds.push_back(ReadBytes(output));
    }
    // ... and images found writing over the thread, halting after 51 and looping without a
    // statement marker, so that their neighbours are tried as well.
    for (const char* name : {"halt_after_error_51_288.zex", "halt_after_error_51_320.zex", "thread_context_written_by_code_2052.zex",
                             "thread_context_written_by_code_531.zex", "loop_without_statement_marker.zex"})
        seeds.push_back(ReadBytes(std::string(KVVB_TEST_DATA) + "/" + name));
    ProgramGenerator generator(random, "");
    for (int tries = 0; tries < 100 && seeds.size() < 13; ++tries) {
        std::string source = generator.Program();
        if (source.find("Open ") == std::string::npos && source.find("Kill ") == std::string::npos && Compile(source) == 0)
            seeds.push_back(ReadBytes(output));
    }
    const std::string path = folder + "mutant.zex";
    int ran = 0, refused = 0;
    size_t baseline = 0;
    for (int round = 0, rounds = FuzzRounds(300); round < rounds; ++round) {
        std::vector<uint8_t> mutant = random.Mutate(seeds[random.Below(seeds.size())]);
        image::ModuleImage m;
        bool sound = image::ReadModuleImage(mutant.data(), mutant.size(), &m) == 0;
        for (const image::Procedure& p : m.procedures)
            sound = sound && (p.code.empty() || VerifyProcedureCode(p.code.data(), static_cast<uint32_t>(p.code.size())) == 0);
        if (!sound) {
            ++refused;
            continue;
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mutant.data()), mutant.size());
        int16_t status = RunImage(path);
        ASSERT_TRUE(EndedAsAVerifiedImageMay(status)) << "round " << round << " answered " << status << ": " << lastError;
        ran += status != 1;
        if (round == 50) baseline = CommittedBytes();
    }
    EXPECT_GT(ran, 0);
    EXPECT_GT(refused, 0);
    if (baseline) EXPECT_LT(CommittedBytes(), baseline + (64u << 20)) << "memory grew over the rounds";
}

// The kept inputs of the module image, image running and code verifier fuzz targets (their seeds and
// every input they once failed on) are run as well as read: each image the loader takes
// is loaded into an instance of its own, and every procedure of it is called under the
// statement limit twice, without arguments and then with zeroed variables of the host
// for its result and every argument (large enough for any type). A call ends, stops with
// the error the thread reports or is refused (a class module needs its object, a
// procedure the verifier refuses answers -1013, a Double passed by value needs the
// host's variable), and the halt after a stopped run returns with the thread idle. A
// code verifier input is the code of a module's only procedure.
TEST_F(RunningBasicFuzz, KeptCorpusImagesRunEveryProcedureInAnInstanceOfTheirOwn) {
    const std::string path = folder + "kept.zex";
    constexpr size_t kVariableBytes = 64 << 10, kVariables = 33;
    std::vector<uint8_t> variables;
    uintptr_t zeroed[kVariables];
    int images = 0, calls = 0, ended = 0, stopped = 0;
    auto call = [&](uint32_t module, uint16_t procedure, uintptr_t* args) {
        lastError.clear();
        const int16_t status = CallProcedure(module, procedure, args);
        EXPECT_TRUE(EndedAsAVerifiedImageMay(status) || status > 0) << "procedure " << procedure
            << (args ? " with arguments" : "") << " answered " << status << ": " << lastError;
        // What the code hands a built-in is checked before the built-in reads it: none
        // stops on a fault (a text, an array block or a left-out argument the code made).
        EXPECT_EQ(lastError.find("native routine stopped"), std::string::npos) << "procedure " << procedure
            << (args ? " with arguments" : "") << ": " << lastError;
        EXPECT_EQ(haltStatus, 0) << "procedure " << procedure << ": " << lastError;
        ++calls;
        ended += status == 0;
        stopped += lastCode != 0;
    };
    auto runEveryProcedure = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        UseFreshInstance();
        uint32_t module = 0;
        if (ZelLoad(instance, path.c_str(), &module) != 0) return;
        ++images;
        image::ModuleImage m;
        ASSERT_EQ(image::ReadModuleImage(bytes.data(), bytes.size(), &m), 0) << "the loader took it";
        for (uint16_t procedure = 0; procedure < m.procedures.size(); ++procedure) {
            call(module, procedure, nullptr);
            variables.assign(kVariables * kVariableBytes, 0);
            for (size_t i = 0; i < kVariables; ++i) zeroed[i] = reinterpret_cast<uintptr_t>(&variables[i * kVariableBytes]);
            call(module, procedure, zeroed);
        }
        EXPECT_EQ(ZelUnload(instance, module), 0);
    };
    auto runImage = [&](const uint8_t* data, size_t size) {
        runEveryProcedure(std::vector<uint8_t>(data, data + size));
        return 0;
    };
    const int kept = ReplayFuzzCorpus("module_image", runImage) + ReplayFuzzCorpus("image_run", runImage);
    const int keptImages = images;
    ASSERT_EQ(Compile("Sub Main\r\nEnd Sub\r\n"), 0) << MessagesText();
    image::ModuleImage shell = Image();
    ASSERT_EQ(shell.procedures.size(), 1u);
    const int code = ReplayFuzzCorpus("code_verifier", [&](const uint8_t* data, size_t size) {
        shell.procedures[0].code.assign(data, data + size);
        std::vector<uint8_t> bytes;
        if (image::WriteModuleImage(shell, &bytes) == 0) runEveryProcedure(bytes);
        return 0;
    });
    std::printf("kept images: %d of %d module images and %d of %d codes loaded; %d calls: %d ended, %d stopped on an error,"
                " %d refused or halted\n", keptImages, kept, images - keptImages, code, calls, ended, stopped,
                calls - ended - stopped);
    EXPECT_GE(kept, 2);
    EXPECT_GE(keptImages, kept - 2) << "the found images are sound modules the loader takes";
    EXPECT_GE(code, 3);
    EXPECT_GT(images, keptImages) << "a code verifier seed makes a module the loader takes";
    EXPECT_GT(ended, 0);
    UseFreshInstance();   // the last image's instance and thread end too
    EXPECT_EQ(answersDialogs.assertions.load(), 0) << "the engine found a fault in itself";
}

}  // namespace

// Mutants fuzz runs found, each run to the error the thread reports (or to its end) instead of crashing
// the process:
// - stale_error_after_ending_fault: a handler takes error 70 (the refused file action);
//   the run once ended on a fault found where no statement follows, in a Variant place a
//   call by reference had left filled. That place is now cleared with its statement and
//   the run ends without a fault (AFaultFoundAsTheRunEndsIsTheErrorTheThreadReports keeps
//   the stale-error case).
// - variant_written_over_eval_stack: a built-in's Variant result is placed at a frame
//   offset near the end of the frame data, so it overlaps the evaluation stack and turns
//   the String operand waiting there into a String whose text address is garbage; the
//   concatenation that pops it must refuse it (51), not read the text.
// - lock_address_written_by_code: the code writes a number over the module's lock word
//   and stops on a division by zero (11); unloading the module must leave that address
//   alone instead of deleting a lock there.
// - array_variant_written_by_code: the code leaves a Variant whose type says it owns a
//   whole array at address 5; the store over it is refused (51) instead of freeing an
//   array there, and the program's own error handler takes that error: the run ends.
// - string_variant_text_below_four: a Variant temporary left as a String whose text
//   address is 3; releasing it must free nothing (its length word would lie just below
//   2^64, which the heap once took for an address in a chunk).
// - variant_argument_address_made_by_code: a built-in's Variant argument is passed at an
//   address the code made (0x3A); the call is refused (51) instead of reading there, and
//   the program's handler takes the error.
// - object_temporary_address_made_by_code: the frame's list of temporaries holds an
//   object at address 1 when the statement ends; releasing the temporaries must leave
//   that address alone instead of calling the class's release on it (the run then
//   stops on error 9).
// - error_handler_before_the_code: an On Error whose handler word, read backwards, lies
//   before the procedure's start; the verifier once took every word from 0x7FF9 up as a
//   kind of handler, not a place, so the run jumped 0xFFC4 bytes past the code's start
//   when the error came. The procedure is now refused before it runs.
// - string_text_address_made_by_code: the code writes a number (0x31352072) over a typed
//   String descriptor's text address; turning that String into a Variant must refuse it
//   (51) instead of copying text from there, and the program's handler takes the error.
// - string_length_without_text: a typed String descriptor left with a length but no text
//   address reaches a concatenation, which must refuse it (51) instead of copying from 0.
// - record_string_text_made_by_code: a record whose String member's text address the code
//   wrote is copied over another; the copy must refuse it (51) instead of copying text
//   from there, and the program's handler takes the error.
// - message_box_waiting_for_a_user: the run opens a message box and waits for its user;
//   the fuzz case waited for ever (a hang) until it answered dialogs as a user would. The
//   run then stops on a fault the machine finds (51).
// - redim_block_address_made_by_code: a ReDim of an array whose descriptor holds a block
//   address the code made; the ReDim is refused (51) instead of reading a block there,
//   and the program's handler takes the error.
// - nested_record_string_text_made_by_code: as record_string_text_made_by_code, for a
//   record that also holds more than numbers and Strings (copied by the walk over its
//   members, not as plain bytes); the copy must refuse the String's text address (51)
//   before it changes the target, and the run stops on that error.
// - object_reference_in_engine_memory, run twice: the first run leaves an OLE object
//   Variant in the interpreter stack whose reference is an engine address, where the
//   second run's GENREF_V finds it in the temporary it clears; the clear is refused (51)
//   instead of calling the object's Release through a table read from that memory, and
//   the run goes on to its end.
// - halt_after_error_51_288, _304 and _320: runs that stop on 51 with frames whose words the
//   code wrote, and then the thread's pointers with them; the halt's cleanup once took the
//   built-ins' state through the thread's context, which the code had written, and faulted.
//   The code's stores through the thread's address (PUSH_CONTEXT) are refused (51), and
//   _320 then goes on past its handler to an action the host's security check refuses (70).
// - thread_context_written_by_code_2052 and _531: the code's Variant stores wrote over
//   the thread object itself (first inside the instance heap, then through the handle it
//   is known by), and the first built-in called through the context's overwritten table.
//   Thread objects live outside the memory the code addresses, and their handle names
//   them without giving the code their memory; 2052 goes on to an action the security
//   check refuses (70).
// - loop_without_statement_marker: a While whose jump back lands past its statement
//   marker ran for ever, past every halt; the verifier now refuses its MAIN, so the call
//   answers -1013 before any run starts (no run, no error of a run).
TEST_F(RunningBasicFuzz, FoundImagesEndWithTheErrorTheThreadReports) {
    struct Found { const char* name; int16_t status; int32_t code; };
    const Found found[] = {{"stale_error_after_ending_fault.zex", 0, 0},
                           {"variant_written_over_eval_stack.zex", -1003, 51},
                           {"lock_address_written_by_code.zex", -1003, 11},
                           {"array_variant_written_by_code.zex", 0, 0},
                           {"string_variant_text_below_four.zex", 0, 0},
                           {"variant_argument_address_made_by_code.zex", 0, 0},
                           {"object_temporary_address_made_by_code.zex", -1003, 9},
                           {"error_handler_before_the_code.zex", -1013, uint16_t(-1013)},
                           {"string_text_address_made_by_code.zex", 0, 0},
                           {"string_length_without_text.zex", -1003, 51},
                           {"record_string_text_made_by_code.zex", 0, 0},
                           {"message_box_waiting_for_a_user.zex", -1003, 51},
                           {"redim_block_address_made_by_code.zex", 0, 0},
                           {"nested_record_string_text_made_by_code.zex", -1003, 51},
                           {"object_reference_in_engine_memory.zex", 0, 0},
                           {"object_reference_in_engine_memory.zex", 0, 0},
                           {"halt_after_error_51_288.zex", -1003, 51},
                           {"halt_after_error_51_304.zex", -1003, 51},
                           {"halt_after_error_51_320.zex", -1003, 70},
                           {"thread_context_written_by_code_2052.zex", -1003, 70},
                           {"thread_context_written_by_code_531.zex", -1003, 51},
                           {"loop_without_statement_marker.zex", -1013, 0}};
    for (const Found& f : found) {
        lastError.clear();
        const int16_t status = RunImage(std::string(KVVB_TEST_DATA) + "/" + f.name);
        EXPECT_EQ(status, f.status) << f.name << ": " << lastError;
        EXPECT_EQ(lastCode, f.code) << f.name << ": " << lastError;
        EXPECT_EQ(haltStatus, 0) << f.name << ": the halt after the run";
    }
}

// Images the running fuzz target found handing a built-in what the code made up: an
// array descriptor whose block address is a number (UBound read a header there), a
// record's String whose text address the code wrote (Mid$ copied from there), a Variant
// argument left out (0) for a formal that takes none (VarType read through null). Each
// call is refused with 51 before the built-in runs, where it read memory the code chose
// (or faulted in it).
TEST_F(RunningBasicFuzz, BuiltinsAreNotHandedArgumentsTheCodeMadeUp) {
    struct Found { const char* image; uint16_t procedure; };
    const Found found[] = {{"image_run/array-block-made-by-code-for-a-built-in", 0},
                           {"module_image/record-string-text-made-by-code", 1},
                           {"module_image/halt-after-error-51-320", 1},
                           {"module_image/halt-after-error-51-320", 2}};
    const std::string path = folder + "found.zex";
    for (const Found& f : found) {
        const std::vector<uint8_t> bytes = ReadBytes(std::string(ELVANE_FUZZ_CORPUS) + "/" + f.image);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        UseFreshInstance();
        uint32_t module = 0;
        ASSERT_EQ(ZelLoad(instance, path.c_str(), &module), 0) << f.image;
        lastError.clear();
        EXPECT_EQ(CallProcedure(module, f.procedure), -1003) << f.image << ": " << lastError;
        EXPECT_EQ(lastCode, 51) << f.image << ": " << lastError;
        EXPECT_EQ(lastError.find("native routine"), std::string::npos) << f.image << ": " << lastError;
        EXPECT_EQ(haltStatus, 0) << f.image;
        EXPECT_EQ(ZelUnload(instance, module), 0) << f.image;
    }
}

// An image the running fuzz target found freeing the thread's shared empty String (its
// address, which NULL_STRING pushes, written as an array block a local names and freed as
// the frame is left). Ending the thread freed it again, and the heap showed its assertion
// box ("Attempt to free same block twice!!"), whose No ends the host: that second free is
// the code's doing, taken quietly as for module variables.
TEST_F(RunningBasicFuzz, AnEmptyStringTheCodeFreedIsNoAssertionWhenItsThreadEnds) {
    const std::vector<uint8_t> bytes = ReadBytes(std::string(ELVANE_FUZZ_CORPUS) + "/image_run/empty-string-freed-by-code");
    const std::string path = folder + "found.zex";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    image::ModuleImage m;
    ASSERT_EQ(image::ReadModuleImage(bytes.data(), bytes.size(), &m), 0);
    UseFreshInstance();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, path.c_str(), &module), 0);
    for (uint16_t procedure = 0; procedure < m.procedures.size(); ++procedure) CallProcedure(module, procedure);
    EXPECT_EQ(ZelUnload(instance, module), 0);
    UseFreshInstance();   // ends the instance and its thread
    EXPECT_EQ(answersDialogs.assertions.load(), 0);
}

// A handler takes error 70, and the run then ends on a fault the machine finds only as the
// frame is left, where no statement follows: a record copy made a raw copy of bytes (an
// image's instruction, never the compiler's, since the record holds a Variant), so both
// records own one text, and the second release finds it freed. The thread reports that
// fault (51) as the error of a run no handler could take, not error 70.
TEST_F(RunningBasicFuzz, AFaultFoundAsTheRunEndsIsTheErrorTheThreadReports) {
    ASSERT_EQ(Compile("Type R\r\n    v As Variant\r\nEnd Type\r\n"
                      "Sub Main\r\n"
                      "    Dim a As R, b As R\r\n"
                      "    On Error Resume Next\r\n"
                      "    Error 70\r\n"
                      "    a.v = String$(40, \"x\")\r\n"
                      "    b = a\r\n"
                      "End Sub\r\n"), 0) << MessagesText();
    std::ifstream in(output, std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // b = a: COPY_RECSTR_W of type 0 becomes COPY_REC_W of the record's 16 bytes.
    const uint8_t copyWithValues[] = {OPC_COPY_RECSTR_W, 0, 0, 0};
    auto at = std::search(image.begin(), image.end(), std::begin(copyWithValues), std::end(copyWithValues));
    ASSERT_NE(at, image.end());
    ASSERT_EQ(std::search(at + 1, image.end(), std::begin(copyWithValues), std::end(copyWithValues)), image.end());
    at[0] = OPC_COPY_REC_W;
    at[2] = 16;
    std::ofstream(output, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    EXPECT_EQ(RunImage(output), -1003) << lastError;
    EXPECT_EQ(lastCode, 51) << lastError;
}

namespace {

// The bytes in use in the process-wide heap of counted texts.
uint32_t TextHeapInUse() {
    ZEL_HEAP cursor = nullptr;
    char name[128];
    do {
        uint32_t inUse = 0;
        MMMalHeap(&cursor, nullptr, nullptr, &inUse, name);
        if (std::string(name) == "BStr") return inUse;
    } while (cursor);
    return 0;
}

}  // namespace

// Programs whose runs left texts behind, each run five times with the texts in use
// compared after the second and the last:
// - found by the fuzz runs growing the process by 277 MB a run (ELVANE_FUZZ_SEED
//   728900947): the result of a Variant join (& or + of a Variant) stayed in the frame's
//   Variant temporary until the same join ran again, so each call's last one was never
//   released; here, as there, every call of a deep recursion leaves one (1.6 MB a run);
// - a String given for a Variant parameter is passed in a Variant place of the caller's
//   frame, which no leave of the frame clears: the place kept its text until the same call
//   ran again in the same frame, so each frame of a recursion left one behind, also where
//   the recursion ends by running out of stack space and a handler resumes past it (over
//   100 KB a run);
// - a Variant value given for a Variant parameter by reference is copied into a Variant
//   place of the caller's frame the same way, and was left there each time the frame was.
TEST_F(RunningBasicFuzz, FoundProgramsLeaveNoTextsBehind) {
    struct Program { const char* source; std::vector<std::string> printed; };
    const Program programs[] = {
        {"Function Joined(depth As Integer) As Variant\r\n"
         "    Dim t As String, v As Variant\r\n"
         "    t = String$(4000, \"x\") & Str(depth)\r\n"
         "    v = t\r\n"
         "    v = v + \"y\"\r\n"
         "    If depth < 40 Then Joined = Joined(depth + 1) Else Joined = Len(v)\r\n"
         "End Function\r\n"
         "Sub Main\r\n"
         "    Dim i As Integer\r\n"
         "    For i = 1 To 5\r\n"
         "        Print Joined(0)\r\n"
         "    Next i\r\n"
         "End Sub\r\n",
         std::vector<std::string>(5, " 4004 ")},
        {"Sub Q(v As Variant)\r\n"
         "End Sub\r\n"
         "Sub P0(depth As Long, limit As Long)\r\n"
         "    Dim t As String\r\n"
         "    t = String$(16, \"x\")\r\n"
         "    Q t & CStr(depth)\r\n"
         "    If depth < limit Then P0 depth + 1, limit\r\n"
         "End Sub\r\n"
         "Sub Main\r\n"
         "    Dim i As Integer\r\n"
         "    On Error Resume Next\r\n"
         "    For i = 1 To 3\r\n"
         "        Err = 0\r\n"
         "        P0 0, 100\r\n"
         "        Print CStr(Err)\r\n"
         "        P0 0, 100000\r\n"
         "        Print CStr(Err)\r\n"
         "    Next i\r\n"
         "End Sub\r\n",
         {"0", "28", "0", "28", "0", "28"}},
        {"Sub Q(v As Variant)\r\n"
         "End Sub\r\n"
         "Sub P1(n As Long)\r\n"
         "    Dim v As Variant\r\n"
         "    v = String$(64, \"x\") & CStr(n)\r\n"
         "    Q v + \"y\"\r\n"
         "End Sub\r\n"
         "Sub Main\r\n"
         "    Dim i As Long\r\n"
         "    For i = 1 To 400\r\n"
         "        P1 i\r\n"
         "    Next i\r\n"
         "    Print \"done\"\r\n"
         "End Sub\r\n",
         {"done"}},
    };
    g_allowFiles = true;   // Print, as for the generated programs
    for (const Program& program : programs) {
        ASSERT_EQ(Compile(program.source), 0) << MessagesText();
        uint32_t settled = 0;
        for (int run = 0; run < 5; ++run) {
            ASSERT_EQ(RunImage(output), 0) << lastError;
            EXPECT_EQ(printed, program.printed);
            if (run == 1) settled = TextHeapInUse();
        }
        // The heap's own bookkeeping may move a little.
        EXPECT_LT(TextHeapInUse(), settled + (16u << 10)) << "texts of ended runs were not released:\n" << program.source;
    }
    g_allowFiles = false;
}
