// The generator of a form's module source: host declarations, object declarations, the
// form object's declaration section, one procedure per scripted event and the init
// procedure. The source and the init text grow as needed.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include "ScriptBridge.h"

namespace {

// Builds a module's source front to back while collecting a second text, the init procedure, that
// is written near the end. IDSGNGenerateCode drives it: APIStartSource resets both texts, the host
// may add to them during message 74, then come object declarations, the Common section and the
// event procedures, and APIEndSource closes and appends the init text. The script line ranges are
// read from lineCounter, so source text must go through APIWriteSource to keep them right.
void APIWriteSource(TRMacro* macro, const char* text, size_t length) {
    if (!APIMacroFileAppend(&macro->source, text, UINT(length))) return;
    // Only carriage returns count, so "\r\n" is one line and a lone "\n" is none.
    for (size_t i = 0; i < length; ++i) macro->lineCounter += text[i] == '\r';
}

void WriteSource(TRMacro* macro, const char* text) { APIWriteSource(macro, text, strlen(text)); }

void AppendInit(TRMacro* macro, const char* text) {
    size_t length = strlen(text);
    // The extra byte is the terminator, which initLength leaves out. Capacity at least doubles
    // when it grows: from 11, a need of 16 gives 22 and a need of 41 gives 41. If allocation
    // fails, the new text is dropped and the old block stays.
    UINT needed = UINT(macro->initLength + length + 1);
    if (needed > macro->initCapacity) {
        UINT grown = needed > 2 * macro->initCapacity ? needed : 2 * macro->initCapacity;
        auto* block = static_cast<char*>(macro->initText ? MEMReAlloc(macro->initText, grown)
                                                         : MEMAlloc(macro->engine->heap, grown));
        if (!block) return;
        macro->initText = block;
        macro->initCapacity = grown;
    }
    memcpy(macro->initText + macro->initLength, text, length + 1);
    macro->initLength += UINT(length);
}

bool OnlyWhiteSpace(const char* text) {
    for (; *text; ++text)
        if (!isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

void APIStartSource(TRMacro* macro) {
    APIFreeMacroFile(&macro->source);
    macro->source.inMemory = macro->objectCode.inMemory = 1;
    strcpy(macro->source.name, "ZEL");
    macro->lineCounter = 0;
    macro->initLength = 0;
    AppendInit(macro, "sub init\r\n");
}

// Clearing the pointer, length and capacity together lets the next AppendInit allocate afresh
// instead of writing into the freed block.
void APIEndSource(TRMacro* macro) {
    AppendInit(macro, "end sub\r\n");
    if (macro->initText) APIWriteSource(macro, macro->initText, macro->initLength);
    MEMFree(macro->initText);
    macro->initText = nullptr;
    macro->initLength = macro->initCapacity = 0;
    WriteSource(macro, "REM End OF FILE\r\n");
}

// An object without a name cannot be named by a script: it gets no declaration.
void APIAddObjectDecl(TRMacro* macro, IObject* object, const char* type) {
    const char* name = IOBJGetName(object);
    if (!name || !*name) return;
    std::string line = std::string("dim [") + name + "] as " + type + "\r\n";
    WriteSource(macro, line.c_str());
    char set[600];
    snprintf(set, sizeof set, "set [%s] = bind(\"%s\")%s", name, name, "\r\n");
    AppendInit(macro, set);
}

void APIWriteProcedure(TRMacro* macro, IObject* object, UINT event, SCRIPTENTRY& entry) {
    std::string line = std::string("sub [") + IOBJGetName(object) + "_" + IOBJGetEventName(object, event) + "](" +
                       MEMStringOrEmpty(IOBJGetEventParms(object, event)) + ")\r\n";
    WriteSource(macro, line.c_str());
    entry.firstLine = int(macro->lineCounter);
    WriteSource(macro, entry.text);
    WriteSource(macro, "\r\n");
    entry.lastLine = int(macro->lineCounter);
    WriteSource(macro, "end sub\r\n");
}

bool IsCommon(IObject* object, UINT event) { return _stricmp(IOBJGetEventName(object, event), "Common") == 0; }

}  // namespace

int IOBJGenerateCode(TRMacro* macro, IObject* object) {
    for (UINT e = 0; object->scripts && e < IOBJGetEventCount(object); ++e) {
        SCRIPTENTRY& entry = object->scripts[e];
        if (!entry.text || IsCommon(object, e)) continue;
        // A blank script is removed from the object rather than written as an empty procedure.
        if (OnlyWhiteSpace(entry.text)) {
            IOBJSetScript(object, IOBJGetEventName(object, e), nullptr, FALSE);
            continue;
        }
        APIWriteProcedure(macro, object, e, entry);
    }
    return 0;
}

extern "C" {

int IDSGNGenerateCode(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    auto* macro = static_cast<TRMacro*>(form->scriptModule);
    // The value 10 is 0x02 | 0x08, the compile and run-time error marks, so breakpoints (0x01)
    // survive. They are cleared even when no new source is needed.
    IDSGNClearMarks(form, 10);
    if (!form->compileNeeded || !macro) return 0;
    APIStartSource(macro);
    // MACROSetInitCode and MACROSetInitVar ignore text unless this flag is set, so the host can
    // add code only while message 74 is being handled.
    macro->generating = 1;
    TRRaiseMessage(form->instance, form, 74, 0, 0, 0);
    macro->generating = 0;
    IObject* formObject = FormObject(form);
    if (form->instanceRecord->flags & TRF_DECLAREOBJECTS) {
        // A host that binds declares the form under its own class; without one the form
        // and its controls are the engine's objects under their classes' script classes.
        bool hostBinds = HostBindsForm(form);
        if (!hostBinds) APIPrepareEngineObjects(form);
        if (formObject) APIAddObjectDecl(macro, formObject, hostBinds ? IOBJGetName(formObject) : IOBJGetType(formObject));
        for (int i = 1; i < form->objectCount; ++i) APIAddObjectDecl(macro, form->objects[i], IOBJGetType(form->objects[i]));
    }
    int common = formObject ? IOBJGetEventNumber(formObject, "Common") : -1;
    SCRIPTENTRY* declarations = common >= 0 && formObject->scripts ? &formObject->scripts[common] : nullptr;
    // Taken before the declarations are written, so the Common range starts at their first line.
    // The line end written after them closes an unfinished last line and falls inside the range.
    int first = int(macro->lineCounter);
    if (declarations && declarations->text) WriteSource(macro, declarations->text);
    WriteSource(macro, "\r\n");
    if (declarations) {
        declarations->firstLine = first;
        declarations->lastLine = int(macro->lineCounter);
    }
    for (int i = 0; i < form->objectCount; ++i) IOBJGenerateCode(macro, form->objects[i]);
    // The menu object lives beside the object table; its events have procedures too.
    if (form->menuBar) IOBJGenerateCode(macro, form->menuBar);
    APIEndSource(macro);
    return 0;
}

int MACROSetInitCode(TRMacro* macro, const char* text) {
    if (macro && macro->generating && text) AppendInit(macro, text);
    return 0;
}

int MACROSetInitVar(TRMacro* macro, const char* text) {
    if (macro && macro->generating && text) WriteSource(macro, text);
    return 0;
}

// The generated source of a form's module (not terminated; its length in *length).
const char* MACROGetSource(TRMacro* macro, UINT* length) {
    *length = macro && macro->source.data ? macro->source.length : 0;
    return *length ? reinterpret_cast<const char*>(macro->source.data) : "";
}

}  // extern "C"
