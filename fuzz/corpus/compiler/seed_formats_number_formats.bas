' Format with number patterns: grouping, fixed decimals, percent, scaling by thousands,
' sections for negative, zero and Null values, exponents and literal text.
Sub Main
    Print Format(1234.5, "#,##0.00"); "|"; Format(-1234.5, "#,##0.00"); "|"; Format(0.125, "0.00%"); "|"; Format(1234567, "#,##0,")
    ' expect: 1,234.50|-1,234.50|12.50%|1,235
    Print Format(7, "000"); "|"; Format(3.14159, "#.##"); "|"; Format(0.5, "#.##"); "|"; Format(0.5, "0.00"); "|"; Format(1000000, "#,##0")
    ' expect: 007|3.14|.5|0.50|1,000,000
    Print Format(2.5, "0"); "|"; Format(3.5, "0"); "|"; Format(-2.5, "0"); "|"; Format(0.125, "0.00"); "|"; Format(99.995, "0.00")
    ' expect: 3|4|-3|0.13|100.00
    Print Format(-5, "0;(0)"); "|"; Format(-5, "0"); "|"; Format(0, "0;(0);nil"); "|"; Format(0.001, "0.0;(0.0);nil"); "|"; Format(-0.001, "0.00;(0.00);""zero""")
    ' expect: (5)|-5|nil|nil|zero
    Print Format(12345, "0.00E+00"); "|"; Format(12345, "0.00E-00"); "|"; Format(0.00012, "0.0E+00")
    ' expect: 1.23E+04|1.23E04|1.2E-04
    Print Format(42, "\#0"); "|"; Format(42, """No. ""0"); "|"; Format(5, "0 ""items"""); "|"; Format(5, ",0")
    ' expect: #42|No. 42|5 items|,5
    Dim v As Variant
    v = Null
    Print Format(v, "0;(0);z;""none"""); "|"; Format("1234.5", "#,##0.0"); "|"; Format(CCur(1234.5678), "#,##0.00")
    ' expect: none|1,234.5|1,234.57
    Print Format(1234.5); "|"; Format(-0.25); "|"; Format(100000); "|"; Format("text")
    ' expect: 1234.5|-.25|100000|text
End Sub
