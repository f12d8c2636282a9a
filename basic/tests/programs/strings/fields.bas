' GetField and SetField treat a text as fields between separator characters: reading a
' settings line, summing a list of numbers, and writing a field past the end.
Sub Main
    Print "[" & GetField("a,,c", 2, ",") & "][" & GetField("a,,c", 3, ",") & "][" & GetField("a,,c", 4, ",") & "]"
    ' expect: [][c][]
    Dim settings As String
    settings = "name=Ann;age=42;city=Oslo"
    Print GetField(settings, 2, ";="); " "; GetField(settings, 4, ";="); " "; GetField(GetField(settings, 3, ";"), 2, "=")
    ' expect: Ann 42 Oslo
    Dim list As String, i As Integer, total As Long, item As String
    list = "10 20 30 45"
    i = 1
    Do
        item = GetField(list, i, " ")
        If item = "" Then Exit Do
        total = total + Val(item)
        i = i + 1
    Loop
    Print "sum of"; i - 1; "fields:"; total
    ' expect: sum of 4 fields: 105 
    Print SetField("a", 3, "x", ",;"); "|"; SetField("a,bb,c", 2, "X", ","); "|"; SetField("", 1, "only", ",")
    ' expect: a,,x|a,X,c|only
    Dim s As String
    On Error Resume Next
    s = GetField("a", 0, ",")
    Print "field 0"; Err
    ' expect: field 0 5 
    Err = 0
    s = GetField("a", 1, "")
    Print "no separators"; Err
    ' expect: no separators 5 
End Sub
