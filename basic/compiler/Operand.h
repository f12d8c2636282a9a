// An expression operand as the parser carries it: its data type, where its code starts,
// and either a compile-time constant or a variable reference not loaded yet.
#pragma once
#include <cstdint>
#include "kvvb.h"

namespace compiler {

struct Symbol;

enum OperandFlags : uint16_t {
    kOperandReference = 0x0001,   // a variable reference, nothing emitted yet
    kOperandConstant = 0x0004,    // the value is in `constant`, nothing emitted yet
    kOperandLoaded = 0x0010,
    kOperandNothing = 0x0040,
    kOperandParenthesized = 0x0200,   // written in parentheses: a value, not a variable to pass by reference
    kOperandMemberChain = 0x0800,  // members of an object, bound at run time
    kOperandWholeArray = 0x4000,
};

struct Operand {
    uint32_t type;          // ZEL_DT
    uint32_t codeStart;     // offset of the first instruction of the operand's code
    uint16_t flags;
    uint16_t reserved;
    ZEL_VARIANT constant;   // a String constant keeps its string-pool index in value.i4
    Symbol* symbol;         // the variable or procedure of a reference
    const char* name;       // the name of a reference (kept by the compiler)
    void* arguments;        // a reference's argument list (std::vector<Argument>), or null
    uint8_t hasParentheses;
    void* member;           // a member reference's MemberPath, or null
    // A String joined into a statement's String temporary: where the joining instruction
    // ends (0: not such a value) and that temporary's slot. A join whose left operand's
    // code ends there writes into the same temporary, appending in place.
    uint32_t joinEnd = 0;
    uint16_t joinTemp = 0;
};

// The semantic value of one grammar symbol; plain data, copied by value.
struct ParseValue {
    Operand op;
    char name[41];
    uint32_t suffixType;    // type given by a name's suffix character (0: none)
    int32_t number;
    void* list;             // a list owned by the compiler
};

}  // namespace compiler
