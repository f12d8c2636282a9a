/*
 * Loads text from the string table of the module that contains this code and shows it in message
 * boxes. The table of word rows drives LoadVocabulary, which copies strings into fixed static
 * buffers; Vocabulary then hands out pointers straight into those buffers, so it gives empty text
 * until the load has run. The recorded desktop window is separate state and stays null until
 * RecordDesktopWindow is called.
 */
#include "FormLibrary.h"
#include <array>
#include "FormStrings.h"

namespace formcomp {
namespace {

constexpr size_t kWordSize = 32;
std::array<char[kWordSize], size_t(Word::Count)> words;
HWND desktopWindow = nullptr;

struct WordRow {
    Word word;
    UINT id;
};
// The order in which the vocabulary is loaded; WindowState fills two buffers.
constexpr WordRow kWordRows[] = {
    {Word::BorderStyle, IdsBorderStyle}, {Word::Top, IdsTop}, {Word::Left, IdsLeft}, {Word::Width, IdsWidth},
    {Word::Height, IdsHeight}, {Word::Name, IdsName}, {Word::Caption, IdsCaption},
    {Word::WindowState, IdsWindowState}, {Word::ComponentDescription, IdsComponentDescription},
    {Word::FormWidth, IdsFormWidth}, {Word::FormHeight, IdsFormHeight},
    {Word::SuppressMessages, IdsSuppressMessages}, {Word::Load, IdsLoad}, {Word::Unload, IdsUnload},
    {Word::Activate, IdsActivate}, {Word::Deactivate, IdsDeactivate}, {Word::MaxButton, IdsMaxButton},
    {Word::MinButton, IdsMinButton}, {Word::RunWindowState, IdsWindowState}, {Word::SysMenu, IdsSysMenu},
    {Word::HasCaption, IdsHasCaption}, {Word::Enable, IdsEnable}, {Word::Visible, IdsVisible},
};
// This counts rows only, so a new Word also needs a row of its own; a word without one keeps an
// empty buffer.
static_assert(std::size(kWordRows) == size_t(Word::Count));

}  // namespace

HMODULE LibraryModule() {
    HMODULE module = nullptr;
    // The function's own address picks the module, so this also works inside a DLL; the reference
    // count is left unchanged, so callers have nothing to free.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryModule), &module);
    return module;
}

KvString LibraryString(UINT id) {
    char text[512];
    int length = LoadStringA(LibraryModule(), id, text, sizeof text);
    return KvString(length > 0 ? text : "");
}

int ShowMessageText(const char* text, const char* caption, UINT style) {
    // The mask drops flags above the low 16 bits: 0x10004 becomes 0x0004, then 0x2004 with
    // MB_TASKMODAL.
    return MessageBoxA(nullptr, text ? text : "", caption, (style & 0xFFFF) | MB_TASKMODAL);
}

int ShowFormMessage(UINT textId, UINT captionId, UINT style, const char* appended) {
    char caption[64] = "";
    char text[256] = "";
    LoadStringA(LibraryModule(), captionId, caption, sizeof caption);
    LoadStringA(LibraryModule(), textId, text, sizeof text);
    KvString message(text);
    if (appended) message += appended;
    return ShowMessageText(static_cast<const char*>(message), caption, style);
}

const char* Vocabulary(Word word) { return words[size_t(word)]; }

void LoadVocabulary() {
    for (const WordRow& row : kWordRows) {
        char* buffer = words[size_t(row.word)];
        // The size includes the terminator, so a word keeps at most 31 characters.
        if (LoadStringA(LibraryModule(), row.id, buffer, kWordSize) <= 0) buffer[0] = '\0';
    }
}

HWND DesktopWindow() { return desktopWindow; }
void RecordDesktopWindow() { desktopWindow = GetDesktopWindow(); }

}  // namespace formcomp
