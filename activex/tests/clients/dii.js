// A JScript client of a component that resolves names itself: it makes the object by
// ProgID, links it to OleDiiProbe and prints one line per check for the test to compare.
function show(label, action) {
    try {
        WScript.Echo(label + " = " + action());
    } catch (e) {
        var code = e.number < 0 ? (e.number + 0x100000000).toString(16) : e.number.toString();
        WScript.Echo(label + " ! " + code + " " + e.description);
    }
}
var dii = new ActiveXObject("Elvane.Autoobject");
dii.Link = "OleDiiProbe";
show("sum", function () { return dii.Sum(1, "2", 3.5); });
show("sum many", function () { return dii.Sum(1, 2, 3, 4, 5, 6, 7); });
show("describe", function () { return dii.Describe("a", 2, true); });
show("describe none", function () { return dii.Describe(); });
show("value", function () { dii.Value = "kept"; return dii.Value + " " + typeof dii.Value; });
show("value number", function () { dii.value = 2.5; return dii.Value * 2; });
show("sum none", function () { return dii.Sum(); });
show("sum text", function () { return dii.Sum(1, "many"); });
show("unknown", function () { return dii.Nothing(); });
show("value after errors", function () { return dii.Value; });
