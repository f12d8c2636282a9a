' A Random file of records with a String field: each String goes with its length, a record
' that does not fit the record length is error 59 and is not written.
Type Memo
    id As Integer
    text As String
End Type

Sub Main
    Dim a As Memo, b As Memo
    Open "memos.dat" For Random As #1 Len = 20
    a.id = 1: a.text = "hello"
    Put #1, 1, a
    a.id = 2: a.text = "a longer text"
    Put #1, 2, a
    Get #1, 1, b
    Print b.id; b.text
    Get #1, 2, b
    Print b.id; b.text; Lof(1)
    a.text = String(30, "x")
    On Error Resume Next
    Put #1, 3, a
    Print Err; Lof(1)
    Close #1
End Sub
' expect:  1 hello
' expect:  2 a longer text 40 
' expect:  59  40 
