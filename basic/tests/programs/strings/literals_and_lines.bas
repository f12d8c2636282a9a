' String literals as users write them: doubled quotes, apostrophes and REM inside
' quotes, a statement continued over two lines, and texts that grow too long.
Sub Main
    Print "He said ""hi"""; "|"; Chr(34) & "q" & Chr(34); "|"; "it's 'quoted'"; "|"; Len(""""); "|"; "REM not a comment"
    ' expect: He said "hi"|"q"|it's 'quoted'| 1 |REM not a comment
    Dim s As String
    s = "abc" & _
        "def"
    Print s; Len(s)
    ' expect: abcdef 6 
    s = String(300, "x") & "y"
    Print Len(s); Right(s, 2)
    ' expect:  301 xy
    s = String(20000, "a")
    On Error Resume Next
    s = s & s
    Print "too long"; Err; Len(s)
    ' expect: too long 14  20000 
End Sub
