// KvFactory: the one static factory object of each component class of a library,
// handed out by the library's GetDllFactory. Everything a component needs from the
// rest of the system (creation by class name, shared services, resources, error
// reporting) goes through these operations.
#pragma once
#include <cstdarg>
#include <new>
#include "kv/KvComponent.h"

class CompDesc;

class KvFactory : public KvObject {
public:
    // The language used for resource messages when a caller gives none (kept in the
    // inherited user data).
    static constexpr int32_t DefaultLanguage = 1033;

    explicit KvFactory(const char* className);
    ~KvFactory() override;

    int32_t Release() override;                                                // 2
    KvStatus Initialize() override;                                            // 3
    virtual KvStatus CreateInstance(KvObject* outer, KvObject** out) = 0;     // 10
    virtual KvStatus GetClassDescription(CompDesc** out);                      // 11
    virtual KvStatus GetService(int32_t id, KvObject** out);                   // 12
    virtual KvStatus SetService(int32_t id, KvObject* object);                 // 13
    virtual KvStatus Terminate();                                              // 14
    // The picture comes back as a "PictureHandle", a plain object.
    virtual KvStatus LoadPicture(int32_t id, int32_t kind, KvObject** out);   // 15
    virtual KvStatus ReportError(int32_t languageId, int16_t code, ...);       // 16
    virtual KvStatus ClearErrors();                                            // 17
    virtual KvStatus CreateComponent(const char* className, KvObject** out);   // 18

    // Non-virtual helpers.
    KvStatus ReportErrorV(int32_t languageId, int16_t code, va_list args);
    template <class T> KvStatus Create(const char* className, T** out) {
        KvObject* object = nullptr;
        KvStatus status = CreateComponent(className, &object);
        *out = static_cast<T*>(object);
        return status;
    }
    KvObject* Environment() const { return environment_; }
    const KvString& ResourceModuleName() const { return resourceModule_; }
    // The file name of the library that holds this factory ("KVCORE.dll"): the module
    // whose resources the Resource component reads when no module name is set.
    static KvString OwnModuleFileName();

protected:
    // The common tail of every CreateInstance: ties the new object to this factory and
    // hands the caller its one reference.
    KvStatus Adopt(KvObject* object, KvObject** out);

    KvObject* environment_ = nullptr;       // the ProjectCache; not reference counted
    KvObject* resource_ = nullptr;          // one reference per successful Initialize
    CompDesc* classDescription_ = nullptr;
    KvString resourceModule_;
};

// Declares a library's factory for a class whose objects are made with `new Class`.
template <class Class>
class KvSimpleFactory : public KvFactory {
public:
    using KvFactory::KvFactory;
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        return Adopt(new (std::nothrow) Class(), out);
    }
};
