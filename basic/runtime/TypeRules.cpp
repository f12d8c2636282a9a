/*
 * Decides from the operand types alone in which type an operator is carried out; no values are
 * read and no state is kept. The binary rules deal with Variant and Null first, because the
 * numeric ranking after them is meant for the remaining types. Some rules settle their special
 * pairs and leave the rest to another: Multiplication falls back on Subtraction, Logical on
 * IntegerDivision. The answer is a starting point, since the code that applies the operator may
 * move to a wider type on overflow.
 */
#include "TypeRules.h"
#include <algorithm>

namespace {

// Depends on the numeric types being numbered without a gap from kVtInteger to kVtDate; the
// comparisons in LargerNumeric and Not need the same order.
bool Numeric(uint16_t t) { return t >= kVtInteger && t <= kVtDate; }
bool InRange(uint16_t t) { return t == kVtEmpty || Numeric(t); }
bool Either(uint16_t a, uint16_t b, uint16_t t) { return a == t || b == t; }
bool Pair(uint16_t a, uint16_t b, uint16_t x, uint16_t y) { return (a == x && b == y) || (a == y && b == x); }
uint16_t EmptyAsInteger(uint16_t t) { return t == kVtEmpty ? uint16_t(kVtInteger) : t; }

uint16_t LargerNumeric(uint16_t a, uint16_t b) {
    uint16_t m = std::max(a, b);
    if (m < kVtInteger) return kVtInteger;
    if (m > kVtDate) return kVtDouble;
    // A Single has 24 significant bits and cannot hold every Long, so this pair goes to Double
    // although neither operand is one.
    if (Pair(a, b, kVtLong, kVtSingle)) return kVtDouble;
    return m;
}

}  // namespace

namespace rules {

uint16_t Addition(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    if (Either(a, b, kVtNull)) return kVtNull;
    // At least one operand must really be a String: String with Empty gives String, but Empty with
    // Empty falls through and gives Integer.
    if ((a == kVtString || a == kVtEmpty) && (b == kVtString || b == kVtEmpty) && Either(a, b, kVtString))
        return kVtString;
    return LargerNumeric(a, b);
}

uint16_t Subtraction(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    if (Either(a, b, kVtNull)) return kVtNull;
    // A String beside Empty or a number counts as Double.
    if (a == kVtString && InRange(b)) a = kVtDouble;
    // At most one of the two conversions applies, because String is outside InRange. String minus
    // Date becomes Double against Date and gives Date.
    if (b == kVtString && InRange(a)) b = kVtDouble;
    return LargerNumeric(a, b);
}

uint16_t Multiplication(zelErrorSink* context, uint16_t a, uint16_t b) {
    if (Pair(a, b, kVtCurrency, kVtInteger) || Pair(a, b, kVtCurrency, kVtLong) || (a == kVtCurrency && b == kVtCurrency))
        return kVtCurrency;
    if (Pair(a, b, kVtCurrency, kVtSingle) || Pair(a, b, kVtCurrency, kVtDouble) || Pair(a, b, kVtCurrency, kVtDate))
        return kVtDouble;
    // Date times Date is excluded by a != b and goes on to Subtraction, which gives Date; Date
    // times Integer gives Double.
    if (a != b && Either(a, b, kVtDate) && Numeric(a) && Numeric(b)) return kVtDouble;
    return Subtraction(context, a, b);
}

uint16_t Division(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    if (Either(a, b, kVtNull)) return kVtNull;
    if (!InRange(a) || !InRange(b)) return kVtDouble;
    a = EmptyAsInteger(a);
    b = EmptyAsInteger(b);
    // Integer by Single stays Single, while one Long, Double, Currency or Date operand is enough
    // for Double.
    bool small = (a == kVtInteger || a == kVtSingle) && (b == kVtInteger || b == kVtSingle);
    return small ? kVtSingle : kVtDouble;
}

uint16_t IntegerDivision(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    if (Either(a, b, kVtNull)) return kVtNull;
    if (!InRange(a) || !InRange(b)) return kVtLong;
    // Empty counts as Integer, so Integer with Empty stays Integer; Integer with Double gives
    // Long.
    return EmptyAsInteger(a) == kVtInteger && EmptyAsInteger(b) == kVtInteger ? kVtInteger : kVtLong;
}

uint16_t Logical(zelErrorSink* context, uint16_t a, uint16_t b) {
    if (a == kVtNull && b == kVtNull) return kVtNull;
    // One Null does not decide the result, as False And Null is False, so the operation still has
    // to run. The test must come before IntegerDivision, which would answer Null.
    if (Either(a, b, kVtNull)) return kVtLong;
    return IntegerDivision(context, a, b);
}

uint16_t Power(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    if (Either(a, b, kVtNull)) return kVtNull;
    return kVtDouble;
}

uint16_t Concatenation(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    // A single Null beside another type still gives String; only two Nulls give Null.
    if (a == kVtNull && b == kVtNull) return kVtNull;
    return kVtString;
}

uint16_t Comparison(zelErrorSink*, uint16_t a, uint16_t b) {
    if (Either(a, b, kVtVariant)) return kVtVariant;
    if (Either(a, b, kVtNull)) return kVtNull;
    uint16_t m = std::max(a, b);
    if (m < kVtInteger) return kVtInteger;
    // Exception to the larger type winning: the Double is brought down to Single, so both sides
    // are compared with the same precision.
    if (Pair(a, b, kVtSingle, kVtDouble)) return kVtSingle;
    return m;
}

uint16_t Negation(zelErrorSink*, uint16_t a, uint16_t) {
    if (a == kVtVariant || a == kVtNull) return a;
    if (Numeric(a)) return a;
    // Empty negates as Integer, and what is left, such as a String, is negated as Double.
    return a == kVtEmpty ? kVtInteger : kVtDouble;
}

uint16_t Not(zelErrorSink*, uint16_t a, uint16_t) {
    if (a == kVtVariant) return kVtVariant;
    if (a == kVtEmpty || a == kVtInteger) return kVtInteger;
    // Single, Double, Currency and Date operands are brought to Long, since the operation works on
    // whole-number bits.
    if (a >= kVtLong && a <= kVtDate) return kVtLong;
    return kVtDouble;
}

uint16_t Conversion(zelErrorSink*, uint16_t a, uint16_t) {
    if (a == kVtVariant || a == kVtNull) return a;
    return a == kVtEmpty ? uint16_t(kVtInteger) : a;
}

}  // namespace rules
