/*
 * Brings up the component environment from KVLOADER.dll in the program's folder and holds one
 * project with its form Main while the object lives. Start must succeed before OpenProject, which
 * works through the cache that Start obtained. OpenProject in turn sets the project and form that
 * SaveProject and MainForm use. The pointers held carry references, which the destructor gives
 * back in the reverse order of getting them, skipping those a failed start left null.
 */
#include "WorkbenchEnvironment.h"
#include "ProgramFolder.h"
#include "kv/Form.h"
#include "kv/KvFactory.h"

namespace {

using GetDllFactoryFn = KvFactory* (*)(const char*);

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A directory does not count as a file, so OpenProject given a folder's path takes the branch
    // that makes a new project.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A form component's description as a development host makes one: the class description
// of "Form" cloned and renamed, marked to save its script source.
CompDesc* NewFormDescription(ProjectCache* cache, const char* name) {
    KvFactory* factory = nullptr;
    CompDesc* classDescription = nullptr;
    KvComponent* copy = nullptr;
    if (cache->GetFactory("Form", &factory) != KvOk || factory->GetClassDescription(&classDescription) != KvOk)
        return nullptr;
    KvStatus cloned = classDescription->Clone(&copy);
    // Released before the result is tested, so the failing path gives this reference back as well.
    // The clone returned below is the caller's to release.
    classDescription->Release();
    if (cloned != KvOk || !copy) return nullptr;
    copy->SetName(name, 0);
    auto* description = static_cast<CompDesc*>(copy);
    description->SetFlag(FormSaveSource, 1);
    return description;
}

}  // namespace

WorkbenchEnvironment::~WorkbenchEnvironment() {
    if (main_) main_->Release();
    if (project_) {
        cache_->RemoveProject(project_);
        project_->Release();
    }
    if (cache_) cache_->Release();
    if (loader_) loader_->Release();
    // The library goes last, because the loader's Release above still runs code inside it.
    if (loaderModule_) FreeLibrary(loaderModule_);
}

bool WorkbenchEnvironment::Start(std::string* error) {
    loaderModule_ = LoadLibraryA((ProgramFolder() + "\\KVLOADER.dll").c_str());
    auto entry = loaderModule_ ? reinterpret_cast<GetDllFactoryFn>(GetProcAddress(loaderModule_, "GetDllFactory")) : nullptr;
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* object = nullptr;
    if (!factory || factory->CreateInstance(nullptr, &object) != KvOk) return *error = "KVLOADER.dll gives no Loader", false;
    loader_ = static_cast<Loader*>(object);
    KvComponent* component = nullptr;
    if (loader_->Init(0, 0) != KvOk || loader_->GetProjectCache(&component) != KvOk)
        return *error = "the environment did not start", false;
    cache_ = static_cast<ProjectCache*>(component);
    return true;
}

bool WorkbenchEnvironment::OpenProject(const std::string& path, std::string* error) {
    // Kept even when no file exists yet, since SaveProject writes to this path; that is how a new
    // project gets its file.
    path_ = path;
    KvComponent* opened = nullptr;
    if (FileExists(path)) {
        if (cache_->OpenProject(path.c_str(), &opened) != KvOk || !opened)
            return *error = "cannot open the project " + path, false;
        project_ = static_cast<Project*>(opened);
    } else {
        KvObject* object = nullptr;
        if (cache_->CreateComponent("Project", &object) != KvOk) return *error = "cannot make a project", false;
        project_ = static_cast<Project*>(object);
        project_->SetName("Design", 0);
        project_->NewComponent("Forms");
        CompDesc* form = NewFormDescription(cache_, "Main");
        if (!form) return *error = "cannot make the form Main", false;
        project_->AddComponentDesc("Forms", form);
        form->Release();
        cache_->AddProject(project_);
    }
    CompDesc* member = nullptr;
    for (int16_t i = 0; project_->GetMemberDesc(0, i, &member, 1) == KvOk && member; ++i) {
        const char* name = nullptr;
        member->GetName(&name, 0);
        // The match keeps the reference from GetMemberDesc until the destructor releases it, while
        // members passed over are released at once. The comparison is exact, so "main" would not
        // match.
        if (name && std::string(name) == "Main") return main_ = member, true;
        member->Release();
        // Cleared so that the loop's test of member cannot see the pointer just released.
        member = nullptr;
    }
    return *error = "the project has no form Main", false;
}

bool WorkbenchEnvironment::SaveProject() { return cache_->SaveProject(path_.c_str(), project_) == KvOk; }

CompDesc* WorkbenchEnvironment::MainForm() { return main_; }
