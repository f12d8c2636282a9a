// The context handed to every host routine and callback: the object on whose behalf the
// engine calls out, and the error the host stores for the engine to raise afterwards.
#pragma once
#include <cstdint>
#include "EngineObjects.h"

constexpr int16_t kErrBadContext = -2463;
constexpr int16_t kErrBadRequest = -2452;
constexpr int16_t kErrNoContextData = -2451;
constexpr int16_t kErrContextReadOnly = -2540;
constexpr int16_t kErrLowerPriority = -2541;
constexpr int16_t kNoPriority = -32768;

class zelContext {
public:
    virtual ~zelContext() = default;
    virtual zelInstanceCore* GetInstance() { return nullptr; }
    virtual zelThreadCore* GetThread() { return nullptr; }
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual int16_t SetPosition(uint16_t) { return -1; }
    virtual int16_t GetPosition(uint16_t*) { return -1; }
    virtual int16_t GetCallObject(uint32_t*) { return -1; }
    virtual int16_t GetCurrentModule(uint32_t*) { return -1; }
    virtual int16_t GetCurrentClass(uint32_t*) { return -1; }
    virtual int16_t GetCurrentClassData(uint32_t*) { return -1; }
    // Raises the stored error in the object's Basic code (an instance records it).
    virtual void RaisePendingError();
    virtual void ErrorStored() {}
    // An error code was stored (by any OS thread): a thread's context has its next
    // statement raise it.
    virtual void CodeStored() {}

    int16_t StoreCode(uint16_t code, bool clearText);
    int16_t StoreText(const char* text);
    int16_t StoreRecord(const ZEL_CONTEXT_ERROR& record);
    uint16_t ReadCode(bool clear);

    uint16_t code = 0;
    char text[kInstanceErrorTextMax + 1] = "";
    int16_t priority = kNoPriority;
    uint8_t readOnly = 0;
    uint32_t errorFlags = 0;
};

// The context of an instance: it answers for the instance alone.
class zelInstanceContext : public zelContext {
public:
    explicit zelInstanceContext(zelInstanceCore* instance) : instance_(instance) {}
    zelInstanceCore* GetInstance() override { return instance_; }
    int16_t SetPosition(uint16_t) override { return kErrNoContextData; }
    int16_t GetPosition(uint16_t*) override { return kErrNoContextData; }
    int16_t GetCallObject(uint32_t*) override { return kErrNoContextData; }
    int16_t GetCurrentModule(uint32_t* out) override;
    int16_t GetCurrentClass(uint32_t*) override { return kErrNoContextData; }
    int16_t GetCurrentClassData(uint32_t*) override { return kErrNoContextData; }
    int32_t currentModule = -1;   // the module being loaded
private:
    zelInstanceCore* instance_;
};

// The context of an error sink's object (the instance's own for an instance sink).
zelContext* ContextOfSink(zelErrorSink* sink);
