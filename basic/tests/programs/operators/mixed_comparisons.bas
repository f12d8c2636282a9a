' Comparisons across types: Integer with Long, Single with Double (compared in Single),
' texts that look like numbers (compared as texts), Variants and dates.
Sub Main
    Dim i As Integer, l As Long, f As Single, d As Double
    i = 3: l = 3: f = 0.1: d = 0.1
    Print i = l; f = d; CDbl(f) = d; i < l + 1
    ' expect: -1 -1  0 -1 
    Print 2 < 10; "2" < "10"; "abc" < "abd"
    ' expect: -1  0 -1 
    Dim v As Variant, w As Variant, x As Variant
    v = 2: w = 10: x = "2"
    Print v < w; x < w; x = 2
    ' expect: -1  0 -1 
    Print DateSerial(2024, 1, 31) < DateSerial(2024, 2, 1); DateSerial(2000, 1, 1) = #1/1/2000#
    ' expect: -1 -1 
    Dim c As Currency
    c = 0.1
    Print c * 3 = 0.3; d * 3 = 0.3
    ' expect: -1  0 
End Sub
