/*
 * Saves a variant of a sample project in which one piece of the Main form's script is replaced and
 * the form no longer counts as matching its stored module. The project is opened through the
 * cache, patched in the form's stream, and saved under a second path. Problems travel back as
 * text, where an empty string means success, and the first one skips the remaining changes and the
 * save.
 */
#include "UncompiledSample.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/Stream.h"

namespace viewertest {
namespace {

constexpr uint32_t kCompiledMatches = 0x10000;   // the stored module was made from this source

// Replaces from by to in the Main form's stream; answers what went wrong, empty on success.
std::string BreakMain(Project* project, const std::string& from, const std::string& to) {
    KvComponent* found = nullptr;
    if (project->FindByPath("Main", &found, 1) != 0 || !found) return "the sample has no Main form";
    auto* description = static_cast<CompDesc*>(found);
    Stream* stream = nullptr;
    std::string problem;
    if (description->GetStream(&stream) != 0 || !stream) problem = "Main has no stream";
    uint32_t length = 0, position = 0, moved = 0;
    std::string bytes;
    if (problem.empty()) {
        stream->GetLength(&length);
        bytes.assign(length, '\0');
        stream->SeekRead(0, 0, &position);
        if (length && (stream->Read(bytes.data(), length, &moved) != 0 || moved != length))
            problem = "Main's stream cannot be read";
    }
    // Only the first occurrence is replaced.
    const size_t at = problem.empty() ? bytes.find(from) : std::string::npos;
    if (problem.empty() && at == std::string::npos) problem = "Main's script has no " + from;
    if (problem.empty()) {
        // The write below reuses the old length, so to must be exactly as long as from.
        bytes.replace(at, from.size(), to);
        stream->SeekWrite(0, 0, &position);
        if (stream->Write(bytes.data(), length, &moved) != 0) problem = "Main's stream cannot be written";
    }
    if (problem.empty()) {
        // Left set, this flag would still claim that the stored module was made from the changed
        // source.
        description->SetFlag(kCompiledMatches, 0);
        description->SetFlag(FlagModified, 1);
    }
    if (stream) stream->Release();
    description->Release();
    return problem;
}

}  // namespace

std::string SaveUncompiledSample(ProjectCache* cache, const std::string& sample, const std::string& broken,
                                 const std::string& from, const std::string& to) {
    KvComponent* opened = nullptr;
    if (cache->OpenProject(sample.c_str(), &opened) != 0 || !opened) return "cannot open " + sample;
    auto* project = static_cast<Project*>(opened);
    std::string problem = BreakMain(project, from, to);
    if (problem.empty() && cache->SaveProject(broken.c_str(), project) != 0) problem = "cannot save " + broken;
    // This runs after a failure too, and before the Release, while the pointer is still held.
    cache->RemoveProject(project);
    project->Release();
    return problem;
}

}  // namespace viewertest
