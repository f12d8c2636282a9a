' Format with text patterns: @ and & placeholders fill from the right unless ! is
' given, < and > change the case, and a second section serves the empty text.
Sub Main
    Print "[" & Format("abc", "@@@@@") & "][" & Format("abc", "!@@@@@") & "][" & Format("abc", "&&&&&") & "][" & Format("abcdef", "@@@") & "]"
    ' expect: [  abc][abc  ][abc][abcdef]
    Print Format("abc", ">@@@"); "|"; Format("MiXeD", "<&&&&&"); "|"; Format("5551234", "@@@-@@@@"); "|"; Format("12", "@@@-@@@@")
    ' expect: ABC|mixed|555-1234|   -  12
    Print "[" & Format("", "@;(empty)") & "][" & Format("x", "@;(empty)") & "]"
    ' expect: [(empty)][x]
End Sub
