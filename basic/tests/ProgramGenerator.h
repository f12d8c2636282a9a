// Writes random Basic programs from the dialect's grammar for the running fuzz case:
// module records (a fixed-length String member, a nested record) and record copies,
// arrays (fixed, dynamic, of records, two-dimensional Variants), procedures with
// parameters (some recursive, their depth bounded by an argument; Optional and ParamArray
// ones; Static locals; Subs that ReDim or Erase an array while the caller holds one of
// its elements by reference), nested statements (assignments, If, Select Case on numbers
// and texts, For loops up and down, Variant counters with fractional steps, Do loops with
// Exit, GoTo forward, With blocks nested on records and array elements, calls, Print,
// ReDim and ReDim Preserve of one and two dimensions, Erase, LSet and RSet, Mid$
// statements, error handlers with Resume Next, Resume to a label and a bounded retry, On
// Error GoTo 0, Error), typed expressions with conversions (Currency, Single, Date,
// Variant with Null), string functions with odd arguments, Format with odd formats, and
// files in a given folder (sequential, random, binary and append; Seek, LOF, Loc, Input$,
// FileLen, Dir$, Name). Most programs compile (a constant part may overflow, which the
// compiler refuses). Loops are bounded by counters, one per nesting level, that the
// bodies never assign, so a run ends, a Basic error stops it, or the run's statement
// limit does. The same random source makes the same program.
#pragma once
#include <string>
#include "Mutator.h"

// Builds a random program as text by recursive descent: Program writes the fixed declarations,
// then helpers, procedures and Main, and passes each finished line to Line, which appends it to
// out_. Block, Statement and the two statement writers recurse through nesting depth, while the
// expression writers return strings and recurse through a depth that falls to a leaf. The
// expressions use variable names that Program, Locals and the procedure headers declare, so those
// lists must change together. Each choice draws from the shared random source, so adding or moving
// a draw changes what follows it for the same input.
class ProgramGenerator {
public:
    // Files the programs write and read are made in folder (ending in a separator).
    ProgramGenerator(Mutator& random, std::string folder) : random_(random), folder_(std::move(folder)) {}

    // Can be called repeatedly: the text and both counters are reset first, while the random
    // source carries on from where it stands, so the next program differs. Module variables are
    // written ahead of the procedures because those use them by name.
    std::string Program() {
        out_.clear();
        procedures_ = 0;
        labels_ = 0;
        Line("Type Pair");
        Line("    n As Long");
        Line("    s As String");
        Line("    d As Double");
        Line("    fixed As String * 6");
        Line("End Type");
        Line("Type Holder");
        Line("    p As Pair");
        Line("    note As String * 3");
        Line("    c As Currency");
        Line("End Type");
        Line("Dim table(0 To 9) As Long");
        Line("Dim names() As String");
        Line("Dim kept As Pair");
        Line("Dim bag() As Pair");
        Line("Dim grid() As Variant");
        Line("Dim holder As Holder, spare As Holder");
        Helpers();
        // Gives 1 to 4 procedures, so Main always has at least P0 to call.
        int count = 1 + static_cast<int>(random_.Below(4));
        for (int i = 0; i < count; ++i) Procedure();
        Line("Sub Main");
        // Must be set before Main's statements are written, since an early exit reads it to choose
        // between Exit Sub and Exit Function.
        inMain_ = true;
        Locals();
        // One program in four gets the handler; of the rest one in three gets Resume Next, which
        // is another quarter, so half of them start Main with no error handling.
        const bool handler = Chance(4);
        if (handler) Line("    On Error GoTo MainFailed");
        else if (Chance(3)) Line("    On Error Resume Next");
        Block(1, 8 + static_cast<int>(random_.Below(12)));
        // The label stands before the final calls, so a Resume to it runs those calls again,
        // including one that has just failed.
        Line("MainDone:");
        // Calls each procedure once at depth 0. The inner parentheses make the first argument a
        // value, so a plain variable such as n is not handed over by reference.
        for (int i = 0; i < procedures_; ++i) Line("    Print P" + std::to_string(i) + "((" + LongExpr(1) + "), " + StrExpr(1) + ", 0)");
        if (handler) {
            // Back to the end once or twice; an error there again goes on past it.
            Line("    Exit Sub");
            Line("MainFailed:");
            Line("    Print \"failed\"; Err; Erl");
            // With calls starting at 0, the first two errors make it 1 and 2 and go back to
            // MainDone; the third makes it 3 and continues after the failing statement. Generated
            // statements can also change calls, which shifts this count.
            Line("    calls = calls + 1");
            Line("    If calls > 2 Then Resume Next");
            Line("    Resume MainDone");
        }
        Line("End Sub");
        inMain_ = false;
        return out_;
    }

private:
    // True once in outOf draws on average. Chained tests share out the remainder: Chance(3) ? x :
    // Chance(2) ? y : z gives each of the three a third, because the second test sees only the two
    // thirds left over.
    bool Chance(size_t outOf) { return random_.Below(outOf) == 0; }
    // Ranges from -2 to 9, so as a subscript it is sometimes below or above the bounds. The cast
    // comes before the subtraction so that a draw of 0 gives -2 and not a wrapped unsigned value.
    std::string Small() { return std::to_string(static_cast<int>(random_.Below(12)) - 2); }
    // Ranges from 0 to below - 1 and has no sign, so callers can use it for bounds and counts but
    // must allow for zero.
    std::string Number(size_t below) { return std::to_string(random_.Below(below)); }
    void Line(const std::string& text) { out_ += text + "\r\n"; }

