' Error$ gives the text of an error number; Error n raises the error as if it happened,
' Err = n only sets the number, and Error 0 raises error 5.
Sub Main
    Print Error$(5)
    Print Error$(6) & "|" & Error$(7) & "|" & Error$(9) & "|" & Error$(11) & "|" & Error$(13)
    Print Error$(52) & "|" & Error$(54) & "|" & Error$(55) & "|" & Error$(62) & "|" & Error$(91)
    Print Error(20) & "|" & Error(19)
    On Error Resume Next
    Error 13
    Print Err; Error$
    Err = 62
    Print Err; Error$
    Error 0
    Print Err
    Err = 0
    Print Err; "[" & Error$ & "]"
End Sub
' expect: Illegal function call
' expect: Overflow|Out of memory|Subscript out of range|Division by zero|Type mismatch
' expect: Bad file name or number|Bad file mode|File already open|Input past end of file|Object value is set to Nothing
' expect: Resume without error|No Resume
' expect:  13 Type mismatch
' expect:  62 Input past end of file
' expect:  5 
' expect:  0 []
