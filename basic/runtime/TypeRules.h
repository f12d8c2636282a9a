// The type rules of the operator table: operand variant types to the operation type.
#pragma once
#include "OperatorTable.h"

namespace rules {
// All rules share one signature so that an operator row can hold any of them as its rule.
uint16_t Addition(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Subtraction(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Multiplication(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Division(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t IntegerDivision(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Logical(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Power(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Concatenation(zelErrorSink*, uint16_t a, uint16_t b);
uint16_t Comparison(zelErrorSink*, uint16_t a, uint16_t b);
// Unary rules keep the second operand type to fit that signature and ignore it;
// ApplyUnaryVariantOp passes 0 for it.
uint16_t Negation(zelErrorSink*, uint16_t a, uint16_t);
uint16_t Not(zelErrorSink*, uint16_t a, uint16_t);
uint16_t Conversion(zelErrorSink*, uint16_t a, uint16_t);
}
