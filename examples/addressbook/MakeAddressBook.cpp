// Builds the sample project "AddressBook" and saves it as AddressBook.kvd and
// AddressBook.kvp in the folder given on the command line: two forms of base controls
// with their Basic event procedures, and the Contacts table their scripts keep the
// entries in. Run under Wine from the folder of the component libraries.
#include <windows.h>
#include <cstdio>
#include <map>
#include <string>
#include "AddressBookForms.h"
#include "ProgramFolder.h"
#include "kv.h"
#include "kv/Column.h"
#include "kv/CompDesc.h"
#include "kv/Form.h"
#include "kv/Instance.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/Table.h"

namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);
// BuildProject sets this bit on each form's description and BuildForm passes the same bit to the
// form's Save, so the two uses must change together.
constexpr uint32_t kKeepScriptSource = 0x8000;

// The constant false lets a caller report and fail in a single return statement.
bool Fail(const char* what) {
    std::fprintf(stderr, "make-addressbook: %s\n", what);
    return false;
}

// A described component of a class, as a development host makes one: the class
// description cloned and named.
CompDesc* NewDescription(ProjectCache* cache, const char* className, const char* name) {
    KvFactory* factory = nullptr;
    CompDesc* classDescription = nullptr;
    KvComponent* copy = nullptr;
    if (cache->GetFactory(className, &factory) != KvOk || factory->GetClassDescription(&classDescription) != KvOk)
        return nullptr;
    // The name goes onto the clone, so the class description got from the factory keeps its own.
    // The caller owns the clone and releases it.
    KvStatus status = classDescription->Clone(&copy);
    classDescription->Release();
    if (status != KvOk || !copy) return nullptr;
    copy->SetName(name, 0);
    return static_cast<CompDesc*>(copy);
}

// The Contacts table: a Table whose description has one text Column per field.
CompDesc* NewContactsTable(ProjectCache* cache) {
    KvObject* made = nullptr;
    if (cache->CreateComponent("Table", &made) != KvOk) return nullptr;
    auto* table = static_cast<Table*>(made);
    CompDesc* description = nullptr;
    bool ok = table->GetTableDescription(&description) == KvOk;
    for (const char* field : addressbook::kContactColumns) {
        KvObject* columnObject = nullptr;
        // A failure in the previous round or a refused Column leaves the loop by break, not by
        // return, so the releases below still run.
        if (!ok || cache->CreateComponent("Column", &columnObject) != KvOk) {
            ok = false;
            break;
        }
        auto* column = static_cast<Column*>(columnObject);
        TypeDesc text{KvKindScalar, KvTypeString};
        CompDesc* child = nullptr;
        // The column gets its string type before its description is asked for, since that
        // description is what goes into the table's under the field's name.
        ok = column->SetScalarType(&text) == KvOk && column->GetColumnDescription(&child) == KvOk;
        if (ok) {
            child->SetName(field, 0);
            ok = description->AddComponent(child) == KvOk;
            child->Release();
        }
        column->Release();
    }
    // The extended description is handed back to the table first, and the clone is then taken from
    // it.
    ok = ok && table->SetTableDescription(description) == KvOk;
    KvComponent* copy = nullptr;
    // The copy stays null unless every step before it worked, so the null returned at the end is
    // the sign of failure.
    if (ok && description->Clone(&copy) == KvOk && copy) copy->SetName(addressbook::kContactsTable, 0);
    if (description) description->Release();
    table->Release();
    return static_cast<CompDesc*>(copy);
}

// Creates the control through the form engine, then names, labels and places it. Null means the
// engine refused it, which makes BuildForm stop.
HCTL AddControl(UINT engine, UINT form, const addressbook::ControlLayout& layout) {
    HCTL control = nullptr;
    if (TRFormAddControl(engine, form, layout.className, nullptr, &control) != 0 || !control) return nullptr;
    IOBJSetName(control, layout.name);
    IOBJSetText(control, layout.text);
    RECT place;
    // The layout holds a width and a height where a RECT holds right and bottom edges, hence the
    // conversion before the position is set.
    GUISetRectSize(&place, layout.left, layout.top, layout.width, layout.height);
    IOBJSetPosition(control, &place);
    return control;
}

