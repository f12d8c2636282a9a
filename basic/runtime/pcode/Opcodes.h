// The p-code instruction set, declared once. Every table about opcodes (the enum, the
// name table of the disassembler and listing, the instruction lengths and, later, the
// interpreter's handler table) is generated from this list.
//
// An instruction is a 16-bit opcode followed by its operands, little-endian. Each line:
//   X(identifier, name as listed, code, operand layout, family, stack effect)
// Operand layouts (bytes after the opcode):
//   NONE; B one byte; W one word; BB, BBB, BBBB bytes; WW, WWW, WWWW, WWWWW words;
//   BBWW two bytes then two words; L a 4-byte integer; R8 an 8-byte literal;
//   JB / JW a jump (unsigned byte / signed word, relative to the end of the operand);
//   BUILTIN_B / BUILTIN_W a built-in function id;
//   ON_GOTO a count word L, then (L - 2) / 2 signed jump words (2 + L bytes in all);
//   LOCKLIST a count word L; the whole instruction is L bytes, rounded up to even.
// Stack effects, in bytes of the evaluation stack:
//   STACK_FAST(p, q) pops p and then pushes q, and its handler runs without stack-bound
//     or frame-bound checks: the verifier bounds how far a run of these moves the stack
//     top (see CodeVerifier.h);
//   STACK_FIXED(p, q) pops p and pushes q, its handler checks as it goes;
//   STACK_VARIES depends on operands, the callee or values (variants), checked as it goes.
// The list is in code order and dense: line n declares code n.
#pragma once

