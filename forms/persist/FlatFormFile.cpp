// The flat form file: header, class information, the form record, one record per
// object, the end record, the script-state word with the optional object code, five
// zero words and the end record.
#include <cstdio>
#include <cstring>
#include "FormRecords.h"
#include "ObjectCode.h"
#include "OleData.h"

namespace {

enum : UINT { kLoadedMessage = 0x1001 };

bool WriteObjects(TRFILEARG file, TRForm* form, bool scripts, FormIoState& state) {
    IObject** order = nullptr;
    int count = FormObjectsInFileOrder(form, &order);
    bool ok = count > 0;
    for (int i = 0; ok && i < count; ++i) ok = WriteObjectRecord(file, order[i], scripts, state);
    MEMFree(order);
    return ok;
}

// A module whose object code is not written is marked for compiling, so a later load
// never believes in code that is not there.
bool WriteScriptState(TRFILEARG file, TRForm* form, UINT flags) {
    bool withCode = form->compileNeeded == 0 && flags != 0 && form->objectCode;
    if (!FileWriteU16(file, withCode ? 0 : 1)) return false;
    return !withCode || WriteObjectCode(file, form);
}

bool WriteFlatForm(TRFILEARG file, TRForm* form, UINT flags) {
    FormIoState state;
    bool ok = TRFileWriteFileHeader(file) == 0 && WriteClassInfo(file, form) &&
              WriteRecordHeader(file, kRecordForm) == 0 && WriteObjects(file, form, flags & 1, state) &&
              WriteRecordHeader(file, kRecordEnd) == 0 && WriteScriptState(file, form, flags);
    for (int i = 0; ok && i < 5; ++i) ok = FileWriteU16(file, 0);
    // OLE container controls keep their data in the OLE-storage record.
    if (ok && state.oleData) ok = WriteOleRecord(file, form);
    return ok && WriteRecordHeader(file, kRecordEnd) == 0;
}


bool ReadObjects(TRFILEARG file, TRForm* form, FormIoState& state) {
    for (;;) {
        uint16_t type = 0;
        if (ReadRecordHeader(file, &type) != 0) return false;
        if (type == kRecordEnd) return form->objectCount > 0 && form->menuBar;
        if ((type & 0xFF00) != kRecordObject) {
            DebugOutput(kTraceFormat, "Invalid record: Bad record header");
            return false;
        }
        IObject* object = ReadObjectBody(file, form, state);
        if (!object) return false;
        FinishReadObject(object);
    }
}


// The script-state word and what follows it; false for a truncated or bad tail.
// `codeFollowed` tells whether object code came with the file.
bool ReadScriptTail(TRFILEARG file, TRForm* form, const FormIoState& state, bool* codeFollowed) {
    uint16_t word = 1;
    if (!FileReadU16(file, &word)) return false;
    if (word == 0) {
        if (!ReadObjectCode(file, form)) return false;
        form->compileNeeded = state.namesChanged || state.lastVersion < kObjectVersion ? 1 : 0;
    } else {
        IDSGNSetObjectCode(form, nullptr, 0);
        form->compileNeeded = 1;
        TRRaiseMessage(form->instance, form, 53, 0, 0, 0);
    }
    // Five reserved words, the OLE data of OLE container controls, then the end record: a
    // file cut anywhere is refused.
    uint16_t reserved = 0, type = 0;
    for (int i = 0; i < 5; ++i)
        if (!FileReadU16(file, &reserved)) return false;
    if (state.oleData && state.lastVersion >= kFirstOleRecordVersion && !ReadOleRecord(file, form)) return false;
    *codeFollowed = word == 0;
    return ReadRecordHeader(file, &type) == 0 && type == kRecordEnd;
}

// The setting that makes every save write a compound document.
bool SavesAsDocfile(TRForm* form) {
    return GetPrivateProfileIntA("Trellimore", "SaveAsDocfile", 0, form->instanceRecord->iniFile) != 0;
}

const uint8_t kDocfileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

extern "C" {

KV_API int IDSGNSave(void* formArgument, UINT flags);
KV_API int IDSGNLoad(void* formArgument, const char* name, TRFile** fileOut);
KV_API int IDSGNSaveToFile(void* formArgument, const char* path, UINT flags);
KV_API int IDSGNIsDocfile(const char* path);
KV_API int IDSGNLoadDocfile(void* formArgument, const char* path);
KV_API int IDSGNSaveDocfile(void* formArgument, const char* path);
int IDSGNSaveDocfileToHost(TRForm* form);
int IDSGNLoadDocfileFromHost(TRForm* form, TRFile* file, const uint8_t* signature, UINT signatureSize);

// The engine's own save: a host file without a name (the host keeps the bytes).
int IDSGNSave(void* formArgument, UINT flags) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form) return -1;
    form->formFlags &= ~1u;
    if (SavesAsDocfile(form)) return IDSGNSaveDocfileToHost(form);
    TRFile* file = TRFileCreate(form->instance, form->handle, nullptr);
    if (TRFileFailed(file)) return 0xFFFF;
    bool ok = WriteFlatForm(file, form, flags);
    int closed = TRFileClose(file);
    return ok ? closed : 0xFFFF;
}