    // Procedures every program has: Optional and ParamArray parameters, and Subs that
    // change an array while the caller passes one of its elements by reference.
    void Helpers() {
        // The parameters have no type and so are Variants, which IsMissing needs to tell an
        // omitted argument. Given() returns "none", and Given(5, "a") returns 5 joined with the
        // text, "5a".
        Line("Function Given(Optional x, Optional y) As Variant");
        Line("    If IsMissing(x) Then Given = \"none\" Else Given = x");
        Line("    If Not IsMissing(y) Then Given = Given & y");
        Line("End Function");
        Line("Function Total(ParamArray items()) As Variant");
        Line("    Dim i As Integer, sum As Variant");
        // Without this the Variant would start Empty; with it a call without arguments returns 0,
        // as the loop then has no passes. Total(5, "abc") goes from 0 to 5 to "5abc", whereas
        // Total("abc", 5) reaches "0abc" + 5 and raises a type mismatch.
        Line("    sum = 0");
        Line("    For i = LBound(items) To UBound(items)");
        Line("        If IsNumeric(items(i)) Then sum = sum + items(i) Else sum = sum & items(i)");
        Line("    Next i");
        Line("    Total = sum");
        Line("End Function");
        Line("Sub Grow(p As Pair, size As Integer)");
        // The generator decides once per program whether Preserve is there; one program in three
        // drops the old elements instead.
        Line("    ReDim " + std::string(Chance(3) ? "" : "Preserve ") + "bag(0 To size)");
        // When the caller passes an element of bag, p refers into the array that the line above
        // has just resized, so these writes exercise a reference held across the ReDim. Moving
        // them above it would lose that case.
        Line("    p.n = size");
        Line("    p.s = p.s & \"grown\"");
        Line("End Sub");
        Line("Sub Shrink(x As String)");
        // Both forms discard the old elements while x may still refer to one of them; the
        // assignment after it then writes through that reference.
        Line(Chance(2) ? "    Erase names" : "    ReDim names(0 To 1)");
        Line("    x = x & \"shrunk\"");
        Line("End Sub");
    }

    // Functions Pn(a As Long, b As String, depth As Integer) As Variant; each may call
    // those before it, and itself with depth + 1 up to a bound.
    void Procedure() {
        // The number is the count of procedures already finished. It is raised only at the end of
        // this method, so while P1's body is written a random call can pick P0 but not P1 itself
        // or a later one; the only recursion is the bounded line below.
        const std::string name = "P" + std::to_string(procedures_);
        Line("Function " + name + "(a As Long, b As String, depth As Integer) As Variant");
        Locals();
        const size_t handler = random_.Below(4);   // 0: none, 1: Resume Next, 2: Resume a label, 3: retry
        if (handler) Line("    On Error GoTo Failed" + name);
        Block(1, 3 + static_cast<int>(random_.Below(6)));
        if (Chance(3)) {
            // Usually 1 to 40 levels, but one time in four 3000 to 22999 for deep recursion. Even
            // the largest depth stays below 32767, so depth + 1 does not overflow its Integer.
            std::string bound = std::to_string(Chance(4) ? 3000 + random_.Below(20000) : 1 + random_.Below(40));
            Line("    If depth < " + bound + " Then " + name + " = " + name + "(a + 1, b, depth + 1)");
        }
        // Placed ahead of the result line, so Resume to this label skips the rest of the body and
        // evaluates the result again.
        Line("Done" + name + ":");
        // Replaces whatever the body or the recursive call assigned, so the recursion matters for
        // its side effects and its depth, not for its value.
        Line("    " + name + " = " + (Chance(2) ? LongExpr(2) : StrExpr(2)));
        if (handler) {
            // Keeps a normal run from falling into the handler, where Resume without an active
            // error would itself be an error.
            Line("    Exit Function");
            Line("Failed" + name + ":");
            // Set before resuming, so it remains the result when the failing statement was the
            // final assignment: Resume Next then goes straight to Exit Function. After an earlier
            // error the final assignment overwrites it.
            Line("    " + name + " = \"error\" & Str(Err) & \" \" & Error");
            if (handler == 1) Line("    Resume Next");
            // In a one-line If, both statements after Else belong to it. Starting at 0, calls lets
            // four errors jump to the label and reaches 4; from then on 4 > 3 and errors resume at
            // the next statement. Being Static, the count is shared by all recursive activations.
            if (handler == 2) Line("    If calls > 3 Then Resume Next Else calls = calls + 1: Resume Done" + name);
            // Resume runs the failing statement again. From 0, the count allows two retries and
            // reaches 2, where errors go on to the next statement without raising it. A negative
            // count never gives 2 from Mod, so retries continue until it has climbed that far.
            if (handler == 3) Line("    If calls Mod 3 = 2 Then Resume Next Else calls = calls + 1: Resume");
        }
        Line("End Function");
        // Raised only now, after the whole body is written, which keeps the procedure out of the
        // range that random calls choose from.
        ++procedures_;
    }

