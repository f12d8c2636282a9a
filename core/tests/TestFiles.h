// Files for tests that write to disk: fresh paths in the temporary folder, removed
// again at the end, and whole-file reads for comparing bytes.
#pragma once
#include <windows.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TestFiles {
public:
    ~TestFiles() {
        for (const std::string& path : paths_) DeleteFileA(path.c_str());
    }
    // A path in the temporary folder that does not exist yet.
    std::string Fresh(const char* name) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        std::string path = std::string(folder) + "kvtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(paths_.size()) + "-" + name;
        DeleteFileA(path.c_str());
        paths_.push_back(path);
        return path;
    }
    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::vector<std::string> paths_;
};
