REM A module-level remark: End Sub Print "not code"
Dim remarks As Integer
Sub Main
    Rem inside a procedure
    remarks = 2 : rem after a separator, "quoted" text
    Print CStr(remarks)
    REMARKS = remarks + 1
    Print CStr(remarks)
End Sub
rem End OF FILE
' expect: 2
' expect: 3
