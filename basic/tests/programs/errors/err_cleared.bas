' Err keeps the number of the last error under On Error Resume Next, also across a
' statement that succeeds, until an On Error statement or Err = 0 clears it.
Sub Main
    Dim x As Integer, z As Integer
    On Error Resume Next
    x = 1 \ z
    x = 5
    Print Err; Erl; x
    On Error Resume Next
    Print Err; Erl
    x = 1 \ z
    Err = 0
    Print Err
End Sub
' expect:  11  6  5 
' expect:  0  0 
' expect:  0 
