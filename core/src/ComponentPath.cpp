// Tokenizing and resolving component paths.
#include "ComponentPath.h"
#include <cstring>
#include "kv/CompDesc.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace core {
namespace {
// Turns a textual path into a component. Tokenize cuts the text into tokens that keep their
// leading delimiter, and Resolve picks a step for each by that first character. The steps share a
// Walk, which holds the project and component reached so far: project steps fill in the project,
// "|" trades it for a component, and the other delimiters move on from that component. A failing
// step ends the loop, and the Walk then releases what it still holds.
const char* const Delimiters = "|.-!:";
// OpenProject's status for a project that was open before; StepProjectPart accepts it as success.
constexpr KvStatus AlreadyOpen = 0x5001;
}

// What the walk over the tokens has reached so far; holds one reference of each.
struct ComponentPath::Walk {
    KvComponent* current = nullptr;
    Project* project = nullptr;
    bool openedHere = false;   // the path opened the project's file itself

    // Covers every early exit of Resolve; a null field means there is nothing to release.
    ~Walk() {
        if (current) current->Release();
        if (project) project->Release();
    }
    // Takes over the caller's reference on `next` and drops the old one, so no AddRef is needed.
    // Null clears the position.
    void Reach(KvComponent* next) {
        if (current) current->Release();
        current = next;
    }
    // Takes over the reference as Reach does, and `next` must be a Project or null.
    void Enter(KvComponent* next, bool opened) {
        if (project) project->Release();
        project = static_cast<Project*>(next);
        openedHere = opened;
    }
    CompDesc* Current() const { return static_cast<CompDesc*>(current); }
};

ComponentPath::ComponentPath(ProjectCache* environment, const char* text) : text_(text), environment_(environment) {}

ComponentPath::~ComponentPath() {
    for (int16_t i = 0; i < tokens_.GetCount(); ++i) delete[] static_cast<char*>(tokens_.GetAt(i));
}

bool ComponentPath::IsCompound(const char* text) {
    // The search starts at the second character, so a leading delimiter does not count: "a.b" is
    // compound, ".a" is not. The check on text[0] keeps text + 1 inside the string.
    return text && text[0] && std::strpbrk(text + 1, Delimiters) != nullptr;
}

int16_t ComponentPath::NextDelimiter(int16_t from) const {
    // Returns the text's length when no delimiter follows, which makes the last token run to the
    // end.
    const char* found = from < text_.GetLength() ? std::strpbrk(text_.GetBuffer() + from, Delimiters) : nullptr;
    return found ? static_cast<int16_t>(found - text_.GetBuffer()) : text_.GetLength();
}

void ComponentPath::AddToken(int16_t start, int16_t end) {
    // Copies the characters from start up to but not including end, plus a terminator. The list
    // stores bare pointers, which the destructor frees with delete[].
    auto* token = new char[end - start + 1];
    memcpy(token, text_.GetBuffer() + start, end - start);
    token[end - start] = '\0';
    tokens_.Add(token);
}

// "{file" up to the first "}", then everything up to the first "|", then one token
// per delimiter.
KvStatus ComponentPath::Tokenize() {
    // Tokens already made are reused, so resolving the same path again does not append them twice.
    if (tokens_.GetCount() > 0) return KvOk;
    const char* text = text_.GetBuffer();
    const int16_t length = text_.GetLength();
    scanStart_ = 0;
    if (text[0] == '{') {
        // "{f}p|a.b:m.q" gives "{f", "}p", "|a", ".b", ":m" and ".q".
        const char* close = strchr(text, '}');
        if (!close) return KvFail;
        scanEnd_ = static_cast<int16_t>(close - text);
        AddToken(scanStart_, scanEnd_);
        scanStart_ = scanEnd_;
    }
    // Everything before the bar stays one token, so a project name may contain other delimiters:
    // "my.prj|x" gives "my.prj" and "|x".
    if (const char* bar = strchr(text, '|')) {
        scanEnd_ = static_cast<int16_t>(bar - text);
        if (scanEnd_ < scanStart_) return KvFail;   // a "|" inside the file part
        AddToken(scanStart_, scanEnd_);
        scanStart_ = scanEnd_;
    }
    while (scanStart_ < length) {
        // Searching from the next character skips the token's own delimiter; otherwise the token
        // would be empty and the loop would not advance.
        scanEnd_ = NextDelimiter(static_cast<int16_t>(scanStart_ + 1));
        AddToken(scanStart_, scanEnd_);
        scanStart_ = scanEnd_;
    }
    return KvOk;
}

