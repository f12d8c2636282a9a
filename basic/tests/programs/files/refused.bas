' A host that refuses changes to files and output (security code 3): every statement that
' would change a file raises 70 (Put, on the file opened only for reading, 54), and the given
' file keeps its bytes, name and attributes, while reading still works. Print is output too,
' so the program checks its own record of what happened and ends with error 1000 exactly
' when everything went as described.
' refuse: 3
' given: keep.txt print-zones.txt
' file: keep.txt print-zones.txt
Sub Main
    Dim s As String, n As Integer, record As String
    On Error GoTo Failed
    Open "keep.txt" For Output As #1
    Open "keep.txt" For Append As #1
    Open "keep.txt" For Binary As #1
    Open "keep.txt" For Random As #1
    Open "new.txt" For Output As #1
    Open "keep.txt" For Binary Access Read As #1
    n = 12345
    Put #1, 1, n
    Close #1
    Kill "keep.txt"
    Name "keep.txt" As "moved.txt"
    FileCopy "keep.txt", "copy.txt"
    SetAttr "keep.txt", 1
    Open "keep.txt" For Input As #1
    Line Input #1, s
    Close #1
    On Error GoTo 0
    record = record + "[" + s + "]" + Dir("*.*") + "|" + Dir + "|" + CStr(GetAttr("keep.txt") And 1)
    If record = "70 12;70 13;70 14;70 15;70 16;54 19;70 21;70 22;70 23;70 24;[ 5 -5 ]keep.txt||0" Then Error 1000
    Error 1001
    Exit Sub
Failed:
    record = record + CStr(Err) + " " + CStr(Erl) + ";"
    Resume Next
End Sub
' error: 1000 line 30