// A save to a named file: written beside it first and put in its place only when every
// byte is written, so a failed save leaves the old file as it was.
int IDSGNSaveToFile(void* formArgument, const char* path, UINT flags) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form || !path || !path[0]) return -1;
    if (SavesAsDocfile(form))
        return IDSGNSaveDocfile(form, path) == 0 ? 0 : 0xFFFF;
    char temporary[MAX_PATH + 8];
    if (snprintf(temporary, sizeof temporary, "%s.new", path) >= int(sizeof temporary)) return -1;
    TRFile* file = TRFileCreate(0, 0, temporary);
    if (TRFileFailed(file)) return 0xFFFF;
    bool ok = WriteFlatForm(file, form, flags);
    ok = TRFileClose(file) == 0 && ok;
    if (ok) ok = MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(temporary);
    return ok ? 0 : 0xFFFF;
}

int IDSGNLoad(void* formArgument, const char* name, TRFile** fileOut) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (fileOut) *fileOut = nullptr;
    if (!form) return -1;
    FormIoState state;
    form->formFlags &= ~1u;
    if (name && name[0]) {
        int docfile = IDSGNIsDocfile(name);
        if (docfile == 0) return IDSGNLoadDocfile(form, name);
        if (docfile == 1) {
            SetFileName(form, "BADFILE3");
            return 3;
        }
    }
    TRFile* file = TRFileOpen(form->instance, form->handle, name);
    if (TRFileFailed(file)) {
        SetFileName(form, "BADFILE");
        return 1;
    }
    if (!name || !name[0]) {
        // A host file may hold a compound document: its signature tells.
        uint8_t start[sizeof kDocfileSignature] = {};
        if (TRFileRead(file, start, sizeof start) == int(sizeof start) &&
            memcmp(start, kDocfileSignature, sizeof start) == 0) {
            int result = IDSGNLoadDocfileFromHost(form, file, start, sizeof start);
            TRFileClose(file);
            return result;
        }
        if (TRFileSeek(file, 0, 0) != 0) {
            TRFileClose(file);
            SetFileName(form, "BADFILE0");
            return -1;
        }
    }
    const char* failure = nullptr;
    uint16_t type = 0;
    if (TRFileReadAndCheckFileHeader(file) != 0) failure = "BADFILE0";
    else if (ReadClassInfo(file, form) != 1) failure = "BADFILE1";
    else if (ReadRecordHeader(file, &type) != 0 || type != kRecordForm) failure = "BADFILE2";
    if (failure) {
        SetFileName(form, failure);
        TRFileClose(file);
        return -1;
    }
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (form->surface) SendMessageA(form->surface, WM_SETREDRAW, FALSE, 0);
    form->loading = 1;
    IDSGNDeleteAllObjects(form);
    FreeMenu(form);
    SetFileName(form, name);
    bool ok = ReadObjects(file, form, state);
    if (ok) AfterObjects(form);
    bool codeFollowed = false;
    ok = ok && ReadScriptTail(file, form, state, &codeFollowed);
    TRFileClose(file);
    int result = FinishLoad(form, ok, codeFollowed);
    SetCursor(cursor);
    return result;
}

}  // extern "C"

// The test a file passes before it replaces a form's objects: a readable compound form
// document, or a file whose form-file header reads.
int IDSGNTestFormFile(TRForm* form, const char* name) {
    if (!name || !name[0]) return 1;
    int docfile = IDSGNIsDocfile(name);
    if (docfile != 2) return docfile;
    TRFile* file = TRFileOpen(form->instance, form->handle, name);
    if (TRFileFailed(file)) return 1;
    int result = TRFileReadAndCheckFileHeader(file) == 0 ? 0 : 2;
    TRFileClose(file);
    return result;
}