KvComponent* ComponentPath::Resolve(int16_t flags) {
    if (!environment_ || Tokenize() != KvOk) return nullptr;
    Walk walk;
    KvStatus status = KvOk;
    for (int16_t i = 0; status == KvOk && i < tokens_.GetCount(); ++i) {
        const char* token = Token(i);
        switch (token[0]) {
        case '{': break;   // the "}" token reads the file part
        case '}': status = StepProjectPart(walk, token + 1); break;
        case '|': status = StepComponent(walk, token + 1, flags); break;
        case '.': case '!': case '-': status = StepMember(walk, token[0], token + 1); break;
        // This step uses two tokens, as in ":m" and ".q". The extra increment keeps ".q" from
        // being looked up again as a child component.
        case ':': status = StepParameter(walk, token + 1, Token(static_cast<int16_t>(i + 1))); ++i; break;
        default: if (i == 0) status = StepFirstName(walk, token, flags); break;
        }
    }
    // A path that stops at a project has no current component and gives null.
    if (status != KvOk || !walk.current) return nullptr;
    KvComponent* result = walk.current;
    // Cleared so that the Walk's destructor does not release the reference now passed to the
    // caller.
    walk.current = nullptr;
    return result;
}

// A first name is an open project, or else a component found by the environment.
KvStatus ComponentPath::StepFirstName(Walk& walk, const char* token, int16_t flags) {
    KvComponent* project = nullptr;
    // Open projects are tried first, so a project's name wins over a component of the same name.
    if (environment_->GetProjectByName(token, &project) == KvOk && project) {
        walk.Enter(project, false);
        return KvOk;
    }
    KvComponent* found = nullptr;
    KvStatus status = environment_->FindByPath(token, &found, flags);
    // Stored even when the status is a failure, so the Walk releases whatever was found.
    walk.Reach(found);
    return found ? status : KvFail;
}

// The project part names an open project; otherwise the file part is opened.
KvStatus ComponentPath::StepProjectPart(Walk& walk, const char* name) {
    KvComponent* project = nullptr;
    if (environment_->GetProjectByName(name, &project) == KvOk && project) {
        walk.Enter(project, false);
        return KvOk;
    }
    // The file part is the first token, and its "{" is skipped when opening.
    const char* file = Token(0);
    if (!file || file[0] != '{') return KvFail;
    KvStatus status = environment_->OpenProject(file + 1, &project);
    if ((status != KvOk && status != AlreadyOpen) || !project) return status != KvOk ? status : KvFail;
    // Marked as opened here for KvOk alone; a project that was already open must not be closed by
    // StepComponent.
    walk.Enter(project, status == KvOk);
    return KvOk;
}

// A project this path opened is closed again when it does not hold the component.
KvStatus ComponentPath::StepComponent(Walk& walk, const char* name, int16_t flags) {
    if (!walk.project) return KvFail;
    KvComponent* found = nullptr;
    KvStatus status = walk.project->FindByPath(name, &found, flags);
    // Has to run before Enter below, which drops the project reference and clears openedHere.
    if ((status != KvOk || !found) && walk.openedHere) environment_->RemoveProject(walk.project);
    walk.Enter(nullptr, false);
    walk.Reach(found);
    return found ? status : KvFail;
}

KvStatus ComponentPath::StepMember(Walk& walk, char delimiter, const char* name) {
    if (!walk.current) return KvFail;
    KvComponent* found = nullptr;
    // "-" looks among the relations, "." and "!" among the components. The lookup comes before
    // Reach, which releases the component being searched.
    KvStatus status = delimiter == '-' ? walk.Current()->GetRelationByName(name, &found, 0)
                                       : walk.Current()->GetComponentByName(name, &found, 0);
    walk.Reach(found);
    return found ? status : KvFail;
}

// ":method" must be followed by ".parameter"; the parameter's type must hold a component.
KvStatus ComponentPath::StepParameter(Walk& walk, const char* method, const char* next) {
    if (!walk.current || !next || next[0] != '.') return KvFail;
    KvComponent* foundMethod = nullptr;
    if (walk.Current()->GetMethodByName(method, &foundMethod, 0) != KvOk || !foundMethod) return KvFail;
    KvComponent* foundParameter = nullptr;
    // The leading "." is skipped. The method is released straight after, as the parameter found
    // has its own reference.
    static_cast<Method*>(foundMethod)->GetParameterByName(next + 1, &foundParameter);
    foundMethod->Release();
    if (!foundParameter) return KvFail;
    const TypeDesc* type = nullptr;
    static_cast<Parameter*>(foundParameter)->GetType(&type);
    // type->value is read as a component pointer for this kind alone; with other kinds the step
    // fails.
    KvComponent* held = type && type->kind == KvKindLocalComponent ? reinterpret_cast<KvComponent*>(type->value) : nullptr;
    // The type is reached through the parameter, so the held component gets its own reference
    // before the parameter is released.
    if (held) held->AddRef();
    foundParameter->Release();
    walk.Reach(held);
    return held ? KvOk : KvFail;
}
}
