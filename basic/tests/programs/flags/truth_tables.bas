' The logical operators over every pair of truth values, written with a For loop from
' True to False, and the same operators on flags held in Variants.
Sub Main
    Dim a As Integer, b As Integer
    For a = True To False
        For b = True To False
            Print a; b; a And b; a Or b; a Xor b; a Eqv b; a Imp b
        Next b
    Next a
    ' expect: -1 -1 -1 -1  0 -1 -1 
    ' expect: -1  0  0 -1 -1  0  0 
    ' expect:  0 -1  0 -1 -1  0 -1 
    ' expect:  0  0  0  0  0 -1 -1 
    Dim p As Variant, q As Variant
    p = True: q = False
    Print p And q; p Or q; p Xor q; p Eqv q; p Imp q; q Imp p; Not p; Not q
    ' expect:  0 -1 -1  0  0 -1  0 -1 
End Sub
