// KVMARSH: the Marshaller's construction, its two entry operations, the failure
// notices to the server engine, and the library's factory.
#include <cstdlib>
#include <new>
#include "MarshallerImpl.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/ServerEngine.h"

namespace marshal {
namespace {
constexpr int16_t EngineNotice = EventNewRequester;   // -9979
constexpr uint32_t NoticeLogBit = 0x20;
const char* const DefaultErrorText = "Error occurred but no error string was specified.";

struct KindEntry {
    int32_t kind;
    int16_t tag;
    int32_t notice;
};
// Invocation kind, message tag and failure notice of every kind that has a message.
const KindEntry kinds[] = {
    {0, TagMethod, NoticeMethod},       {1, TagGetProperty, NoticeProperty}, {2, TagSetProperty, NoticeProperty},
    {3, TagCreate, NoticeCreate},       {4, TagDelete, NoticeDelete},        {5, TagConnectInfo, NoticeConnection},
    {9, TagDescription, NoticeConnection},
};

const KindEntry* EntryOfKind(int32_t kind) {
    for (const KindEntry& entry : kinds)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// A client reads only the reply to the kind of request it sent: another kind's body
// would load into arguments the caller laid out for a different message.
bool Answers(InvokeCmp* inv, int32_t kind) {
    int32_t sent = -1;
    return inv->GetKind(&sent) == KvOk && sent == kind;
}

const KindEntry* EntryOfTag(int16_t tag) {
    for (const KindEntry& entry : kinds)
        if (entry.tag == tag) return &entry;
    return nullptr;
}
}

// The mode is fixed at construction: a process that offers the request queue serves.
MarshallerImpl::MarshallerImpl(KvFactory* factory) {
    SetFactory(factory);
    KvObject* queue = nullptr;
    if (factory->GetService(ServiceRequestQueue, &queue) != KvOk || !queue) return;
    queue->Release();
    serverMode_ = true;
    KvObject* engine = nullptr;
    if (factory->GetService(ServiceEngine, &engine) != KvOk || !engine) return;
    engine_ = static_cast<KvComponent*>(engine);
    Connect(EngineNotice, engine_, EngineNotice);
}

MarshallerImpl::~MarshallerImpl() {
    if (!engine_) return;
    Disconnect(EngineNotice, engine_, EngineNotice);
    engine_->Release();
}

void MarshallerImpl::SendNotice(int32_t number) {
    if (!engine_) return;
    auto* engine = static_cast<ServerEngine*>(engine_);
    int16_t level = 0;
    uint32_t mask = 0;
    if (engine->GetLogLevel(&level) != KvOk || engine->GetLogMask(&mask) != KvOk) return;
    if (level < 1 || !(mask & NoticeLogBit)) return;
    KvPtrList notice(3);
    for (intptr_t item : {intptr_t{1}, intptr_t{NoticeLogBit}, intptr_t{number}})
        notice.Add(reinterpret_cast<void*>(item));
    FireEvent(EngineNotice, &notice);
}

KvStatus MarshallerImpl::WriteBody(int32_t kind, InvokeCmp* inv, Stream* stream, CompDesc* desc) {
    switch (kind) {
    case 0: return WriteMethodCall(inv, stream, desc);
    case 1: return WriteGetProperty(inv, stream, desc);
    case 2: return WriteSetProperty(inv, stream, desc);
    case 3: return WriteCreate(inv, stream);
    case 4: return WriteDelete(inv, stream);
    case 5: return WriteConnectInfo(inv, stream);
    case 9: return WriteDescription(inv, stream);
    default: return KvFail;
    }
}

KvStatus MarshallerImpl::MarshalInvoke(InvokeCmp* inv, Stream* stream, CompDesc* desc) {
    int16_t status = 0;
    if (!inv || !stream || inv->GetStatus(&status) != KvOk) return KvFail;
    ForgetParameterTypes(inv);   // a record of an earlier use of this address
    if (status != 0) {
        void* argument = nullptr;
        char* text = nullptr;
        if (ArgumentAt(inv, 0, &argument) == KvOk) static_cast<KvStringBase*>(argument)->GetText(&text);
        if (WriteTag(stream, TagError) != KvOk) return KvFail;
        return WriteString(text ? text : DefaultErrorText, StringKindPlain, stream);
    }
    int32_t kind = 0;
    const KindEntry* entry = inv->GetKind(&kind) == KvOk ? EntryOfKind(kind) : nullptr;
    if (!entry || WriteTag(stream, entry->tag) != KvOk) return KvFail;
    KvStatus written = WriteBody(kind, inv, stream, desc);
    if (serverMode_) ForgetReadTypes(inv);   // answered
    if (written == KvOk) return KvOk;
    SendNotice(entry->notice);
    return KvFail;
}

KvStatus MarshallerImpl::ReadBody(int16_t tag, InvokeCmp* inv, Stream* stream) {
    switch (tag) {
    case TagCreate: return ReadCreate(inv, stream);
    case TagMethod: return ReadMethodCall(inv, stream);
    case TagDelete: return ReadDelete(inv, stream);
    case TagSetProperty: return ReadSetProperty(inv, stream);
    case TagGetProperty: return ReadGetProperty(inv, stream);
    case TagConnectInfo: return ReadConnectInfo(inv, stream);
    case TagDescription: return ReadDescription(inv, stream);
    default: return KvFail;
    }
}

// The server's error goes to the calling thread's error list with source "Remote";
// the invocation carries it as status -1 even when there is no list to record it in.
KvStatus MarshallerImpl::ReadErrorReply(InvokeCmp* inv, Stream* stream) {
    char* text = nullptr;
    if (ReadString(&text, nullptr, stream) != KvOk) return KvFail;
    KvObject* message = nullptr;
    KvObject* source = nullptr;
    KvObject* errors = nullptr;
    KvFactory* factory = GetFactory();
    if (factory->CreateComponent("String", &message) == KvOk && message &&
        factory->CreateComponent("String", &source) == KvOk && source) {
        static_cast<KvStringBase*>(message)->SetText(text);
        static_cast<KvStringBase*>(source)->SetText("Remote");
        if (factory->GetService(ServiceErrorInfo, &errors) == KvOk && errors) {
            static_cast<ErrorList*>(errors)->AddError(0, static_cast<KvStringBase*>(message),
                                                      static_cast<KvStringBase*>(source));
            errors->Release();
        }
    }
    if (message) message->Release();
    if (source) source->Release();
    free(text);
    return inv->SetStatus(-1);
}

KvStatus MarshallerImpl::UnmarshalInvoke(InvokeCmp* inv, Stream* stream) {
    int16_t tag = 0;
    if (!inv || !stream) return KvFail;
    // A record of an earlier request read at this address; abandoned requests must not
    // pile up, and a server with that many unanswered requests takes no more.
    ForgetReadTypes(inv);
    constexpr size_t MostUnansweredRequests = 4096;
    if (serverMode_ && readTypes_.size() >= MostUnansweredRequests) return KvFail;
    if (stream->ReadShort(&tag) != KvOk) return KvFail;
    KvStatus status = KvFail;
    if (tag == TagError) {
        status = ReadErrorReply(inv, stream);
    } else if (const KindEntry* entry = EntryOfTag(tag)) {
        status = serverMode_ || Answers(inv, entry->kind) ? ReadBody(tag, inv, stream) : KvFail;
        if (status == KvOk) status = inv->SetKind(entry->kind);
        else SendNotice(entry->notice);
    }
    ForgetParameterTypes(inv);
    return status == KvOk ? KvOk : KvFail;
}

namespace {
class MarshallerFactory : public KvFactory {
public:
    MarshallerFactory() : KvFactory("Marshaller") {}
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        return Adopt(new (std::nothrow) MarshallerImpl(this), out);
    }
};

MarshallerFactory factory;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &marshal::factory; }
