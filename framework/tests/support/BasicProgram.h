// A Basic program run through the Basic engine as an automation client: compiled from
// its source and its Main run on a thread of its own engine instance, its printed lines
// and its error collected.
#pragma once
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>
#include "kvvb.h"

// A Basic program run on a thread of its own engine instance, its printed lines collected.
struct BasicRun {
    static inline std::vector<std::string>* printed = nullptr;
    static int16_t Collect(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
        if (printed)
            printed->push_back(text && text->length
                                   ? std::string(static_cast<const char*>(ZelEngineAddressToPointer(text->text)), text->length)
                                   : std::string());
        return 0;
    }
    static int16_t Quiet(uint16_t, int32_t, uint32_t, const char*, const char*) { return 0; }

    std::vector<std::string> lines;
    std::string error;

    // The source is written to base + ".bas" and compiled to base + ".zex".
    void Run(const std::string& base, const std::string& source) {
        ZEL_INSTANCE instance = nullptr;
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        printed = &lines;
        void* thread = nullptr;
        std::string sourcePath = base + ".bas", image = base + ".zex";
        std::ofstream(sourcePath, std::ios::binary) << source;
        uint32_t module = 0;
        uint16_t main = 0;
        ASSERT_EQ(ZelSetUserIOCallBack(instance, Collect), 0);
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        ASSERT_EQ(ZelCompile(instance, sourcePath.c_str(), image.c_str(), reinterpret_cast<void*>(&Quiet), nullptr,
                             nullptr, nullptr), 0);
        ASSERT_EQ(ZelLoad(instance, image.c_str(), &module), 0);
        ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        if (ZelCallProc(thread, module, main, nullptr) != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            error = std::to_string(info.code) + ": " + (info.text ? info.text : "");
            ZelThreadHalt(thread);
        }
        ZelUnload(instance, module);
        ZelTerminate(instance);
        printed = nullptr;
    }
};