    // Written into Main and each procedure alike, so an expression can use these names wherever it
    // lands. The parameters a and b are not among them; in Main those names depend on implicit
    // declaration, as the program has no Option Explicit.
    void Locals() {
        Line("    Dim n As Long, m As Integer, d As Double, s As String, t As String, v As Variant");
        // The digit is the nesting depth of the loop that uses the counter, so nested loops do not
        // share one.
        Line("    Dim k1 As Integer, k2 As Integer, k3 As Integer, w1 As Long, w2 As Long, w3 As Long, f As Integer");
        Line("    Dim arr(0 To 7) As Long, r As Pair, q As Pair");
        Line("    Dim c As Currency, g As Single, dt As Date, fs As String * 4, cube(1 To 3, 0 To 2) As String");
        Line("    Dim vc1 As Variant, vc2 As Variant");
        // Static keeps the count between calls, which is what lets the handlers limit their
        // retries; an ordinary local would start at 0 each time.
        Line("    Static calls As Long");
    }

    void Block(int depth, int statements) {
        for (int i = 0; i < statements; ++i) Statement(depth);
    }

    // Statements without a block of their own, then (while the nesting allows) those with one.
    void Statement(int depth) {
        const std::string pad(4 * depth, ' ');
        // These must match the switches: cases 0 to 34 plus default make 36, and cases 0 to 9 plus
        // default make 11. A new case that is not counted here would never be chosen or would move
        // into default's place.
        constexpr size_t kFlat = 36, kNesting = 11;
        // Blocks are offered only at depths 1 and 2; at depth 3 only flat statements remain, which
        // ends the recursion. Above that, 36 draws in 47 are still flat.
        const size_t kind = random_.Below(depth < 3 ? kFlat + kNesting : kFlat);
        if (kind < kFlat) FlatStatement(pad, kind);
        else NestingStatement(depth, pad, kind - kFlat);
    }

