// A Language attached to a Basic instance of the test's own, in a real environment
// started by the Loader: Basic programs compiled from text run on a Basic thread and
// see the Application object as their Main's argument; what they Print is collected.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <string>
#include <vector>
#include "EnvironmentFixture.h"
#include "LanguageImpl.h"
#include "TempFolder.h"
#include "kv/Instance.h"
#include "kvvb.h"

inline std::vector<std::string>* g_printed = nullptr;

inline int16_t CollectPrinted(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    if (g_printed) g_printed->push_back(text && text->length ? std::string(ZelDescrText(*text), text->length) : "");
    return 0;
}

inline std::string g_compileMessages;

inline int16_t CollectCompileMessage(uint16_t, int32_t code, uint32_t line, const char*, const char* text) {
    g_compileMessages += "line " + std::to_string(line) + " (" + std::to_string(code) + "): " + (text ? text : "") + "\n";
    return 0;
}

struct ScriptRun {
    int16_t status = 0;
    uint16_t errorCode = 0;
    std::string errorText;
    std::vector<std::string> printed;
};

class LanguageFixture : public ::testing::Test {
protected:
    // `libraries` adds component libraries to the environment; `mode` is set before the
    // Language attaches (1 declares members, 2 binds every member late).
    explicit LanguageFixture(const std::string& ini = "", int32_t hostKind = HostViewer,
                             const std::vector<std::string>& libraries = {}, int32_t mode = 2)
        : environment_(ini, WithValueLibrary(libraries)), hostKind_(hostKind), mode_(mode) {}

    void SetUp() override {
        ASSERT_TRUE(environment_.Ready());
        ASSERT_EQ(ZelInitiate(&basic, nullptr), 0);
        ASSERT_EQ(ZelSetUserIOCallBack(basic, CollectPrinted), 0);
        language = new kvlang::LanguageImpl(environment_.cache);
        language->AddRef();
        ASSERT_EQ(language->SetMode(mode_), 0);
        ASSERT_EQ(language->AttachBasic(nullptr, hostKind_, basic), 0);
    }
    void TearDown() override {
        if (language) language->Release();
        if (basic) ZelTerminate(basic);
    }

    // Compiles the program, then runs its Start(app As Application) with the Application object.
    ScriptRun Run(const std::string& source) {
        ScriptRun run;
        std::string path = folder_ / "script.bas";
        std::ofstream(path, std::ios::binary) << source;
        std::string image = folder_ / "script.zex";
        g_compileMessages.clear();
        EXPECT_EQ(ZelCompile(basic, path.c_str(), image.c_str(), reinterpret_cast<void*>(&CollectCompileMessage), nullptr,
                             nullptr, nullptr), 0)
            << source << g_compileMessages;
        uint32_t module = 0;
        uint16_t main = 0;
        void* thread = nullptr;
        if (ZelLoad(basic, image.c_str(), &module) != 0 || ZelFindProc(basic, module, "START", &main) != 0 ||
            ZelCreateThread(basic, &thread) != 0) {
            ADD_FAILURE() << "the program did not load";
            run.status = -1;
            return run;
        }
        // An object variable: the object's engine handle, then a word of flags.
        uint32_t app[2] = {ZelPointerToEngineAddress(language), 0};
        uintptr_t args[2] = {0, reinterpret_cast<uintptr_t>(app)};
        g_printed = &run.printed;
        run.status = ZelCallProc(thread, module, main, args);
        g_printed = nullptr;
        if (run.status != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            run.errorCode = info.code;
            run.errorText = info.text ? info.text : "";
        }
        ZelKillThread(thread);
        ZelUnload(basic, module);
        return run;
    }

    ZEL_INSTANCE basic = nullptr;
    kvlang::LanguageImpl* language = nullptr;
    RealEnvironment environment_;

private:
    static std::vector<std::string> WithValueLibrary(std::vector<std::string> libraries) {
        libraries.insert(libraries.begin(), "kvzelvar.dll");
        return libraries;
    }
    int32_t hostKind_;
    int32_t mode_;
    TempFolder folder_{"kvlang"};
};
