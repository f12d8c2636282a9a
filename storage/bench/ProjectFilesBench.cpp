// Project files with many members: builds projects of 100 to 12,000 members and
// times, for .kvp (Storage) and .kvd (DepStorage): building the tree, saving it, opening
// it, reading the first member and reading all members. The checksum covers what the
// members read back hold; a wrong one fails the benchmark. The growth of a .kvd save from
// 1,000 to 6,000 members is printed last (linear growth gives 6), from saves of the two
// projects made in turn, the fastest of each; `project_files_bench.exe kvd` runs only
// those saves (to profile them). Then the growth of .kvp and .kvd opens from 1,000 to
// 12,000 members, likewise (`project_files_bench.exe open kvd` runs only those, and
// `project_files_bench.exe open kvd 12000` only opens of that size, to profile them).
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/ProjectStorage.h"
#include "kv/Stream.h"
#include "kv/TypeDesc.h"

namespace {
class Library {
public:
    explicit Library(const char* file) : module_(LoadLibraryA(file)) {}
    ~Library() { if (module_) FreeLibrary(module_); }
    bool Serve(FakeCache& cache, const char* className) {
        using Entry = KvFactory* (*)(const char*);
        auto entry = module_ ? reinterpret_cast<Entry>(GetProcAddress(module_, "GetDllFactory")) : nullptr;
        KvFactory* factory = entry ? entry(className) : nullptr;
        if (!factory) return false;
        factory->SetService(ServiceCache, &cache);
        if (factory->Initialize() != KvOk) return false;
        std::string key(className);
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        cache.factories[key] = factory;
        return true;
    }

private:
    HMODULE module_;
};

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string MemberName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Member%05d", i);
    return name;
}

uint64_t Mix(uint64_t hash, const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
    return hash;
}

template <class T> T* Create(FakeCache& cache, const char* className, const char* name) {
    KvObject* object = nullptr;
    if (cache.CreateComponent(className, &object) != KvOk || !object) return nullptr;
    if (name) object->SetName(name, 0);
    return static_cast<T*>(object);
}

// What a member holds that the checksum covers: its caption and its embedded bytes.
uint64_t MemberSum(CompDesc* member, uint64_t hash) {
    KvComponent* attribute = nullptr;
    if (member->GetAttribute(0, &attribute, 0) == KvOk && attribute) {
        const void* value = nullptr;
        static_cast<Attribute*>(attribute)->GetValue(&value);
        if (value) hash = Mix(hash, value, std::strlen(static_cast<const char*>(value)));
        attribute->Release();
    }
    Stream* data = nullptr;
    if (member->GetStream(&data) == KvOk && data) {
        uint32_t length = 0;
        data->GetLength(&length);
        hash = Mix(hash, data->Data(), length);
        data->Release();
    }
    return hash;
}

CompDesc* BuildProject(FakeCache& cache, int members, uint64_t& sum) {
    auto* root = Create<CompDesc>(cache, "CompDesc", "Bench");
    auto* forms = Create<CompDesc>(cache, "CompDesc", "Forms");
    root->AddComponent(forms);
    for (int i = 0; i < members; ++i) {
        std::string name = MemberName(i);
        auto* member = Create<CompDesc>(cache, "CompDesc", name.c_str());
        member->SetClassText("Form");
        auto* caption = Create<Attribute>(cache, "Attribute", "Caption");
        caption->SetType(KvTypeString);
        caption->SetValue(("Caption of " + name).c_str());
        member->AddAttribute(caption);
        caption->Release();
        Stream* data = nullptr;
        member->GetStream(&data);
        for (int k = 0; k < 200; ++k) data->WriteUChar(static_cast<uint8_t>(i * 31 + k * k));
        data->Release();
        forms->AddComponent(member);
        sum = MemberSum(member, sum);
        member->Release();
    }
    forms->Release();
    return root;
}

struct Times {
    double save = 0, open = 0, first = 0, all = 0;
};

