' Arrays that members give: indexed by the argument list that follows the member (or its
' own, when the member takes none), and asked for their bounds; the errors of each.
Sub Main
    Dim bag As Bag, n As Integer
    Set bag = New Bag
    Print LBound(bag.Grid); UBound(bag.Grid); LBound(bag.Grid, 2); UBound(bag.Grid, 2)
    ' expect:  1  2  0  3 
    n = 2
    Print UBound(bag.Row(4)); UBound(bag.Self().Row(n + 1), 1); LBound(bag.Names)
    ' expect:  4  3  0 
    Print bag.Grid(2, 3); bag.Grid(1, 0); bag.Row(3)(2); bag.Self().Row(5)(n)
    ' expect:  23  10  6  10 
    Print bag.Names()(1) & bag.Names(2) & bag.Self.Names(0)
    ' expect: bca
    Dim total As Long, i As Integer
    For i = LBound(bag.Row(6)) To UBound(bag.Row(6))
        total = total + bag.Row(6)(i)
    Next i
    Print total
    ' expect:  126 
    On Error Resume Next
    Print UBound(bag.Grid, 3)
    Print Err
    ' expect:  9 
    Err = 0
    Print bag.Grid(3, 0)
    Print Err
    ' expect:  9 
    Err = 0
    Print bag.Grid(1)
    Print Err
    ' expect:  9 
    Err = 0
    Print UBound(bag.Count)
    Print Err
    ' expect:  13 
    Err = 0
    Print bag.Count(1)
    Print Err
    ' expect:  438 
    Err = 0
    n = bag.Grid
    Print Err
    ' expect:  13 
    Dim c As Counter
    Set c = New Counter
    Err = 0
    Print UBound(c.Child)
    Print Err
    ' expect:  13 
    Dim o As Object
    Set o = c
    Err = 0
    Print UBound(o.Nowhere.Items, 2)
    Print Err
    ' expect:  438 
End Sub
