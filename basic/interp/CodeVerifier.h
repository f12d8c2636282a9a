// Checks a procedure's p-code before it first runs: code from project and form files is
// untrusted, so the machine only ever executes code that passed here.
#pragma once
#include <cstdint>

// 0 when the code is sound: every instruction is a known opcode that fits the buffer,
// the first is ENTER, the last cannot fall off the end, and every jump, handler and
// loop target is the start of an instruction of the same procedure. Otherwise -1013
// ("Bad module format").
int16_t VerifyProcedureCode(const uint8_t* code, uint32_t size);
