' InStr and StrComp on the values a program has at hand: numbers are searched and compared
' as their text, Null gives Null, the compare argument chooses case, and bad arguments are
' errors a handler sees.
Function Where(v As Variant, part As Variant) As String
    Dim p As Variant
    p = InStr(v, part)
    If IsNull(p) Then Where = "null" Else Where = CStr(p)
End Function

Sub Main
    Dim x As Double, n As Integer, v As Variant
    x = 3.25
    n = 2024
    Print InStr(1, x, "."); InStr(n, 2); InStr(3, n, 2); InStr(1, "abcABC", "C", 1); InStr(1, "abcABC", "C", 0)
    ' expect:  2  1  3  3  6 
    Print Where("hello", "l"); " "; Where(Null, "a"); " "; Where(12.5, 5); " "; Where("", "")
    ' expect: 3 null 4 0
    Print StrComp(10, 9); StrComp(9, 10); StrComp(1.5, "1.5"); StrComp("a", "B", 1); StrComp("a", "B", 0)
    ' expect: -1  1  0 -1  1 
    v = Null
    Print IsNull(StrComp(v, "x")); IsNull(InStr(1, "x", v)); VarType(StrComp(1, 1)); VarType(InStr(x, 5))
    ' expect: -1 -1  2  3 
    Select Case StrComp(UCase("apple"), "APPLE")
        Case 0: Print "same"
        Case Else: Print "differ"
    End Select
    ' expect: same
    On Error Resume Next
    n = StrComp("a", "b", 2)
    Print Err; n
    ' expect:  5  2024 
    Err = 0
    v = InStr(0, "abc", "a")
    Print Err
    ' expect:  5 
End Sub
