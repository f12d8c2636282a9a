/*
 * Checks the base behaviour of components: reference counts, names and user data, events, flags,
 * saving and cloning. Plain adds nothing of its own, so what is seen comes from its base classes,
 * while Sink sits at the far end of a connection and both records and steers events. Objects from
 * NewPlain have a factory, which Clone needs, and are ended by Release.
 */
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/Stream.h"

namespace {
class Plain : public KvComponent {};
KvSimpleFactory<Plain> plainFactory("Plain");

// An event sink that records calls and answers as told.
class Sink : public KvComponent {
public:
    KvStatus status = 0;
    bool refuse = false;
    std::vector<int16_t> cookies;
    std::function<void()> during;
    // The cookie given to Connect arrives as member, and is recorded before during runs, so a call
    // that changes the connections still counts. With refuse set, the pointer behind result is
    // nulled, which vetoes the event even when status is 0.
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList*, void* result) override {
        cookies.push_back(member);
        EXPECT_EQ(kind, 0);
        if (refuse) *static_cast<void**>(result) = nullptr;
        if (during) during();
        return status;
    }
};

Plain* NewPlain() {
    KvObject* object = nullptr;
    EXPECT_EQ(plainFactory.CreateInstance(nullptr, &object), 0);
    return static_cast<Plain*>(object);
}

std::vector<uint8_t> Bytes(Stream& s) {
    uint32_t n = 0;
    s.GetLength(&n);
    return std::vector<uint8_t>(s.Data(), s.Data() + n);
}
}

TEST(KvObject, FactoryGivesOneReferenceAndLastReleaseTellsInstanceManager) {
    FakeCache cache;
    // The stack owns both fakes; this extra reference keeps the releases made by the code under
    // test from bringing the count to 0.
    cache.AddRef();
    FakeInstanceManager manager;
    manager.AddRef();
    cache.shared[ServiceInstanceManager] = &manager;
    plainFactory.SetService(ServiceCache, &cache);

    Plain* object = NewPlain();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->GetFactory(), &plainFactory);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_TRUE(manager.unregistered.empty());
    EXPECT_EQ(object->Release(), 0);
    ASSERT_EQ(manager.unregistered.size(), 1u);
    EXPECT_EQ(manager.unregistered[0], object);
    EXPECT_EQ(manager.GetRefCount(), 1);        // the lookup's reference went back
    EXPECT_EQ(cache.GetRefCount(), 1);
    // plainFactory outlives this test and the cache does not, so the service is taken out before
    // the cache goes.
    plainFactory.SetService(ServiceCache, nullptr);
}

TEST(KvObject, NamesEntriesAndUserData) {
    Plain p;
    const char* text = nullptr;
    EXPECT_EQ(p.GetName(&text, 7), -1);
    p.SetName("first", 7);
    p.SetName("second", 7);
    ASSERT_EQ(p.GetName(&text, 7), 0);
    EXPECT_STREQ(text, "second");
    int32_t data = 42;
    EXPECT_EQ(p.GetUserData(&data), -1);
    EXPECT_EQ(data, 42);                        // nothing written for 0
    p.SetUserData(5);
    EXPECT_EQ(p.GetUserData(&data), 0);
    EXPECT_EQ(data, 5);
    int16_t result = 9;
    p.KvObject::SetName("Name", 0);
    // 0 means equal, with case ignored; entry 1 has no name, so the next comparison gives 1.
    p.CompareName("NAME", &result, 0);
    EXPECT_EQ(result, 0);
    p.CompareName("NAME", &result, 1);
    EXPECT_EQ(result, 1);
}

TEST(KvComponent, RenameEventAndVeto) {
    Plain p;
    p.SetName("Old", 0);
    Sink sink;
    p.Connect(EventNameChanging, &sink, 3);
    EXPECT_EQ(p.SetName("Old", 0), 0);          // same text: nothing fired
    EXPECT_TRUE(sink.cookies.empty());
    EXPECT_EQ(p.SetName("OLD", 0), 0);          // only case differs: no event
    EXPECT_TRUE(sink.cookies.empty());
    const char* name = nullptr;
    p.GetName(&name, 0);
    EXPECT_STREQ(name, "OLD");

    // Refused through the null result although Invoke returns 0: SetName answers -1 and the old
    // name stays.
    sink.refuse = true;
    EXPECT_EQ(p.SetName("New", 0), -1);
    p.GetName(&name, 0);
    EXPECT_STREQ(name, "OLD");
    EXPECT_EQ(sink.cookies, std::vector<int16_t>{3});

    sink.refuse = false;
    sink.status = 4;                            // a non-zero status vetoes too
    EXPECT_EQ(p.SetName("Other", 2), 4);        // alternate names fire as well
    EXPECT_EQ(p.GetName(&name, 2), -1);

    sink.status = 0;
    EXPECT_EQ(p.SetName("New", 0), 0);
    p.GetName(&name, 0);
    EXPECT_STREQ(name, "New");
}

TEST(KvComponent, FireEventWalksBackwardsAndSurvivesDisconnect) {
    Plain p;
    EXPECT_EQ(p.FireEvent(1, nullptr), -1);     // no connections at all
    Sink s1, s2, s3;
    p.Connect(1, &s1, 10);
    p.Connect(1, &s1, 99);                      // duplicate: kept once, cookie unchanged
    p.Connect(2, &s2, 20);
    p.Connect(1, &s3, 30);
    EXPECT_EQ(p.ConnectionCount(), 3);
    EXPECT_EQ(p.FireEvent(5, nullptr), 0);      // nobody listens
    // The list is s1, s2, s3 and is walked from its end. s3 comes first and removes itself and s2
    // during its own call, yet s1 must still be reached, so FireEvent returns the 7 of s1 and one
    // connection is left.
    s3.during = [&] { p.Disconnect(1, &s3, 0); p.Disconnect(2, &s2, 0); };
    s1.status = 7;
    EXPECT_EQ(p.FireEvent(1, nullptr), 7);      // status of the last sink called
    EXPECT_EQ(s3.cookies, std::vector<int16_t>{30});
    EXPECT_EQ(s1.cookies, std::vector<int16_t>{10});
    EXPECT_TRUE(s2.cookies.empty());
    EXPECT_EQ(p.ConnectionCount(), 1);
}

