#include <vector>
#include "FuzzClasses.h"
#include "FuzzTargets.h"
#include "MemoryStream.h"
#include "kv/CompDesc.h"
#include "kv/ProjectStorage.h"
#include "kv/Stream.h"

namespace fuzz {
namespace {
// Every class answers the description classes' record flags this way: 0x20 the
// children only, 0x40 what a form file keeps, all bits everything.
constexpr uint32_t RecordFlags[] = {0xFFFFFFFF, 0x20, 0x40, ~0x20u};
constexpr const char* RecordClasses[] = {"CompDesc", "Attribute", "Method", "Event", "Parameter"};

std::vector<uint8_t> Contents(Stream* stream) {
    uint32_t length = 0;
    stream->GetLength(&length);
    return std::vector<uint8_t>(stream->Data(), stream->Data() + length);
}

// A component saved into a fresh stream: its bytes.
std::vector<uint8_t> Saved(KvComponent* component, uint32_t flags) {
    Stream* stream = Make<Stream>("Stream");
    FuzzCheck(stream);
    FuzzCheck(component->Save(stream, flags) == KvOk);
    std::vector<uint8_t> bytes = Contents(stream);
    stream->Release();
    return bytes;
}

// Loads the bytes into a new object of the class; null when the record is refused.
KvComponent* Loaded(const char* className, const uint8_t* data, size_t size, uint32_t flags) {
    auto* component = Make<KvComponent>(className);
    Stream* stream = Make<Stream>("Stream");
    FuzzCheck(component && stream);
    uint32_t moved = 0;
    if (size) stream->Write(data, static_cast<uint32_t>(size), &moved);
    KvStatus status = component->Load(stream, flags);
    stream->Release();
    if (status == KvOk) return component;
    component->Release();
    return nullptr;
}

}  // namespace

// The first byte picks the class and the flags; the rest is the record.
int Description(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* className = RecordClasses[data[0] % 5];
    uint32_t flags = RecordFlags[(data[0] / 5) % 4];
    KvComponent* first = Loaded(className, data + 1, size - 1, flags);
    if (!first) return 0;
    // What was read is written, and what is written reads back to the same bytes.
    std::vector<uint8_t> once = Saved(first, flags);
    first->Release();
    KvComponent* again = Loaded(className, once.data(), once.size(), flags);
    FuzzCheck(again);
    FuzzCheck(Saved(again, flags) == once);
    again->Release();
    return 0;
}

// A .kvd image as a container hands it over. One the storage opens is saved as an
// image again, and that image opens too.
int Kvd(const uint8_t* data, size_t size) {
    auto* storage = Make<ProjectStorage>("DepStorage");
    FuzzCheck(storage);
    MemoryStream input(std::vector<uint8_t>(data, data + size));
    ProjectStorageSource source{ProjectStorageSource::KindStream, &input};
    CompDesc* root = nullptr;
    if (storage->LoadFromSource(&source, &root) != KvOk) {
        FuzzCheck(!root);
        storage->Release();
        return 0;
    }
    MemoryStream output;
    ProjectStorageSource target{ProjectStorageSource::KindStream, &output};
    KvStatus saved = storage->SaveToSource(&target, root);
    root->Release();
    storage->Release();
    FuzzCheck(saved == KvOk);
    auto* reader = Make<ProjectStorage>("DepStorage");
    MemoryStream written(output.Bytes());
    ProjectStorageSource again{ProjectStorageSource::KindStream, &written};
    CompDesc* reread = nullptr;
    FuzzCheck(reader->LoadFromSource(&again, &reread) == KvOk && reread);
    reread->Release();
    reader->Release();
    return 0;
}
}  // namespace fuzz
