' Stock records kept in a random-access file: Put writes each at its place, Get reads them
' back in any order, a record written past the end extends the file, and the records in
' the gap read as zeros.
Type StockItem
    code As String * 4
    qty As Integer
    price As Currency
End Type

Sub Main
    Dim items(1 To 3) As StockItem, back As StockItem, f As Integer, i As Integer, worth As Currency
    items(1).code = "NUT": items(1).qty = 500: items(1).price = 0.05
    items(2).code = "BOLT": items(2).qty = 120: items(2).price = 0.35
    items(3).code = "GEARS": items(3).qty = -2: items(3).price = 12.5
    f = FreeFile
    Open "stock.dat" For Random As #f Len = 14
    Put #f, 1, items(1)
    Put #f, 2, items(2)
    Put #f, 5, items(3)
    Print LOF(f)
    ' expect:  70 
    Get #f, 5, back
    Print back.code; back.qty; back.price
    ' expect: GEAR-2  12.5 
    For i = 2 To 1 Step -1
        Get #f, i, back
        worth = worth + back.qty * back.price
        Print i; Trim(back.code); back.qty
    Next i
    ' expect:  2 BOLT 120 
    ' expect:  1 NUT 500 
    Get #f, 3, back
    Print back.qty; back.price; Len(back.code)
    ' expect:  0  0  4 
    Close #f
    Print worth; FileLen("stock.dat")
    ' expect:  67  70 
End Sub
