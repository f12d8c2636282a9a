// Writes the seeds of the description, .kvd, Marshaller and stream targets from a small
// project, a few calls and stream images built, saved and written by the project's own
// classes: `native_seeds FOLDER` fills FOLDER/description, FOLDER/kvd, FOLDER/marshal
// and FOLDER/streams (fuzz/corpus in the tree).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "FuzzClasses.h"
#include "MemoryStream.h"
#include "StorageStream.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Event.h"
#include "kv/InvokeCmp.h"
#include "kv/KvPtrList.h"
#include "kv/KvValue.h"
#include "kv/Marshaller.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectStorage.h"
#include "kv/Stream.h"
#include "kv/TypeDesc.h"

namespace {
using fuzz::Make;
// Builds sample objects, has the project's classes serialize them, and stores each result as one
// seed file. The description, marshal and stream seeds begin with selector bytes put before the
// serialized data, while the .kvd seeds are the bare image. main makes one form, writes records of
// it and of its first attribute, method and event, then places the same form in a project for the
// .kvd seed. Opening a file for output creates no folders, so the four target folders must exist
// before the run.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FuzzCheck(out.good());
}

// The description target's input: the byte that picks class and flags, then the record.
void WriteRecord(const std::string& path, int classIndex, int flagsIndex, KvComponent* component, uint32_t flags) {
    auto* stream = Make<Stream>("Stream");
    FuzzCheck(component->Save(stream, flags) == KvOk);
    uint32_t length = 0;
    stream->GetLength(&length);
    // One byte carries both indexes: class 0 with flags 2 gives 10, and class 3 with flags 0 gives
    // 3. The class index must stay below 5, or two pairs would share a byte.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(flagsIndex * 5 + classIndex)};
    bytes.insert(bytes.end(), stream->Data(), stream->Data() + length);
    // Data() points into the stream, so the bytes are copied before this reference is given up.
    stream->Release();
    Write(path, bytes);
}

// The form gets at least one child of each kind that main later fetches by index 0. Removing the
// only method or event here would leave main without a component to write for that seed.
CompDesc* Form(const char* name) {
    auto* form = Make<CompDesc>("CompDesc", name);
    form->SetClassText("Form");
    form->SetModuleText("Sub Button1_Click()\r\n    MsgBox \"Hello\"\r\nEnd Sub\r\n");
    form->SetComment("the start form", 7);
    auto* caption = Make<Attribute>("Attribute", "Caption");
    caption->SetType(KvTypeString);
    // A text is passed as the pointer itself, while the double below is passed by address. The
    // argument has to fit the type set just before.
    caption->SetValue("Hello");
    form->AddAttribute(caption);
    auto* width = Make<Attribute>("Attribute", "Width");
    width->SetType(KvTypeDouble);
    double w = 320.5;
    width->SetValue(&w);
    form->AddAttribute(width);
    auto* show = Make<Method>("Method", "Show");
    auto* modal = Make<Parameter>("Parameter", "Modal");
    int16_t one = 1;
    modal->SetDefaultValue(&one);
    show->AddParameter(modal);
    form->AddMethod(show);
    auto* closed = Make<Event>("Event", "Closed");
    closed->AddParameter(Make<Parameter>("Parameter", "Cancel"));
    form->AddEvent(closed);
    auto* button = Make<CompDesc>("CompDesc", "Button1");
    button->SetClassText("Control");
    form->AddComponent(button);
    form->AddLink(Make<CompDesc>("CompDesc", "Form2"));
    Stream* data = nullptr;
    form->GetStream(&data);
    uint8_t embedded[48];
    // The product is formed before the shift and the cast keeps the low byte: 10 gives 100 >> 2 =
    // 25, and 47 gives 552, stored as 40. The pattern is fixed, so each run embeds the same bytes.
    for (int i = 0; i < 48; ++i) embedded[i] = static_cast<uint8_t>(i * i >> 2);
    uint32_t moved = 0;
    data->Write(embedded, sizeof embedded, &moved);
    data->Release();
    return form;
}

// Leaves the stream unreleased and takes its bytes through Data(), not through a read call, so the
// Add request can still be unmarshalled after its seed is written.
std::vector<uint8_t> Contents(uint8_t first, Stream* stream) {
    uint32_t length = 0;
    stream->GetLength(&length);
    std::vector<uint8_t> bytes{first};
    bytes.insert(bytes.end(), stream->Data(), stream->Data() + length);
    return bytes;
}

