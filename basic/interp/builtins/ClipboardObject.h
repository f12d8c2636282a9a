// The Clipboard object every engine instance offers its Basic code: text on the Windows
// clipboard through the registered class "_Clipboard" and the global "Clipboard".
#pragma once
#include <cstdint>
#include "kvvb.h"

class zelInstanceCore;
class zelContext;

// The most the clipboard hands a script: the longest text a string descriptor holds.
constexpr uint32_t kClipboardTextMax = 32767;

// The shared object and its members (the registered class binds them by address).
struct ClipboardObject {
    zelInstanceCore* instance;
    int32_t references;
    uint32_t handle;   // the engine's name of the object, given back when it goes
};
namespace clipboard {
int16_t Clear(ClipboardObject* object, zelContext* context);
int16_t GetFormat(ClipboardObject* object, zelContext* context, int16_t format);
// Format 0 (omitted) is CF_TEXT. Raises 14 for a text longer than kClipboardTextMax.
ZEL_STRING_DESCR GetText(ClipboardObject* object, zelContext* context, int16_t format);
void SetText(ClipboardObject* object, zelContext* context, ZEL_STRING_DESCR* text, int16_t format);
void AddRef(ClipboardObject* object);
void DecRef(ClipboardObject* object);
// Frees the object and gives its engine handle back.
void Destroy(ClipboardObject* object);
}  // namespace clipboard

// Registers the class, the variable and the global holding the one shared object.
// 0, or the registration's error (the object is then released).
int16_t RegisterClipboardObject(zelInstanceCore* instance);
