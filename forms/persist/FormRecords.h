// Shared pieces of the form-file writers and readers: record headers, the object record
// and its parts. The flat file and the compound document use the same parts, the flat
// file in one stream, the compound document one stream per part.
#pragma once
#include "Engine.h"
#include "FileLayer.h"

// The modes of a TRPasteContext.
constexpr uint8_t kPasteModePaste = 1, kPasteModeUndo = 2;

enum : uint16_t {
    kRecordForm = 0x0100, kRecordEnd = 0x0200, kRecordObject = 0x0300, kRecordClassInfo = 0x0400,
    kRecordOleStorage = 0x0500, kRecordVersion = 0x0103, kRecordCheck = 0xCCCC, kObjectVersion = 48,
    kListEnd = 0xFFFF, kScriptTag = 0x2424,
};

// Older object-record layouts the readers still take, by record version: line ranges in
// script lists from 6, real values from 21, windows in their container from 28, the
// combined base block from 33 to 40, the separate base blocks and default marks from 41,
// DataSource and DataField from 42, the OLE-storage record from 43, the current menu layout from 44, the stored event
// count of OLE container controls from 48.
enum : int {
    kFirstLineRangeVersion = 6, kFirstRealVersion = 21, kFirstContainerWindowVersion = 28,
    kFirstCombinedBlockVersion = 33, kFirstSplitBlockVersion = 41, kFirstDataFieldVersion = 42,
    kFirstOleRecordVersion = 43, kFirstOleEventCountVersion = 48,
};

// Property flags that decide what the property part holds.
enum : uint32_t {
    kPropSaveData = 0x00010000, kPropSaveByMessage = 0x00020000, kPropPreWindow = 0x00200000,
    kPropHasDefault = 0x00400000, kPropNoInitialDefault = 0x00800000, kPropArray = 0x00000100,
    kPropLoadByMessage = 0x20000000,
};

enum { kTraceFormat = 0x4000 };

// What one save or load has seen so far; `paste` is set while objects are pasted into a
// form that already holds its own.
struct FormIoState {
    bool oleData = false;
    bool namesChanged = false;
    int lastVersion = 0;
    TRPasteContext* paste = nullptr;
};

// Buffer sizes of the readers: a stored string longer than its buffer is a bad file.
enum { kClassNameSize = 32, kClassInfoNameSize = 36, kTextSize = 256, kEventNameSize = 64 };

int WriteRecordHeader(TRFILEARG file, uint16_t type);
// 0 read, 3 bad header; `type` receives the record type and `version`, when given, the
// header's version word.
int ReadRecordHeader(TRFILEARG file, uint16_t* type, uint16_t* version = nullptr);

// The objects of a form in file order: the form object, then every child in z order
// followed by its own children; objects the z walk misses are appended so none is lost.
int FormObjectsInFileOrder(TRForm* form, IObject*** out);

bool WriteClassInfo(TRFILEARG file, TRForm* form);
// 1 read, -1 the form record came first, 0 failure.
int ReadClassInfo(TRFILEARG file, TRForm* form);

bool WriteDgi(TRFILEARG file, IObject* object, bool withEventCount);
bool WriteDfi(TRFILEARG file, IObject* object);
bool WriteScriptList(TRFILEARG file, IObject* object);
// `version` is the record version of the object whose list is read.
bool ReadScriptList(TRFILEARG file, IObject* object, int version);
bool WritePropertyPart(TRFILEARG file, IObject* object);
// Reads the property part in the layout of the record version last read (state.lastVersion).
bool ReadPropertyPart(TRFILEARG file, IObject* object, FormIoState& state);
bool WriteMenuPart(TRFILEARG file, TRForm* form);
// The menu part in the layout of the form object's record version.
bool ReadMenuPartOfVersion(TRFILEARG file, TRForm* form, int version);
void FreeMenu(TRForm* form);

// The object record body after its header; `scripts` includes the script lists.
bool WriteObjectBody(TRFILEARG file, IObject* object, bool scripts, FormIoState& state);
// The record header of the object's class, then its body.
bool WriteObjectRecord(TRFILEARG file, IObject* object, bool scripts, FormIoState& state);
// Reads one object record body and creates the object; null on a bad record.
IObject* ReadObjectBody(TRFILEARG file, TRForm* form, FormIoState& state);

// The pieces of an object record that the compound document keeps in streams of their own.
IObject* ReadObjectHead(TRFILEARG file, TRForm* form, FormIoState& state);
bool ReadDfi(TRFILEARG file, TRForm* form);
IObject* ReadMenuObject(TRForm* form);
// The menu object's script list, announced to the host once read.
bool ReadMenuScripts(TRFILEARG file, IObject* menuBar, int version);
void AnnounceRead(TRFILEARG file, IObject* object);

// Shared steps of the flat and compound loads.
void SetFileName(TRForm* form, const char* text);
// After a failed load the form is left with one fresh form object and its menu object.
void StartEmpty(TRForm* form);
// Loaded messages, the end of loading and the windows' z order.
void AfterObjects(TRForm* form);
// The last step of every load, flat or compound: on success the scripts read for OLE
// container controls go to their events (`codeFollowed`: the file brought object code,
// which stays current); on failure the form is left empty and named "BADFILE". Turns
// redrawing back on; answers 0 or -1.
int FinishLoad(TRForm* form, bool ok, bool codeFollowed);
bool WriteObjectHead(TRFILEARG file, IObject* object);

// One record of a compound document into its "KV Form" storage (CompoundFormFile.cpp):
// object null the "Version" and "Class Info" streams, the form object "Object_Form",
// another object the next numbered storage; 0 or -1.
int WriteDocfileRecord(IStorage* formStorage, TRForm* form, IObject* object);

// Objects read from a file are finished once their record is complete.
void FinishReadObject(IObject* object);

// The object code of the form's script module ("ZEL3" chunks).
bool WriteObjectCode(TRFILEARG file, TRForm* form);
bool ReadObjectCode(TRFILEARG file, TRForm* form);
void EnsureScriptTable(IObject* object);
