' Randomize takes any number as its seed (by the bits of its Single value), so fractional,
' negative and large seeds each start their own repeatable sequence.
Sub Main
    Dim a As Single, b As Single
    Randomize 1.5
    a = Rnd
    Randomize 1.5
    b = Rnd
    Print a; a = b
    ' expect:  9.480886E-2 -1 
    Randomize -2
    Print Rnd
    Randomize 100000
    Print Rnd; Rnd(-5); Rnd(-5)
    ' expect:  .4342311 
    ' expect:  .4408824  .9999608  .9999608 
End Sub
