' Select Case on VarType to treat each kind of value its own way, and Select Case True
' to pick the first condition that holds.
Function Describe(v As Variant) As String
    Select Case VarType(v)
    Case 0: Describe = "empty"
    Case 1: Describe = "null"
    Case 2, 3: Describe = "whole " & v
    Case 4 To 6: Describe = "decimal " & v
    Case 7: Describe = "date " & Format(v, "yyyy-mm-dd")
    Case 8: Describe = "text '" & v & "'"
    Case Else: Describe = "other"
    End Select
End Function

Function Band(x As Double) As String
    Select Case True
    Case x < 0: Band = "below"
    Case x < 10: Band = "low"
    Case x < 100: Band = "mid"
    Case Else: Band = "high"
    End Select
End Function

Sub Main
    Dim nothingYet As Variant
    Print Describe(nothingYet); "|"; Describe(Null); "|"; Describe(42); "|"; Describe(100000); "|"; Describe(2.5)
    ' expect: empty|null|whole 42|whole 100000|decimal 2.5
    Print Describe(CCur(1.25)); "|"; Describe(#7/4/1976#); "|"; Describe("hi")
    ' expect: decimal 1.25|date 1976-07-04|text 'hi'
    Print Band(-5); " "; Band(5); " "; Band(50); " "; Band(500)
    ' expect: below low mid high
End Sub
