// A host of kvvb.dll that compiles Basic programs from text and runs their MAIN on a Basic
// thread, collecting what they print; a security callback refuses one chosen code.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>
#include "kvvb.h"

// What Print shows for numbers separated by ";": a sign place before each, a space after.
inline std::string Numbers(std::initializer_list<long> values) {
    std::string line;
    for (long v : values) line += (v < 0 ? "" : " ") + std::to_string(v) + " ";
    return line;
}
inline std::string Numbers(const std::string& value) { return Numbers({std::stol(value)}); }

// A Basic string literal of the text.
inline std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct HostProgramFixture : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    void* thread = nullptr;
    std::string folder;   // the test's own folder: the program, and what the test keeps there
    std::vector<std::string> printed;
    std::vector<std::string> messages;
    int errorLine = 0;   // where the last run stopped on an error
    static inline HostProgramFixture* current = nullptr;
    static inline int refusedCode = 0;   // the security code the host refuses, 0 none

    static int16_t Collect(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
        current->printed.push_back(text && text->length ? std::string(static_cast<const char*>(
                                                                          ZelEngineAddressToPointer(text->text)),
                                                                      text->length)
                                                        : std::string());
        return 0;
    }
    static int16_t CompileMessage(uint16_t, int32_t code, uint32_t line, const char*, const char* text) {
        current->messages.push_back(std::to_string(line) + ": " + std::to_string(code) + " " + (text ? text : ""));
        return 0;
    }
    static int16_t Security(ZEL_CONTEXT, int32_t code) { return code == refusedCode ? 0 : 1; }

    // Makes the folder under `parent` and an instance with its thread.
    void StartIn(const std::string& parent) {
        current = this;
        refusedCode = 0;
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = parent + "/run_" + std::to_string(GetCurrentProcessId()) + "_" + test;
        CreateDirectoryA(folder.c_str(), nullptr);
        StartInstance();
    }
    void StartInstance() {
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        ASSERT_EQ(ZelSetUserIOCallBack(instance, Collect), 0);
        ASSERT_EQ(ZelSetSecurityCallBack(instance, Security), 0);
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    }
    // Ends the instance and removes the folder with the files the test named.
    void Finish(std::initializer_list<const char*> files) {
        if (instance) ZelTerminate(instance);
        instance = nullptr;
        for (const char* name : {"m.bas", "m.zex"}) DeleteFileA((folder + "/" + name).c_str());
        for (const char* name : files) DeleteFileA((folder + "/" + name).c_str());
        RemoveDirectoryA(folder.c_str());
        current = nullptr;
    }

    // Compiles and runs MAIN; 0, or the Basic error that stopped it (its line in errorLine).
    int Run(const std::string& source) {
        printed.clear();
        messages.clear();
        std::string bas = folder + "/m.bas", zex = folder + "/m.zex";
        std::string text;
        for (char ch : source) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        std::ofstream(bas, std::ios::binary) << text;
        EXPECT_EQ(ZelCompile(instance, bas.c_str(), zex.c_str(), reinterpret_cast<void*>(&CompileMessage), nullptr,
                             nullptr, nullptr),
                  0);
        for (const auto& m : messages) ADD_FAILURE() << m;
        uint32_t module = 0;
        EXPECT_EQ(ZelLoad(instance, zex.c_str(), &module), 0);
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        int code = 0;
        if (ZelCallProc(thread, module, main, nullptr) != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            code = info.code;
            errorLine = info.line;
            ZelThreadHalt(thread);
        }
        ZelUnload(instance, module);
        return code;
    }
};
