' Like patterns where * has to give characters back, brackets that hold a literal *,
' ranges and negated lists.
Sub Main
    Print "aXbXc" Like "a*c"; "abc" Like "*b*"; "ab" Like "a*b*"; "a*" Like "a[*]"; "abcabc" Like "*abc"
    ' expect: -1 -1 -1 -1 -1 
    Print "aaa" Like "a*a*a"; "aa" Like "a*a*a"; "x9" Like "?#"; "-" Like "[a-z]"; "b" Like "[!a-c]"
    ' expect: -1  0 -1  0  0 
End Sub
