' A Random file of records: Len = Len(record), Put by record number and after the last
' one, Get by number, the count of records from Lof, and a record past the end read as
' zeros.
Type Item
    code As String * 5
    qty As Integer
    price As Double
End Type

Sub Main
    Dim it As Item, back As Item, size As Integer
    size = Len(it)
    Open "items.dat" For Random As #1 Len = size
    it.code = "A1": it.qty = 3: it.price = 1.5
    Put #1, 1, it
    it.code = "B22": it.qty = 7: it.price = 20
    Put #1, , it
    it.code = "C333": it.qty = 1: it.price = 0.5
    Put #1, 4, it
    Print size; Lof(1) / size; Lof(1) \ size
    Get #1, 2, back
    Print back.code & "|" & CStr(back.qty) & "|" & CStr(back.price)
    Get #1, 4, back
    Print back.code & "|" & CStr(back.qty)
    Get #1, 1, back
    Print back.code & "|" & CStr(back.qty) & "|" & CStr(back.price)
    Get #1, 5, back
    Print back.qty; back.price
    Close #1
End Sub
' expect:  15  4  4 
' expect: B22  |7|20
' expect: C333 |1
' expect: A1   |3|1.5
' expect:  0  0 
