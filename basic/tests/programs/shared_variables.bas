' Module-level and global variables whose values are read and written under their
' module's or the instance's lock (Single, Double, Currency, Date, fixed-length String,
' Variant, String), a Static local kept in the module's data, and Integer and Long ones
' that need no lock: the values are what plain variables would hold.
Global total As Double
Dim ratio As Single, money As Currency, when As Date
Dim code As String * 4
Dim note As String, mixed As Variant
Dim count As Integer, big As Long

Function NextTicket() As Integer
    Static issued As Integer
    Static lastNote As String
    issued = issued + 1
    lastNote = lastNote & "t"
    NextTicket = issued * 10 + Len(lastNote)
End Function

Sub Main
    Dim i As Integer
    For i = 1 To 4
        total = total + i / 2
        ratio = ratio + 0.5
        money = money + 1.25
        count = count + 1
        big = big + 100000
    Next i
    when = DateSerial(2026, 12, 15)
    code = "ABCDEF"
    note = code
    note = note & "-" & CStr(count)
    mixed = note & "!"
    Print total; ratio; money; count; big
    Print Year(when); Month(when); Day(when)
    Print "[" & code & "] " & note & " " & mixed
    Print NextTicket(); NextTicket(); NextTicket()
End Sub
' expect:  5  2  5  4  400000 
' expect:  2026  12  15 
' expect: [ABCD] ABCD-4 ABCD-4!
' expect:  11  22  33 
