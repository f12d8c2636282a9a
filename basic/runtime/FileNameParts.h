// File names taken apart and put together again: drive, directory, name and
// extension, with the limits the engine's path buffers have.
#pragma once
#include <cstdint>
#include <string>

constexpr size_t kNameDirectoryMax = 256;
constexpr size_t kNameNameMax = 255;
constexpr size_t kNameExtensionMax = 250;

// Flags of SplitFileName; they add up, 0 is a good file name.
enum FileNameFlags : uint16_t { kNameBadExtension = 1, kNameBadName = 2, kNameBadDirectory = 4, kNameBadDrive = 8 };

struct FileNameParts {
    char drive = 0;             // upper case, 0 when none
    std::string directory;      // keeps its final separator
    std::string name;
    std::string extension;      // without the dot
};

uint16_t SplitFileName(const char* text, FileNameParts* out);
std::string JoinFileName(const FileNameParts& parts);
// The full path of a name (GetFullPathName): 0, or 53 when it fails or needs more than
// outSize bytes with its NUL.
int16_t GetFullFileName(const char* name, char* out, uint16_t outSize);
// True when the name is an existing file that is neither hidden, system nor a directory.
bool IsNormalFile(const std::string& name);
