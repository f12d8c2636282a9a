// The two callbacks through which the script bridge reaches the designer and the host:
// errors of a form's module, and the requests of the bridge and of Basic code.
#include <cstring>
#include "FileLayer.h"
#include "ScriptBridge.h"

namespace {

TRMACROERRORCALLBACK g_error = nullptr;
TRMACROREQUESTCALLBACK g_request = nullptr;

LPARAM IDSGNMacroError(TRForm* form, int kind, LPARAM a, LPARAM b, LPARAM, LPARAM d) {
    const char* text = reinterpret_cast<const char*>(d);
    if (kind == 0) IDSGNAddError(form, int(a), int(b), text);
    else if (kind == 1) IDSGNAddRunError(form, int(b), text);
    return 0;
}

TRForm* FormOfObject(LPARAM object) { return object ? reinterpret_cast<IObject*>(object)->form : nullptr; }

// The window request 0 answers: the object's own, or the form's through the host.
HWND FormWindow(TRForm* form, IObject* object) {
    if (object) return object->window;
    auto window = reinterpret_cast<HWND>(TRRaiseMessageWide(form->instance, form, 6, 0, 0, 0));
    return window ? window : form->surface;
}

// The host's binding of a name of the form's script (host message 97): 0 when bound,
// the object in *object and, when the host gives one, its class word in *classWord.
bool HostBinds(TRForm* form, const char* name, void** object, UINT_PTR* classWord) {
    *object = nullptr;
    return TRRaiseMessage(form->instance, form, 97, LPARAM(name), LPARAM(object), LPARAM(classWord)) == 0 && *object;
}

// A name the form's module binds while it is initialised: the object and its class word.
// The host binds the form and its controls to the objects scripts use; without a host
// binding a control, and the form when the host gave it no script class of its own, is
// given as the engine's object under its class's script class.
void BindName(TRForm* form, const char* name, IObject** object, UINT_PTR* classWord) {
    *object = nullptr;
    *classWord = 0;
    if (!name || !*name) return;
    if (_stricmp(name, "Clipboard") == 0) {
        *object = FormObject(form);
        return;
    }
    IObject* found = IDSGNFindObjectByName(form, name);
    if (!found) return;
    bool isForm = found == FormObject(form);
    bool hostForm = isForm && form->scriptClass;
    *classWord = hostForm ? form->scriptClass : found->cls->scriptClass;
    void* bound = nullptr;
    if (HostBinds(form, name, &bound, classWord)) *object = static_cast<IObject*>(bound);
    else if (!hostForm) *object = found;
}

IObject* MemberOfForm(TRForm* form, const char* name) {
    if (!name) return nullptr;
    if (form->menuBar && form->menuBar->name && strcmp(form->menuBar->name, name) == 0) return form->menuBar;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->name && _stricmp(form->objects[i]->name, name) == 0) return form->objects[i];
    return nullptr;
}

LPARAM IDSGNMacroRequest(TRForm* form, int code, LPARAM a, LPARAM b, LPARAM c, LPARAM) {
    switch (code) {
    case 0:
        if (form) *reinterpret_cast<HWND*>(b) = FormWindow(form, reinterpret_cast<IObject*>(a));
        return 0;
    case 1:
        if (form) BindName(form, reinterpret_cast<const char*>(a), reinterpret_cast<IObject**>(b),
                           reinterpret_cast<UINT_PTR*>(c));
        return 0;
    case 2: {
        int count = form && form->debugFlag ? IDSGNSetBreakpoints(form) : 0;
        if (b) *reinterpret_cast<int*>(b) = count;
        return count;
    }
    case 3: return form ? DebuggerStop(form, int(a)) : 100;
    case 5: return TRFileRead(reinterpret_cast<TRFILEARG>(a), reinterpret_cast<void*>(b), int(c));
    case 6: return TRFileWrite(reinterpret_cast<TRFILEARG>(a), reinterpret_cast<const void*>(b), int(c));
    case 7: {
        TRForm* owner = FormOfObject(a);
        if (owner) *reinterpret_cast<UINT*>(b) = owner->instanceData;
        return 0;
    }
    case 8:
        if (TRForm* owner = FormOfObject(a)) owner->instanceData = UINT(b);
        return 0;
    case 10: {
        TRForm* owner = FormOfObject(a);
        TRForm* found = owner ? IDSGNFormMemberByName(owner, reinterpret_cast<const char*>(b)) : nullptr;
        if (!found && owner) IDSGNSetScriptModified(owner);
        *reinterpret_cast<IObject**>(c) = found ? FormObject(found) : nullptr;
        return 0;
    }
    case 12: {
        TRForm* owner = FormOfObject(a);
        *reinterpret_cast<IObject**>(c) = owner ? MemberOfForm(owner, reinterpret_cast<const char*>(b)) : nullptr;
        return 0;
    }
    case 13:
        if (form) TRRaiseMessage(form->instance, form, 54, a, b, 0x2000);
        return 0;
    case 16: {
        TRInstance* instance = TRSystemFromHandle(UINT(a));
        if (instance) *reinterpret_cast<const char**>(b) = instance->iniFile;
        return 0;
    }
    case 18: return form ? TRRaiseMessage(form->instance, form, 86, 0, 0, 0) : 100;
    default: return 0;
    }
}

}  // namespace

void APISetHostCallbacks(TRMACROERRORCALLBACK error, TRMACROREQUESTCALLBACK request) {
    g_error = error;
    g_request = request;
}

void IDSGNInit() { APISetHostCallbacks(IDSGNMacroError, IDSGNMacroRequest); }

extern "C" LPARAM APIHostRequest(TRMacro* macro, int code, LPARAM a, LPARAM b, LPARAM c, LPARAM d) {
    return g_request ? g_request(macro ? macro->form : nullptr, code, a, b, c, d) : 0;
}

LPARAM APIHostError(TRMacro* macro, int kind, LPARAM a, LPARAM b, LPARAM c, LPARAM d) {
    return g_error ? g_error(macro ? macro->form : nullptr, kind, a, b, c, d) : 0;
}

TRForm* IDSGNFormMemberByName(TRForm* form, const char* name) {
    if (!name) return nullptr;
    TRInstance* instance = form->instanceRecord;
    TRForm* found = nullptr;
    for (int slot = 1; slot < instance->formCapacity && !found; ++slot) {
        TRForm* candidate = instance->forms[slot];
        IObject* formObject = FormObject(candidate);
        if (formObject && formObject->name && _stricmp(formObject->name, name) == 0) found = candidate;
    }
    if (!found) {
        UINT handle = 0;
        if (TRRaiseMessage(form->instance, form, 71, LPARAM(name), 0, LPARAM(&handle)) && handle) {
            TRForm* named = TRFormFromHandle(instance, handle);
            IObject* formObject = FormObject(named);
            if (formObject && formObject->name && _stricmp(formObject->name, name) == 0) found = named;
        }
    }
    if (found) {
        UINT handle = 0;
        if (TRRaiseMessage(form->instance, form, 66, LPARAM(found->handle), 0, LPARAM(&handle)))
            found = handle ? TRFormFromHandle(instance, handle) : nullptr;
    }
    if (found) found->loadedBy = form;
    return found;
}
