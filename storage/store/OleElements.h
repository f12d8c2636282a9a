// The compound-file elements a .kvp project is made of, reached by their 8-bit names:
// opening and creating storages, and moving a whole stream to or from a StorageStream.
#pragma once
#include <objbase.h>
#include "StorageStream.h"
#include "kv/KvTypes.h"

namespace kvp {
// Element names, as the file has them.
inline constexpr const char* ComponentData = "ComponentData";
inline constexpr const char* ComponentOrdering = "ComponentOrdering";
inline constexpr const char* ContentsStorage = "Contents";
inline constexpr const char* RelationStorage = "Relation";

// Modes for elements inside a file: OLE opens sub-elements only share-exclusive.
inline constexpr DWORD ReadElement = STGM_READ | STGM_SHARE_EXCLUSIVE;
inline constexpr DWORD WriteElement = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// No stream of a project is allowed to claim more than this; a larger size is a damaged file.
inline constexpr ULONGLONG MaxStreamSize = 256u * 1024 * 1024;

// The status of a failing OLE call: its HRESULT's low 16 bits (never 0).
KvStatus StatusOf(HRESULT result);

// The name as OLE takes it: converted with the ANSI code page, at most 255 characters.
HRESULT WideName(const char* name, wchar_t (&out)[256]);

HRESULT OpenStorage(IStorage* parent, const char* name, DWORD mode, IStorage** out);
HRESULT CreateStorage(IStorage* parent, const char* name, IStorage** out);
// Removes an element that may not be there.
HRESULT RemoveElement(IStorage* parent, const char* name);

// The whole stream into the buffer: read position 0, length the bytes read.
HRESULT ReadStream(IStorage* parent, const char* name, StorageStream& buffer);
// The buffer's whole data as the stream of that name, replacing one that exists.
HRESULT WriteStream(IStorage* parent, const char* name, Stream& buffer);
// Reads up to `size` bytes from the stream's current position into the buffer.
HRESULT ReadAll(IStream* stream, ULONGLONG size, StorageStream& buffer);
}
