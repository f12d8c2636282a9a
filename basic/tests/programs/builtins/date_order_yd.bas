' Date texts read in the order of the date-order option ("yd").
' Written by tests/data/make_builtin_programs.py.
'$option: yd
Sub Main
    Dim v As Variant
    v = "95/1/2": v = CVDate(v): Print Year(v); Month(v); Day(v)
    v = "1995-13-2": v = CVDate(v): Print Year(v); Month(v); Day(v)
End Sub
' expect:  1995  2  1 
' expect:  1995  2  13 
