' Sqr, Exp and Log: square roots and the Pythagorean distance, logarithms to other bases,
' growth by compound interest, and the arguments they refuse (error 5).
Sub Main
    Print Sqr(16); Sqr(2); Exp(0); Exp(1); Log(1); Log(Exp(2))
    ' expect:  4  1.4142135623731  1  2.71828182845905  0  2 
    Print Sqr(3 ^ 2 + 4 ^ 2); Log(1000) / Log(10); Sqr(Sqr(81)); Log(8) / Log(2)
    ' expect:  5  3  3  3 
    Print Format(1000 * (1 + 0.05) ^ 10, "0.00"); "|"; Format(Log(2) / Log(1.05), "0.0")
    ' expect: 1628.89|14.2
    Dim x As Double, r As Double
    On Error Resume Next
    x = -1
    r = Sqr(x)
    Print "sqr(-1)"; Err
    ' expect: sqr(-1) 5 
    Err = 0
    x = 0
    r = Log(x)
    Print "log(0)"; Err
    ' expect: log(0) 5 
    Err = 0
    x = 710
    r = Exp(x)
    Print "exp(710)"; Err
    ' expect: exp(710) 5 
End Sub
