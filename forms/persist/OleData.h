// The OLE data of OLE container controls: their storages gathered in one compound file
// in memory, which a flat form file carries as its OLE-storage record in chunks.
#pragma once
#include <objidl.h>
#include "FormRecords.h"

// One transfer of OLE data between a form file and memory.
struct TROleBuffer {
    ILockBytes* lockBytes;
    HGLOBAL memory;
    TRFILEARG file;
    SIZE_T capacity, length;
    int position, startPosition;
    UINT mode;  // 1 write, 0 read
};

enum : UINT { kOleSaveMessage = 0x1204, kOleKeepStorage = 0x1205, kOleLoadMessage = 0x1206, kOleStorageMessage = 0x1208,
              kOleMonikerMessage = 0x1213 };

extern "C" {
KV_API void TROleBufferInit(TROleBuffer* buffer, TRFILEARG file);
// Mode 1 starts an empty compound file for writing; mode 0 reads the chunks at the
// file's position into memory.
KV_API HRESULT TROleBufferOpen(TROleBuffer* buffer, UINT mode);
KV_API ILockBytes* TROleBufferLockBytes(TROleBuffer* buffer);
// Writes the compound file as chunks and the closing zero (mode 1).
KV_API HRESULT TROleBufferFlush(TROleBuffer* buffer);
KV_API void TROleBufferDelete(TROleBuffer* buffer);
KV_API int IDSGNSaveOleData(ILockBytes* lockBytes, void* form);
KV_API int IDSGNLoadOleData(ILockBytes* lockBytes, void* form);
}

// The OLE-storage record of a flat file and its data, written after the five zero words.
bool WriteOleRecord(TRFILEARG file, TRForm* form);
// Finds the OLE-storage record from the file's position and loads the data into the
// form's OLE container controls.
bool ReadOleRecord(TRFILEARG file, TRForm* form);
// The storage of an OLE container control (0x1204 then 0x1208), or null when it has none.
IStorage* ControlStorage(IObject* object);
