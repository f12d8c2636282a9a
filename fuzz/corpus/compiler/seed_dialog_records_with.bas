' A With block on the record of a user dialog: its fields are written with a leading
' period, and nest with a With block on a Type record. A dialog variable may also be
' declared with Dim name Dialog As type.
Type Pair
    a As Integer
    b As Integer
End Type

Sub Main
    Dim p As Pair
    Begin Dialog Order 220, 130, "Order"
        TextBox 70, 4, 100, 12, .Customer
        CheckBox 10, 22, 100, 12, "Gift wrap", .Gift
        OKButton 10, 110, 40, 14
    End Dialog
    Dim d As Order
    With d
        .Customer = "Ada"
        .Gift = 1
        With p
            .a = 2
            .b = 3
        End With
        .Gift = .Gift + p.a * p.b
        Print .Customer; .Gift
    End With
    Print d.Customer & "/" & CStr(d.Gift)
    Dim copy Dialog As Order
    copy = d
    With copy
        .Customer = .Customer & "!"
    End With
    Print copy.Customer; d.Customer
End Sub
' expect: Ada 7 
' expect: Ada/7
' expect: Ada!Ada
