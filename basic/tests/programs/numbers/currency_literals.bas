' Currency literals (the @ character) and CCur of a text hold their digits exactly, up
' to the edges of the range where a Double would lose them.
Sub Main
    Dim c As Currency
    c = 922337203685477.5807@
    Print c
    ' expect:  922337203685477.5807 
    c = -922337203685477.5807@
    Print c
    ' expect: -922337203685477.5807 
    c = 922337203685477@
    Print c
    ' expect:  922337203685477 
    Print CCur("12345678901234.5679")
    ' expect:  12345678901234.5679 
    Print 0.1@ + 0.2@ = 0.3@; 1.5@ / 2
    ' expect: -1  .75 
End Sub
