' The clock as a program reads it: Date$ and Time$ texts of fixed shape, Date, Now and
' Time as Variant dates that agree with each other, Timer counting up.
Sub Main
    Dim d As String, t As String
    d = Date$: t = Time$
    Print Len(d); Mid(d, 3, 1); Mid(d, 6, 1); Len(t); Mid(t, 3, 1); Mid(t, 6, 1)
    ' expect:  10 -- 8 ::
    Print Year(Now) >= 2020; VarType(Date); VarType(Now); VarType(Time); Date = Int(Now); Timer >= 0
    ' expect: -1  7  7  7 -1 -1 
    Print CInt(Left(d, 2)) = Month(Date); CInt(Right(d, 4)) = Year(Date); Time < 1
    ' expect: -1 -1 -1 
End Sub
