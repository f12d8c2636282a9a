// The OLE data of OLE container controls in a flat form file. Each control that has a
// storage gets a copy of it in one compound file built in memory:
//   stream 0x03 "TRDictionary": u32 256, then 36-byte entries {u16 kind (2 object, 1 end),
//     2 zero bytes, the object's name NUL-padded to 32 bytes};
//   storage 0x03 "TRStorObject%4.4d" for the n-th object entry (n from 1).
// The compound file travels in the OLE-storage record as chunks: u16 length and the bytes,
// 16384 bytes each while more than 17408 remain, then the rest, then u16 0.
#include "OleData.h"
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

enum : UINT { kDictionaryVersion = 256, kEntryObject = 2, kEntryEnd = 1, kNameField = 32, kMaxEntries = 9999 };
// Every chunk length must fit the u16 in front of it, and 17408 does. kMaxOleData caps both
// directions, so a save cannot produce data that the load would refuse for its size.
enum : SIZE_T { kChunk = 16384, kLastChunkLimit = 17408, kReadBlock = 60000, kReadGrowth = 20000,
                kMaxOleData = 256u * 1024 * 1024 };
enum : UINT { kCreatedMessage = 0x1000 };

// A hex escape takes in every hex digit that follows, and it ends here because T is not one. A
// name starting with A to F or a digit would be swallowed into the first character.
const wchar_t kDictionary[] = L"\x0003TRDictionary";
// Elements inside a compound file have to be opened with exclusive sharing, so these flags cannot
// be relaxed.
const DWORD kCreateElement = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
const DWORD kOpenElement = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// The number is padded to four digits: 7 gives "TRStorObject0007" after the 0x03 character. Save
// and load must build the name the same way.
void StorageName(wchar_t* name, size_t size, int n) { swprintf(name, size, L"\x0003TRStorObject%4.4d", n); }

void SaveFailed() { DebugOutput(kTraceFormat, "OleSave() error: An error occured during OLE object data save.\nSave aborted."); }
void LoadFailed() { DebugOutput(kTraceFormat, "OleLoad() error: An error occured during OLE object data load.\nLoad aborted."); }

// A stream may report success after writing less than asked, so the count is checked too.
bool WriteAll(IStream* stream, const void* bytes, ULONG count) {
    ULONG written = 0;
    return SUCCEEDED(stream->Write(bytes, count, &written)) && written == count;
}

// Reaching the end of the stream can also count as success with fewer bytes, hence the comparison.
bool ReadAll(IStream* stream, void* bytes, ULONG count) {
    ULONG read = 0;
    return SUCCEEDED(stream->Read(bytes, count, &read)) && read == count;
}

// Writes one 36-byte entry, the kind with its low byte first. The rest of the array starts as
// zeros, which pads the name. The name must fit the 32-byte field; SaveControl checks that
// beforehand.
bool WriteEntry(IStream* dictionary, uint16_t kind, const char* name) {
    uint8_t entry[4 + kNameField] = {uint8_t(kind), uint8_t(kind >> 8)};
    if (name) memcpy(entry + 4, name, strlen(name));
    return WriteAll(dictionary, entry, sizeof entry);
}

// Copies one control's storage into the next numbered storage and enters it in the
// dictionary. Names that do not fit the 32-byte field (with its terminator) are refused:
// the load finds each control by that name.
bool SaveControl(IStorage* root, IStream* dictionary, IObject* object, int* number) {
    IStorage* source = ControlStorage(object);
    // A control without a storage is no error. It gets no entry and uses up no number: with three
    // controls of which the second has none, the others become 0001 and 0002.
    if (!source) return true;
    const char* name = IOBJGetName(object);
    bool ok = strlen(name) < kNameField;
    IStorage* target = nullptr;
    wchar_t element[32];
    StorageName(element, 32, *number + 1);
    // The entry is written last, so the dictionary names only storages that were copied and
    // committed in full.
    ok = ok && SUCCEEDED(root->CreateStorage(element, kCreateElement, 0, 0, &target)) &&
         SUCCEEDED(source->CopyTo(0, nullptr, nullptr, target)) && SUCCEEDED(target->Commit(STGC_DEFAULT)) &&
         WriteEntry(dictionary, kEntryObject, name);
    if (target) target->Release();
    source->Release();
    // The number rises only together with an entry. This keeps the n-th entry and the n-th storage
    // paired, which the load relies on because entries do not store the number.
    if (ok) ++*number;
    return ok;
}

