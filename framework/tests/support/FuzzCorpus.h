// Replays the inputs kept for a native fuzz target (its seeds, and every input that once
// failed) through the target's function under Wine: each must run through, as it does
// under the sanitizers. Needs ELVANE_FUZZ_CORPUS, which elvane_fuzz_corpus_cases sets.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs every file of fuzz/corpus/<target> through run; answers how many there were.
template <class Run> int ReplayFuzzCorpus(const char* target, Run run) {
    const std::string folder = std::string(ELVANE_FUZZ_CORPUS) + "/" + target + "/";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::ifstream in(folder + found.cFileName, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Named first: a failing input aborts the process.
        std::printf("%s: %s\n", target, found.cFileName);
        std::fflush(stdout);
        run(bytes.data(), bytes.size());
        ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}
