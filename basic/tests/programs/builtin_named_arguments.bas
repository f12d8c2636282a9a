' Built-ins take their arguments by the names of their parameters, in any order, and
' the form the names fit (Mid with its start alone).
Sub Main
    Print Left(string:="abcdef", length:=2); " "; Mid("abcdef", start:=3); " "; Right(length:=1, string:="xyz")
    ' expect: ab cdef z
    Print DateSerial(day:=3, month:=2, year:=2001) = DateSerial(2001, 2, 3); Mid(start:=2, string:="hello", length:=3)
    ' expect: -1 ell
End Sub
