// Compiles Basic source text through ZelCompile into a temporary folder and hands back
// the messages the compile reported, its result and the module image it wrote.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "ModuleImage.h"
#include "ModuleListing.h"
#include "kvvb.h"

// One call of the message callback, kept in the order of arrival; a null text is stored as an
// empty one.
struct CompileMessage {
    uint16_t kind;
    int32_t code;
    uint32_t line;
    std::string text;
};

// Each test gets its own engine instance and folder. Compile fills collected through the static
// callback and sets output, which ImageWritten, Image and Listing then read, so those three need a
// Compile first.
struct CompileFixture : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    std::string folder;
    // Static because Collect is handed to ZelCompile as a plain function without an object; SetUp
    // points it at the running test's collected, so one fixture can be active at a time.
    static std::vector<CompileMessage>* messages;
    static int16_t answer;   // what the message callback answers

    static int16_t Collect(uint16_t kind, int32_t code, uint32_t line, const char*, const char* text) {
        messages->push_back({kind, code, line, text ? text : ""});
        return answer;
    }

    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // Parameterised tests have a "/" in their names; the folder takes it as "_".
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : test)
            if (c == '/') c = '_';
        // The process id and the test's name keep test runs at the same time out of each other's
        // files.
        folder = std::string(temp) + "kvvb_compile_" + std::to_string(GetCurrentProcessId()) + "_" + test + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        messages = &collected;
        answer = 0;
    }
    void TearDown() override {
        ZelTerminate(instance);
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            // The files go first because RemoveDirectoryA removes an empty folder only. The
            // pattern also finds "." and "..", on which DeleteFileA just fails.
            do DeleteFileA((folder + found.cFileName).c_str());
            while (FindNextFileA(h, &found));
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
        messages = nullptr;
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = folder + name;
        // Binary mode keeps the CR LF pairs as written. The temporary stream closes at the end of
        // this statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Compiles the text (lines joined with CR LF) into "m.zex"; the result of ZelCompile.
    int16_t Compile(const std::string& text, const char* options = nullptr) {
        // A test may compile several times: the messages start afresh, while the source and image
        // keep their names and are written over.
        collected.clear();
        std::string source = Write("m.bas", text);
        output = folder + "m.zex";
        return ZelCompile(instance, source.c_str(), output.c_str(), reinterpret_cast<void*>(&Collect), nullptr,
                          options, nullptr);
    }

    bool ImageWritten() const { return GetFileAttributesA(output.c_str()) != INVALID_FILE_ATTRIBUTES; }

    image::ModuleImage Image() {
        std::ifstream in(output, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        image::ModuleImage m;
        EXPECT_EQ(image::ReadModuleImage(bytes.data(), bytes.size(), &m), 0);
        return m;
    }

    // The listing of one procedure's code, one instruction a line without the margin.
    std::string Listing(const std::string& procedure) {
        image::ModuleImage m = Image();
        for (size_t i = 0; i < m.procedureNames.size(); ++i) {
            // Basic names ignore case, so the procedure is found however the test spells it.
            if (_stricmp(m.procedureNames[i].c_str(), procedure.c_str()) != 0) continue;
            const auto& code = m.procedures[i].code;
            std::string raw = listing::Disassemble(code.data(), static_cast<uint32_t>(code.size()));
            std::istringstream lines(raw);
            std::string line, out;
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                size_t bar = line.find('|');
                // Everything up to the first bar is margin; a line without a bar is kept whole.
                // The instruction's offset stays, as in "20  STORE2 (56)".
                std::string body = bar == std::string::npos ? line : line.substr(bar + 1);
                size_t start = body.find_first_not_of(' ');
                out += (start == std::string::npos ? body : body.substr(start)) + "\n";
            }
            return out;
        }
        // An unknown name gives this text instead of a failure here, so the caller's comparison
        // fails and shows it.
        return "no procedure " + procedure;
    }

    std::string MessagesText() const {
        std::string out;
        for (const auto& m : collected)
            out += std::to_string(m.code) + " line " + std::to_string(m.line) + ": " + m.text + "\n";
        return out;
    }

    std::vector<CompileMessage> collected;
    std::string output;
};
