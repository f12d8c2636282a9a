// The engine's own message box and input box: dialog records built from a message and a
// type word, or from a prompt, shown through the user-dialog run.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <string_view>
#include "DialogRecord.h"

class zelContext;

// The size of a message text in dialog units, wrapped the way the box wraps it.
struct MessageTextSize { int width = 0; int height = 0; };
MessageTextSize MeasureMessageText(HWND parent, std::string_view text);

// The message box's record; 0, or 5 for an unknown button set or icon.
int16_t BuildMessageDialog(DialogRecord& record, HWND parent, std::string_view message, std::string_view title,
                           uint16_t type);
// Shows the box; the button chosen: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes,
// 7 No. Errors are raised on the context (and 0 returned).
int16_t RunMessageDialog(zelContext* context, std::string_view message, const uint16_t* type, std::string_view title);

struct InputBoxRequest {
    std::string prompt, title, defaultText;
    const int16_t* x = nullptr;   // dialog units; null: not given
    const int16_t* y = nullptr;
    bool password = false;
};
void BuildInputDialog(DialogRecord& record, const InputBoxRequest& request);
// Shows the box; the text entered, empty after Cancel. Errors are raised on the context.
std::string RunInputDialog(zelContext* context, const InputBoxRequest& request);
