// What the registration exports share: the flag word of a DLL procedure's registration
// and the name text that carries its parameter names.
#pragma once
#include <cstddef>
#include <cstdint>

class zelInstanceCore;

// Flag bits of a DLL registration to record flags, binding and calling convention;
// -1055 for an unknown convention selector.
int16_t MapDllFlags(uint16_t flags, uint16_t* recordFlags, uint32_t* convention, uint32_t* binding);
// The procedure's name and, after the first line feed, its parameter names as a name
// list allocated with the symbol's permanence (null when there are none).
int16_t SplitProcedureName(zelInstanceCore* instance, int permanent, const char* text, char* name, size_t size,
                           char** names);