extern "C" {

// Form attribute 17: the form's save through the host's file messages.
KV_API int TRFormSave(UINT instance, UINT formHandle, UINT flags) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form) return TRE_BADFORM;
    if (form->mode != kModeDesign) return TRE_WRONGMODE;
    // The text being typed in the script editor is part of what the user saves.
    TRInternalCallback(instance, form, 407, 0);
    return IDSGNSave(form, flags);
}

// Form attribute 18: a failed load tells the host (message 19, string 1002) and answers
// -109; the form is then left empty.
KV_API int TRFormLoad(UINT instance, UINT formHandle, LPARAM value) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form) return TRE_BADFORM;
    if (form->mode != kModeDesign || form->disabledBy) return TRE_WRONGMODE;
    if (value) form->runInPlace = 1;
    if (IDSGNLoad(form, "", nullptr) != 0) {
        TRRaiseMessage(instance, form, 19, 1002, value, 0);
        return TRE_LOADFAILED;
    }
    // The host places its frame for the loaded size, and the form size is applied again
    // so that the container follows it.
    RECT position, frame;
    IObject* formObject = FormObject(form);
    IOBJGetPosition(formObject, &position);
    FORMGetFrameSize(form, &frame);
    TRRaiseMessage(instance, form, 4, LPARAM(&position), LPARAM(&frame), 0);
    for (UINT index : {31u, 32u}) {
        LPARAM size = 0;
        if (TRGetControlProperty(formObject, index, &size) == 0) TRSetControlProperty(formObject, index, size);
    }
    return TRE_OK;
}

// A load from a named file, for hosts that keep form files on disk.
KV_API int TRFormLoadFile(UINT instance, UINT formHandle, const char* path) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    if (!form) return TRE_BADFORM;
    if (form->mode != kModeDesign || form->disabledBy) return TRE_WRONGMODE;
    return IDSGNLoad(form, path, nullptr) == 0 ? TRE_OK : TRE_LOADFAILED;
}

}  // extern "C"

void FinishReadObject(IObject* object) {
    IOBJDesignerMode(object, object->form->mode == kModeDesign ? 1 : 0);
    TRVBX_CreatedObject(object);
    // Placing an object may adjust its rectangle (invisible controls take a fixed size);
    // the object keeps the rectangle it was saved with.
    if (object != FormObject(object->form)) object->rect = object->fileRect;
}

void SetFileName(TRForm* form, const char* text) { MEMCopyStringN(form->reloadFile, text ? text : "", sizeof form->reloadFile); }


// OLE container controls learn their events from their data: the scripts read for them
// wait until now. The loading flag keeps the module current when object code came along.
static void StageOleScripts(TRForm* form, bool codeFollowed) {
    UINT compileNeeded = form->compileNeeded, loading = form->loading;
    if (codeFollowed) form->loading = 1;
    for (int i = 0; i < form->objectCount; ++i)
        if (IsOleContainerClass(form->objects[i]->cls)) IOBJInitOleScripts(form->objects[i]);
    form->loading = loading;
    form->compileNeeded = compileNeeded;
}

int FinishLoad(TRForm* form, bool ok, bool codeFollowed) {
    if (ok) StageOleScripts(form, codeFollowed);
    if (form->surface) SendMessageA(form->surface, WM_SETREDRAW, TRUE, 0);
    if (ok) return 0;
    StartEmpty(form);
    SetFileName(form, "BADFILE");
    return -1;
}

void StartEmpty(TRForm* form) {
    IDSGNDeleteAllObjects(form);
    FreeMenu(form);
    form->loading = 0;
    if (IObject* formObject = IDSGNBeginNewObject(form, kClassForm, nullptr)) {
        formObject->window = form->surface;
        IDSGNFinishNewObject(form, formObject);
    }
    if (IObject* menuBar = IDSGNBeginNewObject(form, kClassMenuBar, nullptr)) IDSGNFinishNewObject(form, menuBar);
}

void AfterObjects(TRForm* form) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->cls->model.flags & MODEL_LOADMSG) TRSendControlMsg(form->objects[i], kLoadedMessage, 0, 0);
    form->loading = 0;
    if (form->objectCount > 1) IOBJBringToTopInOrder(form->objects + 1, form->objectCount - 1);
    if (form->surface) InvalidateRect(form->surface, nullptr, TRUE);
}

void IDSGNReleaseFormFileData(TRForm* form) {
    FreeMenu(form);
    IDSGNSetObjectCode(form, nullptr, 0);
}
