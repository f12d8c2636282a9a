' Date built-ins against serial numbers and date parts computed by Python's datetime.
' Written by tests/data/make_builtin_programs.py.
Sub Main
    d = DateSerial(100, 1, 1): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(1899, 12, 30): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(1900, 2, 28): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(1900, 3, 1): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(1969, 7, 20): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(2000, 2, 29): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(2024, 12, 31): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(9999, 12, 31): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(1752, 9, 14): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)
    d = DateSerial(5, 1, 1): Print Year(d); CLng(d)
    d = DateSerial(95, 6, 15): Print Year(d); CLng(d)
    d = DateSerial(0, 12, 31): Print Year(d); CLng(d)
    t = TimeSerial(0, 0, 0): Print CLng(t * 86400); Hour(t); Minute(t); Second(t)
    t = TimeSerial(12, 30, 15): Print CLng(t * 86400); Hour(t); Minute(t); Second(t)
    t = TimeSerial(23, 59, 59): Print CLng(t * 86400); Hour(t); Minute(t); Second(t)
    t = TimeSerial(6, 5, 4): Print CLng(t * 86400); Hour(t); Minute(t); Second(t)
End Sub
' expect: -657434  100  1  1  6 
' expect:  0  1899  12  30  7 
' expect:  60  1900  2  28  4 
' expect:  61  1900  3  1  5 
' expect:  25404  1969  7  20  1 
' expect:  36585  2000  2  29  3 
' expect:  45657  2024  12  31  3 
' expect:  2958465  9999  12  31  6 
' expect: -53797  1752  9  14  5 
' expect:  1905  1828 
' expect:  1995  34865 
' expect:  1900  366 
' expect:  0  0  0  0 
' expect:  45015  12  30  15 
' expect:  86399  23  59  59 
' expect:  21904  6  5  4 
