' Conversions of texts and Variants that fail: a text that is no decimal number is a
' Type mismatch, a number too big for the type an Overflow, Null an Illegal use of Null;
' Empty converts to 0 and "".
Sub Main
    Dim v As Variant, i As Integer, l As Long, f As Single, s As String, d As Double, t As String
    Print CInt("1e3"); CDbl(v); CLng("  12  "); VarType(v); "[" & CStr(v) & "]"
    ' expect:  1000  0  12  0 []
    On Error Resume Next
    t = "&H10": i = CInt(t)
    Print "cint &H10"; Err
    ' expect: cint &H10 13 
    Err = 0
    t = "2147483648": l = CLng(t)
    Print "clng too big"; Err
    ' expect: clng too big 6 
    Err = 0
    t = "abc": f = CSng(t)
    Print "csng abc"; Err
    ' expect: csng abc 13 
    Err = 0
    v = Null: s = CStr(v)
    Print "cstr null"; Err
    ' expect: cstr null 94 
    Err = 0
    Dim c As Currency, z As Integer
    c = 1
    d = c / z
    Print "currency / 0"; Err
    ' expect: currency / 0 11 
End Sub