    void FlatStatement(const std::string& pad, size_t kind) {
        switch (kind) {
        case 0: Line(pad + "n = " + LongExpr(3)); break;
        case 1: Line(pad + "s = " + StrExpr(3)); break;
        case 2: Line(pad + "d = " + DoubleExpr(3)); break;
        case 3: Line(pad + "v = " + VariantExpr(2)); break;
        case 4: Line(pad + "arr(" + Index() + ") = " + LongExpr(2)); break;
        // table has ten elements and the usual index is 0 to 7, so most of these stay in bounds;
        // the occasional expression as index may not.
        case 5: Line(pad + "table(" + Index() + ") = table(" + Index() + ") + " + LongExpr(1)); break;
        case 6: Line(pad + "Print " + (Chance(2) ? StrExpr(2) : Chance(2) ? LongExpr(2) : "v")); break;
        case 7: {
            // Drawn once and kept, because the same field has to name the target and pick an
            // expression of a fitting type.
            std::string field = Field();
            Line(pad + "r." + field + " = " + (field == "n" ? LongExpr(1) : field == "d" ? DoubleExpr(1) : StrExpr(1)));
            break;
        }
        // The std::string around one branch is needed: with two literals the conditional would be
        // a char pointer, and adding that to the literal "holder.p = " does not compile.
        case 8: Line(pad + (Chance(3) ? "q = r" : Chance(2) ? "kept = r" : "holder.p = " + (Chance(2) ? std::string("kept") : "r"))); break;
        case 9: Line(pad + "Mid$(" + StringTarget() + ", " + StartArgument() + (Chance(2) ? ", " + Number(6) : "") + ") = " + StrExpr(1)); break;
        // The lower bound is -2 to 9 and the upper 0 to 19, so the bounds can come out reversed,
        // such as 9 To 3, as well as valid.
        case 10: Line(pad + "ReDim " + (Chance(2) ? "Preserve " : "") + "names(" + Small() + " To " + Number(20) + ")"); break;
        // names has no elements until a ReDim has run, so this can fail both for lack of an array
        // and for an index outside it.
        case 11: Line(pad + "names(" + Small() + ") = " + StrExpr(2)); break;
        // Half the time a number from 5 to 14, otherwise anything from 0 to 1099.
        case 12: Line(pad + "Error " + std::to_string(Chance(2) ? 5 + random_.Below(10) : random_.Below(1100))); break;
        case 13: Line(pad + "m = " + IntExpr(2)); break;
        case 14: Files(pad); break;
        case 15:
            // No procedure is finished while the first one's body is being written, so there is
            // nothing to call and no range to draw from; a plain assignment takes its place.
            if (procedures_ > 0) {
                std::string callee = "P" + std::to_string(random_.Below(procedures_));
                // The second argument goes by reference to a String parameter, so the callee can
                // hold an element of names while something it calls resizes that array.
                Line(pad + "v = " + callee + "((" + LongExpr(1) + "), " + (Chance(3) ? "names(" + Small() + ")" : "s") + ", 0)");
            } else {
                Line(pad + "t = s & t");
            }
            break;
        case 16:
            // k3 is free at any depth, because enclosing loops use only k1 and k2. The doubling
            // can overflow a Long when the statement repeats or an element is already large.
            Line(pad + "For k3 = LBound(arr) To UBound(arr)");
            Line(pad + "    arr(k3) = arr(k3) * 2 + k3");
            Line(pad + "Next");
            break;
        case 17: Line(pad + "t = " + OddString()); break;
        case 18: Line(pad + (Chance(2) ? "LSet " : "RSet ") + StringTarget() + " = " + StrExpr(1)); break;
        case 19: Line(pad + "ReDim " + (Chance(2) ? "Preserve " : "") + "bag(" + Small() + " To " + Number(8) + ")"); break;
        case 20: {
            std::string field = Field();
            Line(pad + "bag(" + Small() + ")." + field + " = " + (field == "n" ? LongExpr(1) : field == "d" ? DoubleExpr(1) : StrExpr(1)));
            break;
        }
        case 21:
            Line(pad + "ReDim " + (Chance(2) ? "Preserve " : "") + "grid(" + Small() + " To " + Number(5) + ", " + Small() + " To " + Number(5) + ")");
            break;
        case 22:
            if (Chance(2)) Line(pad + "grid(" + Small() + ", " + Small() + ") = " + VariantExpr(1));
            else Line(pad + "v = grid(" + Small() + ", " + Small() + ")");
            break;
        case 23: Line(pad + "Erase " + (Chance(3) ? "names" : Chance(2) ? "bag" : "grid")); break;
        // Passes an element of the very array that the called Sub resizes or erases.
        case 24: Line(pad + (Chance(2) ? "Grow bag(" + Small() + "), " + Number(6) : "Shrink names(" + Small() + ")")); break;
        case 25: Line(pad + "v = " + (Chance(2) ? Givens() : Totals())); break;
        case 26: Line(pad + "c = " + (Chance(2) ? DoubleExpr(2) : "c * " + LongExpr(1) + " + holder.c")); break;
        // The divisor is 0 to 3, so one in four of these divides by zero.
        case 27: Line(pad + (Chance(2) ? "g = " + DoubleExpr(2) : "holder.c = c / " + Number(4))); break;
        case 28: Line(pad + "dt = " + DateExpr()); break;
        case 29: Line(pad + "fs = " + StrExpr(2)); break;
        // The first index is 0 to 4 against bounds 1 to 3 and the second 0 to 3 against 0 to 2, so
        // 3/5 times 3/4, or 9 in 20, hit an element.
        case 30: Line(pad + "cube(" + Number(5) + ", " + Number(4) + ") = " + StrExpr(1)); break;
        // Replaces or switches off the handler set at the start of the procedure, so later errors
        // may pass by the lines at its Failed label.
        case 31: Line(pad + (Chance(2) ? "On Error Resume Next" : Chance(2) ? "On Error GoTo 0" : "Err = 0")); break;
        // Disturbs the count that the error handlers test, so the number of retries varies between
        // programs.
        case 32: Line(pad + "calls = calls + " + LongExpr(1)); break;
        case 33:
            switch (random_.Below(4)) {
            case 0: Line(pad + "holder.note = " + StrExpr(1)); break;
            case 1: Line(pad + "holder.p.fixed = " + StrExpr(1)); break;
            case 2: Line(pad + (Chance(2) ? "spare = holder" : "holder = spare")); break;
            // holder.p.fixed always holds exactly six characters, so the text that Shrink appends
            // has no room there, while holder.p.s grows.
            default: Line(pad + "Shrink " + (Chance(2) ? "holder.p.s" : "holder.p.fixed"));
            }
            break;
        case 34: Line(pad + "Print " + VariantExpr(1) + "; " + (Chance(2) ? "fs" : "holder.note") + "; c; g"); break;
        default: Line(pad + "t = " + StrExpr(2) + " & Str(" + LongExpr(1) + ")");
        }
    }

