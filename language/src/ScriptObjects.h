// Script classes of components and their objects. A binding ties one script class of
// the Basic instance (a component's name, or a built-in class such as "Component") to
// the component's description and keeps the script objects of that class; a script
// object is the Basic engine's view of one component Instance and turns the script's
// member accesses into KvComponent::Invoke calls by name.
#pragma once
#include <string>
#include <vector>
#include "kv/KvComponent.h"
#include "kvvb.h"

class CompDesc;
class Instance;

namespace kvlang {

class LanguageImpl;
class ScriptClassBinding;

// The position of the attribute a script's member name stands for on a description
// (its own name, or the name the script writes for it: Enabled for Enable), or -1.
int16_t ScriptAttributePosition(CompDesc* description, const char* name);

class ScriptObjectInterface {
public:
    ScriptObjectInterface(KvComponent* instance, ScriptObjectInterface* scope, int32_t onDemand,
                          ScriptClassBinding* binding);
    virtual ~ScriptObjectInterface();
    virtual void AddRef() { ++refCount_; }
    virtual void Release();
    virtual uint32_t GetInstanceData() { return instanceData_; }
    virtual void SetInstanceData(uint32_t word) { instanceData_ = word; }
    virtual KvComponent* GetInstance() { return instance_; }   // no reference added
    // The object as the engine names it: one handle for the object's whole life, ended
    // when the object goes, so the engine's handle table never keeps a dead object's pointer.
    ZEL_ADDR EngineAddress() const { return address_; }
    // 1 done, 2 failed (the answers of the script-object operations).
    virtual int Call(const char* name, uint32_t count, const ZEL_VARIANT* const* args, ZEL_VARIANT* result,
                     ZEL_CONTEXT context);
    virtual int Let(const char* name, const ZEL_VARIANT* value, ZEL_CONTEXT context);
    virtual int Set(const char* name, const ZEL_VARIANT* value, ZEL_CONTEXT context);
    virtual int Get(const char* name, ZEL_VARIANT* result, ZEL_CONTEXT context);
    // The attribute at a position of the instance's description (declared accessors).
    int GetAt(int16_t position, ZEL_VARIANT* result, ZEL_CONTEXT context);
    int LetAt(int16_t position, const ZEL_VARIANT* value, ZEL_CONTEXT context);

    ScriptObjectInterface* Scope() const { return scope_; }
    ScriptClassBinding* Binding() const { return binding_; }
    int32_t OnDemand() const { return onDemand_; }
    void SetOnDemand(int32_t value) { onDemand_ = value; }
    int16_t References() const { return refCount_; }
    // The component went away: the object stops standing for it and leaves its binding;
    // references scripts still hold keep it until the last is released. True when
    // nothing holds it any more.
    bool Orphan();
    // The name of the component the instance stands for ("" when it has none).
    std::string ComponentName() const;

private:
    CompDesc* Description() const;   // the instance's description, one reference added
    int32_t AttributeType(int16_t position) const;
    int GetMember(const char* name, ZEL_VARIANT* result, ZEL_CONTEXT context);
    int GetPictureOrCursor(LanguageImpl* language, KvComponent* member, ZEL_VARIANT* result);
    int32_t onDemand_;
    KvComponent* instance_;
    int16_t refCount_ = 1;
    uint32_t instanceData_ = 0;
    ScriptObjectInterface* scope_;
    ScriptClassBinding* binding_;
    ZEL_ADDR address_;
};

class ScriptClassBinding {
public:
    ScriptClassBinding(int32_t onDemand, uint32_t classType, const char* name, CompDesc* classDesc);
    virtual ~ScriptClassBinding();
    virtual void ReleaseAll();
    // The `_new` of the class: a new instance of the named component (a form class
    // hands out its one object again).
    virtual KvStatus CreateObject(ScriptObjectInterface** out, LanguageImpl* language, ZEL_CONTEXT context);
    virtual KvStatus AttachObject(ScriptObjectInterface** out, KvComponent* instance, CompDesc* description,
                                  LanguageImpl* language, ZEL_CONTEXT context);
    virtual KvStatus AddObject(KvComponent* instance, ScriptObjectInterface** out, ScriptObjectInterface* scope,
                               int32_t flag);
    const std::string& Name() const { return name_; }
    void SetName(const char* name) { name_ = name ? name : ""; }
    uint32_t ClassType() const { return classType_; }
    void SetClassType(uint32_t type) { classType_ = type; }
    int32_t OnDemand() const { return onDemand_; }
    // Whether the engine counts the references scripts hold on the class's objects (the
    // class has the reference members): only then does a script own a reference it is handed.
    bool CountsReferences() const { return countsReferences_; }
    void SetCountsReferences(bool counts) { countsReferences_ = counts; }
    CompDesc* ClassDesc() const { return classDesc_; }
    ScriptObjectInterface* FindObject(const char* name, ScriptObjectInterface* scope);
    void RemoveObject(ScriptObjectInterface* object);
    void KeepObject(ScriptObjectInterface* object);
    KvStatus ForgetInstance(KvComponent* component);
    // Destroys the objects made on demand (flag 1).
    void ReleaseOnDemandObjects();
    const std::vector<ScriptObjectInterface*>& Objects() const { return objects_; }

private:
    int32_t onDemand_;
    uint32_t classType_;
    std::string name_;
    CompDesc* classDesc_;
    bool countsReferences_ = false;
    std::vector<ScriptObjectInterface*> objects_;
};

// The reserved members of every component script class, called by the Basic engine.
void* ScriptObjectNew(ZEL_CONTEXT context);
void ScriptObjectAddRef(ScriptObjectInterface* object);
void ScriptObjectDecRef(ScriptObjectInterface* object);
uint32_t DispatchDynamicInvoke(ScriptObjectInterface* object, uint32_t classWord, const char* name, uint32_t count,
                               ZEL_VARIANT* arguments, uint32_t namedCount, const char** names, uint32_t request,
                               ZEL_VARIANT* value, uint32_t assign, ZEL_CONTEXT context);

// Empties the environment's error list, so a later failure's text is its own.
void ClearComponentErrors(LanguageImpl* language);
// A script error of the running call: error 440 with the component's last error text.
void RaiseComponentError(LanguageImpl* language, ZEL_CONTEXT context);
// The engine address and class index of the object a script value holds: an Object
// value, or an Object or Variant variable passed by reference (Nothing gives address 0);
// false for a value that is no object.
bool ObjectOfValue(const ZEL_VARIANT* value, ZEL_ADDR* address, uint16_t* classIndex);
// An Object variant of a class holding a script object (one reference taken by the caller).
ZEL_VARIANT ObjectVariant(uint32_t classType, ScriptObjectInterface* object);
// An Object variant handed to a script: a reference is added for it where the engine
// gives references of the class back, and none where it never would (a control's class).
ZEL_VARIANT ScriptOwnedObject(LanguageImpl* language, uint32_t classType, ScriptObjectInterface* object);

}  // namespace kvlang
