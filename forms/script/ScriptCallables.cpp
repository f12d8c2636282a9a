// Procedures Basic code calls back into the forms engine: members naming objects and
// forms, the form's instance data, binding names while a module is initialised, loading
// a form by name, and the engine's message box.
#include <cstring>
#include <string>
#include "ScriptBridge.h"

TRMacro* LoadingMacro();

namespace {

constexpr uint16_t kVtInteger = 2, kVtString = 8, kVtObject = 9;

TRMacroEngine* EngineOfObject(IObject* object) {
    return object && object->form ? MacroEngineOf(object->form) : nullptr;
}

TRMacro* MacroOfObject(IObject* object) {
    return object && object->form ? static_cast<TRMacro*>(object->form->scriptModule) : nullptr;
}

const char* MemberName(IObject* object, int16_t index) {
    return APIGetMemberName(EngineOfObject(object), index);
}

// The text of a string variant (empty for a null string).
std::string TextOf(const ZEL_VARIANT& variant) {
    auto text = static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(variant.value.bstr));
    return text ? std::string(text, ZelStringLen(text)) : std::string();
}

HWND EventOwner() {
    TRMacroEngine* record = CurrentMacroEngine();
    return record && record->currentEventObject ? record->currentEventObject->window : nullptr;
}

void ObjectVariant(ZEL_VARIANT* out, void* object, UINT_PTR classWord) {
    ZelVariantInit(out);
    out->type = kVtObject;
    out->classIndex = uint16_t(classWord >> 16);
    out->value.ref = object ? ZelPointerToEngineAddress(object) : 0;
}

}  // namespace

// The loaded form remembers the form whose script loaded it (its Show and Hide name it).
int APIStoreLoadedForm(IObject* caller, IObject* loadedFormObject) {
    if (!caller || !loadedFormObject || !caller->form || !loadedFormObject->form) return 0xFFFF;
    loadedFormObject->form->loadedBy = caller->form;
    return 0;
}

extern "C" {

IObject* ObjMemberGet(IObject* object, int16_t member) {
    const char* name = MemberName(object, member);
    if (!name) return nullptr;
    IObject* found = nullptr;
    APIHostRequest(MacroOfObject(object), 12, LPARAM(object), LPARAM(name), LPARAM(&found));
    return found;
}

IObject* meClassMemberGet(IObject* object, int16_t member) {
    const char* name = MemberName(object, member);
    if (!name) return nullptr;
    IObject* found = nullptr;
    APIHostRequest(MacroOfObject(object), 10, LPARAM(object), LPARAM(name), LPARAM(&found));
    return found;
}

UINT APIGetInstanceData(IObject* object, int) {
    UINT value = 0;
    APIHostRequest(MacroOfObject(object), 7, LPARAM(object), LPARAM(&value));
    return value;
}

LPARAM APIPutInstanceData(IObject* object, UINT value, LPARAM) {
    return APIHostRequest(MacroOfObject(object), 8, LPARAM(object), LPARAM(value));
}

// Binding happens only while a module's init procedure runs; afterwards the variant
// holds no object. The Basic engine hands the name as a string descriptor.
void BindObject(ZEL_VARIANT* out, const ZEL_STRING_DESCR* name) {
    IObject* object = nullptr;
    UINT_PTR classWord = 0;
    std::string text = name && name->length ? std::string(ZelDescrText(*name), name->length) : std::string();
    if (TRMacro* macro = LoadingMacro())
        APIHostRequest(macro, 1, LPARAM(text.c_str()), LPARAM(&object), LPARAM(&classWord));
    ObjectVariant(out, object, classWord);
}

// The host is asked for the object whose procedure calls (the form object for the
// module's own procedures). The calling thread's object word is the module's object,
// which the host gave and which need not be an engine object at all, so the object is
// taken from the bridge's own record of the thread.
void LoadFormByName(ZEL_VARIANT* out, ZEL_CONTEXT, const char* name) {
    void* thread = nullptr;
    IObject* object = nullptr;
    TRMacro* macro = ZelGetCurrentThread(&thread) == 0 ? MacroOfThread(thread, &object) : nullptr;
    if (!object && macro && macro->form) object = FormObject(macro->form);
    UINT_PTR classWord = 0;
    IObject* formObject = nullptr;
    if (object) TRSendClientMsg(object, 94, LPARAM(name), LPARAM(&classWord), LPARAM(&formObject));
    APIStoreLoadedForm(object, formObject);
    ObjectVariant(out, formObject, classWord);
}

int APIMsgBox(ZEL_VARIANT* message) {
    if (message->type < 2 || message->type > 8) return 0;
    ZelVariantChangeType(message, message, 0, kVtString);
    std::string text = message->type == kVtString ? TextOf(*message) : std::string("Invalid MsgBox Call");
    MessageBoxA(EventOwner(), text.c_str(), "KV Message", MB_TASKMODAL);
    ZelVariantClear(message);
    return 0;
}

int APIMsgBoxOptParam(ZEL_VARIANT* message, ZEL_VARIANT* second, ZEL_VARIANT* third) {
    ZEL_VARIANT text{}, title{};
    ZelVariantChangeType(&text, message, 0, kVtString);
    ZelVariantCopy(&title, second);
    UINT style = title.type == kVtInteger ? UINT(uint16_t(title.value.i2)) : 0;
    std::string body = text.type == kVtString ? TextOf(text) : std::string("Invalid Message Box Call");
    if (body.size() > 1023) body.resize(1023);
    std::string caption = title.type == kVtString    ? TextOf(title)
                          : third && third->type == kVtString ? TextOf(*third)
                                                              : std::string("KV Message");
    if (caption.size() > 1022) caption.resize(1022);
    TRMacroEngine* record = CurrentMacroEngine();
    IObject* object = record ? record->currentEventObject : nullptr;
    int pressed;
    if (!object) {
        pressed = MessageBoxA(nullptr, body.c_str(), caption.c_str(), style | MB_TASKMODAL);
    } else {
        pressed = TRSendClientMsg(object, 54, LPARAM(body.c_str()), LPARAM(caption.c_str()), LPARAM(style));
        TRSendControlMsg(object, 0x1217, 0, 0);
        if (object->form && IsWindow(object->form->surface))
            PostMessageA(object->form->surface, 0x1218, 0, LPARAM(object));
    }
    ZelVariantClear(&text);
    ZelVariantClear(&title);
    return pressed;
}

}  // extern "C"
