' Declared procedures of a library built with the tests and of the system's own: every
' argument shape (ByVal and ByRef numbers, Strings, Variants, records, Any) and result.
Type Sample
    small As Integer
    large As Long
    real As Double
    title As String * 8
End Type

Declare Sub FillSample Lib "elvane_declare_test" (record As Sample)
Declare Function AddIntegers Lib "elvane_declare_test.dll" (ByVal a As Integer, ByVal b As Integer) As Integer
Declare Function MultiplyLongs Lib "elvane_declare_test" (ByVal a As Long, ByVal b As Long) As Long
Declare Function HalfOf Lib "elvane_declare_test" (ByVal v As Single) As Single
Declare Function AddCurrency Lib "elvane_declare_test" (ByVal a As Currency, ByVal b As Currency) As Currency
Declare Function Weighted Lib "elvane_declare_test" (ByVal a As Long, ByVal b As Double, ByVal c As Single, ByVal d As Integer, ByVal e As Double, ByVal f As Long) As Double
Declare Sub IncrementLong Lib "elvane_declare_test" (value As Long)
Declare Sub IncrementInteger Lib "elvane_declare_test" (value As Integer)
Declare Sub ScaleDouble Lib "elvane_declare_test" (value As Double, ByVal factor As Double)
Declare Sub AddToCurrency Lib "elvane_declare_test" (value As Currency, ByVal amount As Currency)
Declare Function UpperInPlace Lib "elvane_declare_test" (ByVal text As String) As Long
Declare Function PeekLong Lib "elvane_declare_test" (p As Any) As Long
Declare Function TextLength Lib "elvane_declare_test" (p As Any) As Long
Declare Function Greeting Lib "elvane_declare_test" (ByVal which As Long) As String
Declare Function VariantKind Lib "elvane_declare_test" (v As Variant) As Long
Declare Function VariantLongOf Lib "elvane_declare_test" (ByVal v As Variant) As Long
Declare Function DescriptorLength Lib "elvane_declare_test" (s As String) As Long
Declare Function MakeVariant Lib "elvane_declare_test" Alias "MakeVariantLong" (ByVal value As Long) As Variant
Declare Function CountCalls Lib "elvane_declare_test" () As Long
Declare Function TickCount Lib "kernel32" Alias "GetTickCount" () As Long
Declare Function lstrlenA Lib "kernel32.dll" (ByVal s As String) As Long
Declare Function GetWindowsDirectoryA Lib "KERNEL" (ByVal buffer As String, ByVal size As Long) As Long

Sub Main
    Dim n As Integer, k As Long, d As Double, c As Currency, s As String, v As Variant, r As Sample
    Print AddIntegers(40, 2); MultiplyLongs(-7, 6); HalfOf(5); AddCurrency(1.25, 2.5)
    ' expect:  42 -42  2.5  3.75 
    Print Weighted(1, 2, 3, 4, 5, 6)
    ' expect:  654321 
    k = 9: IncrementLong k: n = 4: IncrementInteger n
    Print k; n
    ' expect:  10  5 
    d = 1.5: ScaleDouble d, 3: c = 10: AddToCurrency c, 0.5
    Print d; c
    ' expect:  4.5  10.5 
    IncrementLong (n)
    Print n
    ' expect:  5 
    s = "abc def"
    Print UpperInPlace(s); " "; s; UpperInPlace("lit" & "eral")
    ' expect:  7  ABC DEF 7 
    k = 123456
    Print PeekLong(k); TextLength(s)
    ' expect:  123456  7 
    Print Greeting(0); "/"; Greeting(1); "/"; Len(Greeting(1))
    ' expect: hello/good evening/ 12 
    v = 77&
    Print VariantKind(v); VariantLongOf(v); VariantLongOf(k); DescriptorLength(s)
    ' expect:  3  77  123456  7 
    v = MakeVariant(31)
    Print v; VarType(MakeVariant(5))
    ' expect:  31  3 
    r.small = 21: r.large = 1: r.real = 10: r.title = "x"
    FillSample r
    Print r.small; r.large; r.real; "["; r.title; "]"
    ' expect:  42  1001  2.5 [FILLED  ]
    CountCalls
    Print CountCalls()
    ' expect:  2 
    Print TickCount() <> 0; lstrlenA("four")
    ' expect: -1  4 
    s = String$(260, 0)
    k = GetWindowsDirectoryA(s, 260)
    Print k > 3; Mid$(s, 2, 2); InStr(s, Chr$(0)) = k + 1
    ' expect: -1 :\-1 
End Sub
