/*
 * Helpers that dialogs share for painting, reading profile sections, reaching help and fetching
 * control text. They keep no state: services are looked up in the environment on each call, and a
 * missing environment or service gives null, false or no action. The text helpers size their
 * buffer from the length the control reports.
 */
#include "DialogSupport.h"
#include "kv/Collection.h"
#include "kv/HelpObject.h"
#include "kv/KvValue.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"

namespace commonui {
INT_PTR AnswerDialogColor(UINT message, WPARAM wParam, HBRUSH greyBrush) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return FALSE;
    default:
        SetBkColor(reinterpret_cast<HDC>(wParam), DialogGrey);
        // These messages take the brush as the dialog procedure's direct result. The caller keeps
        // owning it.
        return reinterpret_cast<INT_PTR>(greyBrush);
    }
}

bool ReadSectionKeys(Loader* loader, const char* section, std::vector<std::string>* keys) {
    // Cleared first, so a failure leaves no keys of an earlier call behind.
    keys->clear();
    Collection* list = nullptr;
    if (!loader || loader->GetSectionKeys(section, &list) != KvOk || !list) return false;
    int16_t count = 0;
    list->GetCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* key = nullptr;
        // Unreadable entries are skipped, so there may be fewer keys than the list's count.
        if (list->GetItem(i, &key) != KvOk || !key) continue;
        char* text = nullptr;
        if (static_cast<KvStringBase*>(key)->GetText(&text) == KvOk && text) keys->push_back(text);
        key->Release();
    }
    list->Release();
    return true;
}

Loader* EnvironmentLoader(ProjectCache* environment) {
    KvObject* loader = nullptr;
    if (!environment || environment->GetSharedObject(ServiceLoader, &loader) != KvOk || !loader) return nullptr;
    loader->Release();   // the environment keeps the Loader alive for its whole life
    return static_cast<Loader*>(loader);
}

namespace {
// Unlike EnvironmentLoader, this passes the reference on, and the caller must release it.
HelpService* TakeHelp(ProjectCache* environment) {
    KvObject* help = nullptr;
    if (!environment || environment->GetSharedObject(ServiceHelp, &help) != KvOk) return nullptr;
    return static_cast<HelpService*>(help);
}
}

void SetHelpContext(ProjectCache* environment, int32_t context) {
    if (HelpService* help = TakeHelp(environment)) {
        help->SetHelp(context, "redazed.ora");
        help->Release();
    }
}

void ShowCurrentHelp(ProjectCache* environment) {
    if (HelpService* help = TakeHelp(environment)) {
        help->ShowHelp(0);
        help->Release();
    }
}

std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(control);
    // One extra character holds the terminator: a text of 6 needs 7, and is cut back to 6
    // afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string ListRowText(HWND list, int row) {
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, row, 0);
    // A row that does not exist, such as -1 for no selection, gives an empty text.
    if (length == LB_ERR) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}
}
