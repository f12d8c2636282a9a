' Print lays items out in zones of 14 columns with commas, moves to a column with Tab
' and skips with Spc; a statement that ends with a comma stops at the next zone.
Sub Main
    Print "a", "b"
    ' expect: a             b
    Print 1, 2
    ' expect:  1             2 
    Print "abcdefghijklmn", "x"
    ' expect: abcdefghijklmn              x
    Print "x"; Tab(5); "y"; Spc(3); "z"
    ' expect: x   y   z
    Print "end",
    ' expect: end           
End Sub
