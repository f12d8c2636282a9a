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

// The table of contacts the scripts keep the entries in: its name and its text columns.
inline constexpr const char* kContactsTable = "Contacts";
inline constexpr const char* kContactColumns[] = {"Name", "Phone"};

}  // namespace addressbook
