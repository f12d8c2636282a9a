/*
 * Describes the address book's two forms, Main and About, as constant tables of controls, menus
 * and Basic event scripts, which callers get through Forms and MenuOfForm. When Main loads, its
 * script opens the database, copies the rows into the Contacts table and fills the list from that
 * table. Add and Remove change the database first and stop if that fails; only then do they change
 * the table, the list and the count. These must stay in step, because Remove finds the row by the
 * position of the selected line. About asks Main for its summary text.
 */
#include "AddressBookForms.h"
#include <cstring>
#include <iterator>

namespace addressbook {
namespace {

// Each row gives the control's class, name and caption, then its left, top, width and height:
// NameText starts at 80 and is 200 wide, so it ends at 280, short of the buttons at 296. The names
// are what kMainScripts uses, both to attach events and inside the script text, so renaming a
// control means changing the scripts too. Nothing in C++ would report a missed one, since the
// scripts are plain strings. The first caption of CountLabel is the same text ShowCount sets for a
// count of zero.
const ControlLayout kMainControls[] = {
    {"KVLabel", "NameLabel", "&Name:", 12, 14, 60, 20},
    {"KVEdit", "NameText", "", 80, 12, 200, 22},
    {"KVLabel", "PhoneLabel", "&Phone:", 12, 44, 60, 20},
    {"KVEdit", "PhoneText", "", 80, 42, 200, 22},
    {"KVPushButton", "AddButton", "&Add", 296, 12, 90, 26},
    {"KVPushButton", "RemoveButton", "&Remove", 296, 44, 90, 26},
    {"KVListBox", "Entries", "", 12, 80, 274, 150},
    {"KVPushButton", "CopyButton", "&Copy", 296, 80, 90, 26},
    {"KVPushButton", "ExportButton", "&Export", 296, 112, 90, 26},
    {"KVPushButton", "AboutButton", "A&bout...", 296, 204, 90, 26},
    {"KVLabel", "CountLabel", "No entries yet", 12, 240, 274, 20},
};

// The entries live in AddressBook.db beside the project (a SQLite database reached
// through ODBC); while the form runs the Contacts table holds them too, and the list
// shows them, one line per row. Names and numbers reach the database as bound values,
// never as statement text. Where there is no database (a project from no folder of its
// own, or SQL refused by the host) the book lives only while the form runs.
const EventScript kMainScripts[] = {
    {"", "Common",
     "Dim entryCount As Integer\r\n"
     "' The table stays open while the form holds it: every use of Contacts is this one.\r\n"
     "Dim book As Object\r\n"
     "' The database's connection, and whether the entries are kept there.\r\n"
     "Dim db As Variant\r\n"
     "Dim stored As Integer\r\n"
     "\r\n"
     "' The count, and Remove only while there is an entry to remove.\r\n"
     "Sub ShowCount ()\r\n"
     "    If entryCount = 0 Then\r\n"
     "        CountLabel.Caption = \"No entries yet\"\r\n"
     "        RemoveButton.Enabled = False\r\n"
     "    Else\r\n"
     "        CountLabel.Caption = Str$(entryCount) + \" entries\"\r\n"
     "        RemoveButton.Enabled = True\r\n"
     "    End If\r\n"
     "End Sub\r\n"
     "\r\n"
     "' What the About form says of the book: asked of this form through its component.\r\n"
     "Function EntrySummary () As String\r\n"
     "    If entryCount = 1 Then\r\n"
     "        EntrySummary = \"One entry, kept in the Contacts table.\"\r\n"
     "    Else\r\n"
     "        EntrySummary = Str$(entryCount) + \" entries, kept in the Contacts table.\"\r\n"
     "    End If\r\n"
     "End Function\r\n"
     "\r\n"
     "' The About form stays loaded once shown: its summary is told afresh each time,\r\n"
     "' before it shows, so that it never shows the summary of before.\r\n"
     "Sub ShowAbout ()\r\n"
     "    About.ShowSummary\r\n"
     "    About.Show 0\r\n"
     "End Sub\r\n"
     "\r\n"
     "' Opens AddressBook.db beside the project, made with its table when missing; true\r\n"
     "' when the entries are kept there. A refused or failing SQL call leaves it false.\r\n"
     "Function OpenBook () As Integer\r\n"
     "    Dim folder As String\r\n"
     "    OpenBook = False\r\n"
     "    folder = ProjectFolder()\r\n"
     "    If Len(folder) = 0 Then Exit Function\r\n"
     "    On Error GoTo NoBook\r\n"
     "    db = SQLOpen(\"DRIVER=SQLite3;Database=\" + folder + \"\\AddressBook.db\", prompt:=4)\r\n"
     "    If db <= 0 Then Exit Function\r\n"
     "    If SQLExecQuery(db, \"CREATE TABLE IF NOT EXISTS Contacts (Name TEXT NOT NULL, Phone TEXT NOT NULL)\") < 0 Then Exit Function\r\n"
     "    OpenBook = True\r\n"
     "    Exit Function\r\n"
     "NoBook:\r\n"
     "    Exit Function\r\n"
     "End Function\r\n"
     "\r\n"
     "' The stored entries, in the order they were added, into the Contacts table.\r\n"
     "Sub ReadBook ()\r\n"
     "    Dim rows(0 To 1, 0 To 49) As Variant, n As Integer, i As Integer\r\n"
     "    If SQLExecQuery(db, \"SELECT Name, Phone FROM Contacts ORDER BY rowid\") < 0 Then Exit Sub\r\n"
     "    Do\r\n"
     "        n = SQLRetrieve(db, rows)\r\n"
     "        For i = 0 To n - 1\r\n"
     "            Contacts.AddNew\r\n"
     "            Contacts.Name = \"\" & rows(0, i)\r\n"
     "            Contacts.Phone = \"\" & rows(1, i)\r\n"
     "            Contacts.Update\r\n"
     "        Next i\r\n"
     "    Loop While n = 50\r\n"
     "End Sub\r\n"
     "\r\n"
     "' One statement of the book with its two values bound to its markers; true when it\r\n"
     "' changed a row. A refused or failing SQL call (the permission revoked meanwhile)\r\n"
     "' leaves it false for the caller to tell the user.\r\n"
     "Function WriteBook (statement As String, who As String, number As String) As Integer\r\n"
     "    WriteBook = False\r\n"
     "    On Error GoTo Refused\r\n"
     "    If SQLBind(db, 1, who) <> 0 Or SQLBind(db, 2, number) <> 0 Then Exit Function\r\n"
     "    WriteBook = SQLExecQuery(db, statement) = 1\r\n"
     "    Exit Function\r\n"
     "Refused:\r\n"
     "    Exit Function\r\n"
     "End Function\r\n"},
    {"Main", "Load",
     "\r\n"
     "    Set book = Contacts\r\n"
     "    stored = OpenBook()\r\n"
     "    If stored Then ReadBook\r\n"
     "    If Contacts.RowCount > 0 Then Contacts.MoveFirst\r\n"
     "    Do While Not Contacts.EOF\r\n"
     "        Entries.AddItem Contacts.Name + \"  \" + Contacts.Phone\r\n"
     "        entryCount = entryCount + 1\r\n"
     "        Contacts.MoveNext\r\n"
     "    Loop\r\n"
     "    ShowCount\r\n"},
    // A close the user refuses (the permission revoked meanwhile) leaves the connection
    // to the engine's end.
    {"Main", "Unload",
     "\r\n"
     "    If Not stored Then Exit Sub\r\n"
     "    stored = False\r\n"
     "    On Error GoTo Refused\r\n"
     "    db = SQLClose(db)\r\n"
     "    Exit Sub\r\n"
     "Refused:\r\n"
     "    Exit Sub\r\n"},
    {"AddButton", "Click",
     "\r\n"
     "    Dim who As String, number As String\r\n"
     "    who = NameText.Text\r\n"
     "    number = PhoneText.Text\r\n"
     "    If Len(who) = 0 Then Exit Sub\r\n"
     "    If stored Then\r\n"
     "        If Not WriteBook(\"INSERT INTO Contacts (Name, Phone) VALUES (?, ?)\", who, number) Then\r\n"
     "            MsgBox \"The entry could not be kept in AddressBook.db.\"\r\n"
     "            Exit Sub\r\n"
     "        End If\r\n"
     "    End If\r\n"
     "    Contacts.AddNew\r\n"
     "    Contacts.Name = who\r\n"
     "    Contacts.Phone = number\r\n"
     "    Contacts.Update\r\n"
     "    Entries.AddItem who + \"  \" + number\r\n"
     "    entryCount = entryCount + 1\r\n"
     "    NameText.Text = \"\"\r\n"
     "    PhoneText.Text = \"\"\r\n"
     "    ShowCount\r\n"},
    {"RemoveButton", "Click",
     "\r\n"
     "    If Entries.CurSel < 0 Then\r\n"
     "        MsgBox \"Choose an entry to remove first.\"\r\n"
     "        Exit Sub\r\n"
     "    End If\r\n"
     "    Dim who As String, number As String\r\n"
     "    Contacts.AbsolutePosition = Entries.CurSel\r\n"
     "    who = Contacts.Name\r\n"
     "    number = Contacts.Phone\r\n"
     "    ' Rows alike are one entry to the user: the first of them goes.\r\n"
     "    If stored Then\r\n"
     "        If Not WriteBook(\"DELETE FROM Contacts WHERE rowid = (SELECT rowid FROM Contacts WHERE Name = ? AND Phone = ? ORDER BY rowid LIMIT 1)\", who, number) Then\r\n"
     "            MsgBox \"The entry could not be removed from AddressBook.db.\"\r\n"
     "            Exit Sub\r\n"
     "        End If\r\n"
     "    End If\r\n"
     "    Contacts.Delete\r\n"
     "    Entries.RemoveItem Entries.CurSel\r\n"
     "    entryCount = entryCount - 1\r\n"
     "    ShowCount\r\n"},
    {"CopyButton", "Click",
     "\r\n"
     "    If Entries.CurSel >= 0 Then Clipboard.SetText Entries.Text\r\n"},
    // The entries written to AddressBook.txt beside the project (in the program's folder
    // for a project from none), one name and phone a line; writing files is up to the
    // host's security settings.
    {"ExportButton", "Click",
     "\r\n"
     "    Dim target As String\r\n"
     "    target = ProjectFolder()\r\n"
     "    If Len(target) > 0 Then target = target + \"\\\"\r\n"
     "    target = target + \"AddressBook.txt\"\r\n"
     "    On Error GoTo Refused\r\n"
     "    Open target For Output As #1\r\n"
     "    If Contacts.RowCount > 0 Then Contacts.MoveFirst\r\n"
     "    Do While Not Contacts.EOF\r\n"
     "        Print #1, Contacts.Name; Chr$(9); Contacts.Phone\r\n"
     "        Contacts.MoveNext\r\n"
     "    Loop\r\n"
     "    Close #1\r\n"
     "    ' The label holds one line: the file's name, which sits beside the project.\r\n"
     "    CountLabel.Caption = \"Exported to AddressBook.txt\"\r\n"
     "    Exit Sub\r\n"
     "Refused:\r\n"
     "    CountLabel.Caption = \"Not exported: \" + Error$\r\n"
     "    Exit Sub\r\n"},
    {"AboutButton", "Click",
     "\r\n"
     "    ShowAbout\r\n"},
    {"menubar", "MenuSelect",
     "\r\n"
     "    Select Case MenuId\r\n"
     "    Case 11\r\n"
     "        Main.Hide\r\n"
     "    Case 21\r\n"
     "        If Entries.CurSel >= 0 Then Clipboard.SetText Entries.Text\r\n"
     "    Case 31\r\n"
     "        ' Help > About is a dialog: the book waits until it is closed.\r\n"
     "        About.ShowSummary\r\n"
     "        About.Show 1\r\n"
     "    End Select\r\n"},
};

// File > Exit, Edit > Copy (Ctrl+C), Help > About.
const MenuEntryLayout kMainMenu[] = {
    {0, 1, "&File", "", 0},
    {1, 11, "E&xit", "", 0},
    {0, 2, "&Edit", "", 0},
    {2, 21, "&Copy\\tCtrl+C", "C", 2},
    {0, 3, "&Help", "", 0},
    {3, 31, "&About...", "", 0},
};
// Main is the only form with a menu. In kMainMenu the first number is the parent's id and the
// second the entry's own, with 0 for the top level: {1, 11} puts Exit under File, whose id is 1.
// The ids 11, 21 and 31 are the ones the MenuSelect script tests in its Select Case, so an entry
// that gets a new id needs the same number there, or choosing it does nothing.
const MenuLayout kMenus[] = {
    {"Main", kMainMenu, int(std::size(kMainMenu))},
};

// The caption of InfoLabel is only a starting text; ShowSummary replaces it with the line
// Main.EntrySummary returns. That line has to fit a label 300 wide and 20 high. The label and
// OkButton share the right edge 316 (16 + 300 and 226 + 90), so widening one alone breaks the
// alignment.
const ControlLayout kAboutControls[] = {
    {"KVLabel", "TitleLabel", "Elvane Address Book", 16, 16, 260, 20},
    {"KVLabel", "InfoLabel", "Names and phone numbers, kept in the Contacts table.", 16, 44, 300, 20},
    {"KVPushButton", "OkButton", "OK", 226, 80, 90, 26},
};

// ShowSummary stands in the Common section because Main calls it from outside as
// About.ShowSummary, from the About button and from the Help menu. OkButton hides the form without
// unloading it, so Load does not run again at the next show, and the summary would go stale
// without those calls. With one entry the label reads "One entry, kept in the Contacts table.";
// zero entries take the same branch as two or more.
const EventScript kAboutScripts[] = {
    {"", "Common",
     "Sub ShowSummary ()\r\n"
     "    InfoLabel.Caption = Main.EntrySummary()\r\n"
     "End Sub\r\n"},
    {"About", "Load",
     "\r\n"
     "    ShowSummary\r\n"},
    {"OkButton", "Click",
     "\r\n"
     "    About.Hide\r\n"},
};

// Joins each form's controls and scripts under its name. The counts come from std::size, so a row
// added to a table above is picked up without another change here. The form names also appear in
// the event rows for Load and Unload, in kMenus, and in script text such as About.Show and
// Main.EntrySummary; a renamed form has to be changed in all of them.
const FormLayout kForms[] = {
    {"Main", kMainControls, int(std::size(kMainControls)), kMainScripts, int(std::size(kMainScripts))},
    {"About", kAboutControls, int(std::size(kAboutControls)), kAboutScripts, int(std::size(kAboutScripts))},
};
}  // namespace

// Stores the number of forms through count without testing it, so the pointer must not be null.
// The count is needed to walk the result, as the array has no end marker.
const FormLayout* Forms(int* count) {
    *count = int(std::size(kForms));
    // Points to a constant table that lives as long as the program; the caller must not free it,
    // and the pointers inside its rows stay valid just as long.
    return kForms;
}

// Looks the form up by its exact name, including upper and lower case. "Main" gives its menu,
// while "About" or an unknown name gives null. The name itself must not be null, since it goes
// straight to strcmp.
const MenuLayout* MenuOfForm(const char* formName) {
    for (const MenuLayout& menu : kMenus)
        if (std::strcmp(menu.form, formName) == 0) return &menu;
    // Null is an ordinary answer here, meaning the form has no menu, so callers have to test for
    // it before reading the entries.
    return nullptr;
}

}  // namespace addressbook
