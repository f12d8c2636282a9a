// ComponentPath: a path expression naming a component description, parsed into tokens
// and resolved against the environment (the project cache) for one lookup.
//   [{file path}][project|]component{step}   step: .child !child -relation :method.parameter
// Tokens keep their leading punctuation; a name runs to the next delimiter.
#pragma once
#include "kv/KvComponent.h"

class ProjectCache;
class Project;

namespace core {
class ComponentPath {
public:
    ComponentPath(ProjectCache* environment, const char* text);
    ~ComponentPath();
    ComponentPath(const ComponentPath&) = delete;
    ComponentPath& operator=(const ComponentPath&) = delete;

    // True when a delimiter follows the text's first character.
    static bool IsCompound(const char* text);
    bool IsCompound() const { return IsCompound(text_); }

    // The description the path names, with one reference, or null. Flag 1 loads
    // descriptions from their project's storage when they are not loaded yet.
    KvComponent* Resolve(int16_t flags);

private:
    struct Walk;
    KvStatus Tokenize();
    void AddToken(int16_t start, int16_t end);
    int16_t NextDelimiter(int16_t from) const;
    const char* Token(int16_t i) const { return static_cast<const char*>(tokens_.GetAt(i)); }

    KvStatus StepFirstName(Walk& walk, const char* token, int16_t flags);
    KvStatus StepProjectPart(Walk& walk, const char* name);
    KvStatus StepComponent(Walk& walk, const char* name, int16_t flags);
    KvStatus StepMember(Walk& walk, char delimiter, const char* name);
    KvStatus StepParameter(Walk& walk, const char* method, const char* next);

    KvString text_;
    KvPtrList tokens_{10};
    ProjectCache* environment_;   // no reference
    int16_t scanStart_ = 0;
    int16_t scanEnd_ = 0;
};
}
