// A JScript automation client of the server: it makes "Elvane.Application" by ProgID,
// loads the sample project (projectPath is set by the line the test puts before this
// file), drives its Contacts table and prints one line per check for the test to compare.
function show(label, action) {
    try {
        WScript.Echo(label + " = " + action());
    } catch (e) {
        var code = e.number < 0 ? (e.number + 0x100000000).toString(16) : e.number.toString();
        WScript.Echo(label + " ! " + code + " " + e.description);
    }
}
function nothing(value) { return value === null ? "Nothing" : typeof value; }
var app = new ActiveXObject("Elvane.Application");
show("load", function () { return nothing(app.LoadProject(projectPath)); });
show("load again", function () { return nothing(app.LoadProject(projectPath)); });
show("components", function () { return nothing(app.Components); });
show("same application", function () { return new ActiveXObject("Elvane.Application") == app; });
var table = app.LoadComponent("AddressBook|Contacts");
show("table", function () { return nothing(table); });
show("rows", function () { return table.RowCount; });
show("add", function () { table.AddNew(); table.Update(); return table.RowCount; });
show("position", function () { table.AbsolutePosition = 0; return table.AbsolutePosition; });
show("missing component", function () { return nothing(app.LoadComponent("AddressBook|Nothing")); });
show("missing project", function () { return nothing(app.LoadProject("C:\\no such folder\\Nothing.kvd")); });
show("too long", function () { return nothing(app.LoadComponent(new Array(301).join("x"))); });
show("no connection", function () { return nothing(app.CreateConnectObject("AddressBook|Contacts")); });
show("table after errors", function () { return table.RowCount; });
