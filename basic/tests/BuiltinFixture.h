// A Basic thread's context for calling built-in entries directly: errors raised by an
// entry are recorded on the thread (they return here instead of unwinding), and the
// built-ins' thread state is the fixture's own.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "BuiltinSupport.h"
#include "BuiltinTable.h"
#include "Context.h"
#include "EngineAddress.h"
#include "EngineObjects.h"
#include "Instance.h"
#include "VariantHelpers.h"

struct BuiltinTestContext : zelContext {
    zelInstanceCore* instance = nullptr;
    zelThreadCore* thread = nullptr;
    zelInstanceCore* GetInstance() override { return instance; }
    zelThreadCore* GetThread() override { return thread; }
};

struct BuiltinFixture : ::testing::Test {
    ZEL_INSTANCE handle = nullptr;
    zelInstance* instance = nullptr;
    zelThreadCore* thread = nullptr;
    BuiltinTestContext context;
    static inline BuiltinThreadState* state = nullptr;
    BuiltinThreadState ownState;
    ThreadStateLocator savedLocator = nullptr;
    void SetUp() override {
        ASSERT_EQ(ZelInitiateEx(&handle, nullptr, 0), 0);
        instance = InstanceOf(handle);
        thread = zelThreadCore::Create(instance, 1);
        ASSERT_NE(thread, nullptr);
        context.instance = instance;
        context.thread = thread;
        state = &ownState;
        savedLocator = GetThreadStateLocator();
        SetThreadStateLocator([](zelContext*) { return state; });
    }
    void TearDown() override {
        FreeArrays();
        SetThreadStateLocator(savedLocator);   // the Basic threads' own, for the tests after
        engine::SetCurrent(nullptr, nullptr);
        zelThreadCore::Destroy(thread);
        EXPECT_EQ(ZelTerminate(handle), 0);
    }
    // A one-dimensional Double array from 1 to the number of values (freed at TearDown).
    ZEL_ARRAY_DESCR* DoubleArray(const std::vector<double>& values) {
        ZEL_ARRAY_DESCR* d = nullptr;
        EXPECT_EQ(ZelAllocDynArrayParameter(handle, 0x83, &d), 0);
        int16_t bounds[] = {1, static_cast<int16_t>(values.size())};
        EXPECT_EQ(ZelRedim(handle, d, bounds, 1, 0), 0);
        for (int16_t i = 1; i <= static_cast<int16_t>(values.size()); ++i) {
            void* p = nullptr;
            EXPECT_EQ(ZelGetArrayElement(d, &i, 1, &p), 0);
            *static_cast<double*>(p) = values[i - 1];
        }
        arrays.push_back(d);
        return d;
    }
    std::vector<ZEL_ARRAY_DESCR*> arrays;
    void FreeArrays() { for (auto* d : arrays) ZelFreeDynArrayParameter(handle, d); arrays.clear(); }
    zelContext* Ctx() { return &context; }
    // The error raised since the last call (0 for none); clears it.
    int16_t Raised() {
        int16_t code = thread->failed ? thread->pendingError : 0;
        thread->failed = 0;
        thread->pendingError = 0;
        return code;
    }
    std::string Take(ZEL_STRING_DESCR d) {
        std::string s(TextOf(&d));
        ZelFreeDescr(&d);
        return s;
    }
    ZEL_STRING_DESCR Descr(const std::string& text) {
        return ZelCreateStringDescr(thread, text.data(), static_cast<uint16_t>(text.size()));
    }
};

#include <fstream>
#include <sstream>
#include <vector>

// The rows of an expectation table in tests/data, each split at blanks.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
    std::ifstream in(std::string(KVVB_TEST_DATA) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string f; fields >> f;) row.push_back(f);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}
