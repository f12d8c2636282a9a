// Loads KVCORE and the libraries of the remote area as a host would and serves their
// factories through the stand-in environment, so tests reach every class only through
// its interface. Helpers build descriptions, strings and streams and read bytes back.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/ErrorList.h"
#include "kv/InvokeCmp.h"
#include "kv/KvValue.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Stream.h"

using Bytes = std::vector<uint8_t>;

class Library {
public:
    explicit Library(const char* file) : module_(LoadLibraryA(file)) {
        entry_ = module_ ? reinterpret_cast<Entry>(GetProcAddress(module_, "GetDllFactory")) : nullptr;
    }
    ~Library() { if (module_) FreeLibrary(module_); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return entry_ != nullptr; }
    KvFactory* Factory(const char* className) const { return entry_ ? entry_(className) : nullptr; }

private:
    using Entry = KvFactory* (*)(const char*);
    HMODULE module_;
    Entry entry_ = nullptr;
};

inline std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// A fixture whose environment serves KVCORE's classes; derived fixtures add theirs.
struct CoreEnvironmentTest : ::testing::Test {
    Library core{"KVCORE.dll"};
    FakeCache cache;
    KvObject* errors = nullptr;
    std::vector<KvObject*> owned;

    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        cache.AddRef();
        for (const char* name : {"Stream", "String", "InvokeCmp", "CompDesc", "Method", "Parameter", "Attribute",
                                 "Variant", "Error", "Collection"})
            Serve(core.Factory(name), name);
        ASSERT_EQ(cache.CreateComponent("Error", &errors), 0);
        cache.shared[ServiceErrorInfo] = errors;
    }
    void TearDown() override {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        owned.clear();
        if (errors) errors->Release();
    }
    void Serve(KvFactory* factory, const char* name) {
        ASSERT_NE(factory, nullptr) << name;
        factory->SetService(ServiceCache, &cache);
        cache.factories[Upper(name)] = factory;
    }
    template <class T> T* Make(const char* className, const char* name = nullptr) {
        KvObject* object = nullptr;
        if (cache.CreateComponent(className, &object) != 0 || !object) return nullptr;
        owned.push_back(object);
        if (name) object->SetName(name, 0);
        return static_cast<T*>(object);
    }
    Stream* NewStream() { return Make<Stream>("Stream"); }
    StringValue* Text(const char* text) {
        auto* made = Make<StringValue>("String");
        made->SetText(text);
        return made;
    }
    static std::string TextOf(void* stringComponent) {
        char* text = nullptr;
        if (!stringComponent || static_cast<KvStringBase*>(stringComponent)->GetText(&text) != 0 || !text) return "<none>";
        return text;
    }
    static Bytes Written(Stream* stream) {
        uint32_t length = 0;
        stream->GetLength(&length);
        return Bytes(stream->Data(), stream->Data() + length);
    }
    // The persistence image of a component, as its own Save writes it.
    Bytes ImageOf(KvComponent* component, uint32_t flags) {
        Stream* stream = NewStream();
        EXPECT_EQ(component->Save(stream, flags), 0);
        return Written(stream);
    }
    Stream* StreamOf(const Bytes& bytes) {
        Stream* stream = NewStream();
        uint32_t moved = 0;
        if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &moved);
        return stream;
    }
    Parameter* NewParameter(const char* name, TypeDesc type, int16_t in, int16_t byReference) {
        auto* parameter = Make<Parameter>("Parameter", name);
        parameter->SetType(&type);
        parameter->SetPassing(in, byReference);
        return parameter;
    }
    Attribute* NewAttribute(const char* name, int32_t type) {
        auto* attribute = Make<Attribute>("Attribute", name);
        attribute->SetType(type);
        return attribute;
    }
    // Every entry of the thread's list, first to last: "code message source" each.
    std::vector<std::string> AllErrors() {
        std::vector<std::string> lines;
        auto* list = static_cast<ErrorList*>(errors);
        int32_t code = 0;
        KvStringBase* message = nullptr;
        KvStringBase* source = nullptr;
        for (KvStatus at = list->GetFirstError(&code, &message, &source); at == 0;
             at = list->GetNextError(&code, &message, &source)) {
            lines.push_back(std::to_string(code) + " " + TextOf(message) + " " + TextOf(source));
            if (message) message->Release();
            if (source) source->Release();
            message = source = nullptr;
        }
        return lines;
    }
    // The last error of the thread's list: "code message source".
    std::string LastError() {
        int32_t code = 0;
        KvStringBase* message = nullptr;
        KvStringBase* source = nullptr;
        if (static_cast<ErrorList*>(errors)->GetLastError(&code, &message, &source) != 0) return "<none>";
        std::string line = std::to_string(code) + " " + TextOf(message) + " " + TextOf(source);
        if (message) message->Release();
        if (source) source->Release();
        return line;
    }
};

// Dispatches this thread's messages, waiting briefly for one to arrive: servers and
// transports of the tests run on the test's own thread.
inline void PumpMessages() {
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Pumps until `done` holds. The bound only ends a test whose event never comes; it is
// far above any wait a loaded machine needs, so it is no timing assumption.
template <typename Done>
bool PumpUntil(Done done) {
    for (DWORD started = GetTickCount(); !done();) {
        if (GetTickCount() - started > 60000) return false;
        PumpMessages();
    }
    return true;
}

// Little-endian building blocks of expected bytes.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& U8(uint8_t v) { bytes.push_back(v); return *this; }
    ByteWriter& I16(int16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)); }
    ByteWriter& U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); return *this; }
    ByteWriter& Raw(const void* p, size_t n) { auto* b = static_cast<const uint8_t*>(p); bytes.insert(bytes.end(), b, b + n); return *this; }
    ByteWriter& Append(const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); return *this; }
    // A string item: length with terminator, kind, bytes and terminator.
    ByteWriter& Str(const char* text, int16_t kind) {
        size_t n = strlen(text) + 1;
        return I16(static_cast<int16_t>(n)).I16(kind).Raw(text, n);
    }
};
