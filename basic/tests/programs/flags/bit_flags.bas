' Flags packed into the bits of one number: set with Or, tested with And, cleared with
' And Not, toggled with Xor. The logical operators work bit by bit on Integers and Longs,
' so two true numbers may still And to 0.
Const ReadOnly = 1
Const Hidden = 2
Const Sys = 4
Const Archive = 32

Function Names(attr As Integer) As String
    Dim s As String
    If attr And ReadOnly Then s = s & "R"
    If attr And Hidden Then s = s & "H"
    If attr And Sys Then s = s & "S"
    If attr And Archive Then s = s & "A"
    If s = "" Then s = "-"
    Names = s
End Function

Sub Main
    Dim attr As Integer
    attr = ReadOnly Or Archive
    Print attr; Names(attr)
    ' expect:  33 RA
    attr = attr Or Hidden
    Print attr; Names(attr)
    ' expect:  35 RHA
    attr = attr And Not ReadOnly
    Print attr; Names(attr)
    ' expect:  34 HA
    attr = attr Xor Archive
    Print attr; Names(attr)
    ' expect:  2 H
    attr = attr Xor Hidden
    Print attr; Names(attr)
    ' expect:  0 -
    Print 12 And 10; 12 Or 10; 12 Xor 10; 12 Eqv 10; 12 Imp 10; Not 12
    ' expect:  8  14  6 -7 -5 -13 
    If 1 And 2 Then Print "both" Else Print "1 And 2 is 0"
    ' expect: 1 And 2 is 0
    Dim big As Long
    big = &H10000 Or 5
    Print big; big And &HFFFF; big And &HFFFF&
    ' expect:  65541  65541  5 
End Sub
