// Runs MAIN of a Basic program compiled from source on a Basic thread and collects what
// it printed; an unhandled error is reported with its code.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CompileFixture.h"

struct ProgramRunFixture : CompileFixture {
    void* thread = nullptr;
    std::vector<std::string> printed;
    static inline std::vector<std::string>* collecting = nullptr;

    static int16_t CollectPrinted(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
        if (collecting)
            collecting->push_back(text && text->length
                                      ? std::string(static_cast<const char*>(ZelEngineAddressToPointer(text->text)), text->length)
                                      : std::string());
        return 0;
    }
    void SetUp() override {
        CompileFixture::SetUp();
        UseInstance(instance);
    }
    // Prints and threads go through this instance from now on.
    void UseInstance(ZEL_INSTANCE chosen) {
        instance = chosen;
        collecting = &printed;
        ASSERT_EQ(ZelSetUserIOCallBack(instance, CollectPrinted), 0);
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    }
    void TearDown() override {
        collecting = nullptr;
        CompileFixture::TearDown();
    }
    // Runs MAIN of the source; the thread's status (0, or -1003 with the error in `code`
    // and its text in `text`).
    int16_t Run(const std::string& source, int* code = nullptr, std::string* text = nullptr) {
        printed.clear();
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        return RunModule(output, code, text);
    }
    // The same for the compiled module at `path`: loaded, MAIN run (the thread halted
    // after an error) and unloaded.
    int16_t RunModule(const std::string& path, int* code = nullptr, std::string* text = nullptr) {
        uint32_t module = 0;
        EXPECT_EQ(ZelLoad(instance, path.c_str(), &module), 0);
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        int16_t status = ZelCallProc(thread, module, main, nullptr);
        if (status != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            if (code) *code = info.code;
            if (text) *text = info.text ? info.text : "";
            ZelThreadHalt(thread);
        }
        ZelUnload(instance, module);
        return status;
    }
    static std::string Main(const std::string& body) { return "Sub Main\r\n" + body + "\r\nEnd Sub\r\n"; }
};
