// A JScript automation client of KVOLE: it makes the objects by ProgID, drives the
// OleProbe component and OleDiiProbe (which resolves names itself) through them and
// prints one line per check for the test to compare.
function show(label, action) {
    try {
        WScript.Echo(label + " = " + action());
    } catch (e) {
        var code = e.number < 0 ? (e.number + 0x100000000).toString(16) : e.number.toString();
        WScript.Echo(label + " ! " + code + " " + e.description);
    }
}
var probe = new ActiveXObject("Elvane.Autoobject");
show("unlinked", function () { return probe.Link; });
probe.Link = "OleProbe";
show("linked", function () { return probe.Link; });
show("count", function () { probe.Count = 41; return probe.Count + 1; });
show("title", function () { probe.Title = "Hello"; return probe.Title + " " + typeof probe.Title; });
show("ratio", function () { probe.Ratio = 2.5; return probe.Ratio * 2; });
show("small", function () { probe.Small = "12"; return probe.Small + 1; });
show("flag", function () { probe.Flag = 1; return probe.Flag; });
show("letter", function () { probe.Letter = 200; return probe.Letter; });
show("big", function () { probe.Big = 70000; return probe.Big; });
show("real", function () { probe.Real = 0.5; return probe.Real; });
show("serial", function () { return probe.Serial; });
show("add", function () { return probe.Add(40, 2); });
show("join", function () { return probe.Join("a", "b", "c"); });
show("join two", function () { return probe.Join("a", 2); });
show("echo text", function () { return probe.Echo("text"); });
show("echo number", function () { return probe.Echo(3.25) * 2; });
show("serial put", function () { probe.Serial = 1; return "written"; });
show("too many", function () { return probe.Add(1, 2, 3); });
show("bad type", function () { probe.Count = "many"; return "written"; });
show("unknown", function () { return probe.Nothing(); });
show("fail", function () { return probe.Fail(); });
show("busy", function () { return probe.Busy(); });
show("count after errors", function () { return probe.Count; });
var other = new ActiveXObject("Elvane.Component");
show("missing project", function () { other.Link = "NoSuchProject\\Nothing"; return "linked"; });
show("still unlinked", function () { return other.Link; });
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
other.Link = "OleProbe";
show("control add", function () { return other.Add(1, 2); });