bool Measure(FakeCache& cache, const char* storageClass, const std::string& path, CompDesc* project, int members,
             uint64_t expected, Times& times) {
    auto* writer = Create<ProjectStorage>(cache, storageClass, nullptr);
    double start = Now();
    bool ok = writer && writer->SaveAs(path.c_str(), project) == KvOk;
    times.save = Now() - start;
    if (writer) writer->Release();
    auto* reader = Create<ProjectStorage>(cache, storageClass, nullptr);
    CompDesc* root = nullptr;
    start = Now();
    ok = ok && reader && reader->Load(path.c_str(), &root) == KvOk && root;
    times.open = Now() - start;
    KvComponent* group = nullptr;
    ok = ok && root->GetComponent(0, &group, 0) == KvOk && group;
    auto* forms = static_cast<CompDesc*>(group);
    uint64_t sum = 14695981039346656037ull;
    for (int i = 0; ok && i < members; ++i) {
        KvComponent* member = nullptr;
        ok = forms->GetComponent(static_cast<int16_t>(i), &member, 0) == KvOk && member;
        start = Now();
        ok = ok && reader->LoadComponent(member) == KvOk;
        double spent = Now() - start;
        if (i == 0) times.first = spent;
        times.all += spent;
        if (ok) sum = MemberSum(static_cast<CompDesc*>(member), sum);
        if (member) member->Release();
    }
    if (group) group->Release();
    if (root) root->Release();
    if (reader) reader->Release();
    DeleteFileA(path.c_str());
    if (ok && sum != expected) {
        std::printf("%s: checksum %016llx, expected %016llx\n", storageClass, static_cast<unsigned long long>(sum),
                    static_cast<unsigned long long>(expected));
        return false;
    }
    return ok;
}
// A .kvd save of the project into path and its time in seconds; negative when it failed.
double TimeKvdSave(FakeCache& cache, const std::string& path, CompDesc* project) {
    auto* writer = Create<ProjectStorage>(cache, "DepStorage", nullptr);
    double start = Now();
    bool ok = writer && writer->SaveAs(path.c_str(), project) == KvOk;
    double seconds = Now() - start;
    if (writer) writer->Release();
    DeleteFileA(path.c_str());
    return ok ? seconds : -1;
}

// Saves of 1,000 and 6,000 members in turn, so that the machine's other work falls on
// both alike: the fastest of kGrowthRounds each, and false when a save fails.
constexpr int kGrowthRounds = 7;
// Opens are short and a fresh process's first one varies more: more rounds for them.
constexpr int kOpenRounds = 11;
bool KvdSaveGrowth(FakeCache& cache, const std::string& folder, double& best1000, double& best6000) {
    uint64_t sum1000 = 0, sum6000 = 0;
    CompDesc* small = BuildProject(cache, 1000, sum1000);
    CompDesc* large = BuildProject(cache, 6000, sum6000);
    std::string path = folder + "project_files_bench_growth.kvd";
    bool ok = true;
    for (int round = 0; ok && round < kGrowthRounds; ++round) {
        double a = TimeKvdSave(cache, path, small);
        double b = TimeKvdSave(cache, path, large);
        ok = a >= 0 && b >= 0;
        if (round == 0 || a < best1000) best1000 = a;
        if (round == 0 || b < best6000) best6000 = b;
    }
    small->Release();
    large->Release();
    return ok;
}

const char* StorageClassOf(const char* format) { return std::string(format) == "kvd" ? "DepStorage" : "Storage"; }

// A project of `members` members saved into path in the given format.
bool SaveProject(FakeCache& cache, const char* format, const std::string& path, int members) {
    uint64_t sum = 0;
    CompDesc* project = BuildProject(cache, members, sum);
    auto* writer = Create<ProjectStorage>(cache, StorageClassOf(format), nullptr);
    bool ok = writer && writer->SaveAs(path.c_str(), project) == KvOk;
    if (writer) writer->Release();
    project->Release();
    return ok;
}

// One open of the saved project, in seconds; negative when it failed.
double TimeOpen(FakeCache& cache, const char* format, const std::string& path) {
    auto* reader = Create<ProjectStorage>(cache, StorageClassOf(format), nullptr);
    CompDesc* root = nullptr;
    double start = Now();
    bool ok = reader && reader->Load(path.c_str(), &root) == KvOk && root;
    double seconds = Now() - start;
    if (root) root->Release();
    if (reader) reader->Release();
    return ok ? seconds : -1;
}

