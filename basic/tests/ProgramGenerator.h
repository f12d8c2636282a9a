// Writes random Basic programs from the dialect's grammar for the running fuzz case:
// module records and arrays, procedures with parameters (some recursive, their depth
// bounded by an argument), nested statements (assignments, If, Select Case, For and Do
// loops, calls, Print, ReDim, record copies, string statements, error handlers with
// Resume Next, Error), typed expressions with conversions, string functions and
// operators, and files in a given folder. Most programs compile (a constant part may
// overflow, which the compiler refuses). Loops are bounded by counters, one per nesting
// level, that the bodies never assign, so a run ends, a Basic error stops it, or the
// run's statement limit does. The same random source makes the same program.
#pragma once
#include <string>
#include "Mutator.h"

class ProgramGenerator {
public:
    // Files the programs write and read are made in folder (ending in a separator).
    ProgramGenerator(Mutator& random, std::string folder) : random_(random), folder_(std::move(folder)) {}

    std::string Program() {
        out_.clear();
        procedures_ = 0;
        Line("Type Pair");
        Line("    n As Long");
        Line("    s As String");
        Line("    d As Double");
        Line("    fixed As String * 6");
        Line("End Type");
        Line("Dim table(0 To 9) As Long");
        Line("Dim names() As String");
        Line("Dim kept As Pair");
        int count = 1 + static_cast<int>(random_.Below(4));
        for (int i = 0; i < count; ++i) Procedure();
        Line("Sub Main");
        Locals();
        if (random_.Below(3) == 0) Line("    On Error Resume Next");
        Block(1, 8 + static_cast<int>(random_.Below(12)));
        for (int i = 0; i < procedures_; ++i) Line("    Print P" + std::to_string(i) + "(" + LongExpr(1) + ", " + StrExpr(1) + ", 0)");
        Line("End Sub");
        return out_;
    }

private:
    bool Chance(size_t outOf) { return random_.Below(outOf) == 0; }
    std::string Small() { return std::to_string(static_cast<int>(random_.Below(12)) - 2); }
    void Line(const std::string& text) { out_ += text + "\r\n"; }

    // Functions Pn(a As Long, b As String, depth As Integer) As Variant; each may call
    // those before it, and itself with depth + 1 up to a bound.
    void Procedure() {
        const std::string name = "P" + std::to_string(procedures_);
        Line("Function " + name + "(a As Long, b As String, depth As Integer) As Variant");
        Locals();
        bool handler = Chance(2);
        if (handler) Line("    On Error GoTo Failed" + name);
        Block(1, 3 + static_cast<int>(random_.Below(6)));
        if (Chance(3)) {
            std::string bound = std::to_string(Chance(4) ? 3000 + random_.Below(20000) : 1 + random_.Below(40));
            Line("    If depth < " + bound + " Then " + name + " = " + name + "(a + 1, b, depth + 1)");
        }
        Line("    " + name + " = " + (Chance(2) ? LongExpr(2) : StrExpr(2)));
        if (handler) {
            Line("    Exit Function");
            Line("Failed" + name + ":");
            Line("    " + name + " = \"error\" & Str(Err) & \" \" & Error");
            Line("    Resume Next");
        }
        Line("End Function");
        ++procedures_;
    }

    void Locals() {
        Line("    Dim n As Long, m As Integer, d As Double, s As String, t As String, v As Variant");
        Line("    Dim k1 As Integer, k2 As Integer, k3 As Integer, w1 As Long, w2 As Long, w3 As Long, f As Integer");
        Line("    Dim arr(0 To 7) As Long, r As Pair, q As Pair");
    }

    void Block(int depth, int statements) {
        for (int i = 0; i < statements; ++i) Statement(depth);
    }

