' Quarters, days of the year, weeks (starting on Sunday) and the names of days and
' months, all read through Format.
Sub Main
    Dim m As Integer, s As String, d As Variant
    For m = 1 To 12
        s = s & Format(DateSerial(2024, m, 1), "q")
    Next m
    Print s
    ' expect: 111222333444
    Print Format(DateSerial(2024, 12, 31), "y"); " "; Format(DateSerial(2023, 12, 31), "y"); " "; Format(DateSerial(2024, 1, 6), "ww"); " "; Format(DateSerial(2024, 1, 7), "ww"); " "; Format(DateSerial(2024, 12, 31), "ww")
    ' expect: 366 365 1 2 53
    s = ""
    For d = DateSerial(2024, 3, 3) To DateSerial(2024, 3, 9)
        s = s & Format(d, "ddd") & " "
    Next d
    Print s
    ' expect: Sun Mon Tue Wed Thu Fri Sat 
    s = ""
    For m = 1 To 12
        s = s & Format(DateSerial(2024, m, 1), "mmm")
    Next m
    Print s
    ' expect: JanFebMarAprMayJunJulAugSepOctNovDec
    Print Format(DateSerial(2024, 9, 1), "mmmm"); " "; Format(DateSerial(2024, 9, 1), "dddd"); " "; Format(DateSerial(2024, 9, 1), "yyyy-\Qq")
    ' expect: September Sunday 2024-Q3
End Sub
