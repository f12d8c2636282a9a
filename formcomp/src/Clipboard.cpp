// The Clipboard component: text on the Windows clipboard for scripts and components.
#include <cstring>
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/VisualComponent.h"
#include "FormFactories.h"
#include "kvclipboard.h"

namespace formcomp {
namespace {

enum ClipboardMethod : int16_t { ClipClear, ClipGetText, ClipSetText, ClipGetData, ClipSetData, ClipGetFormat };

// Every operation answers -1 when the clipboard cannot be opened (another program holds it).
class ClipboardComponent : public VisualComponent {
public:
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override {
        if (kind != 0) return KvFail;
        switch (member) {
        case ClipClear: return Clear();
        case ClipGetText: return GetText(static_cast<StringValue*>(result));
        case ClipSetText: return SetText(params ? static_cast<StringValue*>(params->GetAt(0)) : nullptr);
        case ClipGetFormat:
            return GetFormat(params ? static_cast<const int32_t*>(params->GetAt(0)) : nullptr,
                             static_cast<int16_t*>(result));
        default: return KvFail;   // GetData and SetData carry no pictures in this library
        }
    }

private:
    static KvStatus Clear() {
        if (!KvOpenClipboard(nullptr)) return KvFail;
        BOOL emptied = EmptyClipboard();
        CloseClipboard();
        return emptied ? KvOk : KvFail;
    }

    static KvStatus GetText(StringValue* text) {
        if (!text || !KvOpenClipboard(nullptr)) return KvFail;
        if (HANDLE data = GetClipboardData(CF_TEXT))
            if (const auto* chars = static_cast<const char*>(GlobalLock(data))) {
                text->SetText(chars);
                GlobalUnlock(data);
            }
        CloseClipboard();
        return KvOk;
    }

    // The clipboard is emptied first, so no format of an earlier owner outlives the text.
    static KvStatus SetText(StringValue* text) {
        if (!text) return KvFail;
        char* chars = nullptr;
        int16_t length = 0;
        if (text->GetText(&chars) != KvOk || text->GetLength(&length) != KvOk || length < 0) return KvFail;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(length) + 1);
        if (!block) return KvFail;
        if (auto* target = static_cast<char*>(GlobalLock(block))) {
            if (chars && length) memcpy(target, chars, size_t(length));
            GlobalUnlock(block);
        }
        if (!KvOpenClipboard(nullptr)) {
            GlobalFree(block);
            return KvFail;
        }
        EmptyClipboard();
        bool taken = SetClipboardData(CF_TEXT, block) != nullptr;
        CloseClipboard();
        if (!taken) GlobalFree(block);
        return taken ? KvOk : KvFail;
    }

    // Whether the clipboard holds the format, without rendering its data.
    static KvStatus GetFormat(const int32_t* format, int16_t* answer) {
        if (!format || !answer) return KvFail;
        *answer = IsClipboardFormatAvailable(UINT(*format)) ? 1 : 0;
        return KvOk;
    }
};

}  // namespace
}  // namespace formcomp

namespace formcomp {
KvStatus CreateClipboard(KvObject** out) {
    *out = new (std::nothrow) ClipboardComponent();
    return *out ? KvOk : KvFail;
}
}  // namespace formcomp
