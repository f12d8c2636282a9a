// Files a script loads by name: a cursor for the MousePointer and DragIcon kind of
// properties, and a picture.
#include "Cursors.h"
#include "Engine.h"
#include "Pictures.h"

extern "C" {

// Only cursor and icon files are opened; any other name is refused without touching the file.
void* TRLoadCursor(void* context, const char* fileName) {
    if (!context || !fileName || !fileName[0]) return nullptr;
    char extension[5];
    IOBJGetFileExtension(fileName, extension);
    if (lstrcmpiA(extension, ".CUR") != 0 && lstrcmpiA(extension, ".ICO") != 0) return nullptr;
    return IOBJLoadCursorFile(fileName);
}

HPIC TRLoadPicture(void* context, const char* fileName) {
    return context ? IOBJPICTURELoadPicture(fileName) : 0;
}

}  // extern "C"