TEST(KvComponent, FlagRules) {
    Plain grand, parent, child;
    grand.AddRef(); parent.AddRef(); child.AddRef();   // the stack owns them
    parent.SetOwner(&grand);
    child.SetOwner(&parent);
    EXPECT_EQ(child.SetOwner(nullptr), -1);
    // 0x200 and 0x400 belong to one group under the mask 0xE00: setting 0x400 clears 0x200, and
    // clearing the one that is set is refused.
    child.SetFlag(0x200, 1);
    child.SetFlag(0x400, 1);
    EXPECT_EQ(child.Flags() & 0xE00, 0x400u);
    EXPECT_EQ(child.SetFlag(0x400, 0), -1);
    EXPECT_EQ(child.Flags() & 0xE00, 0x400u);
    child.SetFlag(FlagModified, 2);             // not exactly 1: no propagation
    EXPECT_EQ(parent.Flags() & FlagModified, 0u);
    child.SetFlag(FlagModified, 1);
    EXPECT_TRUE(parent.Flags() & FlagModified);
    EXPECT_TRUE(grand.Flags() & FlagModified);
    int16_t set = 0;
    // One bit of the mask is enough: only 0x1 of 0x3 was set here.
    child.TestFlag(0x3, &set);
    EXPECT_EQ(set, 1);
    child.SetFlag(FlagModified, 0);
    child.TestFlag(0x1, &set);
    EXPECT_EQ(set, 0);
    KvComponent* owner = nullptr;
    ASSERT_EQ(child.GetOwner(&owner), 0);
    EXPECT_EQ(owner, &parent);
    // GetOwner hands out a reference, which goes back here.
    owner->Release();
    EXPECT_EQ(grand.GetOwner(&owner), -1);
}

TEST(KvComponent, ComponentRecordGoldenBytesAndRoundTrip) {
    Plain p;
    p.SetName("Ab", 0);
    p.SetUserData(0x01020304);
    p.SetName("Zz", 1033);
    p.SetFlag(0x1001, 1);
    Stream s;
    ASSERT_EQ(p.Save(&s, 0), 0);
    // Tag 10 leads the name. Tag 11 leads the user data in four bytes, a 16-bit count of alternate
    // names, then the entry's number in four bytes (1033 is 0x0409, so 09 04 00 00) and its text.
    // Tag 12 leads the flags, 0x1001 as 01 10 00 00.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{
        10, 2, 0, 'A', 'b',
        11, 4, 3, 2, 1, 1, 0, 0x09, 0x04, 0, 0, 2, 0, 'Z', 'z',
        12, 0x01, 0x10, 0, 0}));

    Plain back;
    back.SetName("stale", 5);
    // Saving moved only the write position, so reading starts at the first byte without a seek.
    ASSERT_EQ(back.Load(&s, 0), 0);
    const char* text = nullptr;
    back.GetName(&text, 0);
    EXPECT_STREQ(text, "Ab");
    EXPECT_EQ(back.GetName(&text, 5), -1);      // old entries are replaced
    back.GetName(&text, 1033);
    EXPECT_STREQ(text, "Zz");
    EXPECT_EQ(back.Flags(), 0x1001u);
    int32_t data = 0;
    back.GetUserData(&data);
    EXPECT_EQ(data, 0x01020304);
}

TEST(KvComponent, LoadRefusesWrongTagsAndTruncation) {
    Plain p;
    p.SetName("Ab", 0);
    Stream good;
    p.Save(&good, 0);
    uint32_t length = 0;
    good.GetLength(&length);
    std::vector<uint8_t> bytes(good.Data(), good.Data() + length);
    // Tries every proper prefix, from no bytes to all but the last, so a cut inside a number, a
    // count or a text must be refused alike.
    for (uint32_t cut = 0; cut < length; ++cut) {
        Stream s;
        s.Write(bytes.data(), cut, nullptr);
        Plain q;
        EXPECT_EQ(q.Load(&s, 0), -1) << "cut at " << cut;
    }
    Stream wrong;
    wrong.WriteUChar(9);
    Plain q;
    EXPECT_EQ(q.Load(&wrong, 0), -1);
}

TEST(KvComponent, CloneCopiesIdentityAndMarksModified) {
    Plain* original = NewPlain();
    original->SetName("Orig", 0);
    original->SetName("alt", 3);
    original->SetFlag(0x400, 1);
    original->SetUserValue(77);
    KvComponent* copy = nullptr;
    ASSERT_EQ(original->Clone(&copy), 0);
    const char* text = nullptr;
    copy->GetName(&text, 0);
    EXPECT_STREQ(text, "Orig");
    copy->GetName(&text, 3);
    EXPECT_STREQ(text, "alt");
    // 0x400 comes from the original, and 0x1 is the modified mark that the copy carries.
    EXPECT_EQ(copy->Flags(), 0x401u);
    int32_t data = 0;
    EXPECT_EQ(copy->GetUserData(&data), -1);    // user data 0 stays 0
    int32_t value = 0;
    copy->GetUserValue(&value);
    EXPECT_EQ(value, 0);                        // the user value is not copied
    copy->Release();
    original->Release();
    Plain orphan;
    EXPECT_EQ(orphan.Clone(&copy), -1);         // no factory
}
