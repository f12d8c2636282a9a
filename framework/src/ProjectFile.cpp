/*
 * Finds the file name of a project, given the project itself or a description that leads to it,
 * and answers an empty string when any step fails.
 */
#include "kv/ProjectFile.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectStorage.h"

namespace kv {

std::string ProjectFileOf(KvComponent* project) {
    if (!project) return {};
    CompDesc* root = nullptr;
    KvObject* storage = nullptr;
    std::string file;
    char* name = nullptr;
    if (static_cast<Project*>(project)->GetDescriptionAndStorage(&root, &storage) == KvOk && storage &&
        static_cast<ProjectStorage*>(storage)->GetFileName(&name) == KvOk && name)
        file = name;
    // The name is already copied, and both objects are released even when a later step failed.
    if (root) root->Release();
    if (storage) storage->Release();
    return file;
}

std::string ProjectFileOfDescription(KvComponent* description) {
    KvComponent* project = nullptr;
    if (!description || static_cast<CompDesc*>(description)->GetProjectDesc(&project) != KvOk || !project) return {};
    std::string file = ProjectFileOf(project);
    project->Release();
    return file;
}

}  // namespace kv
