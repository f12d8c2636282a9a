// The address book's forms as data: each form's controls (class, name, text, place)
// and its Basic event procedures (the body of each control's event).
#pragma once

namespace addressbook {

struct ControlLayout {
    const char* className;
    const char* name;
    const char* text;
    int left, top, width, height;
};

struct EventScript {
    const char* control;   // the form's own name for the form's events, "" for its declarations
    const char* event;     // "Common" for the module's declarations
    const char* body;
};

struct FormLayout {
    const char* name;
    const ControlLayout* controls;
    int controlCount;
    const EventScript* scripts;
    int scriptCount;
};

// The forms in project order; the first is the project's default form.
const FormLayout* Forms(int* count);

// A menu entry: its place (the id of its parent, 0 on the bar), its id, its caption (the
// two characters \t set off the shortcut text) and its accelerator (a key name or letter,
// "" none, with the shift state: 1 Alt, 2 Control, 4 Shift).
struct MenuEntryLayout {
    int parentId;
    int id;
    const char* caption;
    const char* accelChar;
    int accelState;
};

struct MenuLayout {
    const char* form;
    const MenuEntryLayout* entries;   // parents before their children
    int entryCount;
};

// The menu of the form of that name, or null when it has none. Its commands reach the
// form's procedure menubar_MenuSelect (the menu object's name and event) with their id.
const MenuLayout* MenuOfForm(const char* formName);

// The table of contacts the scripts keep the entries in: its name and its text columns.
inline constexpr const char* kContactsTable = "Contacts";
inline constexpr const char* kContactColumns[] = {"Name", "Phone"};

}  // namespace addressbook
