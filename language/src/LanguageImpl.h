// The "Language" component: decorates a Basic instance for the component world (script
// classes, globals, constants, the engine callbacks) and answers the questions of its
// script classes and objects. One per FormManager.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "ScriptObjects.h"
#include "kv/Language.h"
#include "kvvb.h"

class CompDesc;
class FormManager;
class ProjectCache;

namespace kvlang {

class LanguageImpl : public Language {
public:
    // The environment comes from the library's factory when none is given.
    explicit LanguageImpl(KvObject* environment = nullptr);
    ~LanguageImpl() override;

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;   // 14
    KvStatus Attach(FormManager* host, int32_t hostKind) override;
    KvStatus Reserved28() override { return KvOk; }
    KvStatus GetHostKind(int32_t* out) override;
    KvStatus GetHost(FormManager** out) override;
    KvStatus Reserved31() override { return KvFail; }
    int32_t RegisterComponentClass(const char* name, CompDesc* description, int32_t flag) override;
    int32_t RegisterBaseClass(const char* name, CompDesc* description, int32_t flag) override;
    KvStatus AddComponent(KvComponent* instance, const char* scope, int32_t flag) override;
    KvStatus BindObject(const char* name, const char* scope, void** object, int32_t* classType) override;
    KvStatus LookupObject(const char* name, void** binding) override;
    KvStatus GetObjectName(const char** out, int32_t classType) override;
    KvStatus GetClassIdByName(int32_t* out, const char* name) override;
    KvStatus GetCurrentObject(KvComponent** out) override;
    KvStatus SetMode(int32_t mode) override;
    KvStatus GetMode(int32_t* out) override;
    KvStatus Detach() override;
    int16_t GetProjectByName(const char* name, Project** out) override;

    // Attaches to a given Basic instance: what Attach does once it has found the
    // instance of the host's forms engine.
    KvStatus AttachBasic(FormManager* host, int32_t hostKind, ZEL_INSTANCE basic);
    // The Language whose Basic instance runs the context's thread (null when none).
    static LanguageImpl* OfContext(ZEL_CONTEXT context);

    ZEL_INSTANCE Basic() const { return basic_; }
    ProjectCache* Cache() const;
    int32_t HostKind() const { return hostKind_; }
    ScriptClassBinding* FindComponentByName(const char* name);
    ScriptClassBinding* FindComponentById(uint32_t classType);
    ScriptClassBinding* CreateBinding(const char* name, uint32_t classType, int32_t flag, CompDesc* description);
    ScriptObjectInterface* FindScriptObject(const char* name, ScriptObjectInterface* scope, uint32_t* classType);
    // The script object at an engine address when it is one of this Language's (null for
    // any other object, which must not be taken for one).
    ScriptObjectInterface* OwnScriptObject(ZEL_ADDR address);
    // The description a component name denotes (one reference), or null.
    CompDesc* ResolveComponent(const char* name, ZEL_CONTEXT context);
    // The Instance of the component whose script runs on the context's thread (one
    // reference), or null.
    KvComponent* GetThreadObject(ZEL_CONTEXT context);
    // The script object the context's thread runs for (its thread value), or null.
    ScriptObjectInterface* ThreadScriptObject(ZEL_CONTEXT context);
    void SetCurrentObject(KvComponent* object) { currentObject_ = object; }
    void ConnectTo(KvComponent* instance);
    void DisconnectFrom(KvComponent* instance);
    void ResetComponents();
    // Activates an instance handed to a script, with the running component as its parent.
    void ActivateInstance(KvComponent* instance, ZEL_CONTEXT context);
    // The position of a member name in the names the declared control members carry
    // (added when missing), and the name at a position (null when none).
    uint16_t MemberNamePosition(const char* name);
    const char* MemberName(uint16_t position) const;

    uint32_t ApplicationClass() const { return applicationClass_; }
    uint32_t ComponentClass() const { return componentClass_; }
    uint32_t ControlClass() const { return controlClass_; }
    uint32_t FormClass() const { return formClass_; }
    uint32_t ProjectClass() const { return projectClass_; }
    uint32_t CursorClass() const { return cursorClass_; }
    uint32_t PictureClass() const { return pictureClass_; }
    uint32_t ClipboardClass() const { return clipboardClass_; }
    ScriptObjectInterface* ClipboardObject() const { return clipboardObject_; }
    int32_t Mode() const { return mode_; }
    // The Language as the engine knows it: the application data of its classes.
    ZEL_ADDR SelfHandle() const { return selfHandle_; }

private:
    friend struct Registrations;
    KvStatus CreateGlobals();
    void ReleaseEngineLink();

    KvObject* environment_;
    UINT engineInstance_ = 0;
    FormManager* host_ = nullptr;
    int32_t hostKind_ = 0;
    std::vector<ScriptClassBinding*> bindings_;
    std::vector<std::string> memberNames_;
    ZEL_INSTANCE basic_ = nullptr;
    ZEL_ADDR selfHandle_ = 0;   // this Language as the Basic instance's object long 0
    uint32_t plugInClass_ = 0, applicationClass_ = 0, cursorClass_ = 0, pictureClass_ = 0, formClass_ = 0;
    uint32_t controlClass_ = 0, componentClass_ = 0, projectClass_ = 0, clipboardClass_ = 0;
    ScriptObjectInterface* clipboardObject_ = nullptr;
    KvComponent* currentObject_ = nullptr;
    int32_t mode_ = 2;
};

// The permission check of protected script actions (codes 0-13): 0 allowed.
KvStatus CheckScriptPermission(LanguageImpl* language, ZEL_CONTEXT context, int16_t code);
// The engine's security callback: 1 allowed, 0 refused.
int16_t OnEngineSecurityQuery(ZEL_CONTEXT context, int32_t code);

}  // namespace kvlang
