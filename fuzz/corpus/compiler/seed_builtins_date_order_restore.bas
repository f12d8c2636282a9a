' Date texts read in the order of the date-order option ("dy", "restore").
' Written by tests/data/make_builtin_programs.py.
'$option: dy
'$option: restore
Sub Main
    Dim v As Variant
    v = "1/2/95": v = CVDate(v): Print Year(v); Month(v); Day(v)
    v = "12/13/95": v = CVDate(v): Print Year(v); Month(v); Day(v)
End Sub
' expect:  1995  1  2 
' expect:  1995  12  13 
