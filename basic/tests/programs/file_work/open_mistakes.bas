' Mistakes with Open and file numbers: number 0 is 52, a name with * is 64, a missing file
' for Input 53 (and no file appears), a missing folder 76; a statement of the wrong mode is
' 54, and Input # on a file not opened for Input 62.
Sub Main
    Dim s As String, x As Integer
    On Error Resume Next
    Open "a.txt" For Output As #0
    Print Err
    Err = 0
    Open "a*.txt" For Output As #1
    Print Err
    Err = 0
    Open "nofile.txt" For Input As #1
    Print Err; "[" & Dir("nofile.txt") & "]"
    Err = 0
    Open "nofolder\a.txt" For Output As #1
    Print Err
    Err = 0
    Open "a.txt" For Output As #1
    x = Eof(1)
    Print Err
    Err = 0
    Input #1, s
    Print Err
    Err = 0
    Close #1
    Open "a.txt" For Input As #1
    Print #1, "x"
    Print Err
    Err = 0
    Get #1, 1, x
    Print Err
    Close #1
End Sub
' expect:  52 
' expect:  64 
' expect:  53 []
' expect:  76 
' expect:  54 
' expect:  62 
' expect:  54 
' expect:  54 
