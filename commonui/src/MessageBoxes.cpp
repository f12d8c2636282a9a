// The component's message boxes. Every one is task-modal; only the last-error box may
// have an owner window.
#include "CommonUIComponent.h"
#include "CommonUIStrings.h"
#include "LibraryModule.h"

namespace commonui {
namespace {
const char* OrEmpty(const char* text) { return text ? text : ""; }

// MessageBox answers 0 (or -1 under some systems) only when no box could be shown.
KvStatus ShowTaskModal(HWND owner, const char* text, const char* caption, UINT flags) {
    return MessageBoxA(owner, text, caption, flags | MB_TASKMODAL) > 0 ? KvOk : KvFail;
}
}

KvStatus CommonUIComponent::ErrorBox(const char* text) {
    KvString caption = LibraryString(IDS_ERROR_CAPTION);
    return ShowTaskModal(nullptr, OrEmpty(text), caption, MB_OK);
}

KvStatus CommonUIComponent::MessageBoxFlags(const char* text, const char* caption, int16_t flags) {
    KvString shownText(text);
    KvString shownCaption(caption);
    return ShowTaskModal(nullptr, shownText, shownCaption, static_cast<uint16_t>(flags));
}

// A null caption is left to the system, which shows its default one.
KvStatus CommonUIComponent::MessageBoxPlain(const char* text, const char* caption) {
    return ShowTaskModal(nullptr, OrEmpty(text), caption, 0);
}

// Only an explicit Yes allows the action: a box that could not be shown refuses it.
KvStatus CommonUIComponent::ValidateAction(const char* text, const char* caption) {
    KvString shownCaption = caption ? KvString(caption) : LibraryString(IDS_VALIDATE_ACTION_CAPTION);
    int answer = MessageBoxA(nullptr, OrEmpty(text), shownCaption, MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return answer == IDYES ? KvOk : KvFail;
}
}