    void Statement(int depth) {
        const std::string pad(4 * depth, ' ');
        const std::string level = std::to_string(depth < 3 ? depth : 3);
        const std::string counter = "k" + level, whileCounter = "w" + level;
        switch (random_.Below(depth < 3 ? 22 : 15)) {
        case 0: Line(pad + "n = " + LongExpr(3)); break;
        case 1: Line(pad + "s = " + StrExpr(3)); break;
        case 2: Line(pad + "d = " + DoubleExpr(3)); break;
        case 3: Line(pad + "v = " + (Chance(2) ? LongExpr(2) : Chance(2) ? StrExpr(2) : "Null")); break;
        case 4: Line(pad + "arr(" + Index() + ") = " + LongExpr(2)); break;
        case 5: Line(pad + "table(" + Index() + ") = table(" + Index() + ") + " + LongExpr(1)); break;
        case 6: Line(pad + "Print " + (Chance(2) ? StrExpr(2) : Chance(2) ? LongExpr(2) : "v")); break;
        case 7: {
            std::string field = Field();
            Line(pad + "r." + field + " = " + (field == "n" ? LongExpr(1) : field == "d" ? DoubleExpr(1) : StrExpr(1)));
            break;
        }
        case 8:
            Line(pad + (Chance(2) ? "q = r" : "kept = r"));
            break;
        case 9: Line(pad + "Mid$(s, " + std::to_string(1 + random_.Below(4)) + ") = " + StrExpr(1)); break;
        case 10: Line(pad + "ReDim " + (Chance(2) ? "Preserve " : "") + "names(" + Small() + " To " + std::to_string(random_.Below(20)) + ")"); break;
        case 11: Line(pad + "names(" + Small() + ") = " + StrExpr(2)); break;
        case 12: Line(pad + "Error " + std::to_string(Chance(2) ? 5 + random_.Below(10) : random_.Below(1100))); break;
        case 13: Line(pad + "m = " + IntExpr(2)); break;
        case 14: Files(pad); break;
        case 15:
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
        case 16:
            Line(pad + "For " + counter + " = " + Small() + " To " + std::to_string(random_.Below(30)) +
                 (Chance(3) ? " Step " + std::to_string(1 + random_.Below(3)) : ""));
            Block(depth + 1, 1 + static_cast<int>(random_.Below(3)));
            Line(pad + "Next");
            break;
        case 17:
            Line(pad + whileCounter + " = 0");
            Line(pad + "Do While " + whileCounter + " < " + std::to_string(random_.Below(50)));
            Line(pad + "    " + whileCounter + " = " + whileCounter + " + 1");
            Block(depth + 1, 1 + static_cast<int>(random_.Below(2)));
            Line(pad + "Loop");
            break;
        case 18:
            Line(pad + "Select Case " + LongExpr(1));
            for (int c = 0, cases = 1 + static_cast<int>(random_.Below(3)); c < cases; ++c) {
                Line(pad + "Case " + (Chance(2) ? Small() : Small() + " To " + Small()));
                Block(depth + 1, 1);
            }
            if (Chance(2)) {
                Line(pad + "Case Else");
                Block(depth + 1, 1);
            }
            Line(pad + "End Select");
            break;
        case 19:
            if (procedures_ > 0) {
                std::string callee = "P" + std::to_string(random_.Below(procedures_));
                Line(pad + "v = " + callee + "(" + LongExpr(1) + ", s, 0)");
            } else {
                Line(pad + "t = s & t");
            }
            break;
        case 20:
            Line(pad + "For " + counter + " = LBound(arr) To UBound(arr)");
            Line(pad + "    arr(" + counter + ") = arr(" + counter + ") * 2 + " + counter);
            Line(pad + "Next");
            break;
        default:
            Line(pad + "t = " + StrExpr(2) + " & Str(" + LongExpr(1) + ")");
        }
    }

    // Writes and reads back a file in the folder; the number comes from FreeFile.
    void Files(const std::string& pad) {
        const std::string path = "\"" + folder_ + "f" + std::to_string(random_.Below(3)) + ".txt\"";
        Line(pad + "f = FreeFile");
        switch (random_.Below(4)) {
        case 0:
            Line(pad + "Open " + path + " For Output As #f");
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
            Line(pad + "Open " + path + " For Random As #f Len = " + std::to_string(20 + random_.Below(40)));
            Line(pad + (Chance(2) ? "Put #f, " : "Get #f, ") + std::to_string(1 + random_.Below(4)) + ", r");
            Line(pad + "Close #f");
            break;
        default:
            Line(pad + "Kill " + path);
        }
    }

