' Old-style names with type suffixes: a Function whose name ends in $ returns a String and
' one ending in % an Integer, called with or without the suffix; variables declared with
' a suffix are of that type.
Function Label$(n As Integer)
    Label$ = "item" & CStr(n)
End Function

Function Half%(n As Integer)
    Half% = n \ 2
End Function

Sub Main
    Dim count%, total&
    count% = 7
    total& = 100000
    title$ = Label$(count%)
    Print title$; Half%(count%); Half(9); total& * 2; Label(2)
End Sub
' expect: item7 3  4  200000 item2
