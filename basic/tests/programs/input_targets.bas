' Input # reads into array elements, record fields, fixed-length Strings and Variant
' elements, through the same conversions as a plain variable; a named constant before
' the variables of Input is its prompt.
Type Pair
    a As Integer
    s As String * 4
    d As Double
End Type

Const Prompt = "Name? "

Function AskName() As String
    Dim who As String
    Input Prompt; who
    AskName = who
End Function

Sub Main
    Dim arr(2) As Long, rec As Pair, fs As String * 3, vs(1) As Variant, recs(1) As Pair, n As Integer
    Open "targets.txt" For Output As #1
    Print #1, "40000,7,wxyz,abcdef,2.5"
    Print #1, "1,12,ab"
    Print #1, "line one"
    Close #1
    Open "targets.txt" For Input As #1
    Input #1, arr(1), rec.a, rec.s, fs, rec.d
    Print arr(1); rec.a; "["; rec.s; "]["; fs; "]"; rec.d
    ' expect:  40000  7 [wxyz][abc] 2.5 
    Input #1, n, vs(n), recs(n).s
    Print n; vs(n); VarType(vs(n)); "["; recs(n).s; "]"
    ' expect:  1  12  2 [ab  ]
    Line Input #1, fs
    Print "["; fs; "]"
    ' expect: [lin]
    Close #1
    ' The host's screen shows the constant as the prompt; its empty answer is the name.
    Print "[" & AskName() & "]"
    ' expect: Name? 
    ' expect: []
End Sub
