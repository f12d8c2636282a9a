#include "ScriptPictures.h"
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include "FormsEngine.h"

namespace kvlang {
namespace {

// A picture object's pointer is its handle's number.
uint16_t PictureHandle(void* picture) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(picture)); }

// A cursor record counts no references of its own: the references beyond the one it was
// handed out with are counted here, for the records scripts share.
std::mutex g_cursorLock;
std::unordered_map<void*, int>& ExtraCursorReferences() {
    static std::unordered_map<void*, int> extra;
    return extra;
}

}  // namespace

void ScriptPictureAddRef(void* picture) { FormsEngineReferencePicture(PictureHandle(picture)); }

void ScriptPictureDecRef(void* picture) { FormsEngineReleasePicture(PictureHandle(picture)); }

void ScriptCursorAddRef(void* cursor) {
    if (!cursor) return;
    std::lock_guard<std::mutex> guard(g_cursorLock);
    ++ExtraCursorReferences()[cursor];
}

void ScriptCursorDecRef(void* cursor) {
    if (!cursor) return;
    {
        std::lock_guard<std::mutex> guard(g_cursorLock);
        auto& extra = ExtraCursorReferences();
        auto found = extra.find(cursor);
        if (found != extra.end()) {
            if (--found->second == 0) extra.erase(found);
            return;
        }
    }
    FormsEngineDeleteCursor(cursor);
}

}  // namespace kvlang
