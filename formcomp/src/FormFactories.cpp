// The library's factories: Form, PropertySheet, ScriptEditor, FormManager, FormEditor
// and Clipboard.
#include "FormFactories.h"
#include "kv/CompDesc.h"
#include "kv/CompDescBuilder.h"
#include "kv/Instance.h"
#include "kv/Language.h"
#include "kv/ProjectCache.h"
#include "FormClassTables.h"
#include "FormEditorImpl.h"
#include "FormImpl.h"
#include "FormManagerImpl.h"
#include "PropertySheet.h"
#include "ScriptEditorComponent.h"
#include "wrappers/ControlClasses.h"

namespace formcomp {
namespace {

// The FormEditor's factory, which builds its class description from its table.
class DesignerFactory : public KvFactory {
public:
    using Maker = KvObject* (*)();
    // Without a table Initialize builds no description, and without a maker CreateInstance fails.
    explicit DesignerFactory(const char* className, const StaticClassDesc* table = nullptr, Maker make = nullptr)
        : KvFactory(className), table_(table), make_(make) {}
    KvStatus Initialize() override {
        if (KvFactory::Initialize() != KvOk) return KvFail;
        // A repeated Initialize adds a reference instead of building again. Terminate gives one
        // back and clears the pointer when the count reaches zero, so the calls have to be paired.
        if (classDescription_) classDescription_->AddRef();
        else if (table_) classDescription_ = CompDescBuilder(this).Build(table_);
        return KvOk;
    }
    KvStatus Terminate() override {
        if (KvFactory::Terminate() != KvOk) return KvFail;
        if (classDescription_ && classDescription_->Release() == 0) classDescription_ = nullptr;
        return KvOk;
    }
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        *out = nullptr;
        // The maker can return null when memory runs out; Adopt receives that null and its answer
        // becomes the result.
        return make_ ? Adopt(make_(), out) : KvFail;
    }

private:
    const StaticClassDesc* table_;
    Maker make_;
};

// The control wrappers' class descriptions live as long as the FormManager's factory.
class FormManagerFactory : public KvSimpleFactory<FormManagerImpl> {
public:
    FormManagerFactory() : KvSimpleFactory<FormManagerImpl>("FormManager") {}
    // The control classes are set up whatever the base class answers, and the caller sees the
    // base's status.
    KvStatus Initialize() override {
        KvStatus status = KvSimpleFactory<FormManagerImpl>::Initialize();
        InitControlClasses(this);
        return status;
    }
    KvStatus Terminate() override {
        // Undone in reverse order: the control classes were set up with this factory, so they go
        // before the base class ends it.
        TerminateControlClasses();
        return KvSimpleFactory<FormManagerImpl>::Terminate();
    }
};

// The Clipboard has no Resource component: it keeps only its description.
class ClipboardFactory : public KvFactory {
public:
    ClipboardFactory() : KvFactory("Clipboard") {}
    KvStatus Initialize() override {
        // Follows the same counting as the other factories, but without calling the base class, so
        // Terminate leaves the base out as well.
        if (classDescription_) {
            classDescription_->AddRef();
            return KvOk;
        }
        classDescription_ = CompDescBuilder(this).Build(&ClipboardClassTable);
        return classDescription_ ? KvOk : KvFail;
    }
    KvStatus Terminate() override {
        if (classDescription_ && classDescription_->Release() == 0) classDescription_ = nullptr;
        return KvOk;
    }
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        KvObject* clipboard = nullptr;
        // The clipboard comes from a function, not a constructor, and the outer object is ignored.
        // On failure the output is nulled here because Adopt is not reached.
        if (CreateClipboard(&clipboard) != KvOk) {
            *out = nullptr;
            return KvFail;
        }
        return Adopt(clipboard, out);
    }
};

// These objects last as long as the library. kClasses points at them, and FactoryOfClass hands out
// the same pointers, which callers must not delete.
FormFactory formFactory;
KvSimpleFactory<PropertySheetImpl> propertySheetFactory("PropertySheet");
KvSimpleFactory<ScriptEditorImpl> scriptEditorFactory("ScriptEditor");
FormManagerFactory formManagerFactory;
DesignerFactory formEditorFactory("FormEditor", &FormEditorClassTable,
                                  [] { return static_cast<KvObject*>(new (std::nothrow) FormEditorImpl()); });