// Ignores case and returns the first match in table order, so the objects must have been read,
// with their name properties, before OLE data is loaded.
IObject* FindByName(TRForm* form, const char* name) {
    for (int i = 0; i < form->objectCount; ++i)
        if (lstrcmpiA(IOBJGetName(form->objects[i]), name) == 0) return form->objects[i];
    return nullptr;
}

// Hands the n-th storage to the named control: load from it (0x1206), then created (0x1000).
bool LoadControl(IStorage* root, TRForm* form, const uint8_t* entry, int n) {
    // One byte more than the field, so the name is terminated even when all 32 bytes are used.
    char name[kNameField + 1] = {};
    memcpy(name, entry + 4, kNameField);
    IObject* object = FindByName(form, name);
    // A name that matches no object fails the whole load.
    if (!object) return false;
    wchar_t element[32];
    StorageName(element, 32, n);
    IStorage* storage = nullptr;
    if (FAILED(root->OpenStorage(element, nullptr, kOpenElement, nullptr, 0, &storage))) return false;
    // An object of another class with that name is passed over, and the entry still counts as
    // handled.
    if (IsOleContainerClass(object->cls)) {
        TRSendControlMsg(object, kOleLoadMessage, 0, reinterpret_cast<LPARAM>(storage));
        TRSendControlMsg(object, kCreatedMessage, 0, 0);
    }
    // Gives up this function's reference only. A control that goes on using the storage must hold
    // its own.
    storage->Release();
    return true;
}

// Appends chunks to the buffer until the zero length word. Returns false when the file ends early,
// the total would pass kMaxOleData or memory cannot grow; the block stays with the buffer for
// TROleBufferDelete.
bool ReadChunks(TROleBuffer* b) {
    for (;;) {
        uint16_t length = 0;
        if (!FileReadU16(b->file, &length)) return false;
        if (length == 0) return true;
        if (b->length + length > kMaxOleData) return false;
        // Example: after three chunks of 16384 the length is 49152. A fourth needs 65536, more
        // than the first block of 60000, so 85536 bytes are requested.
        if (b->length + length > b->capacity) {
            // The result goes into a separate variable because a failed reallocation leaves the
            // old block valid and still to be freed.
            HGLOBAL grown = GlobalReAlloc(b->memory, b->length + length + kReadGrowth, GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!grown) return false;
            b->memory = grown;
            b->capacity = GlobalSize(grown);
        }
        // The block is movable, so it is locked only for the read and the pointer must not be kept
        // across a reallocation.
        auto* bytes = static_cast<uint8_t*>(GlobalLock(b->memory));
        bool ok = FileReadBytes(b->file, bytes + b->length, length);
        GlobalUnlock(b->memory);
        if (!ok) return false;
        b->length += length;
    }
}

}  // namespace

IStorage* ControlStorage(IObject* object) {
    if (!IsOleContainerClass(object->cls)) return nullptr;
    // The save message goes first, so the storage is asked for after the control has had its
    // chance to write into it. The caller releases the reference it gets.
    TRSendControlMsg(object, kOleSaveMessage, 0, 0);
    // The control writes its storage (one reference, or null) through the second parameter.
    IStorage* storage = nullptr;
    TRSendControlMsg(object, kOleStorageMessage, 0, reinterpret_cast<LPARAM>(&storage));
    return storage;
}