std::string OpenPath(const std::string& folder, int members, const char* format) {
    return folder + "project_files_bench_open" + std::to_string(members) + "." + format;
}

// A child process of this program (`project_files_bench.exe open-once FORMAT WARMUP PATH`)
// opens the warm-up project, releases it, then opens PATH once and prints the seconds that
// open took. The time, or negative when the child failed.
double TimeOpenInFreshProcess(const char* format, const std::string& warmup, const std::string& path) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return -1;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string command = std::string("\"") + self + "\" open-once " + format + " \"" + warmup + "\" \"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    CloseHandle(writeEnd);
    std::string output;
    char buffer[256];
    DWORD moved = 0;
    while (started && ReadFile(readEnd, buffer, sizeof buffer, &moved, nullptr) && moved > 0) output.append(buffer, moved);
    CloseHandle(readEnd);
    if (!started) return -1;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return exitCode == 0 && !output.empty() ? std::atof(output.c_str()) : -1;
}

void PrintOpenGrowth(const char* format, const char* how, const int sizes[4], const double best[4]) {
    std::printf(".%s open, best of %d in turn, %s:", format, kOpenRounds, how);
    for (int k = 0; k < 4; ++k)
        std::printf(" %d members %.3f s (%.2f per member of 1,000's)%s", sizes[k], best[k],
                    best[k] / sizes[k] / (best[0] / sizes[0]), k < 3 ? "," : "\n");
}

// Opens of saved projects of 1,000, 3,000, 6,000 and 12,000 members, one after another in
// each round so that the machine's other work falls on all alike: the fastest of
// kOpenRounds each, printed with its time per member against 1,000 members' (linear
// growth keeps it 1). Two ways: each open as the first of a fresh process (after the open
// of a 10-member project, so the code and the libraries' own state are warm), as a user
// opens a project; and all opens in this process, each tree released at once. Much of an
// open's time is the heap taking fresh pages from the system (a page fault per 4 KB, dear
// in a virtual machine); a released tree's pages go back, and how many an open finds
// still at hand depends on what ran before it, which a fresh process makes alike for
// every size. False when a save or an open fails.
bool OpenGrowth(FakeCache& cache, const std::string& folder, const char* format) {
    const int sizes[] = {1000, 3000, 6000, 12000};
    std::string paths[4];
    std::string warmup = OpenPath(folder, 10, format);
    double fresh[4] = {}, inProcess[4] = {};
    bool ok = SaveProject(cache, format, warmup, 10);
    for (int k = 0; ok && k < 4; ++k) {
        paths[k] = OpenPath(folder, sizes[k], format);
        ok = SaveProject(cache, format, paths[k], sizes[k]);
    }
    // The in-process rounds first: a child that just ended may still be giving its memory
    // back to the system while this process is timed.
    for (int round = 0; ok && round < kOpenRounds; ++round)
        for (int k = 0; ok && k < 4; ++k) {
            double again = TimeOpen(cache, format, paths[k]);
            ok = again >= 0;
            if (round == 0 || again < inProcess[k]) inProcess[k] = again;
        }
    for (int round = 0; ok && round < kOpenRounds; ++round)
        for (int k = 0; ok && k < 4; ++k) {
            double first = TimeOpenInFreshProcess(format, warmup, paths[k]);
            ok = first >= 0;
            if (round == 0 || first < fresh[k]) fresh[k] = first;
        }
    DeleteFileA(warmup.c_str());
    for (const std::string& path : paths) DeleteFileA(path.c_str());
    if (!ok) return false;
    PrintOpenGrowth(format, "each the first open of a fresh process", sizes, fresh);
    PrintOpenGrowth(format, "all in one process", sizes, inProcess);
    return true;
}

