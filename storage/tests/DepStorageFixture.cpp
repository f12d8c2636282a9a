/*
 * Builds a small project tree, passes project images to a storage through files or memory, and
 * turns trees and error lists into plain values that tests can compare. Objects that go through
 * Make or Own stay in the fixture's owned list, which releases them in reverse order, so the
 * pointers handed to tests are borrowed. Two trees are compared by bytes: Canonical first levels
 * their state flags, then SaveAll writes the tree to a stream and copies it out. The error list is
 * shared by the whole environment, and reading it here also empties it.
 */
#include "DepStorageFixture.h"
#include <objbase.h>
#include <fstream>
#include <iterator>
#include "kv/Event.h"
#include "kv/TypeDesc.h"

// Binary mode keeps CR LF pairs as they are. A file that cannot be opened gives an empty vector.
Bytes DepStorageTest::ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

KvStatus DepStorageTest::OpenImage(ProjectStorage* storage, const Bytes& bytes, CompDesc** root) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return KvFail;
    ULONG moved = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &moved);
    LARGE_INTEGER start = {};
    // Writing left the position at the end; the load has to start at the first byte.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ProjectStorageSource source{ProjectStorageSource::KindStream, stream};
    KvStatus status = storage->LoadFromSource(&source, root);
    // Tests load members after this returns, so the storage cannot rely on this reference.
    stream->Release();
    return status;
}

void DepStorageTest::WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> DepStorageTest::TakeErrors() {
    auto* list = static_cast<ErrorList*>(errors);
    std::vector<std::string> lines;
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    for (KvStatus status = list->GetFirstError(&code, &message, &source); status == KvOk;
         status = list->GetNextError(&code, &message, &source)) {
        char* text = nullptr;
        // The text is copied before its message is released. An entry without text becomes just
        // its code, a colon and a space.
        lines.push_back(std::to_string(code) + ": " + (message && message->GetText(&text) == KvOk && text ? text : ""));
        if (message) message->Release();
        if (source) source->Release();
        // The next entry may lack a message or source; cleared pointers keep it from using the
        // ones just released.
        message = source = nullptr;
    }
    list->Clear();
    return lines;
}

// Takes the whole list, so the earlier entries are gone too.
std::string DepStorageTest::TakeLastError() {
    std::vector<std::string> lines = TakeErrors();
    return lines.empty() ? "" : lines.back();
}

// The same size gives the same content every time, so a second call can serve as the expected tree
// of a round trip.
CompDesc* DepStorageTest::BuildProject(uint32_t embeddedBytes) {
    auto* root = Make<CompDesc>("CompDesc", "Demo");
    root->SetClassText("Project");
    root->SetComment("a demonstration", 7);
    auto* longName = Make<Attribute>("Attribute", "Long Name");
    longName->SetType(KvTypeString);
    longName->SetValue("Demonstration project");
    root->AddAttribute(longName);
    auto* forms = Make<CompDesc>("CompDesc", "Forms");
    auto* modules = Make<CompDesc>("CompDesc", "Modules");
    root->AddComponent(forms);
    root->AddComponent(modules);

    auto* form1 = Make<CompDesc>("CompDesc", "Form1");
    form1->SetClassText("Form");
    form1->SetModuleText("Sub Button1_Click()\r\nEnd Sub\r\n");
    auto* caption = Make<Attribute>("Attribute", "Caption");
    caption->SetType(KvTypeString);
    caption->SetValue("Hello");
    form1->AddAttribute(caption);
    auto* width = Make<Attribute>("Attribute", "Width");
    width->SetType(KvTypeDouble);
    double w = 320.5;
    width->SetValue(&w);
    form1->AddAttribute(width);
    auto* show = Make<Method>("Method", "Show");
    auto* modal = Make<Parameter>("Parameter", "Modal");
    int16_t one = 1;
    modal->SetDefaultValue(&one);
    show->AddParameter(modal);
    form1->AddMethod(show);
    auto* closed = Make<Event>("Event", "Closed");
    closed->AddParameter(Make<Parameter>("Parameter", "Cancel"));
    form1->AddEvent(closed);
    for (const char* control : {"Button1", "Label1"}) {
        auto* child = Make<CompDesc>("CompDesc", control);
        child->SetClassText("Control");
        form1->AddComponent(child);
    }
    // A separate object that only shares its name with the Module1 put into Modules below.
    auto* relation = Make<CompDesc>("CompDesc", "Module1");
    relation->SetClassText("Module");
    form1->AddRelation(relation);
    form1->AddLink(Make<CompDesc>("CompDesc", "Form2"));
    Stream* data = nullptr;
    form1->GetStream(&data);
    Bytes embedded(embeddedBytes);
    // Byte i is i * i / 8 cut to eight bits: 3 gives 1, 10 gives 12, and 50 gives 312 - 256 = 56.
    for (uint32_t i = 0; i < embeddedBytes; ++i) embedded[i] = static_cast<uint8_t>((i * i) >> 3);
    uint32_t moved = 0;
    if (embeddedBytes) data->Write(embedded.data(), embeddedBytes, &moved);   // one write: the stream grows once
    data->Release();
    forms->AddComponent(form1);

    auto* form2 = Make<CompDesc>("CompDesc", "Form2");
    form2->SetClassText("Form");
    forms->AddComponent(form2);
    auto* module1 = Make<CompDesc>("CompDesc", "Module1");
    module1->SetClassText("Module");
    module1->SetModuleText("Global Counter As Integer\r\n");
    module1->SetComment("shared code", 3);
    modules->AddComponent(module1);
    return root;
}

