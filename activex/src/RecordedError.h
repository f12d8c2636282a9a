// The environment's errors of the calling thread (its error list), as the control's load
// sorts them: it tries several readings of its saved state and shows the failure of the
// one that applied, not whichever failed last.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

class ProjectCache;

namespace kvole {

struct RecordedError {
    bool present = false;
    int16_t code = 0;
    std::string message;
    std::string source;
};

// The list's first error; the list is emptied.
RecordedError TakeFirstError(ProjectCache* environment);
// Adds the error to the list (nothing when it is not present).
void AddError(ProjectCache* environment, const RecordedError& error);
// Puts the error into the list as its only entry.
void PutError(ProjectCache* environment, const RecordedError& error);
// A text of this library's string table with up to two texts put in.
std::string OwnText(UINT textId, const char* first = "", const char* second = "");
// An error of this library, with one of its own texts.
RecordedError OwnError(std::string text, int16_t code = 0);

}
