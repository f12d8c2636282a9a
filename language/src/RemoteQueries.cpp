// A Reference's first link names the server ("Remote" link: address, port), the
// project path and the component there. A query makes a Remote of its own for one
// call, so it never waits behind another script's query on the same Remote.
#include "RemoteQueries.h"
#include <vector>
#include "kv/CompDesc.h"
#include "kv/DescriptionText.h"
#include "kv/InvokeCmp.h"
#include "kv/ProjectCache.h"
#include "kv/Remote.h"

namespace kvlang {
namespace {

// The request's mode word: the server answers the question with a description.
constexpr intptr_t kAskMode = 1;

// The text of a String attribute of the description; empty when there is none.
std::string AttributeText(CompDesc* description, const char* name) {
    const char* text = DescriptionText(description, name);
    return text ? text : "";
}

// The components one query needs, released together.
class Query {
public:
    explicit Query(ProjectCache* cache) : cache_(cache) {}
    ~Query() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) (*it)->Release();
        if (answer_) answer_->Release();
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Adds a String of the text to the parameter list.
    bool AddText(const std::string& text) {
        KvObject* made = Make("String");
        if (!made || static_cast<KvStringBase*>(made)->SetText(text.c_str()) != KvOk) return false;
        params_.Add(made);
        return true;
    }
    // Adds the empty description the server's answer is loaded into.
    bool AddAnswer() {
        KvObject* made = nullptr;
        if (!cache_ || cache_->CreateComponent("CompDesc", &made) != KvOk || !made) return false;
        answer_ = static_cast<CompDesc*>(made);
        params_.Add(answer_);
        return true;
    }
    // Sends the query of the kind about the Reference; true when the server filled the
    // answer.
    bool Ask(int16_t kind, CompDesc* reference) {
        params_.Add(reinterpret_cast<void*>(kAskMode));
        params_.Add(reference);
        auto* remote = static_cast<Remote*>(Make("Remote"));
        return remote && remote->Init(RemoteClientMode) == KvOk && remote->Invoke(0, kind, &params_, nullptr) == KvOk;
    }
    // The answer, with a reference for the caller.
    CompDesc* TakeAnswer() {
        CompDesc* answer = answer_;
        answer_ = nullptr;
        return answer;
    }

private:
    KvObject* Make(const char* className) {
        KvObject* made = nullptr;
        if (!cache_ || cache_->CreateComponent(className, &made) != KvOk || !made) return nullptr;
        made_.push_back(made);
        return made;
    }

    ProjectCache* cache_;
    KvPtrList params_{8};
    std::vector<KvObject*> made_;
    CompDesc* answer_ = nullptr;
};

// The Reference's first link: where the referred component lives. One reference, or null.
CompDesc* ServerLink(CompDesc* reference) {
    KvComponent* link = nullptr;
    if (reference->GetLink(0, &link, 0) != KvOk) return nullptr;
    return static_cast<CompDesc*>(link);
}

// Starts a query with the project path and component name of the Reference's link.
bool AddNames(Query& query, CompDesc* reference) {
    CompDesc* link = ServerLink(reference);
    if (!link) return false;
    bool added = query.AddText(AttributeText(link, "ProjectPath")) && query.AddText(AttributeText(link, "ComponentName"));
    link->Release();
    return added;
}

}  // namespace

CompDesc* AskConnectionOfReference(ProjectCache* cache, CompDesc* reference) {
    Query query(cache);
    if (!AddNames(query, reference) || !query.AddAnswer() || !query.Ask(InvokeConnectionInformation, reference))
        return nullptr;
    CompDesc* connection = query.TakeAnswer();
    if (reference->AddLink(connection) != KvOk) {
        connection->Release();
        return nullptr;
    }
    return connection;
}

CompDesc* AskParameterOfReference(ProjectCache* cache, CompDesc* reference, const std::string& method,
                                  const std::string& parameter) {
    Query query(cache);
    if (!AddNames(query, reference) || !query.AddText(method) || !query.AddText(parameter) || !query.AddAnswer())
        return nullptr;
    query.Ask(InvokeComponentDescription, reference);
    return query.TakeAnswer();
}

}  // namespace kvlang
