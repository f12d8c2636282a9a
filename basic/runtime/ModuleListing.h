// The text listing of a compiled module: constant data as a hex dump, the name lists,
// and every procedure disassembled with the Basic source interleaved at each statement.
#pragma once
#include <string>
#include "ModuleImage.h"

namespace listing {

// The listing of `module`; `source` is the module's Basic text (empty: no interleaving).
std::string ListModule(const image::ModuleImage& module, const std::string& source);
// The instruction lines of one piece of p-code, without source lines.
std::string Disassemble(const uint8_t* code, uint32_t size);

}  // namespace listing