// The form's menu from its data: entries appended in order, then their accelerators
// through the menu object's properties (arrays indexed by the entry id). Answers the
// menu object (it always exists), or null when an entry was refused.
HCTL AddMenu(UINT engine, UINT form, const addressbook::MenuLayout* layout) {
    enum { kAccelState = 8, kAccelChar = 9 };   // the menu classes' property numbers
    HCTL menu = nullptr;
    if (TRBrowseMenuControl(engine, form, &menu) != 0 || !menu) return nullptr;
    // A null layout skips the loop, so a form without menu data still gets its menu object back
    // and doesn't count as failed.
    for (int i = 0; layout && i < layout->entryCount; ++i) {
        const addressbook::MenuEntryLayout& entry = layout->entries[i];
        // An entry with parentId 0 is appended under 1 with a last argument of 1; one with
        // parentId 5 goes under 5 with a last argument of 2.
        if (TRMenuAppend(menu, entry.parentId ? entry.parentId : 1, entry.id, entry.caption, entry.parentId ? 2 : 1) != 0)
            return nullptr;
        if (!entry.accelChar[0]) continue;
        // Both values carry the entry's id as their index, so the shift state and the key land on
        // the same menu entry.
        TRArrayValue state = {entry.accelState, 1, 2, entry.id};
        TRArrayValue key = {reinterpret_cast<LPARAM>(entry.accelChar), 1, 2, entry.id};
        if (TRSetControlProperty(menu, kAccelState, reinterpret_cast<LPARAM>(&state)) != 0 ||
            TRSetControlProperty(menu, kAccelChar, reinterpret_cast<LPARAM>(&key)) != 0)
            return nullptr;
    }
    return menu;
}

// Opens the form's description as a form, fills it from its data and saves the form
// file, with the script source, back into the description.
bool BuildForm(ProjectCache* cache, CompDesc* description, const addressbook::FormLayout& layout) {
    KvComponent* made = nullptr;
    if (cache->CreateInstance(description, &made, nullptr) != KvOk) return Fail("no form instance");
    auto* instance = static_cast<Instance*>(made);
    KvComponent* implementation = nullptr;
    // The implementation is asked for only once activation has succeeded; the engine and form
    // handles used below come from it.
    bool ok = instance->Activate(HostViewer, 0) == KvOk && instance->GetImplementation(&implementation) == KvOk;
    auto* form = static_cast<Form*>(implementation);
    UINT* engine = nullptr;
    UINT* formHandle = nullptr;
    ok = ok && form->GetEngineInstanceRef(&engine) == KvOk && form->GetFormHandleRef(&formHandle) == KvOk;
    HCTL formControl = ok ? TRGetFormControl(*engine, *formHandle) : nullptr;
    ok = ok && formControl;
    // Finds the target of each script by control name. The menu joins under the name it reports
    // itself, so its scripts are resolved the same way.
    std::map<std::string, HCTL> controls;
    for (int i = 0; ok && i < layout.controlCount; ++i) {
        HCTL control = AddControl(*engine, *formHandle, layout.controls[i]);
        controls[layout.controls[i].name] = control;
        ok = control != nullptr;
    }
    if (ok) {
        HCTL menu = AddMenu(*engine, *formHandle, addressbook::MenuOfForm(layout.name));
        if (menu) controls[IOBJGetName(menu)] = menu;
        ok = menu != nullptr;
    }
    for (int i = 0; ok && i < layout.scriptCount; ++i) {
        const addressbook::EventScript& script = layout.scripts[i];
        // An empty control name (the declarations) and the form's own name, in any letter case,
        // both mean the form itself.
        bool onForm = !script.control[0] || lstrcmpiA(script.control, layout.name) == 0;
        // Other names must match the map's key exactly, case included. An unknown name yields a
        // null handle, which fails the build on the next line.
        HCTL target = onForm ? formControl : controls[script.control];
        ok = target && IOBJSetScript(target, script.event, script.body, FALSE) == 0;
    }
    // Saving comes last and only when all controls, the menu and the scripts went in, so a
    // half-built form is never written back.
    ok = ok && form->Save(kKeepScriptSource) == KvOk;
    if (implementation) implementation->Release();
    instance->Deactivate();
    instance->Release();
    return ok ? true : Fail("a form could not be built");
}

