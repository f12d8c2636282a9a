# The engine's sources that need the window, drawing, DDE, ODBC or OLE automation
# declarations: the native build leaves them out (their symbols become traps).
set(engine_left_out)
foreach(source
    interp/ole/DispatchMembers interp/ole/ImportLog interp/ole/MemberIdCache interp/ole/OleArrays
    interp/ole/OleBuiltins interp/ole/OleClassEntries interp/ole/OleErrors interp/ole/OleInvoke
    interp/ole/OleLibrary interp/ole/OleObjects interp/ole/OleRetry interp/ole/OleStringArguments
    interp/ole/OleText interp/ole/OleValues interp/ole/TypeInfoImport interp/ole/TypeMembers
    interp/builtins/DdeBuiltins interp/builtins/DdeExchange interp/builtins/OdbcLibrary
    interp/builtins/SqlBuiltins interp/builtins/ClipboardObject interp/builtins/SendKeys
    interp/dialogs/DialogBuiltins interp/dialogs/DialogExports interp/dialogs/DialogFunction
    interp/dialogs/DialogRun interp/dialogs/DialogTemplate interp/dialogs/DialogValues
    interp/dialogs/DlgBuiltins interp/dialogs/MessageBuiltins interp/dialogs/MessageDialogs
    interp/dialogs/PictureControl
    runtime/LibraryMain runtime/Assertion runtime/OleString
    interp/DeclaredCalls interp/NativeCallThunk interp/RegisteredCalls
    interp/builtins/DriverPaths
    interp/builtins/FileStatements interp/builtins/FileSystemBuiltins
    interp/builtins/SystemBuiltins)
  list(APPEND engine_left_out ${ROOT}/basic/${source}.cpp)
endforeach()
