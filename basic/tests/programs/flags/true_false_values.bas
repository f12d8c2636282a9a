' True and False as values: converted, stored in Variants and Strings, typed and
' formatted.
Sub Main
    Dim v As Variant, s As String
    Print CInt(True); CLng(False); VarType(True); VarType(False)
    ' expect: -1  0  2  2 
    v = True: s = v
    Print s; "|"; Format(True, "True/False"); "|"; Format(False, "Yes/No"); "|"; CStr(False)
    ' expect: -1|True|No|0
End Sub
