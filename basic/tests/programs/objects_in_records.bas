' Records holding objects: a member takes a reference with Set, a copied record holds
' its own reference, and every reference is released when its record goes away (a
' inner record at the end of its procedure, module records when the module unloads).
Type Holder
    Tag As String
    Item As Counter
End Type

Dim kept As Holder

Sub Fill(n As Integer)
    Dim inner As Holder, copy As Holder
    Set inner.Item = New Counter
    inner.Item.Value = n
    inner.Tag = "inner"
    copy = inner
    Print copy.Item.Value; copy.Item Is inner.Item
End Sub

Sub Main
    Fill 5
    ' expect:  5 -1 
    Set kept.Item = New Counter
    kept.Item.Add 7
    Print kept.Item.Value
    ' expect:  7 
End Sub
