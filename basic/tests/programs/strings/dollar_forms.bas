' The $ forms of the text built-ins give Strings and take Variants holding numbers,
' which they read as texts or whole numbers.
Sub Main
    Dim v As Variant, s As String
    v = 65
    s = UCase$(v) & "|" & Trim$(v) & "|" & Left$(v, 1) & "|" & Right$(v, 1) & "|" & Mid$(v, 1, 1) & "|" & Str$(v) & "|" & Hex$(v) & "|" & Chr$(v)
    Print s
    ' expect: 65|65|6|5|6| 65|41|A
    v = 3
    s = "[" & Space$(v) & "]" & String$(v, "ab") & "|" & Format$(v, "0.0") & "|" & LTrim$("  x") & RTrim$("y  ") & "|" & LCase$("ABC") & "|" & Oct$(v)
    Print s
    ' expect: [   ]aaa|3.0|xy|abc|3
End Sub