ClipboardFactory clipboardFactory;

struct ClassRow {
    const char* name;
    KvFactory* factory;
};
const ClassRow kClasses[] = {
    {"Form", &formFactory},           {"PropertySheet", &propertySheetFactory},
    {"ScriptEditor", &scriptEditorFactory}, {"FormManager", &formManagerFactory},
    {"FormEditor", &formEditorFactory}, {"Clipboard", &clipboardFactory},
};

}  // namespace

// Matches without regard to case, so "formeditor" finds the FormEditor factory. A null or unknown
// name gives null.
KvFactory* FactoryOfClass(const char* className) {
    if (!className) return nullptr;
    for (const ClassRow& row : kClasses)
        if (lstrcmpiA(className, row.name) == 0) return row.factory;
    return nullptr;
}

// The form factory's messages are this library's own (its string table).
FormFactory::FormFactory() : KvFactory("Form") {}

KvStatus FormFactory::Initialize() {
    if (KvFactory::Initialize() != KvOk) return KvFail;
    // The description already exists on a repeated Initialize, so returning here also keeps the
    // child descriptions from being added twice.
    if (classDescription_) {
        classDescription_->AddRef();
        return KvOk;
    }
    classDescription_ = CompDescBuilder(this).Build(&FormClassTable);
    if (!classDescription_) return KvFail;
    AddChildDescriptions();
    return KvOk;
}

// A form carries two cursor-valued and one picture-valued sub-object.
void FormFactory::AddChildDescriptions() { AddPictureAndCursorMembers(this, classDescription_); }

// The new form is attached to a description before the caller gets it: the one attached to the
// outer instance if there is one, otherwise this factory's class description.
KvStatus FormFactory::CreateInstance(KvObject* outer, KvObject** out) {
    auto* form = new (std::nothrow) FormImpl(outer);
    if (Adopt(form, out) != KvOk || !form) {
        *out = nullptr;
        return KvFail;
    }
    KvComponent* attached = nullptr;
    // `outer`, when given, must be an Instance, since the cast is unchecked.
    if (outer) static_cast<Instance*>(outer)->GetAttached(&attached, 0);
    form->Attach(attached ? static_cast<CompDesc*>(attached) : classDescription_, nullptr);
    // GetAttached's reference is held until Attach has used the description, then given back.
    if (attached) attached->Release();
    return KvOk;
}

// Besides the description, this may give up the shared FormManager. That happens when the host is
// the development host or no language object can be had to ask; under other hosts the manager
// stays.
KvStatus FormFactory::Terminate() {
    if (KvFactory::Terminate() != KvOk) return KvFail;
    if (classDescription_ && classDescription_->Release() == 0) classDescription_ = nullptr;
    if (!sharedManager_) return KvOk;
    KvComponent* language = nullptr;
    int32_t hostKind = 0;
    if (sharedManager_->GetLanguage(&language) == KvOk && language) {
        static_cast<Language*>(language)->GetHostKind(&hostKind);
        language->Release();
    }
    // `language` was released above and is only compared with null here; it must not be called
    // again.
    if (!language || hostKind == HostWorkbench) {
        sharedManager_->Release();
        sharedManager_ = nullptr;
        // The environment's entry is cleared too, so that a later lookup does not find the manager
        // this factory has given up.
        if (auto* cache = static_cast<ProjectCache*>(environment_)) cache->SetSharedObject(ServiceFormManager, nullptr);
    }
    return KvOk;
}

// Keeps one reference of its own, which Terminate may give back. Null empties the slot yet answers
// KvFail, so a caller that clears it on purpose should expect that status.
KvStatus FormFactory::SetSharedFormManager(FormManager* manager) {
    if (sharedManager_) sharedManager_->Release();
    sharedManager_ = manager;
    if (!manager) return KvFail;
    manager->AddRef();
    return KvOk;
}

}  // namespace formcomp
