// A Basic thread's context for calling built-in entries directly: errors raised by an
// entry are recorded on the thread (they return here instead of unwinding), and the
// built-ins' thread state is the fixture's own.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "BuiltinSupport.h"
#include "BuiltinTable.h"
#include "Context.h"
#include "EngineFixture.h"
#include "VariantHelpers.h"

struct BuiltinTestContext : zelContext {
    zelInstanceCore* instance = nullptr;
    zelThreadCore* thread = nullptr;
    zelInstanceCore* GetInstance() override { return instance; }
    zelThreadCore* GetThread() override { return thread; }
};

struct BuiltinFixture : EngineFixture {
    BuiltinTestContext context;
    static inline BuiltinThreadState* state = nullptr;
    BuiltinThreadState ownState;
    void SetUp() override {
        EngineFixture::SetUp();
        context.instance = instance;
        context.thread = thread;
        state = &ownState;
        SetThreadStateLocator([](zelContext*) { return state; });
    }
    void TearDown() override {
        SetThreadStateLocator(nullptr);
        EngineFixture::TearDown();
    }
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
