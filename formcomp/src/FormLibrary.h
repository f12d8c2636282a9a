// What KVFORM knows about itself: its module, its string table, its message boxes, the
// form vocabulary it loads at start-up and the window classes it registers while loaded.
#pragma once
#include <windows.h>
#include "kv/KvString.h"

namespace formcomp {

HMODULE LibraryModule();
// The text of a string resource of this library; empty when it is missing.
KvString LibraryString(UINT id);

// Task-modal message boxes without owner window, from string ids or given texts; the
// answer is the pressed button (0 when no box could be shown).
int ShowFormMessage(UINT textId, UINT captionId, UINT style, const char* appended = nullptr);
int ShowMessageText(const char* text, const char* caption, UINT style);

// The form vocabulary: names of form properties and events, loaded from the string
// table when the library starts (empty when an entry cannot be loaded).
enum class Word {
    BorderStyle, Top, Left, Width, Height, Name, Caption, WindowState, ComponentDescription, FormWidth,
    FormHeight, SuppressMessages, Load, Unload, Activate, Deactivate, MaxButton, MinButton, RunWindowState,
    SysMenu, HasCaption, Enable, Visible, Count
};
const char* Vocabulary(Word word);
void LoadVocabulary();

// Window classes of the frames, the run-mode frames and the wait window.
inline constexpr const char* FormFrameClass = "KvFormFrame";
inline constexpr const char* FormDialogFrameClass = "KvFormDialogFrame";
inline constexpr const char* RunModeFrameClass = "RunModeFrame";
inline constexpr const char* WaitWindowClass = "KvWaitWindow";
bool RegisterWindowClasses(HINSTANCE module);
void UnregisterWindowClasses(HINSTANCE module);

// The desktop window, recorded whenever a FormManager is made: the parent of last resort.
HWND DesktopWindow();
void RecordDesktopWindow();

}  // namespace formcomp
