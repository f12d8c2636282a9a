// The engine's one file layer: Win32 files, host files and OLE streams behind one read,
// write and seek interface, with the counted strings and the header of form files.
#pragma once
#include <objidl.h>
#include "kv.h"

// One open engine file. Handles are native (pointer-sized); the fid is the slot in the
// process-wide file table through which control modules name the file.
struct TRFile {
    HANDLE osHandle;             // Win32 file, or null for a host file
    LPARAM hostHandle;           // the host's answer to create/open, or 0
    TRHOSTCALLBACK hostCallback; // the instance's callback when the file was opened
    UINT instance;
    UINT fid;
    IStream* stream;             // a stream of a compound file named by a fid, or null
};

// A file argument is either a TRFile registered in the table or an IStream.
typedef void* TRFILEARG;

// Results below this are error codes, never records.
inline bool TRFileFailed(const void* result) { return reinterpret_cast<UINT_PTR>(result) < 65536; }

extern "C" {
KV_API TRFile* TRFileCreate(UINT instance, UINT formHandle, const char* name);
KV_API TRFile* TRFileOpen(UINT instance, UINT formHandle, const char* name);
KV_API int TRFileClose(TRFile* file);
KV_API int TRFileRead(TRFILEARG file, void* buffer, int count);
KV_API int TRFileWrite(TRFILEARG file, const void* buffer, int count);
KV_API int TRFileSeek(TRFILEARG file, int offset, int origin);
KV_API int TRFileWriteString(TRFILEARG file, const char* text);
// Reads a counted string into a buffer of `capacity` bytes; -1 when the stored count is
// 0, does not fit, the bytes are short or the text is not terminated where its count says.
KV_API int TRFileReadString(TRFILEARG file, char* buffer, UINT capacity);
KV_API int TRFileReadStringPtr(TRFILEARG file, char** block);
KV_API UINT TRFileHandleFromPointer(TRFile* file);
KV_API TRFile* TRFilePointerFromHandle(UINT fid);
KV_API int TRFileWriteFileHeader(TRFILEARG file);
KV_API int TRFileReadAndCheckFileHeader(TRFILEARG file);
// The layer for hosts: the result of the layer's call lands in the last argument; 0.
KV_API int TRRead(TRFILEARG file, void* buffer, int count, int* moved);
KV_API int TRWrite(TRFILEARG file, const void* buffer, int count, int* moved);
KV_API int TRReadString(TRFILEARG file, char* buffer, UINT capacity, int* result);
KV_API int TRWriteString(TRFILEARG file, const char* text, int* result);
}

// A file the host keeps, named by its handle, registered for the time of one call;
// unwrapping leaves the host's file open. Null when the instance has no host callback.
TRFile* TRFileWrapHost(UINT instance, LPARAM hostHandle);
void TRFileUnwrap(TRFile* file);
// A stream of a compound file registered for the time of one call, so that a control
// can name it by fid; unwrapping leaves the stream open. Null when every fid is taken.
TRFile* TRFileWrapStream(IStream* stream);
// The storage a file argument is, with a reference the caller releases; null for files,
// host files and streams.
IStorage* StorageOf(void* argument);

// Little-endian numbers through the layer; each read answers false on a short read.
bool FileWriteU8(TRFILEARG file, uint8_t value);
bool FileWriteU16(TRFILEARG file, uint16_t value);
bool FileWriteU32(TRFILEARG file, uint32_t value);
bool FileReadU8(TRFILEARG file, uint8_t* value);
bool FileReadU16(TRFILEARG file, uint16_t* value);
bool FileReadU32(TRFILEARG file, uint32_t* value);
bool FileWriteBytes(TRFILEARG file, const void* bytes, int count);
// A rectangle as four i32: left, top, right, bottom.
bool FileWriteRect(TRFILEARG file, const RECT& r);
bool FileReadRect(TRFILEARG file, RECT* r);
bool FileReadBytes(TRFILEARG file, void* bytes, int count);
