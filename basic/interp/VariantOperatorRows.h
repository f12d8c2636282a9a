// Maps a variant operator instruction to its row of the operator table.
#pragma once
#include <cstdint>
#include "OperatorTable.h"

const OperatorDescriptor& OperatorRowForOpcode(uint16_t opcode);
// The row a running module applies: its comparisons of Strings binary, or text for a
// module compiled with Option Compare Text.
const OperatorDescriptor& ModuleRowForOpcode(uint16_t opcode, bool textCompare);
bool IsVariantOperatorOpcode(uint16_t opcode);
