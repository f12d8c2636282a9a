// Name lookup over an instance's dictionaries, with the host's name resolvers as the
// fallback, and the questions about registered classes.
#pragma once
#include "TypeSymbols.h"

zelSymbol* LookupSymbol(const char* name, zelInstanceCore* instance, uint8_t noResolve);
zelSymbol* LookupType(const char* name, zelInstanceCore* instance, uint8_t noResolve);
zelSymbol* LookupGlobalSymbol(const char* name, zelInstanceCore* instance);
zelSymbol* LookupBuiltin(const char* name, zelInstanceCore* instance);
zelSymbol* LookupPermanentType(const char* name, zelInstanceCore* instance);
// 0 none, 1 registered now (search again), 2 refused.
int16_t AskNameResolvers(char* name, zelInstanceCore* instance, int32_t what);
uint32_t GetTypeCodeByName(zelInstanceCore* instance, const char* name, bool allowNotCreatable);
uint32_t GetSymbolType(const zelSymbol* symbol);

// The class of a type code (low word 0x2008, a class at that index), or null.
zelClassTypeSymbol* ClassOfType(zelInstanceCore* instance, uint32_t type);
zelClassTypeSymbol* ClassOfIndex(zelInstanceCore* instance, uint16_t index);
int IsDerivedClass(zelInstanceCore* instance, uint32_t a, uint32_t b, uint32_t* depth);
uint32_t CommonBaseClass(zelInstanceCore* instance, uint32_t a, uint32_t b);
int CommonBaseHasFlag8000(zelInstanceCore* instance, uint32_t a, uint32_t b);
int ClassHasFlag(zelInstanceCore* instance, uint32_t type, uint16_t flag);
uint8_t ClassNameHashByte(zelInstanceCore* instance, uint8_t seed, uint32_t classType);
void ResetCompileState(zelInstanceCore* instance);
void RunHooksAtTermination(zelInstanceCore* instance);
