' Date texts read in the order of the date-order option ("dy").
' Written by tests/data/make_builtin_programs.py.
'$option: dy
Sub Main
    Dim v As Variant
    v = "1/2/95": v = CVDate(v): Print Year(v); Month(v); Day(v)
    v = "13/2/95": v = CVDate(v): Print Year(v); Month(v); Day(v)
End Sub
' expect:  1995  2  1 
' expect:  1995  2  13 
