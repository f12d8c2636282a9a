' Rnd after Randomize with a fixed seed gives a fixed sequence; Rnd(0) repeats the last
' value, a negative argument always gives the same value and restarts the sequence.
Sub Main
    Dim s As String, i As Integer
    Randomize 5
    Print Rnd(0); Rnd(0); Rnd
    ' expect:  .243169  .243169  .9410625 
    Print Rnd(-1); Rnd(-1); Rnd; Rnd(1); Rnd(0)
    ' expect:  .9999922  .9999922  .8684622  .2443947  .2443947 
    Randomize 42
    For i = 1 To 6
        s = s & Str(Int(Rnd * 6) + 1)
    Next i
    Print "dice" & s
    ' expect: dice 5 2 5 4 4 1
    Randomize 42
    Print Rnd; Rnd
    ' expect:  .7527992  .2960489 
End Sub
