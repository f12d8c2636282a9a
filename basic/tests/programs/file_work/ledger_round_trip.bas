' A ledger of records written with Write #, read back whole with Line Input # and field by
' field with Input # into the fields of a record; a Variant field comes back as the type
' its text reads as.
Type Entry
    label As String
    amount As Currency
    count As Integer
    when As Variant
End Type

Sub Main
    Dim e(1 To 3) As Entry, r As Entry, f As Integer, i As Integer, text As String, total As Currency
    e(1).label = "rent": e(1).amount = 1200.5: e(1).count = 1: e(1).when = DateSerial(2024, 1, 31)
    e(2).label = "coffee, beans": e(2).amount = 12.25: e(2).count = -3: e(2).when = Null
    e(3).label = "": e(3).amount = 0.0001: e(3).count = 0: e(3).when = 2.5
    f = FreeFile
    Open "ledger.txt" For Output As #f
    For i = 1 To 3
        Write #f, e(i).label, e(i).amount, e(i).count, e(i).when
    Next i
    Close #f
    Open "ledger.txt" For Input As #f
    Do While Not Eof(f)
        Line Input #f, text
        Print text
    Loop
    Close #f
    ' expect: "rent",1200.5,1,#2024-01-31#
    ' expect: "coffee, beans",12.25,-3,#NULL#
    ' expect: "",.0001,0,2.5
    Open "ledger.txt" For Input As #f
    For i = 1 To 3
        Input #f, r.label, r.amount, r.count, r.when
        total = total + r.amount * r.count
        Print "[" & r.label & "]"; r.amount; r.count; VarType(r.when)
    Next i
    Close #f
    ' expect: [rent] 1200.5  1  7 
    ' expect: [coffee, beans] 12.25 -3  1 
    ' expect: [] .0001  0  6 
    Print total; FileLen("ledger.txt")
    ' expect:  1163.75  79 
End Sub
