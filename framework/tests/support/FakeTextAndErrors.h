// Stand-ins for the "String" and "Error" classes, for tests of libraries that report
// errors through their factories: a text value and an error list that keeps copies of
// what was reported.
#pragma once
#include <string>
#include <vector>
#include "kv/ErrorList.h"
#include "kv/KvValue.h"

class FakeString : public StringValue {
public:
    KvStatus GetText(char** out) override { *out = text_.GetBuffer(); return 0; }
    KvStatus SetText(const char* text) override { text_ = text; return 0; }
    KvStatus GetLength(int16_t* out) override { *out = text_.GetLength(); return 0; }
    KvStatus Compare(const char* other, int16_t caseSensitive, int16_t* result) override {
        *result = text_.Compare(other, caseSensitive);
        return 0;
    }
    KvStatus Append(const char* text) override { text_ += text; return 0; }

private:
    KvString text_;
};

class FakeErrorList : public ErrorList {
public:
    struct Entry {
        int16_t code;
        std::string message;
        std::string source;
    };
    std::vector<Entry> entries;

    FakeErrorList() { AddRef(); }   // owned by the test, never by a Release
    KvStatus Clear() override { entries.clear(); return 0; }
    KvStatus SetLogFile(const char*) override { return -1; }
    KvStatus CloseLogFile() override { return -1; }
    KvStatus AddError(int16_t code, KvStringBase* message, KvStringBase* source) override {
        char* messageText = nullptr;
        char* sourceText = nullptr;
        message->GetText(&messageText);
        source->GetText(&sourceText);
        entries.push_back({code, messageText ? messageText : "", sourceText ? sourceText : ""});
        return 0;
    }
    KvStatus GetFirstError(int32_t*, KvStringBase**, KvStringBase**) override { return -1; }
    KvStatus GetNextError(int32_t*, KvStringBase**, KvStringBase**) override { return -1; }
    KvStatus GetLastError(int32_t*, KvStringBase**, KvStringBase**) override { return -1; }
    KvStatus WriteToFile(const char*) override { return -1; }
};
