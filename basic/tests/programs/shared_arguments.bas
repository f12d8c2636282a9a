' Shared variables handed to procedures by reference: the callee reads and writes them
' under the lock the caller passed along (a module's, the globals', or its own caller's),
' a built-in or a library routine holds them for its whole call, and records of module data and globals are
' copied under their locks.
Type Entry
    label As String
    weight As Double
End Type

Declare Sub ScaleDouble Lib "elvane_declare_test" (value As Double, ByVal factor As Double)

Global total As Double
Global latest As Entry
Dim note As String, kept As Entry, counter As Integer

Sub AddTo(sum As Double, amount As Double)
    sum = sum + amount
End Sub

Sub Stamp(text As String, n As Integer)
    text = text & "#" & CStr(n)
    n = n + 1
End Sub

Sub Forward(text As String, sum As Double)
    Stamp text, counter
    AddTo sum, 0.5
End Sub

Sub Keep(e As Entry)
    kept = e
    latest = kept
End Sub

Sub Main
    Dim mine As Double, e As Entry
    AddTo total, 1.25
    AddTo mine, total
    Stamp note, counter
    Forward note, total
    e.label = "first"
    e.weight = total
    Keep e
    e.label = "changed"
    Print total; mine; counter
    Print note
    Print latest.label & " " & kept.label & " " & e.label; latest.weight
    Open "lines.txt" For Output As #1
    Print #1, "read back"
    Close #1
    Open "lines.txt" For Input As #1
    Line Input #1, note
    Close #1
    Print note
    ScaleDouble total, 2
    Print total
End Sub
' expect:  1.75  1.25  2 
' expect: #0#1
' expect: first first changed 1.75 
' expect: read back
' expect:  3.5 
