// A temporary folder of its own for each test process, removed with everything in it.
#pragma once
#include <windows.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Owns the folder from constructor to destructor. Pass it by reference, as the destructor of a
// copy would delete the folder under the original. Two objects with the same tag in one process
// share a path, and the second empties it.
struct TempFolder {
    std::string path;   // ends in a backslash
    explicit TempFolder(const std::string& tag) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + "kvvb_" + tag + "_" + std::to_string(GetCurrentProcessId()) + "\\";
        // Process ids are reused, so an earlier run may have left a folder of the same name.
        Remove(path);
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempFolder() { Remove(path); }
    std::string operator/(const std::string& name) const { return path + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string Read(const std::string& name) const { return ReadFile(path + name); }
    // A missing file reads as an empty string; Exists tells the two apart.
    static std::string ReadFile(const std::string& full) {
        std::ifstream in(full, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return GetFileAttributesA((path + name).c_str()) != INVALID_FILE_ATTRIBUTES; }
    // The folder must end in a backslash, otherwise the pattern would match its siblings. A folder
    // that does not exist is left without complaint.
    static void Remove(const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = found.cFileName;
                // Following ".." would delete the parent folder. The continue still goes through
                // FindNextFileA.
                if (name == "." || name == "..") continue;
                std::string full = folder + name;
                // DeleteFileA refuses read-only files.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Remove(full + "\\");
                else DeleteFileA(full.c_str());
            } while (FindNextFileA(search, &found));
            // An open search handle can keep the folder from being removed.
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }
};