// The lookup hands out a reference, which the fixture keeps: callers do not release the result.
// Null means there is no such group.
CompDesc* DepStorageTest::Group(CompDesc* root, const char* name) {
    KvComponent* group = nullptr;
    if (root->GetComponentByName(name, &group, 0) != KvOk) return nullptr;
    return static_cast<CompDesc*>(Own(group));
}

CompDesc* DepStorageTest::Member(CompDesc* root, const char* group, const char* name) {
    CompDesc* owner = Group(root, group);
    KvComponent* member = nullptr;
    if (!owner || owner->GetComponentByName(name, &member, 0) != KvOk) return nullptr;
    return static_cast<CompDesc*>(Own(member));
}

namespace {
void MarkAsRead(KvComponent* component) {
    component->SetFlag(FlagModified | FlagNewDescription, 0);
    component->SetFlag(FlagLoaded, 1);
}
}

// Changes the tree it is given: even an unread member is marked loaded, so load the members first.
// Only root, groups and members are marked, not the controls inside a form.
Bytes DepStorageTest::Canonical(CompDesc* root) {
    MarkAsRead(root);
    for (int16_t g = 0; g < CountOf(root, &CompDesc::GetComponentCount); ++g) {
        KvComponent* group = nullptr;
        root->GetComponent(g, &group, 0);
        Own(group);
        MarkAsRead(group);
        auto* description = static_cast<CompDesc*>(group);
        for (int16_t m = 0; m < CountOf(description, &CompDesc::GetComponentCount); ++m) {
            KvComponent* member = nullptr;
            description->GetComponent(m, &member, 0);
            MarkAsRead(Own(member));
        }
    }
    return SaveAll(root);
}

Bytes DepStorageTest::SaveAll(KvComponent* component) {
    auto* stream = Make<Stream>("Stream");
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(component->Save(stream, 0xFFFFFFFF), KvOk);
    uint32_t length = 0;
    stream->GetLength(&length);
    return Bytes(stream->Data(), stream->Data() + length);
}

bool DepStorageTest::IsLoaded(KvComponent* component) {
    int16_t loaded = 0;
    component->TestFlag(FlagLoaded, &loaded);
    return loaded != 0;
}

int16_t DepStorageTest::CountOf(CompDesc* description, KvStatus (CompDesc::*count)(int16_t*)) {
    int16_t n = 0;
    (description->*count)(&n);
    return n;
}