// The Marshaller target's input: 0 and a request a client wrote, or 1 and the reply a
// server wrote to the client's Add(5, 10).
void WriteMessages(const std::string& folder) {
    auto* client = Make<Marshaller>("Marshaller");
    auto* queue = new KvComponent();
    queue->AddRef();
    // The queue is in the shared table only while the server's Marshaller is made. The client's
    // was made before, so the order of these steps is what sets the two apart.
    fuzz::Classes().shared[ServiceRequestQueue] = queue;
    auto* server = Make<Marshaller>("Marshaller");
    fuzz::Classes().shared.erase(ServiceRequestQueue);
    auto Call = [](int32_t kind, int16_t member, int32_t componentId) {
        auto* call = Make<InvokeCmp>("InvokeCmp");
        call->SetKind(kind);
        call->SetMember(member);
        call->SetComponentId(componentId);
        return call;
    };
    // Each request is written by the client side against the same Calc description. The caller
    // gets the stream and its reference.
    auto Request = [&](InvokeCmp* call) {
        auto* stream = Make<Stream>("Stream");
        FuzzCheck(client->MarshalInvoke(call, stream, fuzz::CalcDescription()) == KvOk);
        return stream;
    };
    int16_t a = 5;
    int32_t b = 10;
    double sum = 0;
    KvPtrList scalars(10);
    // The list takes addresses, so a and b must stay alive until the request is marshalled. The
    // same goes for sum, the place for the result.
    scalars.Add(&a);
    scalars.Add(&b);
    InvokeCmp* add = Call(0, 0, 3);
    add->SetArgumentList(&scalars);
    add->SetResultObject(&sum);
    Stream* addRequest = Request(add);
    Write(folder + "/seed-request-add", Contents(0, addRequest));
    InvokeCmp* swap = Call(0, 2, 3);
    // Here the argument and the result are components, where Add had scalars.
    swap->InsertArgumentObject(0, Make<CompDesc>("CompDesc", "Item"));
    swap->SetResultObject(Make<CompDesc>("CompDesc"));
    Write(folder + "/seed-request-swap", Contents(0, Request(swap)));
    InvokeCmp* create = Call(3, 0, 0);
    KvPtrList names(10);
    auto* path = Make<KvStringBase>("String");
    path->SetText("C:\\p.kvd");
    auto* component = Make<KvStringBase>("String");
    component->SetText("Calc");
    names.Add(path);
    names.Add(component);
    // This slot holds the number 1 itself in place of an address, so it must not be followed as a
    // pointer. The null after it keeps its place in the list, which makes Link the fifth argument.
    names.Add(reinterpret_cast<void*>(static_cast<uintptr_t>(1)));
    names.Add(nullptr);
    names.Add(Make<CompDesc>("CompDesc", "Link"));
    create->SetArgumentList(&names);
    Write(folder + "/seed-request-create", Contents(0, Request(create)));
    InvokeCmp* set = Call(2, 1, 3);
    KvPtrList title(10);
    auto* text = Make<KvStringBase>("String");
    text->SetText("Title text");
    title.Add(text);
    set->SetArgumentList(&title);
    Write(folder + "/seed-request-set-title", Contents(0, Request(set)));
    int32_t count = 0;
    // No argument list is set; the call only names where the result goes.
    InvokeCmp* get = Call(1, 0, 3);
    get->SetResultObject(&count);
    Write(folder + "/seed-request-get-count", Contents(0, Request(get)));
    // The server reads the Add request and answers 15.5.
    InvokeCmp* served = Call(8, 0, 0);
    // Fills the call from the very stream written as the Add seed. This has to come before the
    // result is set and the reply marshalled, since the reply belongs to the call that was read.
    FuzzCheck(server->UnmarshalInvoke(served, addRequest) == KvOk);
    double answer = 15.5;
    served->SetResult(&answer, KvTypeDouble);
    auto* reply = Make<Stream>("Stream");
    FuzzCheck(server->MarshalInvoke(served, reply, fuzz::CalcDescription()) == KvOk);
    Write(folder + "/seed-reply-add", Contents(1, reply));
}

