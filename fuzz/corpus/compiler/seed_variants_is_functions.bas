' IsNumeric and IsDate on texts as a user would check input before converting it.
Sub Main
    Dim t(1 To 12) As String, i As Integer, s As String
    t(1) = "12": t(2) = " -1.5e3 ": t(3) = "1d2": t(4) = "1,000": t(5) = "abc": t(6) = "&H10"
    t(7) = "": t(8) = "5.": t(9) = "5. ": t(10) = ".": t(11) = "+.5": t(12) = "1e"
    For i = 1 To 12
        s = s & Str(IsNumeric(t(i)))
    Next i
    Print s
    ' expect: -1-1-1 0 0 0-1-1 0-1-1 0
    Dim d(1 To 10) As String
    d(1) = "1/2/95": d(2) = "Jan 5, 1995": d(3) = "13/13/95": d(4) = "10:30 PM": d(5) = "24:00"
    d(6) = "Monday": d(7) = "1995-1-2": d(8) = "1.2.95": d(9) = "2/29/2000": d(10) = "2/29/1900"
    s = ""
    For i = 1 To 10
        s = s & Str(IsDate(d(i)))
    Next i
    Print s
    ' expect: -1-1 0-1 0 0-1 0-1 0
    Print IsDate(2.5); IsDate(CVDate(2.5)); IsNumeric(CVDate(2.5)); IsNumeric(Null); IsDate(Null)
    ' expect:  0 -1 -1  0  0 
    Dim answer As String
    answer = "42"
    If IsNumeric(answer) Then Print "twice is" & Str(CInt(answer) * 2)
    ' expect: twice is 84
End Sub
