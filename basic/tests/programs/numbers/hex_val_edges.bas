' Hexadecimal and octal texts at the edges of 16 and 32 bits, read by Val and written by
' Hex and Oct; a minus literal is a Long, so Hex shows its 32 bits.
Sub Main
    Print Val("&HFFFFFFFF"); Val("&H7FFFFFFF"); Val("&H8000"); Val("&O177777"); Val("&O200000"); Val("&h1f"); Val("&Hxyz")
    ' expect: -1  2147483647 -32768 -1  65536  31  0 
    Print Hex(CInt(-32768)); " "; Hex(-32768); " "; Hex(32767); " "; Oct(65535); " "; Hex(&H8000); " "; Hex(1.5); " "; Hex(0)
    ' expect: 8000 FFFF8000 7FFF 177777 8000 2 0
    Dim d As Double, s As String
    On Error Resume Next
    d = Val("&H123456789")
    Print "nine hex digits"; Err
    ' expect: nine hex digits 6 
    Err = 0
    d = 1E+10
    s = Hex(d)
    Print "hex of 1E+10"; Err
    ' expect: hex of 1E+10 6 
End Sub
