// Lock lists: the locks that the Basic code of one OS thread holds around a procedure
// call, always taken in ascending address order so that threads needing overlapping
// sets of locks never wait for each other in a cycle. The lists, their entries and saves
// hold native pointers, so they live in the process's own memory, outside the engine's
// address range: no address the Basic code makes names them.
#pragma once
#include <cstdint>
#include "EngineObjects.h"
#include "Sema4.h"

struct LockSave {
    LockSave* next;
    Sema4** entries;
    uint16_t count;
    uint16_t capacity;
    uint8_t held;
};

struct LockList {
    uint16_t count;
    uint16_t held;
    Sema4** entries;        // ascending addresses; equal entries stand side by side
    uint16_t capacity;
    LockSave* saved;
    Sema4* low;             // pair of the last LockListTakeTwo
    Sema4* high;
};

void LockListInit(LockList* list);
void LockListFree(LockList* list);
int16_t LockListAdd(LockList* list, Sema4* lock);
void LockListAcquire(LockList* list, uint32_t ostid);
void LockListRelease(LockList* list);
void LockListTakeTwo(LockList* list, Sema4* a, Sema4* b, uint32_t ostid);
void LockListGiveTwo(LockList* list);
int16_t LockListPush(LockList* list);
void LockListPop(LockList* list);

// One per OS thread that runs Basic code, shared by the Basic threads created on it.
struct OsThreadLockList {
    LockList list;
    uint32_t refCount;
    Sema4 guard;
};

// The calling OS thread's object, made when there is none; null when memory fails. Each
// call adds one reference.
OsThreadLockList* OsThreadLockListAttach();
void OsThreadLockListCreate(OsThreadLockList* object);
void OsThreadLockListAddRef(OsThreadLockList* object);
void OsThreadLockListRelease(OsThreadLockList* object);

namespace engine {
// The Basic thread behind a context handed to host routines; installed by the context
// code, a plain Basic thread handle until then.
using ContextThreadResolver = zelThreadCore* (*)(void* context);
void SetContextThreadResolver(ContextThreadResolver resolver);
}
