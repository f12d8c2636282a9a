' Arguments left out of a call are missing arguments; ByRef and ByVal written at the
' call; a Sub called with its arguments in parentheses, and p(a) = v as the call of p
' with the comparison a = v; Input$ with or without the number sign before the file number.
Declare Function MultiplyLongs Lib "elvane_declare_test" (ByVal a As Long, ByVal b As Long) As Long

Function Given(Optional a, Optional b, Optional c) As String
    Given = Str(IsMissing(a)) & Str(IsMissing(b)) & Str(IsMissing(c))
End Function

Sub Add(a As Integer, b As Integer)
    a = a + b
End Sub

Sub Show(b)
    Print b
End Sub

Sub Main
    Dim k As Integer, f As Integer
    Print Given(, 2); Given(1, , 3); Given(, , 3)
    ' expect: -1 0-1 0-1 0-1-1 0
    k = 1
    Add ByRef k, 2
    Print k
    ' expect:  3 
    Add(k, 4)
    Print k
    ' expect:  7 
    Show(1) = 2
    Show(k) = 7
    ' expect:  0 
    ' expect: -1 
    Print MultiplyLongs(ByVal 6, 7)
    ' expect:  42 
    f = FreeFile
    Open "words.txt" For Output As f
    Print #f, "abc"
    Close f
    Open "words.txt" For Input As f
    Print Input$(2, f); Input$(1, #f)
    ' expect: abc
    Close f
End Sub
