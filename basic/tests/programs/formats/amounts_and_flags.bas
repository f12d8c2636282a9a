' Amounts shown with named formats and number patterns: the currency sign and brackets,
' thousands, percent, scaling by a trailing comma, sections for negative and zero values,
' rounding half up, the truth formats for flags, and text patterns.
Sub Main
    Dim price As Currency, flag As Integer
    price = 1234.567
    Print Format(price, "Currency"); "|"; Format(-price, "Currency"); "|"; Format(0.5, "Currency"); "|"; Format(1234567, "Standard")
    ' expect: $1,234.57|($1,234.57)|$.50|1,234,567.00
    Print Format(0.125, "Percent"); "|"; Format(12345, "Scientific"); "|"; Format(2.5, "Fixed"); "|"; Format(-2.5, "Fixed"); "|"; Format(1234567, "#,##0,")
    ' expect: 12.50%|1.23E+04|2.50|-2.50|1,235
    Print Format(-5, "0;(0)"); "|"; Format(0, "0.00;(0.00);nil"); "|"; Format(0.001, "0.0;(0.0);nil"); "|"; Format(42, "00000"); "|"; Format(3.14159, "#.##"); "|"; Format(0.75, "#.##"); "|"; Format(7, "#.##")
    ' expect: (5)|nil|nil|00042|3.14|.75|7.
    flag = True
    Print Format(flag, "Yes/No"); "|"; Format(0, "True/False"); "|"; Format("abc", "On/Off"); "|"; Format("12", "On/Off"); "|"; Format(Null, "0.00"); "|"; Format(-0.004, "0.00")
    ' expect: Yes|False|abc|On||0.00
    Print Format(1234.5, "#,##0.00"); "|"; Format("1234.5", "0.0"); "|"; Format(price, "0.0000"); "|"; Format(1.005, "0.00"); "|"; Format(2.5, "0"); "|"; Format(-2.5, "0")
    ' expect: 1,234.50|1234.5|1234.5670|1.01|3|-3
    Print "["; Format("abc", ">@@@@@"); "]["; Format("abc", "!@@@@@"); "]["; Format("Smith", "<&"); "]"
    ' expect: [  ABC][abc  ][smith]
End Sub