extern "C" {

// Clears the fields without freeing anything, so it must not be used on a buffer that is still
// open. It is needed before each new use, since TROleBufferDelete leaves the length and capacity
// as they were.
void TROleBufferInit(TROleBuffer* b, TRFILEARG file) {
    *b = TROleBuffer();
    b->file = file;
}

HRESULT TROleBufferOpen(TROleBuffer* b, UINT mode) {
    // A buffer can be opened once. Any failure further down may leave memory allocated, so
    // TROleBufferDelete is needed after a failed open as well.
    if (b->lockBytes || b->memory) return E_UNEXPECTED;
    if (mode > 1) return E_INVALIDARG;
    b->mode = mode;
    b->position = b->startPosition = TRFileSeek(b->file, 0, 1);
    b->memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, mode == 1 ? SIZE_T(0) : SIZE_T(kReadBlock));
    if (!b->memory) return E_OUTOFMEMORY;
    b->capacity = GlobalSize(b->memory);
    if (mode == 0 && !ReadChunks(b)) return E_FAIL;
    // FALSE keeps the memory ours when the lock bytes are released; TROleBufferDelete frees it.
    HRESULT result = CreateILockBytesOnHGlobal(b->memory, FALSE, &b->lockBytes);
    if (SUCCEEDED(result) && mode == 0) {
        // The lock bytes take the size of the whole block, spare room included. Setting the size
        // cuts that off: 5000 bytes read into the 60000-byte block give a compound file of 5000
        // bytes.
        ULARGE_INTEGER size;
        size.QuadPart = b->length;
        result = b->lockBytes->SetSize(size);
    }
    return result;
}

ILockBytes* TROleBufferLockBytes(TROleBuffer* b) { return b->lockBytes; }

HRESULT TROleBufferFlush(TROleBuffer* b) {
    if (!b->lockBytes || !b->memory) return E_UNEXPECTED;
    // A buffer opened for reading has nothing to write back, and that counts as success.
    if (b->mode != 1) return S_OK;
    STATSTG stat = {};
    HGLOBAL memory = nullptr;
    // The handle and size are asked from the lock bytes, because writing the compound file has
    // grown the memory since the buffer was opened.
    if (FAILED(b->lockBytes->Stat(&stat, STATFLAG_NONAME)) || FAILED(GetHGlobalFromILockBytes(b->lockBytes, &memory)))
        return E_FAIL;
    SIZE_T length = SIZE_T(stat.cbSize.QuadPart);
    if (length == 0) return S_OK;
    if (length > kMaxOleData) return E_FAIL;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    bool ok = bytes != nullptr;
    SIZE_T at = 0;
    while (ok && at < length) {
        // For 40000 bytes: 16384, then 23616 remain and give 16384 again, then the last 7232 go as
        // one piece. A remainder of 17409 would still be split, into 16384 and 1025.
        SIZE_T rest = length - at, piece = rest > kLastChunkLimit ? kChunk : rest;
        ok = FileWriteU16(b->file, uint16_t(piece)) && FileWriteBytes(b->file, bytes + at, int(piece));
        at += piece;
    }
    GlobalUnlock(memory);
    return ok && FileWriteU16(b->file, 0) ? S_OK : E_FAIL;
}

void TROleBufferDelete(TROleBuffer* b) {
    // The lock bytes work on the memory, so they go first.
    if (b->lockBytes) b->lockBytes->Release();
    if (b->memory) GlobalFree(b->memory);
    b->lockBytes = nullptr;
    b->memory = nullptr;
}

// Builds the compound file: version, one entry and storage per control, end entry, commit. Returns
// 0, or 0xFFFF after reporting the failure. The first control that fails ends the save.
int IDSGNSaveOleData(ILockBytes* lockBytes, void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    IStorage* root = nullptr;
    IStream* dictionary = nullptr;
    bool ok = form && SUCCEEDED(StgCreateDocfileOnILockBytes(lockBytes, kCreateElement, 0, &root)) &&
              SUCCEEDED(root->CreateStream(kDictionary, kCreateElement, 0, 0, &dictionary));
    uint8_t version[4] = {uint8_t(kDictionaryVersion), uint8_t(kDictionaryVersion >> 8), 0, 0};
    ok = ok && WriteAll(dictionary, version, 4);
    int number = 0;
    for (int i = 0; ok && i < form->objectCount; ++i) ok = SaveControl(root, dictionary, form->objects[i], &number);
    ok = ok && WriteEntry(dictionary, kEntryEnd, nullptr);
    if (dictionary) dictionary->Release();
    // Commits only after a complete dictionary. The pointers are tested before each release
    // because an early failure leaves them null.
    ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
    if (root) root->Release();
    if (!ok) SaveFailed();
    return ok ? 0 : 0xFFFF;
}