    void NestingStatement(int depth, const std::string& pad, size_t kind) {
        // Statement calls this only at depths 1 and 2, so the counters are k1, w1, vc1 or k2, w2,
        // vc2, and a loop inside another never takes over its counter.
        const std::string level = std::to_string(depth < 3 ? depth : 3);
        const std::string counter = "k" + level, whileCounter = "w" + level;
        switch (kind) {
        case 0:
            Line(pad + "If " + Condition() + " Then");
            Block(depth + 1, 1 + static_cast<int>(random_.Below(3)));
            if (Chance(2)) {
                Line(pad + "ElseIf " + Condition() + " Then");
                Block(depth + 1, 1);
            }
            if (Chance(2)) {
                Line(pad + "Else");
                Block(depth + 1, 1 + static_cast<int>(random_.Below(2)));
            }
            Line(pad + "End If");
            break;
        case 1:
            // Counts down from 0 to 29 towards -2 to 9, with at most 32 passes (29 To -2 Step -1).
            // A start below the end, such as 3 To 7, gives none.
            if (Chance(3)) Line(pad + "For " + counter + " = " + Number(30) + " To " + Small() + " Step -" + std::to_string(1 + random_.Below(3)));
            else Line(pad + "For " + counter + " = " + Small() + " To " + Number(30) + (Chance(3) ? " Step " + std::to_string(1 + random_.Below(3)) : ""));
            Block(depth + 1, 1 + static_cast<int>(random_.Below(3)));
            if (Chance(4)) Line(pad + "    If " + Condition() + " Then Exit For");
            Line(pad + "Next");
            break;
        case 2: {
            const bool bare = Chance(2);   // Do ... Loop Until, else Do While ... Loop
            // The counter keeps its value from an earlier loop at the same depth, so without this
            // reset a second loop could end at once.
            Line(pad + whileCounter + " = 0");
            Line(pad + (bare ? "Do" : "Do While " + whileCounter + " < " + Number(50)));
            // Counting comes before the body, so nothing the body does can skip it and the loop
            // still reaches its limit.
            Line(pad + "    " + whileCounter + " = " + whileCounter + " + 1");
            Block(depth + 1, 1 + static_cast<int>(random_.Below(2)));
            if (Chance(4)) Line(pad + "    If " + Condition() + " Then Exit Do");
            // The test at the end lets the body run at least once: a limit of 0 or 1 gives one
            // pass, 20 gives twenty. In the Do While form a limit of 0 gives none.
            Line(pad + (bare ? "Loop Until " + whileCounter + " >= " + Number(50) : "Loop"));
            break;
        }
        case 3:
            Line(pad + "Select Case " + LongExpr(1));
            for (int c = 0, cases = 1 + static_cast<int>(random_.Below(3)); c < cases; ++c) {
                // A range may be reversed, such as 7 To 2, and then matches nothing. The last form
                // is a list of two tests, and either one is enough.
                Line(pad + "Case " + (Chance(3) ? Small() : Chance(2) ? Small() + " To " + Small() : "Is > " + Small() + ", " + Small()));
                Block(depth + 1, 1);
            }
            if (Chance(2)) {
                Line(pad + "Case Else");
                Block(depth + 1, 1);
            }
            Line(pad + "End Select");
            break;
        case 4:
            Line(pad + "Select Case " + StrExpr(1));
            // The first matching Case wins, so "abc" is taken here although it also lies between
            // "a" and "m" in the next one.
            Line(pad + "Case \"abc\", \"\"");
            Block(depth + 1, 1);
            Line(pad + "Case \"a\" To \"m\"");
            Block(depth + 1, 1);
            if (Chance(2)) {
                Line(pad + "Case Is >= \"x\"");
                Block(depth + 1, 1);
            }
            Line(pad + "End Select");
            break;
        case 5: case 6: {
            // A With on a record, an element of the dynamic array (which the block may ReDim
            // or Erase under it) or a nested member, with a With inside on another.
            static const char* const targets[] = {"r", "kept", "holder.p", "bag(1)", "bag(0)"};
            // The bound 5 must equal the number of targets. Each target has to be a Pair, because
            // WithMembers writes that record's members.
            Line(pad + "With " + targets[random_.Below(5)]);
            WithMembers(pad + "    ");
            Block(depth + 1, static_cast<int>(random_.Below(3)));
            if (Chance(2)) {
                Line(pad + "    With " + targets[random_.Below(5)]);
                WithMembers(pad + "        ");
                Line(pad + "    End With");
            }
            // The inner With has ended, so these members refer to the outer target again, possibly
            // after the block has resized or erased bag.
            WithMembers(pad + "    ");
            Line(pad + "End With");
            break;
        }
        case 7: {
            // The number runs through the whole program, so two labels never share a name. Label
            // and GoTo stand in the same block, so the jump skips only the statements between them
            // and neither enters nor leaves a loop.
            const std::string label = "Skip" + std::to_string(labels_++);
            Line(pad + "If " + Condition() + " Then GoTo " + label);
            Block(depth + 1, 1 + static_cast<int>(random_.Below(2)));
            Line(label + ":");
            break;
        }
        case 8:
            Line(pad + "For " + counter + " = 1 To 3");
            Line(pad + "    For " + whileCounter + " = 0 To 2");
            // The two loops match the bounds of cube exactly, so each pass of the outer loop
            // extends one row and the nine elements are all reached unless the block or an error
            // intervenes.
            Line(pad + "        cube(" + counter + ", " + whileCounter + ") = cube(" + counter + ", " + whileCounter + ") & " + StrExpr(1));
            Line(pad + "    Next");
            Block(depth + 1, 1);
            Line(pad + "Next");
            break;
        case 9: {
            // A Variant counter, stepping by a fraction or down.
            static const char* const steps[] = {"0.5", "-1", "1.25", "-0.75"};
            const std::string variantCounter = "vc" + level;
            // The step's sign need not suit the bounds, and then the loop has no passes. The
            // longest is -2 To 9 Step 0.5, which takes 23.
            Line(pad + "For " + variantCounter + " = " + Small() + " To " + Small() + " Step " + steps[random_.Below(4)]);
            Block(depth + 1, 1 + static_cast<int>(random_.Below(2)));
            Line(pad + "Next");
            break;
        }
        default:
            // The exit has to fit the kind of procedure being written, as Exit Sub inside a
            // Function would not compile.
            Line(pad + "If " + Condition() + " Then " + (Chance(2) ? "n = n + 1 Else s = " + StrExpr(1) : (inMain_ ? "Exit Sub" : "Exit Function")));
        }
    }

