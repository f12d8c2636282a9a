' Constants built from other constants under Option Explicit: their types follow their
' values (a quotient of Integers is a Single), a procedure's own constant hides the
' module's, and text, date and truth values can be constants too.
Option Explicit
Const Greeting = "Hello"
Const Side = 8
Const Area = Side * Side
Const Half = Area / 2
Const Big = 40000
Const Label = Greeting & ", " & "world"
Const Neg = -Side
Const Mask = &HFF And Not 15
Const Pi2 = 3.14159 * 2
Const Start = #2024-03-05#
Const Ready = Side > 5 And True

Sub Show()
    Const Side = 3
    Print Side; Area
End Sub

Sub Main
    Dim total As Integer
    Print Label; Len(Label); Area; Half; VarType(Big); VarType(Side); VarType(Half)
    ' expect: Hello, world 12  64  32  3  2  4 
    Show
    ' expect:  3  64 
    Print Neg; Mask; Pi2; Start
    ' expect: -8  240  6.28318 3/5/2024
    If Ready Then total = Area + Neg
    Print Ready; total; Weekday(Start)
    ' expect: -1  56  3 
End Sub
