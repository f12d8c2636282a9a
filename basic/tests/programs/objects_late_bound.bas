' A class that answers its members through its own dispatcher: values stored under
' any name, a member with arguments, a call statement.
Sub Bump(n As Integer)
    n = n + 1
End Sub

Sub Exclaim(text As String)
    text = text & "!"
End Sub

Sub Twice(v)
    v = v * 2
End Sub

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
    ' Members passed by reference are assigned back after the call.
    bag.n = 5
    Bump bag.n
    Twice bag.n
    bag.t = "hi"
    Exclaim bag.t
    Call Exclaim(bag.t)
    Print bag.n; bag.t; bag.Count
    ' expect:  12 hi!! 2 
    ' A call of what a call gave: the bag's default member takes the item's name.
    Print bag.Self()("t"); bag.Self()("n")
    ' expect: hi!! 12 
    Dim bags(2) As Bag
    Set bags(1) = bag
    Print bags(1)("t")
    ' expect: hi!!
End Sub
