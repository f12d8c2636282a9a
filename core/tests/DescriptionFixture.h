// KVCORE's description classes served through the stand-in environment, with helpers
// to build expected bytes and to feed bytes back.
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "CoreLibraryFixture.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Event.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Stream.h"

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }
// The parts one after the other.
template <class... Parts> Bytes Cat(const Parts&... parts) {
    Bytes all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}
// Low byte first, whatever the sign: Short(500) gives F4 01 and Short(-1) gives FF FF.
inline Bytes Short(int16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes Long(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// A 16-bit length, then the characters without a terminator: Text("Hi") is 02 00 48 69.
inline Bytes Text(const std::string& s) { Bytes b = Short(static_cast<int16_t>(s.size())); b.insert(b.end(), s.begin(), s.end()); return b; }
// The component record of a component without user data or alternate names.
inline Bytes Record(const std::string& name, uint32_t flags) {
    // These three tags are decimal, unlike the hexadecimal section tags elsewhere: Record("P", 0)
    // starts 0A 01 00 50 0B and is 16 bytes long.
    return Cat(B({10}), Text(name), B({11}), Long(0), Short(0), B({12}), Long(flags));
}
// 0xFF and a comment.
inline Bytes End(uint32_t id = 0, const std::string& comment = "") { return Cat(B({0xFF}), Long(id), Text(comment)); }

struct DescriptionTest : ::testing::Test {
    CoreLibrary core;
    std::vector<KvObject*> owned;

    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        // Registers each factory in the cache that Make creates through, so this has to run before
        // a test makes its first object.
        for (const char* name : {"CompDesc", "Attribute", "Method", "Event", "Parameter", "Collection", "Stream"})
            ASSERT_NE(core.Use(name), nullptr) << name;
    }
    void TearDown() override {
        // Newest first, and here rather than in a destructor: the objects' code lives in the
        // library, which `core` lets go of when the fixture is destroyed.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
    }
    // A new object of a class, released by the fixture.
    template <class T> T* Make(const char* className, const char* name = nullptr) {
        KvObject* object = nullptr;
        if (core.cache.CreateComponent(className, &object) != 0 || !object) return nullptr;
        // Recorded before anything else is done with it, so one reference per entry is given back
        // in TearDown. The cast below is unchecked: T has to fit className.
        owned.push_back(object);
        if (name) object->SetName(name, 0);
        return static_cast<T*>(object);
    }
    Bytes Saved(KvComponent* component, uint32_t flags) {
        auto* stream = Make<Stream>("Stream");
        // A failed save is reported without ending the test, and the bytes written so far are
        // still returned.
        EXPECT_EQ(component->Save(stream, flags), 0);
        return Contents(stream);
    }
    static Bytes Contents(Stream* stream) {
        uint32_t length = 0;
        stream->GetLength(&length);
        // Copies straight from the buffer, so the stream's read position neither matters nor
        // moves.
        return Bytes(stream->Data(), stream->Data() + length);
    }
    Stream* StreamOf(const Bytes& bytes) {
        auto* stream = Make<Stream>("Stream");
        uint32_t moved = 0;
        // No bytes means no write: the stream stays empty, which is how the truncation test loads
        // a prefix of length 0.
        if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &moved);
        return stream;
    }
    KvStatus LoadFrom(KvComponent* component, const Bytes& bytes, uint32_t flags) {
        return component->Load(StreamOf(bytes), flags);
    }
};
