' A class that answers its members through its own dispatcher: values stored under
' any name, a member with arguments, a call statement.
Sub Main
    Dim bag As New Bag
    bag.apples = 3
    bag.pears = "many"
    Print bag.apples + 1; bag.pears; bag.Count
    ' expect:  4 many 2 
    Print bag.Join("left", 2)
    ' expect: left+2
    Print bag.Join(second:="b", first:="a"); " "; bag.Join("x", second:="y")
    ' expect: a+b x+y
    bag.Clear
    Print bag.Count
    ' expect:  0 
End Sub
