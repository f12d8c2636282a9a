/*
 * Reads the viewer's texts from the program's string table, picks single fields out of the
 * newline-separated document string and shows messages by id.
 */
#include "ViewerStrings.h"
#include "ViewerResources.h"

namespace viewer {

std::string LoadText(UINT id) {
    char buffer[512] = "";
    int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? size_t(length) : 0);
}

std::string DocumentField(int field) {
    std::string text = LoadText(IDR_MAINFRAME);
    size_t start = 0;
    // Each pass skips one field: for field 1 of "A\nB\nC" start becomes 2, end is 3 and "B" comes
    // back.
    for (int i = 0; i < field; ++i) {
        size_t next = text.find('\n', start);
        if (next == std::string::npos) return "";
        start = next + 1;
    }
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT flags) {
    std::string text = LoadText(textId);
    std::string caption = captionId ? LoadText(captionId) : LoadText(IDS_APP_TITLE);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
}

}  // namespace viewer