// Gives the project a new storage of the class while keeping its description: the current root is
// fetched and set again beside the new storage. The references taken here are dropped on success
// and failure alike.
bool UseStorage(ProjectCache* cache, Project* project, const char* storageClass) {
    KvObject* storage = nullptr;
    CompDesc* root = nullptr;
    KvObject* current = nullptr;
    if (cache->CreateComponent(storageClass, &storage) != KvOk) return Fail("no project storage");
    bool ok = project->GetDescriptionAndStorage(&root, &current) == KvOk &&
              project->SetDescriptionAndStorage(root, storage) == KvOk;
    if (root) root->Release();
    if (current) current->Release();
    storage->Release();
    return ok ? true : Fail("the project's storage cannot change");
}

// Builds the project in the cache, fills it and writes it twice. After AddProject there is no
// early return: ok is carried along, so RemoveProject and Release run whatever failed.
bool BuildProject(ProjectCache* cache, const std::string& folder) {
    KvObject* made = nullptr;
    if (cache->CreateComponent("Project", &made) != KvOk) return Fail("no Project component");
    auto* project = static_cast<Project*>(made);
    project->SetName("AddressBook", 0);
    project->SetLongName("Elvane Address Book");
    // The groups are made first because AddComponentDesc below files forms and the table under
    // these names.
    project->NewComponent("Forms");
    project->NewComponent("Tables");
    cache->AddProject(project);
    bool ok = true;
    int count = 0;
    const addressbook::FormLayout* forms = addressbook::Forms(&count);
    for (int i = 0; ok && i < count; ++i) {
        CompDesc* description = NewDescription(cache, "Form", forms[i].name);
        // The description joins the project before BuildForm makes an instance of it and saves
        // into it.
        ok = description && description->SetFlag(kKeepScriptSource, 1) == KvOk &&
             project->AddComponentDesc("Forms", description) == KvOk && BuildForm(cache, description, forms[i]);
        if (description) description->Release();
    }
    CompDesc* contacts = ok ? NewContactsTable(cache) : nullptr;
    ok = ok && contacts && project->AddComponentDesc("Tables", contacts) == KvOk;
    if (contacts) contacts->Release();
    ok = ok && project->SetDefaultForm(forms[0].name) == KvOk;
    // A project saves through the storage of its kind: compound file first, then the
    // same description through a DepStorage.
    for (const char* storageClass : {"Storage", "DepStorage"}) {
        if (ok) ok = UseStorage(cache, project, storageClass);
        // With the folder C:\out the first round writes C:\out\AddressBook.kvp and the second
        // C:\out\AddressBook.kvd; a failed first round skips the second.
        std::string path = folder + "\\AddressBook" + (lstrcmpA(storageClass, "Storage") == 0 ? ".kvp" : ".kvd");
        if (ok && cache->SaveProject(path.c_str(), project) != KvOk) ok = Fail(("cannot save " + path).c_str());
        else if (ok) std::printf("wrote %s\n", path.c_str());
    }
    cache->RemoveProject(project);
    project->Release();
    return ok;
}
}  // namespace

// Exit codes: 0 when both files were written, 1 when a step failed, 2 for wrong usage.
int main(int argc, char** argv) {
    char full[MAX_PATH * 4] = "";
    if (argc != 2 || !GetFullPathNameA(argv[1], sizeof full, full, nullptr)) {
        std::fprintf(stderr, "usage: make-addressbook <output folder>\n");
        return 2;
    }
    // The result is ignored because the folder may already exist. Only the last level is created,
    // so a missing parent shows up when saving.
    CreateDirectoryA(full, nullptr);
    HMODULE library = LoadLibraryA((ProgramFolder() + "\\KVLOADER.dll").c_str());
    auto entry = library ? reinterpret_cast<GetDllFactoryFn>(GetProcAddress(library, "GetDllFactory")) : nullptr;
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* object = nullptr;
    // The comma discards Fail's false after the message is printed, and main returns 1.
    if (!factory || factory->CreateInstance(nullptr, &object) != KvOk) return Fail("no Loader"), 1;
    auto* loader = static_cast<Loader*>(object);
    KvComponent* cache = nullptr;
    bool ok = loader->Init(0, 0) == KvOk && loader->GetProjectCache(&cache) == KvOk;
    ok = ok && BuildProject(static_cast<ProjectCache*>(cache), full);
    // The cache and the loader are released before FreeLibrary, as the library must still be
    // loaded while they are let go.
    if (cache) cache->Release();
    loader->Release();
    FreeLibrary(library);
    return ok ? 0 : 1;
}
