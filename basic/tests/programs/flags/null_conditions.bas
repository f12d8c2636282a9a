' Null in conditions: comparisons with Null give Null, an If on Null takes neither the
' true branch of = nor that of <>, And, Or and Imp can still decide, and IsNull tests it.
Sub Main
    Dim v As Variant
    v = Null
    If v = 1 Then Print "equal" Else Print "not known equal"
    ' expect: not known equal
    If v <> 1 Then Print "differs" Else Print "not known different"
    ' expect: not known different
    If v Then Print "true" Else Print "null is not true"
    ' expect: null is not true
    If v = 1 Or True Then Print "or true wins"
    ' expect: or true wins
    Print IsNull(v = 1); IsNull(v <> 1); IsNull(v = v); IsNull(v + 1)
    ' expect: -1 -1 -1 -1 
    Print v And False; v Or True; False Imp v; v Imp True
    ' expect:  0 -1 -1 -1 
    Print IsNull(v And True); IsNull(v Or False); IsNull(True Imp v); IsNull(v Imp False); IsNull(v Xor True)
    ' expect: -1 -1 -1 -1 -1 
    Print "a" & v & "b"
    ' expect: ab
    Print v
    ' expect: #NULL#
    Select Case v
    Case 1: Print "one"
    Case Else: Print "case else"
    End Select
    ' expect: case else
End Sub
