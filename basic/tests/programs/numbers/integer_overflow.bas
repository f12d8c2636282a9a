' Integer and Long ranges: arithmetic and conversions that leave them raise Overflow (6)
' and the variable keeps its old value; values at the very edges still work.
Sub Main
    Dim i As Integer, l As Long, x As Double
    On Error Resume Next
    i = 32767: l = -2147483647 - 1
    Print i; l
    ' expect:  32767 -2147483648 
    i = i + 1
    Print "integer add"; Err; i
    ' expect: integer add 6  32767 
    Err = 0
    i = -32768
    i = -i
    Print "integer negate"; Err; i
    ' expect: integer negate 6 -32768 
    Err = 0
    i = 200
    i = i * 200
    Print "integer multiply"; Err; i
    ' expect: integer multiply 6  200 
    Err = 0
    l = 40000
    i = l
    Print "long to integer"; Err; i
    ' expect: long to integer 6  200 
    Err = 0
    l = 2147483647
    l = l + 1
    Print "long add"; Err; l
    ' expect: long add 6  2147483647 
    Err = 0
    l = 65536
    l = l * l
    Print "long multiply"; Err; l
    ' expect: long multiply 6  65536 
    Err = 0
    x = 32767.5
    i = CInt(x)
    Print "cint half up"; Err
    ' expect: cint half up 6 
    Err = 0
    x = -32768.5
    i = CInt(x)
    Print "cint half even"; Err; i
    ' expect: cint half even 0 -32768 
    x = 2147483647.5
    l = CLng(x)
    Print "clng"; Err
    ' expect: clng 6 
End Sub
