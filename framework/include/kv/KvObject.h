// KvObject: the root of every object of every component library. The order of the
// virtual operations is the binary contract between libraries; never reorder them.
#pragma once
#include <windows.h>
#include "kv/KvPtrList.h"
#include "kv/KvString.h"

class KvFactory;

class KvObject {
public:
    KvObject();
    KvObject(const KvObject&) = delete;
    KvObject& operator=(const KvObject&) = delete;

    virtual KvStatus Reserved0(int32_t, int32_t);                       // 0
    virtual int32_t AddRef();                                           // 1
    virtual int32_t Release();                                          // 2
    virtual KvStatus Initialize();                                      // 3
    virtual KvStatus GetName(const char** out, int32_t id);             // 4
    virtual KvStatus SetName(const char* text, int32_t id);             // 5
    virtual KvStatus CompareName(const char* text, int16_t* result, int16_t caseSensitive); // 6
    virtual KvStatus GetUserData(int32_t* out);                         // 7
    virtual KvStatus SetUserData(int32_t value);                        // 8
    virtual ~KvObject();                                                // 9

    // Set by the creating factory right after construction; not reference counted.
    void SetFactory(KvFactory* factory) { factory_ = factory; }
    KvFactory* GetFactory() const { return factory_; }
    int32_t GetRefCount() const { return refCount_; }

protected:
    // Lowers the count under the lock without ever destroying (floor 0); for objects
    // whose lifetime is not the count's (static factories).
    int32_t DropReference();

    // Entries are owned KvNameEntry records; the list is null until the first one.
    KvPtrList* NameEntries() const { return nameEntries_; }
    void DeleteNameEntries();
    void AppendNameEntry(const char* text, int32_t id);

    KvString name_;
    int32_t userData_ = 0;

private:
    void UnregisterFromInstanceManager();

    int32_t refCount_ = 0;
    KvPtrList* nameEntries_ = nullptr;
    CRITICAL_SECTION* lock_;
    KvFactory* factory_ = nullptr;
};