    void WithMembers(const std::string& pad) {
        switch (random_.Below(4)) {
        case 0: Line(pad + ".n = .n + " + LongExpr(1)); break;
        case 1: Line(pad + ".s = .s & " + StrExpr(1)); break;
        // The field holds six characters, so the joined text is cut or padded to that length.
        case 2: Line(pad + ".fixed = " + StrExpr(1) + " & .s"); break;
        default: Line(pad + "Print .n; .s; .fixed; .d");
        }
    }

    // Writes and reads back a file in the folder; the number comes from FreeFile.
    void Files(const std::string& pad) {
        const std::string path = FilePath();
        // An error between Open and Close can leave a file open with its number in use, so each
        // block asks for a free one instead of using a fixed number.
        Line(pad + "f = FreeFile");
        switch (random_.Below(8)) {
        case 0:
            Line(pad + "Open " + path + " For " + (Chance(3) ? "Append" : "Output") + " As #f");
            Line(pad + "Print #f, " + StrExpr(2));
            Line(pad + "Write #f, " + LongExpr(1) + ", " + StrExpr(1));
            Line(pad + "Close #f");
            break;
        case 1:
            Line(pad + "Open " + path + " For Input As #f");
            Line(pad + "If Not EOF(f) Then Line Input #f, t");
            Line(pad + "Close #f");
            break;
        case 2:
            // The record r contains a String of varying length, so whether it fits depends on the
            // drawn length of 20 to 59 and on the text it holds at the time.
            Line(pad + "Open " + path + " For Random As #f Len = " + std::to_string(20 + random_.Below(40)));
            Line(pad + (Chance(2) ? "Put #f, " : "Get #f, ") + std::to_string(1 + random_.Below(4)) + ", r");
            Line(pad + "Close #f");
            break;
        case 3:
            Line(pad + "Open " + path + " For Binary As #f");
            // An empty position means the current one. Otherwise it is 0 to 39, and 0 is out of
            // range because positions start at 1.
            Line(pad + (Chance(2) ? "Put #f, " : "Get #f, ") + (Chance(2) ? "" : Number(40)) + ", " + (Chance(2) ? "s" : Chance(2) ? "fs" : "n"));
            Line(pad + "Seek #f, " + std::to_string(1 + random_.Below(60)));
            Line(pad + "Print LOF(f); Loc(f); Seek(f); EOF(f)");
            Line(pad + "Close #f");
            break;
        case 4:
            Line(pad + "Open " + path + " For Input As #f");
            // Usually 0 to 7 characters, but one time in four up to 199, which may ask for more
            // than the file has left.
            Line(pad + "t = Input$(" + std::to_string(random_.Below(Chance(4) ? 200 : 8)) + ", #f)");
            Line(pad + "Close #f");
            break;
        case 5: Line(pad + "n = FileLen(" + path + ")"); break;
        case 6: Line(pad + (Chance(2) ? "t = Dir$(\"" + folder_ + "*.txt\")" : "Name " + path + " As " + FilePath())); break;
        default:
            Line(pad + "Kill " + path);
        }
    }
    // Only three names exist, so reads, renames and deletes often meet a file that another
    // statement wrote. The folder goes into the Basic literal unchanged, so it must not contain a
    // double quote.
    std::string FilePath() { return "\"" + folder_ + "f" + Number(3) + ".txt\""; }

    // One time in six any Long expression, otherwise 0 to 7, which is exactly the range of arr.
    std::string Index() { return Chance(6) ? LongExpr(1) : Number(8); }
    std::string Field() {
        static const char* const fields[] = {"n", "s", "d", "fixed"};
        return fields[random_.Below(4)];
    }
    // Mixes growing strings, fixed-length ones, a Variant and elements of arrays that may not
    // exist at that moment, so the same statement meets different kinds of storage.
    std::string StringTarget() {
        static const char* const targets[] = {"s", "t", "r.s", "r.fixed", "fs", "holder.note", "v", "names(1)", "bag(0).fixed"};
        return targets[random_.Below(9)];
    }
    // A start position for Mid$ and InStr: mostly sound, sometimes 0, negative or far out
    // (out of a parameter's range only at run time: a constant would be refused).
    std::string StartArgument() {
        // The Or expression gives 2147483647 when n is zero or positive and -1 when n is negative,
        // since all the lower bits are set and only the sign comes from n.
        static const char* const odd[] = {"0", "-1", "32767", "(n Or 2147483647)", "Len(s) + 1"};
        return Chance(4) ? odd[random_.Below(5)] : std::to_string(1 + random_.Below(5));
    }
    std::string Count() {
        // With n at 0 the sum is 65536, whose low 16 bits are all zero, so a count cut to 16 bits
        // would look like 0.
        static const char* const odd[] = {"0", "-1", "-32768", "(n + 65536)", "n"};
        return Chance(4) ? odd[random_.Below(5)] : Number(10);
    }