    std::string Index() { return Chance(6) ? LongExpr(1) : std::to_string(random_.Below(8)); }
    std::string Field() {
        static const char* const fields[] = {"n", "s", "d", "fixed"};
        return fields[random_.Below(4)];
    }

    std::string Condition() {
        static const char* const comparisons[] = {" < ", " > ", " = ", " <> ", " <= ", " >= "};
        std::string comparison = comparisons[random_.Below(6)];
        switch (random_.Below(4)) {
        case 0: return "(" + StrExpr(1) + ")" + comparison + "(" + StrExpr(1) + ")";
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
        case 7: return Chance(3) ? "Val(" + StrExpr(depth - 1) + ")" : "Asc(" + StrExpr(depth - 1) + " & \"x\")";
        default: return LongLeaf();
        }
    }
    std::string LongLeaf() {
        switch (random_.Below(8)) {
        case 0: return "n";
        case 1: return "arr(" + std::to_string(random_.Below(8)) + ")";
        case 2: return "table(" + std::to_string(random_.Below(10)) + ")";
        case 3: return "r.n";
        case 4: return Chance(2) ? "a" : "m";
        case 5: return std::to_string(Chance(4) ? 2147483647 - random_.Below(3) : random_.Below(100));
        case 6: return "UBound(arr)";
        default: return "w1";
        }
    }
    std::string IntExpr(int depth) { return Chance(3) ? "CInt(" + LongExpr(depth) + ")" : "(" + LongExpr(depth) + ") Mod 1000"; }

    std::string DoubleExpr(int depth) {
        if (depth <= 0) return Chance(2) ? "d" : std::to_string(random_.Below(1000)) + ".5";
        static const char* const operators[] = {" + ", " - ", " * ", " / "};
        switch (random_.Below(6)) {
        case 0: case 1: return "(" + DoubleExpr(depth - 1) + operators[random_.Below(4)] + DoubleExpr(depth - 1) + ")";
        case 5: return "(" + DoubleExpr(depth - 1) + " ^ " + std::to_string(random_.Below(4)) + ")";
        case 2: return "Sqr(Abs(" + DoubleExpr(depth - 1) + "))";
        case 3: return "CDbl(" + LongExpr(depth - 1) + ")";
        default: return "r.d";
        }
    }

    std::string StrExpr(int depth) {
        if (depth <= 0) return StrLeaf();
        switch (random_.Below(11)) {
        case 0: case 1: return StrExpr(depth - 1) + " & " + StrExpr(depth - 1);
        case 2: return "Mid$(" + StrExpr(depth - 1) + ", " + std::to_string(1 + random_.Below(5)) + ", " + std::to_string(random_.Below(6)) + ")";
        case 3: return (Chance(2) ? "Left$(" : "Right$(") + StrExpr(depth - 1) + ", " + std::to_string(random_.Below(8)) + ")";
        case 4: return (Chance(2) ? "UCase$(" : "LCase$(") + StrExpr(depth - 1) + ")";
        case 5: return "Str(" + LongExpr(depth - 1) + ")";
        case 6: return "String$(" + std::to_string(random_.Below(Chance(8) ? 5000 : 20)) + ", " + StrExpr(depth - 1) + " & \"z\")";
        case 7: return "Chr$(" + std::to_string(32 + random_.Below(95)) + ")";
        case 8: return "Trim$(" + StrExpr(depth - 1) + ")";
        case 9: return "Format(" + DoubleExpr(depth - 1) + ", \"0.00\")";
        default: return StrLeaf();
        }
    }
    std::string StrLeaf() {
        static const char* const literals[] = {"\"\"", "\"abc\"", "\" a b \"", "\"12\"", "\"x y z\""};
        switch (random_.Below(7)) {
        case 0: return "s";
        case 1: return "t";
        case 2: return "b";
        case 3: return "r.s";
        case 4: return "r.fixed";
        default: return literals[random_.Below(5)];
        }
    }

    Mutator& random_;
    std::string folder_;
    std::string out_;
    int procedures_ = 0;
};
