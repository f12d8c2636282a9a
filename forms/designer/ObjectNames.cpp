// Object names: unique generated names, and the lookups by name.
#include <cstdio>
#include <cstring>
#include "Engine.h"

namespace {

// Compares, invents and finds object names within a form and across the forms of its instance. A
// form is searched through its object list and then its menu bar, while other forms count only by
// their object 0. Uniqueness and the search across forms ignore case, but the search inside one
// form is exact.
bool NameIs(IObject* object, const char* name, bool ignoreCase) {
    if (!object || !object->name) return false;
    return ignoreCase ? lstrcmpiA(object->name, name) == 0 : strcmp(object->name, name) == 0;
}

// The form object of the first form (from slot 1) whose name matches, skipping `except`.
IObject* FormNamed(TRForm* form, const char* name, TRForm* except) {
    TRInstance* instance = form->instanceRecord;
    for (int slot = 1; slot < instance->formCapacity; ++slot) {
        TRForm* other = instance->forms[slot];
        if (!other || other == except || other->objectCount == 0) continue;
        if (NameIs(other->objects[0], name, true)) return other->objects[0];
    }
    return nullptr;
}

}  // namespace

extern "C" {

int IDSGNIsNameUnique(void* formArgument, const char* name) {
    auto* form = static_cast<TRForm*>(formArgument);
    // The form itself is skipped here because the loop below covers its object 0.
    if (FormNamed(form, name, form)) return 0;
    for (int i = 0; i < form->objectCount; ++i)
        if (NameIs(form->objects[i], name, true)) return 0;
    return NameIs(form->menuBar, name, true) ? 0 : 1;
}

int IDSGNGetUniqueName(void* form, const char* prefix, char* buffer) {
    for (int n = 1;; ++n) {
        // The buffer must hold 256 bytes: 240 of prefix leave room for the number and the
        // terminator. With "Button1" taken, the next try is "Button2".
        snprintf(buffer, 256, "%.240s%d", prefix ? prefix : "", n);
        if (IDSGNIsNameUnique(form, buffer)) return 1;
    }
}

HCTL IDSGNFindObjectByName(void* formArgument, const char* name) {
    auto* form = static_cast<TRForm*>(formArgument);
    for (int i = 0; i < form->objectCount; ++i)
        if (NameIs(form->objects[i], name, false)) return form->objects[i];
    return NameIs(form->menuBar, name, false) ? form->menuBar : nullptr;
}

HCTL IDSGNGetDuplicateObject(void* formArgument, const char* name) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (IObject* object = IDSGNFindObjectByName(form, name)) return object;
    return FormNamed(form, name, nullptr);
}

}  // extern "C"
