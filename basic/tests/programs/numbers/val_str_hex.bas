' Val reads the number at the start of a text (also &H and &O forms), Str writes a
' number with a blank for its sign, Hex and Oct write the bits of Integers and Longs.
Sub Main
    Print Val("12abc"); Val("  -3.5e2x"); Val("&H1F"); Val("&HFFFF"); Val("1 000"); Val("abc"); Val(""); Val("&O17"); Val(".5")
    ' expect:  12 -350  31 -1  1000  0  0  15  .5 
    Print "[" & Str(5) & "][" & Str(-5) & "][" & Str(0.5) & "][" & Str(CCur(1.5)) & "][" & Str(1E+20) & "]"
    ' expect: [ 5][-5][ .5][1.5][ 1E+20]
    Print Hex(255); " "; Hex(-1); " "; Hex(-1&); " "; Hex(65536); " "; Oct(8); " "; Oct(-1); " "; Hex(2.5); " "; Hex(3.5)
    ' expect: FF FFFF FFFFFFFF 10000 10 177777 2 4
    Dim n As Long
    n = 48879
    Print Hex(n); Val("&H" & Hex(n)); Val("&H0" & Hex(n))
    ' expect: BEEF-16657  48879 
    Dim v As Variant, s As String
    v = Null
    On Error Resume Next
    s = Hex(v)
    Print "hex of null"; Err
    ' expect: hex of null 94 
End Sub
