' Val reads the number at the start of a text and stops at the first character that
' cannot continue it: junk after a number is ignored and a text without one gives 0.
Sub Main
    Print Val("12abc"); Val("abc"); Val(""); Val("  3.5 kg"); Val("-7-8")
    Print Val("1 000"); Val("&H1F"); Val("&hff"); Val("2e3x"); Val(".5.5")
    Print Val("$12"); Val("12,345"); Val("+4")
End Sub
' expect:  12  0  0  3.5 -7 
' expect:  1000  31  255  2000  .5 
' expect:  0  12  4 
