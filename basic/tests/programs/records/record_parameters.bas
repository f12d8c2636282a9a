' Records passed to procedures go by reference, so the callee's changes reach the
' caller; elements of arrays of records and fields of records are passed the same way.
Type Account
    owner As String
    balance As Currency
    history As Integer
End Type

Sub Deposit(a As Account, amount As Currency)
    a.balance = a.balance + amount
    a.history = a.history + 1
End Sub

Function Report(a As Account) As String
    Report = a.owner & ":" & CStr(a.balance) & "/" & CStr(a.history)
End Function

Sub Shout(text As String)
    text = UCase(text)
End Sub

Sub Main
    Dim one As Account, bank(1 To 2) As Account
    one.owner = "ann"
    Deposit one, 10.25
    Deposit one, 5
    Print Report(one)
    bank(2).owner = "bob"
    Deposit bank(2), 1.5
    Shout bank(2).owner
    Shout one.owner
    Print Report(bank(1)) & " " & Report(bank(2)) & " " & Report(one)
End Sub
' expect: ann:15.25/2
' expect: :0/0 BOB:1.5/1 ANN:15.25/2
