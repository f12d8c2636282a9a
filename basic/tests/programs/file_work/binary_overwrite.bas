' Overwriting bytes inside a file opened For Binary: Put at a byte in the middle changes
' only those bytes, the size stays, and the text read back shows the change.
Sub Main
    Dim patch As String, whole As String * 10
    Open "bytes.bin" For Output As #1
    Print #1, "0123456789";
    Close #1
    Open "bytes.bin" For Binary As #1
    patch = "ab"
    Put #1, 4, patch
    Print Lof(1); Seek(1)
    Get #1, 1, whole
    Print whole
    Close #1
    Print FileLen("bytes.bin")
End Sub
' expect:  10  6 
' expect: 012ab56789
' expect:  10 
