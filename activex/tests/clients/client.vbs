' A VBScript automation client of KVOLE: by-reference arguments from script variables,
' the types of the values that come back, and the error a failing call raises.
Set probe = CreateObject("Elvane.Autoobject")
probe.Link = "OleProbe"
n = 21
probe.Twice n
WScript.Echo "twice = " & n & " " & TypeName(n)
s = "5"
probe.Twice s
WScript.Echo "twice text = " & s & " " & TypeName(s)
probe.Count = 7
WScript.Echo "count = " & probe.Count & " " & TypeName(probe.Count)
WScript.Echo "types = " & TypeName(probe.Flag) & " " & TypeName(probe.Small) & " " & TypeName(probe.Real) & " " & TypeName(probe.Letter)
WScript.Echo "echo = " & TypeName(probe.Echo(5)) & " " & TypeName(probe.Echo("5"))
On Error Resume Next
probe.Fail
WScript.Echo "fail = " & Err.Number & " " & Err.Description & " (" & Err.Source & ")"
Err.Clear
x = probe.Add(1)
WScript.Echo "missing argument = " & Hex(Err.Number)
Err.Clear
Set probe = Nothing
