// The file layer as control modules and hosts reach it by export. Controls that save a
// property themselves get the engine file handle (fid) in the save and load messages and
// move their bytes through the TR*FormFile calls; hosts holding an engine file use the
// plain read, write and string calls.
#include "FileLayer.h"

extern "C" {

// 0 when exactly `count` bytes moved, else 1 (a short read is a failure too).
int TRReadFormFile(UINT fid, void* buffer, int count) {
    TRFile* file = TRFilePointerFromHandle(fid);
    return file && buffer && TRFileRead(file, buffer, count) == count ? 0 : 1;
}

int TRWriteFormFile(UINT fid, const void* buffer, int count) {
    TRFile* file = TRFilePointerFromHandle(fid);
    return file && buffer && TRFileWrite(file, buffer, count) == count ? 0 : 1;
}

int TRSeekFormFile(UINT fid, int offset) {
    TRFile* file = TRFilePointerFromHandle(fid);
    return file ? TRFileSeek(file, offset, FILE_BEGIN) : -1;
}

int TRRelSeekFormFile(UINT fid, int offset) {
    TRFile* file = TRFilePointerFromHandle(fid);
    return file ? TRFileSeek(file, offset, FILE_CURRENT) : -1;
}

int TRRead(TRFILEARG file, void* buffer, int count, int* moved) {
    *moved = TRFileRead(file, buffer, count);
    return 0;
}

int TRWrite(TRFILEARG file, const void* buffer, int count, int* moved) {
    *moved = TRFileWrite(file, buffer, count);
    return 0;
}

// The buffer's capacity bounds what a stored count may ask for; a longer string is refused.
int TRReadString(TRFILEARG file, char* buffer, UINT capacity, int* result) {
    *result = TRFileReadString(file, buffer, capacity);
    return 0;
}

int TRWriteString(TRFILEARG file, const char* text, int* result) {
    *result = TRFileWriteString(file, text);
    return 0;
}

}  // extern "C"