    // String functions whose arguments may be out of their range.
    std::string OddString() {
        static const char* const formats[] = {"\"@@@!\"", "\"#,##0.00;(#)\"", "\"0%\"", "\"0.0E+00\"", "\"yyyy-mm-dd hh:nn\"",
                                              "\"\\\\\"", "\"&&&&>\"", "\"\"", "\";;;\"", "\"000000000000000000000000000000\"",
                                              "\"Currency\"", "\"General Number\""};
        switch (random_.Below(12)) {
        case 0: return "Mid$(" + StrExpr(1) + ", " + StartArgument() + (Chance(2) ? ", " + Count() : "") + ")";
        case 1: return (Chance(2) ? "Left$(" : "Right$(") + StrExpr(1) + ", " + Count() + ")";
        case 2: return "Space$(" + Count() + ")";
        // The second argument may be a character code or a text, and both forms can be out of
        // range or empty.
        case 3: return "String$(" + Count() + ", " + (Chance(2) ? Count() : StrExpr(1)) + ")";
        case 4: return "Str(InStr(" + StartArgument() + ", " + StrExpr(1) + ", " + StrExpr(1) + (Chance(2) ? ", " + Number(3) : "") + "))";
        case 5: return "Chr$(" + (Chance(2) ? Count() : Number(300)) + ")";
        case 6: return (Chance(2) ? "Hex$(" : "Oct$(") + (Chance(2) ? LongExpr(1) : DoubleExpr(1)) + ")";
        case 7: return (Chance(2) ? "LTrim$(" : "RTrim$(") + StrExpr(1) + ")";
        case 8: return "Str(StrComp(" + StrExpr(1) + ", " + StrExpr(1) + ", " + Small() + "))";
        case 9: {
            // Holds number texts at the edges: exponents beyond what a Double can hold, more
            // hexadecimal digits than fit a Long, a prefix without digits and a lone point.
            static const char* const texts[] = {"\"&H7FFFFFFF\"", "\"1e400\"", "\"&O\"", "\" - 3\"", "\"&HFFFFFFFFFFFF\"", "\"1d-400\"", "\".\""};
            return "Str(Val(" + std::string(texts[random_.Below(7)]) + "))";
        }
        case 10: return "Format(" + (Chance(3) ? "dt" : Chance(2) ? "v" : DoubleExpr(1)) + ", " + formats[random_.Below(12)] + ")";
        default: return "CStr(" + VariantExpr(1) + ")";
        }
    }

    // Null reaches v from here and then spreads: v + Null is Null, while v & Null keeps the text
    // of v unless v is Null too.
    std::string VariantExpr(int depth) {
        switch (random_.Below(9)) {
        case 0: return "Null";
        case 1: return "v & " + (Chance(2) ? "Null" : StrExpr(1));
        case 2: return "v + " + (Chance(2) ? "Null" : LongExpr(1));
        case 3: return "IsNull(v)";
        case 4: return "VarType(v)";
        case 5: return Chance(2) ? Givens() : Totals();
        case 6: return "dt + " + LongExpr(0);
        default: return Chance(2) ? LongExpr(depth) : StrExpr(depth);
        }
    }
    std::string Givens() {
        switch (random_.Below(3)) {
        case 0: return "Given()";
        case 1: return "Given(" + StrExpr(1) + ")";
        default: return "Given(" + LongExpr(1) + ", " + (Chance(2) ? "v" : StrExpr(1)) + ")";
        }
    }
    std::string Totals() {
        std::string call = "Total(";
        // The count is drawn once in the loop header and is 0 to 4, so the call may have no
        // arguments at all.
        for (int i = 0, count = static_cast<int>(random_.Below(5)); i < count; ++i)
            call += std::string(i ? ", " : "") + (Chance(3) ? "v" : Chance(2) ? LongExpr(1) : StrExpr(1));
        return call + ")";
    }
    std::string DateExpr() {
        switch (random_.Below(3)) {
        // Month and day may lie outside the calendar and roll over: year 1900 with month -2 and
        // day 0 means the day before 1 October 1899.
        case 0: return "DateSerial(" + (Chance(3) ? "9999" : "1900 + " + Number(200)) + ", " + Small() + ", " + Number(40) + ")";
        case 1: return "dt + " + DoubleExpr(1);
        default: return "TimeSerial(" + Small() + ", " + Number(100) + ", " + Small() + ")";
        }
    }

    std::string Condition() {
        static const char* const comparisons[] = {" < ", " > ", " = ", " <> ", " <= ", " >= "};
        std::string comparison = comparisons[random_.Below(6)];
        switch (random_.Below(4)) {
        case 0: return "(" + StrExpr(1) + ")" + comparison + "(" + StrExpr(1) + ")";
        // Basic evaluates both sides of And and Or, so an error in the second part occurs whatever
        // the first one gives.
        case 1: return Condition1() + (Chance(2) ? " And " : " Or ") + Condition1();
        default: return LongExpr(2) + comparison + LongExpr(2);
        }
    }
    std::string Condition1() { return "(" + LongExpr(1) + " > " + Small() + ")"; }

