' instance flags: 0x100
' With the host's flag for it, blanks may stand around the dot between an object and its
' member, and before "!".
Sub Main
    Dim c As New Counter
    c . Value = 3
    Print c .Value + c. Value; c . Child . Value
    ' expect:  6  0 
    Dim bag As New Bag
    bag . apples = 2
    bag !pears = 5
    Print bag .apples * bag . pears
    ' expect:  10 
End Sub
