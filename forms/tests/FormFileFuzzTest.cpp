// Short fuzz runs of the form-file readers: mutants of a rich form saved as a flat file,
// and compound documents one of whose streams is a mutant, are loaded into a form. Each
// loads or is refused as a damaged file (the form left with its form object alone);
// none crashes, hangs or leaves the engine's memory behind. `make fuzz` runs them longer.
#include <objbase.h>
#include <string>
#include <vector>
#include "FormFileFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
}

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Every stream of a compound document, as the path of storage names that leads to it.
void CollectStreams(IStorage* storage, std::vector<std::wstring>& path, std::vector<std::vector<std::wstring>>* out) {
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return;
    STATSTG stat;
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        path.push_back(stat.pwcsName);
        if (stat.type == STGTY_STREAM) out->push_back(path);
        IStorage* inner = nullptr;
        if (stat.type == STGTY_STORAGE &&
            SUCCEEDED(storage->OpenStorage(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner))) {
            CollectStreams(inner, path, out);
            inner->Release();
        }
        path.pop_back();
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
}

// A copy of the document at `from` written to `to`, with the stream at `path` replaced by
// a mutant of its bytes.
bool WriteMutantDocument(const std::string& from, const std::string& to, const std::vector<std::wstring>& path,
                         Mutator& mutator) {
    IStorage* source = nullptr;
    IStorage* root = nullptr;
    bool ok = SUCCEEDED(StgOpenStorage(Wide(from).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &source)) &&
              SUCCEEDED(StgCreateDocfile(Wide(to).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root)) &&
              SUCCEEDED(source->CopyTo(0, nullptr, nullptr, root));
    std::vector<IStorage*> opened;
    IStorage* at = root;
    for (size_t i = 0; ok && i + 1 < path.size(); ++i) {
        IStorage* inner = nullptr;
        ok = SUCCEEDED(at->OpenStorage(path[i].c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner));
        if (ok) opened.push_back(at = inner);
    }
    IStream* stream = nullptr;
    ok = ok && SUCCEEDED(at->OpenStream(path.back().c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream));
    if (ok) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        ULONG read = 0;
        while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) bytes.insert(bytes.end(), buffer, buffer + read);
        std::vector<uint8_t> mutant = mutator.Mutate(bytes);
        LARGE_INTEGER origin{};
        ULARGE_INTEGER size{};
        size.QuadPart = mutant.size();
        ULONG written = 0;
        ok = SUCCEEDED(stream->Seek(origin, STREAM_SEEK_SET, nullptr)) && SUCCEEDED(stream->SetSize(size)) &&
             (mutant.empty() || (SUCCEEDED(stream->Write(mutant.data(), ULONG(mutant.size()), &written)) &&
                                 written == mutant.size()));
        stream->Release();
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Release();
    if (root) root->Release();
    if (source) source->Release();
    return ok;
}

class FormFileFuzz : public FormFileFixture {
protected:
    // Loads `rounds` mutants that writeMutant() puts at `path` into one form: each
    // loads, or is refused and leaves the form as it was (a file refused before its
    // objects) or holding its form object alone. Both outcomes must occur.
    template <class WriteMutant> void LoadMutants(const std::string& path, int rounds, WriteMutant writeMutant) {
        UINT target = NewForm();
        int loaded = 0, refused = 0;
        for (int round = 0; round < rounds; ++round) {
            ASSERT_TRUE(writeMutant()) << "round " << round;
            int before = Record(target)->objectCount;
            int result = Load(target, path);
            ASSERT_TRUE(result == TRE_OK || result == TRE_LOADFAILED) << "round " << round << ": " << result;
            int after = Record(target)->objectCount;
            if (result == TRE_LOADFAILED) {
                ASSERT_TRUE(after == 1 || after == before) << "round " << round << ": " << after << " objects";
            }
            (result == TRE_OK ? loaded : refused)++;
        }
        EXPECT_GT(loaded, 0);
        EXPECT_GT(refused, 0);
    }
};

TEST_F(FormFileFuzz, MutatedFlatFilesLoadOrAreRefused) {
    UINT form = RichForm();
    std::string withCode = TempPath("kv_fuzz_seed1.frm"), scriptsOnly = TempPath("kv_fuzz_seed2.frm");
    std::string mutantPath = TempPath("kv_fuzz_flat.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), withCode.c_str(), 3), 0);
    ASSERT_EQ(IDSGNSaveToFile(Record(form), scriptsOnly.c_str(), 1), 0);
    const std::vector<Bytes> seeds = {ReadAll(withCode.c_str()), ReadAll(scriptsOnly.c_str())};
    Mutator mutator(0xF0A3);
    LoadMutants(mutantPath, FuzzRounds(150), [&] {
        WriteAll(mutantPath, mutator.Mutate(seeds[mutator.Below(seeds.size())]));
        return true;
    });
    for (const std::string& path : {withCode, scriptsOnly, mutantPath}) DeleteFileA(path.c_str());
}

TEST_F(FormFileFuzz, CompoundDocumentsWithAMutatedStreamLoadOrAreRefused) {
    UINT form = RichForm();
    std::string seed = TempPath("kv_fuzz_seed.doc"), mutantPath = TempPath("kv_fuzz_mutant.doc");
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), seed.c_str()), 0);
    std::vector<std::vector<std::wstring>> streams;
    {
        IStorage* root = nullptr;
        ASSERT_TRUE(SUCCEEDED(StgOpenStorage(Wide(seed).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root)));
        std::vector<std::wstring> path;
        CollectStreams(root, path, &streams);
        root->Release();
    }
    ASSERT_GE(streams.size(), 8u) << "version, class info and the parts of four objects";
    Mutator mutator(0xD0CF);
    LoadMutants(mutantPath, FuzzRounds(60), [&] {
        return WriteMutantDocument(seed, mutantPath, streams[mutator.Below(streams.size())], mutator);
    });
    DeleteFileA(seed.c_str());
    DeleteFileA(mutantPath.c_str());
}

}  // namespace