    std::string LongExpr(int depth) {
        if (depth <= 0) return LongLeaf();
        static const char* const operators[] = {" + ", " - ", " * ", " \\ ", " Mod ", " And ", " Or ", " Xor "};
        switch (random_.Below(9)) {
        case 0: case 1: case 2: return "(" + LongExpr(depth - 1) + operators[random_.Below(8)] + LongExpr(depth - 1) + ")";
        case 3: return "Len(" + StrExpr(depth - 1) + ")";
        case 4: return "InStr(" + StrExpr(depth - 1) + ", " + StrExpr(depth - 1) + ")";
        case 5: return "CLng(" + DoubleExpr(depth - 1) + ")";
        case 6: return "Abs(" + LongExpr(depth - 1) + ")";
        // The appended "x" keeps the argument from being empty, which Asc would refuse.
        case 7: return Chance(3) ? "Val(" + StrExpr(depth - 1) + ")" : "Asc(" + StrExpr(depth - 1) + " & \"x\")";
        default: return LongLeaf();
        }
    }
    std::string LongLeaf() {
        switch (random_.Below(9)) {
        case 7: return Chance(2) ? "calls" : "holder.p.n";
        case 0: return "n";
        case 1: return "arr(" + std::to_string(random_.Below(8)) + ")";
        case 2: return "table(" + std::to_string(random_.Below(10)) + ")";
        case 3: return "r.n";
        case 4: return Chance(2) ? "a" : "m";
        // One literal in four is within 2 of the largest Long, so a small addition or a product
        // with it overflows.
        case 5: return std::to_string(Chance(4) ? 2147483647 - random_.Below(3) : random_.Below(100));
        case 6: return "UBound(arr)";
        default: return "w1";
        }
    }
    // Mod 1000 keeps the value between -999 and 999, which fits an Integer; the CInt form has no
    // such limit and can overflow.
    std::string IntExpr(int depth) { return Chance(3) ? "CInt(" + LongExpr(depth) + ")" : "(" + LongExpr(depth) + ") Mod 1000"; }

    std::string DoubleExpr(int depth) {
        if (depth <= 0) {
            static const char* const leaves[] = {"c", "g", "dt", "holder.c"};
            // Half the leaves are d, a sixth one of the other numeric types and a third a literal
            // such as 37.5.
            return Chance(2) ? "d" : Chance(3) ? leaves[random_.Below(4)] : std::to_string(random_.Below(1000)) + ".5";
        }
        static const char* const operators[] = {" + ", " - ", " * ", " / "};
        switch (random_.Below(6)) {
        case 0: case 1: return "(" + DoubleExpr(depth - 1) + operators[random_.Below(4)] + DoubleExpr(depth - 1) + ")";
        case 5: return "(" + DoubleExpr(depth - 1) + " ^ " + std::to_string(random_.Below(4)) + ")";
        // Abs keeps the square root from getting a negative number.
        case 2: return "Sqr(Abs(" + DoubleExpr(depth - 1) + "))";
        case 3: return "CDbl(" + LongExpr(depth - 1) + ")";
        default: return "r.d";
        }
    }

    std::string StrExpr(int depth) {
        if (depth <= 0) return StrLeaf();
        switch (random_.Below(11)) {
        // No parentheses are added here, unlike in the numeric expressions, so a caller that puts
        // the text next to an operator binding tighter than & has to add its own.
        case 0: case 1: return StrExpr(depth - 1) + " & " + StrExpr(depth - 1);
        case 2: return "Mid$(" + StrExpr(depth - 1) + ", " + std::to_string(1 + random_.Below(5)) + ", " + std::to_string(random_.Below(6)) + ")";
        case 3: return (Chance(2) ? "Left$(" : "Right$(") + StrExpr(depth - 1) + ", " + std::to_string(random_.Below(8)) + ")";
        case 4: return (Chance(2) ? "UCase$(" : "LCase$(") + StrExpr(depth - 1) + ")";
        case 5: return "Str(" + LongExpr(depth - 1) + ")";
        // The appended "z" makes sure there is a first character to repeat. The count is below 20,
        // but one time in eight below 5000 for long strings.
        case 6: return "String$(" + std::to_string(random_.Below(Chance(8) ? 5000 : 20)) + ", " + StrExpr(depth - 1) + " & \"z\")";
        case 7: return "Chr$(" + std::to_string(32 + random_.Below(95)) + ")";
        case 8: return "Trim$(" + StrExpr(depth - 1) + ")";
        case 9: return "Format(" + DoubleExpr(depth - 1) + ", \"0.00\")";
        default: return StrLeaf();
        }
    }
    std::string StrLeaf() {
        static const char* const literals[] = {"\"\"", "\"abc\"", "\" a b \"", "\"12\"", "\"x y z\""};
        switch (random_.Below(9)) {
        case 0: return "s";
        case 1: return "t";
        case 2: return "b";
        case 3: return "r.s";
        case 4: return "r.fixed";
        case 5: return Chance(2) ? "fs" : "holder.note";
        case 6: return Chance(2) ? "cube(2, 1)" : "holder.p.s";
        default: return literals[random_.Below(5)];
        }
    }

    // Held by reference, so the source must outlive the generator, and draws made elsewhere from
    // it affect the next program.
    Mutator& random_;
    std::string folder_;
    std::string out_;
    // Counts finished procedures only, so it serves both as the next name's number and as the
    // exclusive upper limit for callable ones.
    int procedures_ = 0;
    int labels_ = 0;
    bool inMain_ = false;
};
