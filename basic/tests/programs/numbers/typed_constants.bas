' Named constants take the type of their value, of their type character or of As;
' constant expressions are worked out once and used like literals.
Const Rate = 0.05
Const Limit% = 10
Const Big As Long = 100000
Const Title$ = "Report"
Const Half = 1 / 2
Const Mask = &HFF
Const Greeting = "Hello, " & "world"
Const Twice = Rate * 2

Sub Main
    Const Three = 3
    Print VarType(Rate); VarType(Limit%); VarType(Big); VarType(Title$); VarType(Half); VarType(Mask); VarType(Three)
    ' expect:  5  2  3  8  4  2  2 
    Print Rate * 100; Limit% * 3; Big \ 3; Half; Mask And 15; Twice; Three ^ 2
    ' expect:  5  30  33333  .5  15  .1  9 
    Print Title$ & "!"; " "; Greeting
    ' expect: Report! Hello, world
End Sub
