// File specifications taken apart and put together again: drive, directory, name and
// extension, with the limits the engine's path buffers have.
#pragma once
#include <cstdint>
#include <string>

constexpr size_t kSpecDirectoryMax = 256;
constexpr size_t kSpecNameMax = 255;
constexpr size_t kSpecExtensionMax = 250;

// Flags of SplitFileSpec; they add up, 0 is a good specification.
enum FileSpecFlags : uint16_t { kSpecBadExtension = 1, kSpecBadName = 2, kSpecBadDirectory = 4, kSpecBadDrive = 8 };

struct FileSpec {
    char drive = 0;             // upper case, 0 when none
    std::string directory;      // keeps its final separator
    std::string name;
    std::string extension;      // without the dot
};

uint16_t SplitFileSpec(const char* spec, FileSpec* out);
std::string MakeFileSpec(const FileSpec& spec);
// The full path of a name (GetFullPathName): 0, or 53 when it fails or needs more than
// outSize bytes with its NUL.
int16_t GetFullFileName(const char* name, char* out, uint16_t outSize);
// True when the name is an existing file that is neither hidden, system nor a directory.
bool IsNormalFile(const std::string& name);
