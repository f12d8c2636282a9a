' Get and Put of whole records, nested records, record array elements and fixed arrays:
' each travels member by member (Strings inside carry their length), and Get reads back
' what Put wrote. Len of a record is its size in memory.
Type Stamp
    Day As Integer
    Code As String * 3
End Type

Type Entry
    Id As Long
    Title As String
    Amount As Double
    When As Stamp
    Note As Variant
End Type

Sub Main
    Dim e As Entry, back As Entry, list(1 To 2) As Entry
    Dim squares(0 To 3) As Integer, names(1 To 2) As String, copy(0 To 3) As Integer, more(1 To 2) As String
    e.Id = 42: e.Title = "Ada": e.Amount = 2.5
    e.When.Day = 7: e.When.Code = "XYZ": e.Note = CLng(-1)
    Print Len(e); Len(e.When); Len(list(1))

    Open "records.bin" For Binary As #1
    Put #1, , e
    For i% = 0 To 3: squares(i%) = i% * i%: Next
    Put #1, , squares
    names(1) = "one": names(2) = "three"
    Put #1, , names
    list(2).Id = 9: list(2).Title = "nine": list(2).Note = CLng(0)
    Put #1, , list(2)
    Put #1, , e.When
    Print Lof(1)

    Get #1, 1, back
    Print back.Id; back.Title; back.Amount; back.When.Day; back.When.Code; back.Note
    Get #1, , copy
    Print copy(0) + copy(1) + copy(2) + copy(3)
    Get #1, , more
    Print more(1) & "," & more(2)
    Get #1, , list(1)
    Print list(1).Id; list(1).Title
    Close #1

    Open "entries.bin" For Random As #2 Len = 40
    Put #2, 2, e
    e.Id = 43: e.Title = "Bob"
    Put #2, 1, e
    Get #2, 2, back
    Print back.Id; back.Title
    Close #2
End Sub
' expect:  41  5  41 
' expect:  82 
' expect:  42 Ada 2.5  7 XYZ-1 
' expect:  14 
' expect: one,three
' expect:  9 nine
' expect:  42 Ada
' file: records.bin put-records-binary.bin
' file: entries.bin put-records-random.bin