// Opens of one size only, as many as make 600,000 members in all, so that profiles of two
// sizes cover the same amount of work: the fastest open's time per member.
bool OpenOneSize(FakeCache& cache, const std::string& folder, const char* format, int members) {
    std::string path = OpenPath(folder, members, format);
    bool ok = SaveProject(cache, format, path, members);
    double best = 0;
    for (int round = 0; ok && round < 600000 / members; ++round) {
        double seconds = TimeOpen(cache, format, path);
        ok = seconds >= 0;
        if (round == 0 || seconds < best) best = seconds;
    }
    DeleteFileA(path.c_str());
    if (ok) std::printf(".%s open of %d members: %.3f s, %.3f us per member\n", format, members, best, best / members * 1e6);
    return ok;
}

void PrintGrowth(double best1000, double best6000) {
    std::printf(".kvd save, best of %d in turn: 1,000 members %.3f s, 6,000 members %.3f s: %.2f times (goal at most 6.5)\n",
                kGrowthRounds, best1000, best6000, best6000 / best1000);
}
}  // namespace

int main(int argc, char** argv) {
    bool growthOnly = argc > 1 && std::strcmp(argv[1], "kvd") == 0;
    // "open kvd" or "open kvp": only the opens of growing projects; "open kvd 12000":
    // only opens of that many members (to profile them).
    const char* openOnly = argc > 2 && std::strcmp(argv[1], "open") == 0 ? argv[2] : nullptr;
    int openSize = argc > 3 ? std::atoi(argv[3]) : 0;
    // "open-once FORMAT WARMUP PATH": the child of a fresh-process open (OpenGrowth).
    bool openOnce = argc > 4 && std::strcmp(argv[1], "open-once") == 0;
    CoInitialize(nullptr);
    FakeCache cache;
    cache.AddRef();
    Library resources("KVRES.dll"), core("KVCORE.dll"), depstg("KVDEPSTG.dll"), store("KVSTORE.dll");
    bool served = resources.Serve(cache, "Resource");
    for (const char* name : {"CompDesc", "Attribute", "Method", "Event", "Parameter", "Collection", "Stream", "String"})
        served = core.Serve(cache, name) && served;
    served = depstg.Serve(cache, "DepStorage") && store.Serve(cache, "Storage") && served;
    if (!served) {
        std::printf("cannot load the storage libraries\n");
        return 1;
    }
    if (openOnce) {
        double seconds = TimeOpen(cache, argv[2], argv[3]) >= 0 ? TimeOpen(cache, argv[2], argv[4]) : -1;
        if (seconds >= 0) std::printf("%.6f\n", seconds);
        return seconds >= 0 ? 0 : 1;
    }
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::printf("%-8s %-6s %10s %10s %10s %12s %12s  %s\n", "members", "format", "build s", "save s", "open s",
                "first ms", "all s", "checksum");
    double best1000 = 0, best6000 = 0;
    if (openOnly && openSize > 0) return OpenOneSize(cache, folder, openOnly, openSize) ? 0 : 1;
    if (openOnly) return OpenGrowth(cache, folder, openOnly) ? 0 : 1;
    if (growthOnly) {
        bool saved = KvdSaveGrowth(cache, folder, best1000, best6000);
        if (saved) PrintGrowth(best1000, best6000);
        return saved ? 0 : 1;
    }
    bool good = true;
    for (int members : {100, 1000, 3000, 6000, 12000}) {
        uint64_t expected = 14695981039346656037ull;
        double start = Now();
        CompDesc* project = BuildProject(cache, members, expected);
        double build = Now() - start;
        for (const char* format : {"kvp", "kvd"}) {
            bool kvd = std::string(format) == "kvd";
            const char* storageClass = kvd ? "DepStorage" : "Storage";
            std::string path = std::string(folder) + "project_files_bench." + format;
            Times times;
            bool ok = Measure(cache, storageClass, path, project, members, expected, times);
            std::printf("%-8d %-6s %10.3f %10.3f %10.3f %12.3f %12.3f  %016llx %s\n", members, format, build, times.save,
                        times.open, times.first * 1000, times.all, static_cast<unsigned long long>(expected),
                        ok ? "ok" : "FAILED");
            good = good && ok;
        }
        project->Release();
    }
    if (KvdSaveGrowth(cache, folder, best1000, best6000)) PrintGrowth(best1000, best6000);
    else good = false;
    for (const char* format : {"kvp", "kvd"}) good = OpenGrowth(cache, folder, format) && good;
    return good ? 0 : 1;
}