// X must take six arguments; the parentheses of STACK_FAST(8, 4) keep it a single one. The STACK_
// macros need definitions only where X uses that column. X should paste the identifier, as
// OPC_##ident does, because a bare NULL could be expanded as a macro. The listed name may differ
// from the identifier, as in "ARRAY_INDEX&SAVE_B". A new opcode goes after the last row with the
// next code, the previous row gains a backslash, and kOpcodeCount rises with it; otherwise the
// static asserts in OpcodeTables.cpp fail. Layout and family must be enumerators in
// OpcodeTables.h.
#define ZEL_OPCODE_LIST(X) \
    X(HALT,                    "HALT",                      0, NONE,      CONTROL,   STACK_VARIES) \
    X(LT_STR_BIN,              "LT_STR_BIN",                1, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(NOP,                     "NOP",                       2, NONE,      CONTROL,   STACK_FIXED(0, 0)) \
    X(STOP,                    "STOP",                      3, NONE,      CONTROL,   STACK_VARIES) \
    X(TYPEOFVAR,               "TYPEOFVAR",                 4, W,         OBJECT,    STACK_VARIES) \
    X(ERROR,                   "ERROR",                     5, NONE,      CONTROL,   STACK_VARIES) \
    X(STATEMENT_B,             "STATEMENT_B",               6, B,         CONTROL,   STACK_FIXED(0, 0)) \
    X(STATEMENT_W,             "STATEMENT_W",               7, W,         CONTROL,   STACK_FAST(0, 0)) \
    X(PUSHI1,                  "PUSHI1",                    8, B,         CONST,     STACK_FAST(0, 4)) \
    X(PUSHI1N,                 "PUSHI1N",                   9, B,         CONST,     STACK_FAST(0, 4)) \
    X(PUSHI2,                  "PUSHI2",                   10, W,         CONST,     STACK_FAST(0, 4)) \
    X(PUSHI4,                  "PUSHI4",                   11, L,         CONST,     STACK_FAST(0, 4)) \
    X(PUSHI8,                  "PUSHI8",                   12, R8,        CONST,     STACK_FAST(0, 8)) \
    X(PUSHZ4,                  "PUSHZ4",                   13, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHZ8,                  "PUSHZ8",                   14, NONE,      CONST,     STACK_FAST(0, 8)) \
    X(PUSH_LOC1_B,             "PUSH_LOC1_B",              15, B,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_LOC2_B,             "PUSH_LOC2_B",              16, B,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_LOC4_B,             "PUSH_LOC4_B",              17, B,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_LOC8_B,             "PUSH_LOC8_B",              18, B,         LOCAL,     STACK_FAST(0, 8)) \
    X(PUSH_LOC1_W,             "PUSH_LOC1_W",              19, W,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_LOC2_W,             "PUSH_LOC2_W",              20, W,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_LOC4_W,             "PUSH_LOC4_W",              21, W,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_LOC8_W,             "PUSH_LOC8_W",              22, W,         LOCAL,     STACK_FAST(0, 8)) \
    X(PUSHA_LOC_B,             "PUSHA_LOC_B",              23, B,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSHA_LOC_W,             "PUSHA_LOC_W",              24, W,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSHA_LOC_DESCR_B,       "PUSHA_LOC_DESCR_B",        25, B,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSHA_LOC_DESCR_W,       "PUSHA_LOC_DESCR_W",        26, W,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_MD1_B,              "PUSH_MD1_B",               27, B,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSH_MD2_B,              "PUSH_MD2_B",               28, B,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSH_MD4_B,              "PUSH_MD4_B",               29, B,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSH_MD8_B,              "PUSH_MD8_B",               30, B,         MODDATA,   STACK_FAST(0, 8)) \
    X(PUSH_MD1_W,              "PUSH_MD1_W",               31, W,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSH_MD2_W,              "PUSH_MD2_W",               32, W,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSH_MD4_W,              "PUSH_MD4_W",               33, W,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSH_MD8_W,              "PUSH_MD8_W",               34, W,         MODDATA,   STACK_FAST(0, 8)) \
    X(PUSHA_MD_B,              "PUSHA_MD_B",               35, B,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSHA_MD_W,              "PUSHA_MD_W",               36, W,         MODDATA,   STACK_FAST(0, 4)) \
    X(PUSHA_MD_DESCR_B,        "PUSHA_MD_DESCR_B",         37, B,         MODDATA,   STACK_VARIES) \
    X(PUSHA_MD_DESCR_W,        "PUSHA_MD_DESCR_W",         38, W,         MODDATA,   STACK_VARIES) \
    X(PUSH_CON8_B,             "PUSH_CON8_B",              39, B,         CONST,     STACK_FAST(0, 8)) \
    X(PUSH_CON8_W,             "PUSH_CON8_W",              40, W,         CONST,     STACK_FAST(0, 8)) \
    X(PUSHA_CON_B,             "PUSHA_CON_B",              41, B,         CONST,     STACK_VARIES) \
    X(PUSHA_CON_W,             "PUSHA_CON_W",              42, W,         CONST,     STACK_VARIES) \
    X(PUSH_GLOBAL1_B,          "PUSH_GLOBAL1_B",           43, B,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL2_B,          "PUSH_GLOBAL2_B",           44, B,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL4_B,          "PUSH_GLOBAL4_B",           45, B,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL8_B,          "PUSH_GLOBAL8_B",           46, B,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL1_W,          "PUSH_GLOBAL1_W",           47, W,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL2_W,          "PUSH_GLOBAL2_W",           48, W,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL4_W,          "PUSH_GLOBAL4_W",           49, W,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL8_W,          "PUSH_GLOBAL8_W",           50, W,         GLOBAL,    STACK_VARIES) \
    X(PUSHA_GLOBAL_B,          "PUSHA_GLOBAL_B",           51, B,         GLOBAL,    STACK_VARIES) \
    X(PUSHA_GLOBAL_W,          "PUSHA_GLOBAL_W",           52, W,         GLOBAL,    STACK_VARIES) \
    X(PUSHA_GLOBAL_DESCR_B,    "PUSHA_GLOBAL_DESCR_B",     53, B,         GLOBAL,    STACK_VARIES) \
    X(PUSHA_GLOBAL_DESCR_W,    "PUSHA_GLOBAL_DESCR_W",     54, W,         GLOBAL,    STACK_VARIES) \
    X(STORE1,                  "STORE1",                   55, NONE,      STACK,     STACK_FAST(8, 0)) \
    X(STORE2,                  "STORE2",                   56, NONE,      STACK,     STACK_FAST(8, 0)) \
    X(STORE4,                  "STORE4",                   57, NONE,      STACK,     STACK_FAST(8, 0)) \
    X(STORE8,                  "STORE8",                   58, NONE,      STACK,     STACK_FAST(12, 0)) \
    X(POP,                     "POP",                      59, NONE,      STACK,     STACK_FAST(4, 0)) \
    X(POP4,                    "POP4",                     60, NONE,      STACK,     STACK_FAST(4, 0)) \
    X(POP8,                    "POP8",                     61, NONE,      STACK,     STACK_FAST(8, 0)) \
    X(DEREF1,                  "DEREF1",                   62, NONE,      STACK,     STACK_FAST(4, 4)) \
    X(DEREF2,                  "DEREF2",                   63, NONE,      STACK,     STACK_FAST(4, 4)) \
    X(DEREF4,                  "DEREF4",                   64, NONE,      STACK,     STACK_FAST(4, 4)) \
    X(DEREF8,                  "DEREF8",                   65, NONE,      STACK,     STACK_FAST(4, 8)) \
    X(ADD_I,                   "ADD_I",                    66, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(ADD_L,                   "ADD_L",                    67, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(ADD_F,                   "ADD_F",                    68, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(ADD_D,                   "ADD_D",                    69, NONE,      ARITH,     STACK_FAST(16, 8)) \
    X(SUB_I,                   "SUB_I",                    70, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(SUB_L,                   "SUB_L",                    71, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(SUB_F,                   "SUB_F",                    72, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(SUB_D,                   "SUB_D",                    73, NONE,      ARITH,     STACK_FAST(16, 8)) \
    X(MUL_I,                   "MUL_I",                    74, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(MUL_L,                   "MUL_L",                    75, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(MUL_F,                   "MUL_F",                    76, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(MUL_D,                   "MUL_D",                    77, NONE,      ARITH,     STACK_FAST(16, 8)) \
    X(DIV_I,                   "DIV_I",                    78, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(DIV_L,                   "DIV_L",                    79, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(DIV_F,                   "DIV_F",                    80, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(DIV_D,                   "DIV_D",                    81, NONE,      ARITH,     STACK_FAST(16, 8)) \
    X(MOD_I,                   "MOD_I",                    82, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(MOD_L,                   "MOD_L",                    83, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(POW_D,                   "POW_D",                    84, NONE,      ARITH,     STACK_FAST(16, 8)) \
    X(AND_I,                   "AND_I",                    85, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(AND_L,                   "AND_L",                    86, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(OR_I,                    "OR_I",                     87, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(OR_L,                    "OR_L",                     88, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(XOR_I,                   "XOR_I",                    89, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(XOR_L,                   "XOR_L",                    90, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(EQV_I,                   "EQV_I",                    91, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(EQV_L,                   "EQV_L",                    92, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(IMP_I,                   "IMP_I",                    93, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(IMP_L,                   "IMP_L",                    94, NONE,      ARITH,     STACK_FAST(8, 4)) \
    X(NOT_I,                   "NOT_I",                    95, NONE,      ARITH,     STACK_FAST(4, 4)) \
    X(NOT_L,                   "NOT_L",                    96, NONE,      ARITH,     STACK_FAST(4, 4)) \
    X(MINUS_I,                 "MINUS_I",                  97, NONE,      ARITH,     STACK_FAST(4, 4)) \
    X(MINUS_L,                 "MINUS_L",                  98, NONE,      ARITH,     STACK_FAST(4, 4)) \
    X(MINUS_F,                 "MINUS_F",                  99, NONE,      ARITH,     STACK_FAST(4, 4)) \
    X(MINUS_D,                 "MINUS_D",                 100, NONE,      ARITH,     STACK_FAST(8, 8)) \
    X(BUILTIN_B,               "BUILTIN_B",               101, BUILTIN_B, CALL,      STACK_VARIES) \
    X(BUILTIN_W,               "BUILTIN_W",               102, BUILTIN_W, CALL,      STACK_VARIES) \
    X(DEREF_BYVAL_V,           "DEREF_BYVAL_V",           103, NONE,      STACK,     STACK_VARIES) \
    X(CVT_BYREF_V,             "CVT_BYREF_V",             104, W,         CONVERT,   STACK_VARIES) \
    X(CALL_FS,                 "CALL_FS",                 105, W,         CALL,      STACK_VARIES) \
    X(CALL_NOARGS_FS,          "CALL_NOARGS_FS",          106, W,         CALL,      STACK_VARIES) \
    X(CVT_OBJ2OBJ,             "CVT_OBJ2OBJ",             107, WW,        OBJECT,    STACK_VARIES) \
    X(CLEARV,                  "CLEARV",                  108, NONE,      STACK,     STACK_VARIES) \
    X(TYPEOF,                  "TYPEOF",                  109, WW,        OBJECT,    STACK_VARIES) \
    X(LT_I,                    "LT_I",                    110, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LT_L,                    "LT_L",                    111, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LT_F,                    "LT_F",                    112, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LT_D,                    "LT_D",                    113, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(LT_STR,                  "LT_STR",                  114, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GT_I,                    "GT_I",                    115, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GT_L,                    "GT_L",                    116, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GT_F,                    "GT_F",                    117, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GT_D,                    "GT_D",                    118, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(GT_STR,                  "GT_STR",                  119, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LE_I,                    "LE_I",                    120, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LE_L,                    "LE_L",                    121, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LE_F,                    "LE_F",                    122, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LE_D,                    "LE_D",                    123, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(LE_STR,                  "LE_STR",                  124, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GE_I,                    "GE_I",                    125, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GE_L,                    "GE_L",                    126, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GE_F,                    "GE_F",                    127, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GE_D,                    "GE_D",                    128, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(GE_STR,                  "GE_STR",                  129, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(EQ_I,                    "EQ_I",                    130, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(EQ_L,                    "EQ_L",                    131, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(EQ_F,                    "EQ_F",                    132, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(EQ_D,                    "EQ_D",                    133, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(EQ_STR,                  "EQ_STR",                  134, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(NE_I,                    "NE_I",                    135, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(NE_L,                    "NE_L",                    136, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(NE_F,                    "NE_F",                    137, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(NE_D,                    "NE_D",                    138, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(NE_STR,                  "NE_STR",                  139, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(JUMP_B,                  "JUMP_B",                  140, JB,        JUMP,      STACK_FAST(0, 0)) \
    X(JUMP_W,                  "JUMP_W",                  141, JW,        JUMP,      STACK_FAST(0, 0)) \
    X(JUMPIF_TRUE_B,           "JUMPIF_TRUE_B",           142, JB,        JUMP,      STACK_FAST(4, 0)) \
    X(JUMPIF_TRUE_W,           "JUMPIF_TRUE_W",           143, JW,        JUMP,      STACK_FAST(4, 0)) \
    X(JUMPIF_FALSE_B,          "JUMPIF_FALSE_B",          144, JB,        JUMP,      STACK_FAST(4, 0)) \
    X(JUMPIF_FALSE_W,          "JUMPIF_FALSE_W",          145, JW,        JUMP,      STACK_FAST(4, 0)) \
    X(CALL_B,                  "CALL_B",                  146, B,         CALL,      STACK_VARIES) \
    X(CALL_W,                  "CALL_W",                  147, W,         CALL,      STACK_VARIES) \
    X(CALLX_B,                 "CALLX_B",                 148, B,         CALL,      STACK_VARIES) \
    X(CALLX_W,                 "CALLX_W",                 149, W,         CALL,      STACK_VARIES) \
    X(ENTER_B,                 "ENTER_B",                 150, BBBB,      CALL,      STACK_VARIES) \
    X(ENTER_W,                 "ENTER_W",                 151, WWWW,      CALL,      STACK_VARIES) \
    X(LEAVE,                   "LEAVE",                   152, W,         CALL,      STACK_VARIES) \
    X(STRCAT_B,                "STRCAT_B",                153, B,         STRING,    STACK_VARIES) \
    X(STRCAT_W,                "STRCAT_W",                154, W,         STRING,    STACK_VARIES) \
    X(FREE_DESCR,              "FREE_DESCR",              155, NONE,      STRING,    STACK_FAST(4, 4)) \
    X(STORE_DESCR,             "STORE_DESCR",             156, NONE,      STRING,    STACK_FAST(8, 0)) \
    X(DEREF_DESCR,             "DEREF_DESCR",             157, NONE,      STACK,     STACK_VARIES) \
    X(RUN_IMPLICIT,            "RUN_IMPLICIT",            158, W,         CALL,      STACK_VARIES) \
    X(RESTORE_CMD,             "RESTORE_CMD",             159, NONE,      CALL,      STACK_VARIES) \
    X(ON_ERROR,                "ON_ERROR",                160, W,         CONTROL,   STACK_FIXED(0, 0)) \
    X(RESUME,                  "RESUME",                  161, W,         CONTROL,   STACK_VARIES) \
    X(RESUME_NEXT,             "RESUME_NEXT",             162, NONE,      CONTROL,   STACK_VARIES) \
    X(PUSH_ADDR_B,             "PUSH_ADDR_B",             163, B,         LOCAL,     STACK_FAST(0, 4)) \
    X(PUSH_ADDR_W,             "PUSH_ADDR_W",             164, W,         LOCAL,     STACK_FAST(0, 4)) \
    X(GENREF1_B,               "GENREF1_B",               165, B,         REF,       STACK_FAST(4, 4)) \
    X(GENREF2_B,               "GENREF2_B",               166, B,         REF,       STACK_FAST(4, 4)) \
    X(GENREF4_B,               "GENREF4_B",               167, B,         REF,       STACK_FAST(4, 4)) \
    X(GENREF8_B,               "GENREF8_B",               168, B,         REF,       STACK_FAST(8, 4)) \
    X(GENREF_DESCR_B,          "GENREF_DESCR_B",          169, B,         REF,       STACK_VARIES) \
    X(GENREF1_W,               "GENREF1_W",               170, W,         REF,       STACK_FAST(4, 4)) \
    X(GENREF2_W,               "GENREF2_W",               171, W,         REF,       STACK_FAST(4, 4)) \
    X(GENREF4_W,               "GENREF4_W",               172, W,         REF,       STACK_FAST(4, 4)) \
    X(GENREF8_W,               "GENREF8_W",               173, W,         REF,       STACK_FAST(8, 4)) \
    X(GENREF_DESCR_W,          "GENREF_DESCR_W",          174, W,         REF,       STACK_VARIES) \
    X(COPY_REC_W,              "COPY_REC_W",              175, W,         RECORD,    STACK_VARIES) \
    X(STORE_FIXED_B,           "STORE_FIXED_B",           176, B,         RECORD,    STACK_VARIES) \
    X(STORE_FIXED_W,           "STORE_FIXED_W",           177, W,         RECORD,    STACK_VARIES) \
    X(GET_FIXED_B,             "GET_FIXED_B",             178, BB,        RECORD,    STACK_VARIES) \
    X(GET_FIXED_W,             "GET_FIXED_W",             179, WW,        RECORD,    STACK_VARIES) \
    X(ARRAY_INDEX,             "ARRAY_INDEX",             180, NONE,      ARRAY,     STACK_VARIES) \
    X(DYNARRAY_INDEX,          "DYNARRAY_INDEX",          181, W,         ARRAY,     STACK_VARIES) \
    X(REDIM,                   "REDIM",                   182, W,         ARRAY,     STACK_VARIES) \
    X(ERASE,                   "ERASE",                   183, NONE,      ARRAY,     STACK_VARIES) \
    X(COPY_RECSTR_W,           "COPY_RECSTR_W",           184, W,         RECORD,    STACK_VARIES) \
    X(BREAKPT_B,               "BREAKPT_B",               185, B,         CONTROL,   STACK_FIXED(0, 0)) \
    X(BREAKPT_W,               "BREAKPT_W",               186, W,         CONTROL,   STACK_FIXED(0, 0)) \
    X(ARRAY_INDEX_SAVE_B,      "ARRAY_INDEX&SAVE_B",      187, B,         ARRAY,     STACK_VARIES) \
    X(ARRAY_INDEX_SAVE_W,      "ARRAY_INDEX&SAVE_W",      188, W,         ARRAY,     STACK_VARIES) \
    X(DYNARRAY_INDEX_SAVE_B,   "DYNARRAY_INDEX&SAVE_B",   189, BB,        ARRAY,     STACK_VARIES) \
    X(DYNARRAY_INDEX_SAVE_W,   "DYNARRAY_INDEX&SAVE_W",   190, WW,        ARRAY,     STACK_VARIES) \
    X(OP_COPYBK_B,             "OP_COPYBK_B",             191, BBBB,      RECORD,    STACK_VARIES) \
    X(OP_COPYBK_W,             "OP_COPYBK_W",             192, BBWW,      RECORD,    STACK_VARIES) \
    X(REDIM_PRESERVE,          "REDIM_PRESERVE",          193, W,         ARRAY,     STACK_VARIES) \
    X(ME,                      "ME",                      194, NONE,      OBJECT,    STACK_VARIES) \
    X(CVT_I_L,                 "CVT_I_L",                 195, NONE,      CONVERT,   STACK_FAST(0, 0)) \
    X(CVT_I_F,                 "CVT_I_F",                 196, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_I_D,                 "CVT_I_D",                 197, NONE,      CONVERT,   STACK_FAST(4, 8)) \
    X(CVT_I_C,                 "CVT_I_C",                 198, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_I_DT,                "CVT_I_DT",                199, NONE,      CONVERT,   STACK_FAST(4, 8)) \
    X(CVT_I_STR,               "CVT_I_STR",               200, W,         CONVERT,   STACK_VARIES) \
    X(CVT_L_I,                 "CVT_L_I",                 201, NONE,      CONVERT,   STACK_FAST(4, 4)) \
    X(CVT_L_F,                 "CVT_L_F",                 202, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_L_D,                 "CVT_L_D",                 203, NONE,      CONVERT,   STACK_FAST(4, 8)) \
    X(CVT_L_C,                 "CVT_L_C",                 204, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_L_DT,                "CVT_L_DT",                205, NONE,      CONVERT,   STACK_FAST(4, 8)) \
    X(CVT_L_STR,               "CVT_L_STR",               206, W,         CONVERT,   STACK_VARIES) \
    X(CVT_F_I,                 "CVT_F_I",                 207, NONE,      CONVERT,   STACK_FAST(4, 4)) \
    X(CVT_F_L,                 "CVT_F_L",                 208, NONE,      CONVERT,   STACK_FAST(4, 4)) \
    X(CVT_F_D,                 "CVT_F_D",                 209, NONE,      CONVERT,   STACK_FAST(4, 8)) \
    X(CVT_F_C,                 "CVT_F_C",                 210, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_F_DT,                "CVT_F_DT",                211, NONE,      CONVERT,   STACK_FAST(4, 8)) \
    X(CVT_F_STR,               "CVT_F_STR",               212, W,         CONVERT,   STACK_VARIES) \
    X(CVT_D_I,                 "CVT_D_I",                 213, NONE,      CONVERT,   STACK_FAST(8, 4)) \
    X(CVT_D_L,                 "CVT_D_L",                 214, NONE,      CONVERT,   STACK_FAST(8, 4)) \
    X(CVT_D_F,                 "CVT_D_F",                 215, NONE,      CONVERT,   STACK_VARIES) \
    X(STORE_OBJ_B,             "STORE_OBJ_B",             216, B,         OBJECT,    STACK_VARIES) \
    X(CVT_D_C,                 "CVT_D_C",                 217, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_D_DT,                "CVT_D_DT",                218, NONE,      CONVERT,   STACK_FAST(0, 0)) \
    X(CVT_D_STR,               "CVT_D_STR",               219, W,         CONVERT,   STACK_VARIES) \
    X(CVT_C_I,                 "CVT_C_I",                 220, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_C_L,                 "CVT_C_L",                 221, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_C_F,                 "CVT_C_F",                 222, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_C_D,                 "CVT_C_D",                 223, NONE,      CONVERT,   STACK_VARIES) \
    X(STORE_OBJ_W,             "STORE_OBJ_W",             224, W,         OBJECT,    STACK_VARIES) \
    X(CVT_C_DT,                "CVT_C_DT",                225, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_C_STR,               "CVT_C_STR",               226, W,         CONVERT,   STACK_VARIES) \
    X(CVT_STR_I,               "CVT_STR_I",               227, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_STR_L,               "CVT_STR_L",               228, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_STR_F,               "CVT_STR_F",               229, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_STR_D,               "CVT_STR_D",               230, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_STR_C,               "CVT_STR_C",               231, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_STR_DT,              "CVT_STR_DT",              232, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_I,                 "CVT_V_I",                 233, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_L,                 "CVT_V_L",                 234, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_F,                 "CVT_V_F",                 235, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_D,                 "CVT_V_D",                 236, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_C,                 "CVT_V_C",                 237, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_DT,                "CVT_V_DT",                238, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_V_STR,               "CVT_V_STR",               239, W,         CONVERT,   STACK_VARIES) \
    X(CVT_I_V,                 "CVT_I_V",                 240, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_L_V,                 "CVT_L_V",                 241, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_F_V,                 "CVT_F_V",                 242, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_D_V,                 "CVT_D_V",                 243, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_C_V,                 "CVT_C_V",                 244, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_DT_V,                "CVT_DT_V",                245, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_STR_V,               "CVT_STR_V",               246, W,         CONVERT,   STACK_VARIES) \
    X(ADD_C,                   "ADD_C",                   247, NONE,      ARITH,     STACK_VARIES) \
    X(SUB_C,                   "SUB_C",                   248, NONE,      ARITH,     STACK_VARIES) \
    X(MUL_C,                   "MUL_C",                   249, NONE,      ARITH,     STACK_VARIES) \
    X(GENREF_V_B,              "GENREF_V_B",              250, B,         REF,       STACK_VARIES) \
    X(GENREF_V_W,              "GENREF_V_W",              251, W,         REF,       STACK_VARIES) \
    X(PUSH_LOC_V_B,            "PUSH_LOC_V_B",            252, B,         LOCAL,     STACK_VARIES) \
    X(PUSH_LOC_V_W,            "PUSH_LOC_V_W",            253, W,         LOCAL,     STACK_VARIES) \
    X(PUSH_MD_V_B,             "PUSH_MD_V_B",             254, B,         MODDATA,   STACK_VARIES) \
    X(PUSH_MD_V_W,             "PUSH_MD_V_W",             255, W,         MODDATA,   STACK_VARIES) \
    X(PUSH_GLOBAL_V_B,         "PUSH_GLOBAL_V_B",         256, B,         GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL_V_W,         "PUSH_GLOBAL_V_W",         257, W,         GLOBAL,    STACK_VARIES) \
    X(STORE_V,                 "STORE_V",                 258, NONE,      STACK,     STACK_VARIES) \
    X(POP_V,                   "POP_V",                   259, NONE,      STACK,     STACK_VARIES) \
    X(PUSHZ_V,                 "PUSHZ_V",                 260, NONE,      CONST,     STACK_VARIES) \
    X(DEREF_V,                 "DEREF_V",                 261, NONE,      STACK,     STACK_VARIES) \
    X(CVT_DT_I,                "CVT_DT_I",                262, NONE,      CONVERT,   STACK_FAST(8, 4)) \
    X(CVT_DT_L,                "CVT_DT_L",                263, NONE,      CONVERT,   STACK_FAST(8, 4)) \
    X(CVT_DT_F,                "CVT_DT_F",                264, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_DT_D,                "CVT_DT_D",                265, NONE,      CONVERT,   STACK_FAST(0, 0)) \
    X(CVT_DT_C,                "CVT_DT_C",                266, NONE,      CONVERT,   STACK_VARIES) \
    X(CVT_DT_STR,              "CVT_DT_STR",              267, W,         CONVERT,   STACK_VARIES) \
    X(ON_GOTO,                 "ON_GOTO",                 268, ON_GOTO,   JUMP,      STACK_FIXED(4, 0)) \
    X(ADD_V,                   "ADD_V",                   269, W,         VAROP,     STACK_VARIES) \
    X(SUB_V,                   "SUB_V",                   270, NONE,      VAROP,     STACK_VARIES) \
    X(NEG_V,                   "NEG_V",                   271, NONE,      VAROP,     STACK_VARIES) \
    X(MUL_V,                   "MUL_V",                   272, NONE,      VAROP,     STACK_VARIES) \
    X(DIV_V,                   "DIV_V",                   273, NONE,      VAROP,     STACK_VARIES) \
    X(IDIV_V,                  "IDIV_V",                  274, NONE,      VAROP,     STACK_VARIES) \
    X(POW_V,                   "POW_V",                   275, NONE,      VAROP,     STACK_VARIES) \
    X(MOD_V,                   "MOD_V",                   276, NONE,      VAROP,     STACK_VARIES) \
    X(CAT_V,                   "CAT_V",                   277, W,         VAROP,     STACK_VARIES) \
    X(NE_V,                    "NE_V",                    278, NONE,      VAROP,     STACK_VARIES) \
    X(EQ_V,                    "EQ_V",                    279, NONE,      VAROP,     STACK_VARIES) \
    X(LT_V,                    "LT_V",                    280, NONE,      VAROP,     STACK_VARIES) \
    X(LE_V,                    "LE_V",                    281, NONE,      VAROP,     STACK_VARIES) \
    X(GT_V,                    "GT_V",                    282, NONE,      VAROP,     STACK_VARIES) \
    X(GE_V,                    "GE_V",                    283, NONE,      VAROP,     STACK_VARIES) \
    X(NOT_V,                   "NOT_V",                   284, NONE,      VAROP,     STACK_VARIES) \
    X(AND_V,                   "AND_V",                   285, NONE,      VAROP,     STACK_VARIES) \
    X(OR_V,                    "OR_V",                    286, NONE,      VAROP,     STACK_VARIES) \
    X(XOR_V,                   "XOR_V",                   287, NONE,      VAROP,     STACK_VARIES) \
    X(IMP_V,                   "IMP_V",                   288, NONE,      VAROP,     STACK_VARIES) \
    X(EQV_V,                   "EQV_V",                   289, NONE,      VAROP,     STACK_VARIES) \
    X(NULL,                    "NULL",                    290, NONE,      CONST,     STACK_VARIES) \
    X(MINUS_C,                 "MINUS_C",                 291, NONE,      ARITH,     STACK_VARIES) \
    X(NE_C,                    "NE_C",                    292, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(EQ_C,                    "EQ_C",                    293, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(LT_C,                    "LT_C",                    294, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(LE_C,                    "LE_C",                    295, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(GT_C,                    "GT_C",                    296, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(GE_C,                    "GE_C",                    297, NONE,      COMPARE,   STACK_FAST(16, 4)) \
    X(DYNBIND_GET,             "DYNBIND_GET",             298, WW,        LATEBIND,  STACK_VARIES) \
    X(CVT_OBJ2V,               "CVT_OBJ2V",               299, W,         OBJECT,    STACK_VARIES) \
    X(CVT_V2OBJ,               "CVT_V2OBJ",               300, W,         OBJECT,    STACK_VARIES) \
    X(DYNBIND_LET,             "DYNBIND_LET",             301, WW,        LATEBIND,  STACK_VARIES) \
    X(DYNBIND_SET,             "DYNBIND_SET",             302, WW,        LATEBIND,  STACK_VARIES) \
    X(DYNBIND_GETREF,          "DYNBIND_GETREF",          303, WW,        LATEBIND,  STACK_VARIES) \
    X(DYNBIND_CALL,            "DYNBIND_CALL",            304, WW,        LATEBIND,  STACK_VARIES) \
    X(PUSH_DEREFED,            "PUSH_DEREFED",            305, NONE,      STACK,     STACK_VARIES) \
    X(PUSH_CONTEXT,            "PUSH_CONTEXT",            306, NONE,      STACK,     STACK_FAST(0, 4)) \
    X(DUPA,                    "DUPA",                    307, NONE,      STACK,     STACK_FAST(4, 8)) \
    X(CLEAR_ERROR,             "CLEAR_ERROR",             308, NONE,      CONTROL,   STACK_FIXED(0, 0)) \
    X(CONST_STRING_B,          "CONST_STRING_B",          309, BB,        CONST,     STACK_FAST(0, 4)) \
    X(CONST_STRING_W,          "CONST_STRING_W",          310, WW,        CONST,     STACK_FAST(0, 4)) \
    X(NULL_STRING,             "NULL_STRING",             311, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHA_GLOBAL_MEM_B,      "PUSHA_GLOBAL_MEM_B",      312, BB,        GLOBAL,    STACK_VARIES) \
    X(PUSHA_GLOBAL_MEM_W,      "PUSHA_GLOBAL_MEM_W",      313, WW,        GLOBAL,    STACK_VARIES) \
    X(PUSH_ADDR_MEM_B,         "PUSH_ADDR_MEM_B",         314, BB,        LOCAL,     STACK_VARIES) \
    X(PUSH_ADDR_MEM_W,         "PUSH_ADDR_MEM_W",         315, WW,        LOCAL,     STACK_VARIES) \
    X(ADDL_CONST_B,            "ADDL_CONST_B",            316, B,         STACK,     STACK_FAST(4, 4)) \
    X(ADDL_CONST_W,            "ADDL_CONST_W",            317, W,         STACK,     STACK_FAST(4, 4)) \
    X(PUSH_GLOBAL1_MEM_B,      "PUSH_GLOBAL1_MEM_B",      318, BB,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL2_MEM_B,      "PUSH_GLOBAL2_MEM_B",      319, BB,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL4_MEM_B,      "PUSH_GLOBAL4_MEM_B",      320, BB,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL8_MEM_B,      "PUSH_GLOBAL8_MEM_B",      321, BB,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL1_MEM_W,      "PUSH_GLOBAL1_MEM_W",      322, WW,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL2_MEM_W,      "PUSH_GLOBAL2_MEM_W",      323, WW,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL4_MEM_W,      "PUSH_GLOBAL4_MEM_W",      324, WW,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBAL8_MEM_W,      "PUSH_GLOBAL8_MEM_W",      325, WW,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBALV_MEM_B,      "PUSH_GLOBALV_MEM_B",      326, BB,        GLOBAL,    STACK_VARIES) \
    X(PUSH_GLOBALV_MEM_W,      "PUSH_GLOBALV_MEM_W",      327, WW,        GLOBAL,    STACK_VARIES) \
    X(PUSH_PARAM1_B,           "PUSH_PARAM1_B",           328, B,         PARAM,     STACK_FAST(0, 4)) \
    X(PUSH_PARAM2_B,           "PUSH_PARAM2_B",           329, B,         PARAM,     STACK_FAST(0, 4)) \
    X(PUSH_PARAM4_B,           "PUSH_PARAM4_B",           330, B,         PARAM,     STACK_FAST(0, 4)) \
    X(PUSH_PARAM8_B,           "PUSH_PARAM8_B",           331, B,         PARAM,     STACK_FAST(0, 8)) \
    X(PUSH_PARAMV_B,           "PUSH_PARAMV_B",           332, B,         PARAM,     STACK_VARIES) \
    X(PUSH_PARAM1_W,           "PUSH_PARAM1_W",           333, W,         PARAM,     STACK_FAST(0, 4)) \
    X(PUSH_PARAM2_W,           "PUSH_PARAM2_W",           334, W,         PARAM,     STACK_FAST(0, 4)) \
    X(PUSH_PARAM4_W,           "PUSH_PARAM4_W",           335, W,         PARAM,     STACK_FAST(0, 4)) \
    X(PUSH_PARAM8_W,           "PUSH_PARAM8_W",           336, W,         PARAM,     STACK_FAST(0, 8)) \
    X(PUSH_PARAMV_W,           "PUSH_PARAMV_W",           337, W,         PARAM,     STACK_VARIES) \
    X(NEW,                     "NEW",                     338, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_LOC_B,         "PUSH4_NEW_LOC_B",         339, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_LOC_W,         "PUSH4_NEW_LOC_W",         340, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_MD_B,          "PUSH4_NEW_MD_B",          341, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_MD_W,          "PUSH4_NEW_MD_W",          342, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_GLOBAL_B,      "PUSH4_NEW_GLOBAL_B",      343, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_GLOBAL_W,      "PUSH4_NEW_GLOBAL_W",      344, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_PARAM_B,       "PUSH4_NEW_PARAM_B",       345, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_PARAM_W,       "PUSH4_NEW_PARAM_W",       346, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NEW_DEREF,         "PUSH4_NEW_DEREF",         347, NONE,      OBJECT,    STACK_VARIES) \
    X(OP_CALL,                 "OP_CALL",                 348, W,         CALL,      STACK_VARIES) \
    X(OP_CALL_NOARGS,          "OP_CALL_NOARGS",          349, W,         CALL,      STACK_VARIES) \
    X(FOR_ENTER_I,             "FOR_ENTER_I",             350, WWWW,      JUMP,      STACK_FAST(20, 0)) \
    X(FOR_ENTER_L,             "FOR_ENTER_L",             351, WWWW,      JUMP,      STACK_FAST(20, 0)) \
    X(FOR_ENTER_F,             "FOR_ENTER_F",             352, WWWW,      JUMP,      STACK_FAST(20, 0)) \
    X(FOR_ENTER_D,             "FOR_ENTER_D",             353, WWWW,      JUMP,      STACK_FAST(32, 0)) \
    X(FOR_ENTER_C,             "FOR_ENTER_C",             354, WWWW,      JUMP,      STACK_VARIES) \
    X(FOR_ENTER_V,             "FOR_ENTER_V",             355, WWWW,      JUMP,      STACK_VARIES) \
    X(FOR_NEXT_I,              "FOR_NEXT_I",              356, WWWWW,     JUMP,      STACK_FAST(0, 0)) \
    X(FOR_NEXT_L,              "FOR_NEXT_L",              357, WWWWW,     JUMP,      STACK_FAST(0, 0)) \
    X(FOR_NEXT_F,              "FOR_NEXT_F",              358, WWWWW,     JUMP,      STACK_FAST(0, 0)) \
    X(FOR_NEXT_D,              "FOR_NEXT_D",              359, WWWWW,     JUMP,      STACK_FAST(0, 0)) \
    X(FOR_NEXT_C,              "FOR_NEXT_C",              360, WWWWW,     JUMP,      STACK_VARIES) \
    X(FOR_NEXT_V,              "FOR_NEXT_V",              361, WWWWW,     JUMP,      STACK_VARIES) \
    X(CLEARA,                  "CLEARA",                  362, NONE,      STACK,     STACK_VARIES) \
    X(LIKE_V,                  "LIKE_V",                  363, NONE,      VAROP,     STACK_VARIES) \
    X(LIKE_V_BIN,              "LIKE_V_BIN",              364, NONE,      VAROP,     STACK_VARIES) \
    X(DUP2,                    "DUP2",                    365, NONE,      STACK,     STACK_FAST(4, 8)) \
    X(DEREF_NONULL,            "DEREF_NONULL",            366, NONE,      STACK,     STACK_VARIES) \
    X(PUSH_NONULL_PARAM_B,     "PUSH_NONULL_PARAM_B",     367, B,         OBJECT,    STACK_VARIES) \
    X(PUSH_NONULL_PARAM_W,     "PUSH_NONULL_PARAM_W",     368, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NONULL_LOC_B,      "PUSH4_NONULL_LOC_B",      369, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NONULL_LOC_W,      "PUSH4_NONULL_LOC_W",      370, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NONULL_MD_B,       "PUSH4_NONULL_MD_B",       371, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NONULL_MD_W,       "PUSH4_NONULL_MD_W",       372, W,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NONULL_GLOBAL_B,   "PUSH4_NONULL_GLOBAL_B",   373, B,         OBJECT,    STACK_VARIES) \
    X(PUSH4_NONULL_GLOBAL_W,   "PUSH4_NONULL_GLOBAL_W",   374, W,         OBJECT,    STACK_VARIES) \
    X(DYNBIND_GETNODEFMEM,     "DYNBIND_GETNODEFMEM",     375, WWW,       LATEBIND,  STACK_VARIES) \
    X(OP_NOPOP_4_B,            "OP_NOPOP_4_B",            376, B,         STACK,     STACK_FAST(4, 4)) \
    X(OP_NOPOP_4_W,            "OP_NOPOP_4_W",            377, W,         STACK,     STACK_FAST(4, 4)) \
    X(OP_NOPOP_2_B,            "OP_NOPOP_2_B",            378, B,         STACK,     STACK_FAST(4, 4)) \
    X(OP_NOPOP_2_W,            "OP_NOPOP_2_W",            379, W,         STACK,     STACK_FAST(4, 4)) \
    X(OP_NOPOP_8_B,            "OP_NOPOP_8_B",            380, B,         STACK,     STACK_FAST(8, 8)) \
    X(OP_NOPOP_8_W,            "OP_NOPOP_8_W",            381, W,         STACK,     STACK_FAST(8, 8)) \
    X(PUSHA_TEMP_O_B,          "PUSHA_TEMP_O_B",          382, B,         LOCAL,     STACK_VARIES) \
    X(PUSHA_TEMP_O_W,          "PUSHA_TEMP_O_W",          383, W,         LOCAL,     STACK_VARIES) \
    X(OP_NOPOP_O_B,            "OP_NOPOP_O_B",            384, B,         STACK,     STACK_VARIES) \
    X(OP_NOPOP_O_W,            "OP_NOPOP_O_W",            385, W,         STACK,     STACK_VARIES) \
    X(OP_GENREF_TEMP_O_B,      "OP_GENREF_TEMP_O_B",      386, B,         REF,       STACK_VARIES) \
    X(OP_GENREF_TEMP_O_W,      "OP_GENREF_TEMP_O_W",      387, W,         REF,       STACK_VARIES) \
    X(DYNBIND_COPYBACK,        "DYNBIND_COPYBACK",        388, W,         LATEBIND,  STACK_VARIES) \
    X(OP_PUT_BYTES,            "OP_PUT_BYTES",            389, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_PUT_STRING,           "OP_PUT_STRING",           390, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_PUT_VARIANT,          "OP_PUT_VARIANT",          391, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_PUT_TERM,             "OP_PUT_TERM",             392, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_GET_BYTES,            "OP_GET_BYTES",            393, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_GET_STRING,           "OP_GET_STRING",           394, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_GET_VARIANT,          "OP_GET_VARIANT",          395, NONE,      FILEREC,   STACK_VARIES) \
    X(OP_GET_TERM,             "OP_GET_TERM",             396, NONE,      FILEREC,   STACK_VARIES) \
    X(ASSERT,                  "ASSERT",                  397, NONE,      CONTROL,   STACK_VARIES) \
    X(OP_TRASH_ADT_B,          "OP_TRASH_ADT_B",          398, B,         RECORD,    STACK_VARIES) \
    X(OP_TRASH_ADT_W,          "OP_TRASH_ADT_W",          399, W,         RECORD,    STACK_VARIES) \
    X(GT_STR_BIN,              "GT_STR_BIN",              400, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(PUSHI_0,                 "PUSHI_0",                 401, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_1,                 "PUSHI_1",                 402, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_2,                 "PUSHI_2",                 403, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_3,                 "PUSHI_3",                 404, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_4,                 "PUSHI_4",                 405, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_5,                 "PUSHI_5",                 406, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_6,                 "PUSHI_6",                 407, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_7,                 "PUSHI_7",                 408, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_8,                 "PUSHI_8",                 409, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_9,                 "PUSHI_9",                 410, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_10,                "PUSHI_10",                411, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_11,                "PUSHI_11",                412, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_12,                "PUSHI_12",                413, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_13,                "PUSHI_13",                414, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_14,                "PUSHI_14",                415, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_15,                "PUSHI_15",                416, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_16,                "PUSHI_16",                417, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_17,                "PUSHI_17",                418, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_18,                "PUSHI_18",                419, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_19,                "PUSHI_19",                420, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_20,                "PUSHI_20",                421, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_21,                "PUSHI_21",                422, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_22,                "PUSHI_22",                423, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_23,                "PUSHI_23",                424, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_24,                "PUSHI_24",                425, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_25,                "PUSHI_25",                426, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_26,                "PUSHI_26",                427, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_27,                "PUSHI_27",                428, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_28,                "PUSHI_28",                429, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_29,                "PUSHI_29",                430, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_30,                "PUSHI_30",                431, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(PUSHI_31,                "PUSHI_31",                432, NONE,      CONST,     STACK_FAST(0, 4)) \
    X(NE_STR_BIN,              "NE_STR_BIN",              433, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(EQ_STR_BIN,              "EQ_STR_BIN",              434, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(GE_STR_BIN,              "GE_STR_BIN",              435, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(LE_STR_BIN,              "LE_STR_BIN",              436, NONE,      COMPARE,   STACK_FAST(8, 4)) \
    X(OP_CVT_V_I_FORIF,        "OP_CVT_V_I_FORIF",        437, NONE,      CONVERT,   STACK_VARIES) \
    X(CHK_OBJ_BYREF,           "CHK_OBJ_BYREF",           438, W,         OBJECT,    STACK_VARIES) \
    X(LOCK_GLOBALVAR,          "LOCK_GLOBALVAR",          439, NONE,      LOCK,      STACK_VARIES) \
    X(LOCK_MODULEVAR,          "LOCK_MODULEVAR",          440, NONE,      LOCK,      STACK_VARIES) \
    X(LOCK_PARAM,              "LOCK_PARAM",              441, W,         LOCK,      STACK_VARIES) \
    X(LOCK_TWO_B,              "LOCK_TWO_B",              442, BB,        LOCK,      STACK_VARIES) \
    X(UNLOCK,                  "UNLOCK",                  443, NONE,      LOCK,      STACK_FIXED(0, 0)) \
    X(MAKE_LOCKLIST,           "MAKE_LOCKLIST",           444, LOCKLIST,  LOCK,      STACK_VARIES) \
    X(CALLXM_B,                "CALLXM_B",                445, BBB,       CALL,      STACK_VARIES) \
    X(CALLXM_W,                "CALLXM_W",                446, WW,        CALL,      STACK_VARIES) \
    X(DECME_W,                 "DECME_W",                 447, W,         OBJECT,    STACK_VARIES) \
    X(INC_I,                   "INC_I",                   448, NONE,      ARITH,     STACK_FAST(4, 4)) \
    X(STORE_LOC2,              "STORE_LOC2",              449, W,         LOCAL,     STACK_FAST(4, 0)) \
    X(STORE_LOC4,              "STORE_LOC4",              450, W,         LOCAL,     STACK_FAST(4, 0))

