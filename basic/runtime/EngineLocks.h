// The locks the engine makes for module data and for arrays of locks. Their addresses sit
// in memory Basic code can write, so an address read back from there is taken or freed
// only when this record holds it: a lock the engine did not make is never touched. The
// locks themselves (a critical section's pointers and handle) lie in the instance's record
// heap, where no store of the code reaches them.
#pragma once
#include "Sema4.h"
#include "kvvb.h"

// A new lock on the record heap, recorded; null when the heap has no room.
Sema4* MakeEngineLock(ZEL_HEAP heap);

// Whether the engine made `lock` and has not freed it yet.
bool IsEngineLock(const Sema4* lock);

// Deletes and frees a lock the engine made; any other address is left alone.
void FreeEngineLock(Sema4* lock);

// Deletes every lock still recorded on `heap`, which is about to go: a lock whose address
// the code wrote over was never freed by its owner, and would keep what the platform
// holds for it.
void FreeEngineLocksOf(ZEL_HEAP heap);