int IDSGNLoadOleData(ILockBytes* lockBytes, void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    IStorage* root = nullptr;
    IStream* dictionary = nullptr;
    bool ok = form && SUCCEEDED(StgOpenStorageOnILockBytes(lockBytes, nullptr, kOpenElement, nullptr, 0, &root)) &&
              SUCCEEDED(root->OpenStream(kDictionary, nullptr, kOpenElement, 0, &dictionary));
    uint8_t version[4];
    // These four bytes are 256 with the low byte first, as the save wrote them; any other version
    // is refused.
    ok = ok && ReadAll(dictionary, version, 4) && version[0] == 0 && version[1] == 1 && version[2] == 0 && version[3] == 0;
    bool ended = false;
    // `n` counts entries from 1 and gives the storage number. The end entry takes a turn too, so
    // it must come within the first 9999 entries.
    for (int n = 1; ok && !ended && n <= int(kMaxEntries); ++n) {
        uint8_t entry[4 + kNameField];
        ok = ReadAll(dictionary, entry, sizeof entry);
        uint16_t kind = uint16_t(entry[0] | entry[1] << 8);
        if (ok && kind == kEntryEnd) ended = true;
        else ok = ok && kind == kEntryObject && LoadControl(root, form, entry, n);
    }
    // A dictionary that stops without its end entry is a failure. Controls loaded before an error
    // keep what they were given.
    ok = ok && ended;
    if (dictionary) dictionary->Release();
    if (root) root->Release();
    if (!ok) LoadFailed();
    return ok ? 0 : 0xFFFF;
}

}  // extern "C"

bool WriteOleRecord(TRFILEARG file, TRForm* form) {
    if (WriteRecordHeader(file, kRecordOleStorage) != 0) return false;
    TROleBuffer buffer;
    TROleBufferInit(&buffer, file);
    // Each step needs the one before it: the memory file, the controls' data in it, then the
    // chunks into the form file. The buffer is deleted whether or not they succeed.
    bool ok = SUCCEEDED(TROleBufferOpen(&buffer, 1)) && IDSGNSaveOleData(TROleBufferLockBytes(&buffer), form) == 0 &&
              SUCCEEDED(TROleBufferFlush(&buffer));
    TROleBufferDelete(&buffer);
    return ok;
}

namespace {

// Moves past anything before the OLE-storage record: zero words are skipped, records of
// another length are skipped whole, and the first good header of type 0x0500 ends the search.
bool SeekOleRecord(TRFILEARG file) {
    // Each round uses up one zero word or one record, and the guard limits how many are tried.
    for (int guard = 0; guard < 65536; ++guard) {
        uint16_t length = 0, type = 0, version = 0, check = 0;
        if (!FileReadU16(file, &length)) return false;
        if (length == 0) continue;
        if (length != 6) {
            // Moves forward from just behind the length word: a length of 10 skips the 10 bytes
            // that follow.
            if (TRFileSeek(file, length, 1) < 0) return false;
            continue;
        }
        if (!FileReadU16(file, &type) || !FileReadU16(file, &version) || !FileReadU16(file, &check)) return false;
        // A 6-byte header of another type or with a wrong check word is passed over, and the
        // search goes on right behind it.
        if (check == kRecordCheck && type == kRecordOleStorage) return true;
    }
    return false;
}

}  // namespace

bool ReadOleRecord(TRFILEARG file, TRForm* form) {
    if (!SeekOleRecord(file)) {
        // Reported here because the loading code is not reached; IDSGNLoadOleData reports its own
        // failures.
        LoadFailed();
        return false;
    }
    TROleBuffer buffer;
    TROleBufferInit(&buffer, file);
    bool ok = SUCCEEDED(TROleBufferOpen(&buffer, 0)) && IDSGNLoadOleData(TROleBufferLockBytes(&buffer), form) == 0;
    TROleBufferDelete(&buffer);
    return ok;
}
