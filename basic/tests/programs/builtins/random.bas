' Randomize and Rnd against the minimal standard generator computed with Python's
' integers (seeds are the bit pattern of the Single, from struct).
' Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim i As Long, x As Single
    Randomize 5
    Print Str(Rnd(0))
    Print Str(Rnd(0))
    Print Str(Rnd)
    Print Str(Rnd)
    Print Str(Rnd)
    Print Str(Rnd(2))
    For i = 1 To 9995
        x = Rnd
    Next i
    Print Str(Rnd)
    Print Str(Rnd(-3)); Str(Rnd(-3))
    Print Str(Rnd(1))
    Print Str(Rnd(-1407677000))
    Randomize 5: Print Str(Rnd)
    Randomize 1.5: Print Str(Rnd)
    x = Timer: Print CStr(x > 0)
    Print Len(Date$); Mid$(Date$, 3, 1); Mid$(Date$, 6, 1); Len(Time$); Mid$(Time$, 3, 1); Mid$(Time$, 6, 1)
End Sub
' expect:  .243169
' expect:  .243169
' expect:  .9410625
' expect:  .4366427
' expect:  .6537507
' expect:  .5871112
' expect:  .3438413
' expect:  .9999765 .9999765
' expect:  .6053866
' expect:  .9999999
' expect:  .243169
' expect:  9.480886E-02
' expect: -1
' expect:  10 -- 8 ::
