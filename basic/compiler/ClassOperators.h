// Operators and assignments that a registered class performs itself, through members named
// after the operator (".+", ".REV+", ".=", ".REV=").
#pragma once
#include "Operand.h"

namespace compiler {

class Compiler;

// An operation on an object whose class defines the operator's member (".+"), or the
// reversed member on the right (".REV+"), becomes that member's call with the other
// operand; an object whose class has neither the member nor a default member is -2544
// (binary) or -2545 (unary). False when no object takes part: the operator's own code
// follows. right is null for a unary operator.
bool ApplyClassOperator(Compiler* c, Operand* result, int op, Operand* left, Operand* right);

// target = value without Set: a target object whose class defines ".=" is given the value,
// or a value object whose class defines ".REV=" is given the target (by reference). A
// target object that can do neither with a number or text is -2544. False when the
// assignment is none of these.
bool AssignThroughClassMember(Compiler* c, Operand* target, Operand* value);

}  // namespace compiler
