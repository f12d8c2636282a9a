// Loads kvcommui.dll as the project cache would and serves it a stand-in environment,
// with a stand-in error list (service 1) whose texts are test-owned "String" values.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/CommonUI.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"

// A string value that takes its first reference in the constructor, so whoever creates one with
// new must release it. GetText lends a pointer into text_, good only until the text changes or the
// object goes.
class FakeString : public KvStringBase {
public:
    // Shared by all instances, so a test can compare it before and after to find strings released
    // too seldom.
    static inline int alive = 0;
    explicit FakeString(const char* text) : text_(text) { ++alive; AddRef(); }
    ~FakeString() override { --alive; }
    KvStatus GetText(char** out) override { *out = text_.data(); return KvOk; }
    KvStatus SetText(const char* text) override { text_ = text ? text : ""; return KvOk; }
    KvStatus GetLength(int16_t* out) override { *out = static_cast<int16_t>(text_.size()); return KvOk; }

private:
    std::string text_;
};

// Hands out its entries with one reference each, as the real list does.
class FakeErrorList : public ErrorList {
public:
    int clears = 0;
    // The list's own reference keeps balanced AddRef and Release calls by the library from
    // bringing the count to zero.
    FakeErrorList() { AddRef(); }
    ~FakeErrorList() override { Drop(); }

    // The entry keeps the reference each new string starts with, until Drop gives it back.
    void Record(int16_t code, const char* message, const char* source) {
        entries_.push_back({code, new FakeString(message), new FakeString(source)});
    }
    size_t Count() const { return entries_.size(); }

    KvStatus Clear() override { ++clears; Drop(); return KvOk; }
    // Reads without removing, so repeated calls give the same entry. An empty list fails and
    // leaves the outputs untouched.
    KvStatus GetFirstError(int32_t* code, KvStringBase** message, KvStringBase** source) override {
        if (entries_.empty()) return KvFail;
        *code = entries_[0].code;
        *message = entries_[0].message;
        *source = entries_[0].source;
        (*message)->AddRef();
        (*source)->AddRef();
        return KvOk;
    }
    KvStatus SetLogFile(const char*) override { return KvFail; }
    KvStatus CloseLogFile() override { return KvFail; }
    KvStatus AddError(int16_t, KvStringBase*, KvStringBase*) override { return KvFail; }
    KvStatus GetNextError(int32_t*, KvStringBase**, KvStringBase**) override { return KvFail; }
    KvStatus GetLastError(int32_t*, KvStringBase**, KvStringBase**) override { return KvFail; }
    KvStatus WriteToFile(const char*) override { return KvFail; }

private:
    struct Entry { int16_t code; FakeString* message; FakeString* source; };
    // Strings already handed out survive, as their holders have references of their own. Emptying
    // the vector lets the destructor run this again after Clear without a second release.
    void Drop() {
        for (Entry& e : entries_) { e.message->Release(); e.source->Release(); }
        entries_.clear();
    }
    std::vector<Entry> entries_;
};

class CommonUILibrary {
public:
    CommonUILibrary() : module(LoadLibraryA("kvcommui.dll")) { cache.AddRef(); }
    ~CommonUILibrary() { if (module) FreeLibrary(module); }

    // Null when the library did not load or does not export the entry point.
    KvFactory* Factory(const char* className) {
        using Entry = KvFactory* (*)(const char*);
        auto entry = module ? reinterpret_cast<Entry>(GetProcAddress(module, "GetDllFactory")) : nullptr;
        return entry ? entry(className) : nullptr;
    }

    // A CommonUI made by the library's factory, serving the fake environment or none.
    CommonUI* Create(bool withEnvironment = true) {
        KvFactory* factory = Factory("CommonUI");
        if (!factory) return nullptr;
        // The service is set before CreateInstance so that the new object can find its environment
        // from the start.
        factory->SetService(ServiceCache, withEnvironment ? &cache : nullptr);
        KvObject* object = nullptr;
        if (factory->CreateInstance(nullptr, &object) != KvOk) return nullptr;
        return static_cast<CommonUI*>(object);
    }

    HMODULE module;
    FakeCache cache;
};

// A fixture holding one CommonUI over the fake environment, released at the end.
struct CommonUITest : ::testing::Test {
    // Unloaded by its destructor only after TearDown has released ui, whose code lives in the
    // library.
    CommonUILibrary library;
    CommonUI* ui = nullptr;
    void SetUp() override {
        ASSERT_NE(library.module, nullptr);
        ui = library.Create();
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        // ui is still null when SetUp failed, since TearDown runs even then. A count of 0 shows
        // that the test left no reference behind.
        if (ui) { EXPECT_EQ(ui->Release(), 0); }
    }
};