// The stream target's input: class, start, text capacity, the 24 operations (each kind
// in turn, then again with other arguments), and an image the stream writer wrote.
void WriteStreamImages(const std::string& folder) {
    // Both rounds write the same values in the same order, first through a plain Stream, then
    // through a StorageStream. The first byte of the seed tells which.
    for (int storage = 0; storage < 2; ++storage) {
        Stream* writer = storage ? new StorageStream() : new Stream();
        writer->AddRef();
        writer->WriteString("Caption");
        writer->WriteULong(0xFF0105FF);
        writer->WriteShort(3);
        writer->WriteString("a somewhat longer text of a description");
        writer->WriteDouble(320.5);
        writer->WriteUChar(0xF8);
        std::vector<uint8_t> bytes{static_cast<uint8_t>(storage), 0, 39};
        // Steps 0 to 11 give bytes 0 to 11, and steps 12 to 23 give 48 to 59. As 48 is a multiple
        // of 12, the remainder by 12 is still the kind, while the byte itself differs. With the
        // three bytes before them, the image starts at offset 27.
        for (int step = 0; step < 24; ++step) bytes.push_back(static_cast<uint8_t>(step % 12 + (step / 12) * 0x30));
        uint32_t length = 0;
        writer->GetLength(&length);
        bytes.insert(bytes.end(), writer->Data(), writer->Data() + length);
        writer->Release();
        Write(folder + (storage ? "/seed-storage-stream" : "/seed-stream"), bytes);
    }
}

std::vector<uint8_t> Image(CompDesc* root) {
    auto* storage = Make<ProjectStorage>("DepStorage");
    fuzz::MemoryStream out;
    // The target holds the address of out, so out must live until the save is done.
    ProjectStorageSource target{ProjectStorageSource::KindStream, &out};
    FuzzCheck(storage->SaveToSource(&target, root) == KvOk);
    storage->Release();
    return out.Bytes();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: native_seeds CORPUS-FOLDER\n");
        return 2;
    }
    const std::string corpus = argv[1];
    CompDesc* form = Form("Form1");
    KvComponent* attribute = nullptr;
    KvComponent* method = nullptr;
    KvComponent* event = nullptr;
    form->GetAttribute(0, &attribute, 0);
    form->GetMethod(0, &method, 0);
    form->GetEvent(0, &event, 0);
    // The second number is the flags index that goes into the seed's first byte, the last is the
    // mask given to Save. Nothing ties them together, so change them as a pair: 0 with 0xFFFFFFFF,
    // 1 with 0x20, 2 with 0x40.
    WriteRecord(corpus + "/description/seed-form", 0, 0, form, 0xFFFFFFFF);
    WriteRecord(corpus + "/description/seed-form-children", 0, 1, form, 0x20);
    WriteRecord(corpus + "/description/seed-form-file", 0, 2, form, 0x40);
    WriteRecord(corpus + "/description/seed-attribute", 1, 0, attribute, 0xFFFFFFFF);
    WriteRecord(corpus + "/description/seed-method", 2, 0, method, 0xFFFFFFFF);
    WriteRecord(corpus + "/description/seed-event", 3, 0, event, 0xFFFFFFFF);

    auto* root = Make<CompDesc>("CompDesc", "Demo");
    root->SetClassText("Project");
    auto* forms = Make<CompDesc>("CompDesc", "Forms");
    auto* modules = Make<CompDesc>("CompDesc", "Modules");
    root->AddComponent(forms);
    root->AddComponent(modules);
    // The form joins the project only after its own records are written, so those were saved from
    // a form that stood alone.
    forms->AddComponent(form);
    auto* module = Make<CompDesc>("CompDesc", "Module1");
    module->SetClassText("Module");
    module->SetModuleText("Global Counter As Integer\r\n");
    modules->AddComponent(module);
    Write(corpus + "/kvd/seed-project", Image(root));
    // A project root with no children, to go with the filled one above.
    auto* empty = Make<CompDesc>("CompDesc", "Empty");
    empty->SetClassText("Project");
    Write(corpus + "/kvd/seed-empty-project", Image(empty));
    WriteMessages(corpus + "/marshal");
    WriteStreamImages(corpus + "/streams");
    std::printf("seeds written under %s\n", corpus.c_str());
    return 0;
}
