// Maps a variant operator instruction to its row of the operator table.
#pragma once
#include <cstdint>
#include "OperatorTable.h"

const OperatorDescriptor& OperatorRowForOpcode(uint16_t opcode);
bool IsVariantOperatorOpcode(uint16_t opcode);
