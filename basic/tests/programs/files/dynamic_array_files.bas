' Get and Put of dynamic arrays and array parameters: the elements travel in memory order
' (the first index varies fastest), Strings with their 16-bit length, records member by
' member; an array without elements moves nothing, and Get fills the elements an array
' has when the statement runs.
Type Pair
    Key As Integer
    Label As String
End Type

Sub SaveLongs(f As Integer, values() As Long)
    Put #f, , values
End Sub

Sub Main
    Dim grid() As Integer, words() As String, longs() As Long, pairs() As Pair, none() As Long
    Dim back() As Integer, words2() As String, longs2() As Long, pairs2() As Pair
    ReDim grid(1 To 3, 0 To 1)
    For j% = 0 To 1: For i% = 1 To 3: grid(i%, j%) = i% * 10 + j%: Next: Next
    ReDim words(2 To 3)
    words(2) = "ab": words(3) = "cde"
    ReDim longs(0 To 1)
    longs(0) = 70000: longs(1) = -1
    ReDim pairs(0 To 1)
    pairs(0).Key = 5: pairs(0).Label = "x": pairs(1).Key = -6: pairs(1).Label = "yz"

    Open "dynamic.bin" For Binary As #1
    Put #1, , none
    Put #1, , grid
    Put #1, , words
    SaveLongs 1, longs
    Put #1, , pairs
    Print Lof(1)

    ReDim back(1 To 3, 0 To 1)
    ReDim words2(1 To 2)
    ReDim longs2(5 To 6)
    ReDim pairs2(1 To 2)
    Get #1, 1, none
    Get #1, , back
    Get #1, , words2
    Get #1, , longs2
    Get #1, , pairs2
    Close #1
    Print back(1, 0); back(3, 0); back(2, 1); back(3, 1)
    Print words2(1) & "," & words2(2)
    Print longs2(5); longs2(6)
    Print pairs2(1).Key; pairs2(1).Label; pairs2(2).Key; pairs2(2).Label

    Open "dynamic-random.bin" For Random As #2 Len = 12
    Put #2, 2, grid
    Close #2
End Sub
' expect:  40 
' expect:  10  30  21  31 
' expect: ab,cde
' expect:  70000 -1 
' expect:  5 x-6 yz
' file: dynamic.bin put-dynamic-binary.bin
' file: dynamic-random.bin put-dynamic-random.bin
