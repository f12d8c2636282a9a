' Arithmetic on literals is worked out before the program runs and widens when it
' overflows, while the same arithmetic on Integer variables stops with Overflow.
Sub Main
    Print 200 * 200; 32767 + 1; -32768 - 1; VarType(200 * 200); VarType(100 * 100); 2147483647 + 1; VarType(2147483647 + 1)
    ' expect:  40000  32768 -32769  3  2  2147483648  5 
    Print 7 / 2; VarType(7 / 2); "12" + 5; VarType("12" + 5); IsNull(Null + 5); 1 / 3 * 3
    ' expect:  3.5  4  17  5 -1  1 
    Dim a As Integer, b As Integer, v As Variant
    a = 200: b = 200
    On Error Resume Next
    v = a * b
    Print "integer variables"; Err
    ' expect: integer variables 6 
    Err = 0
    v = CLng(a) * b
    Print "one of them a Long"; Err; v
    ' expect: one of them a Long 0  40000 
End Sub
