// The bodies of the messages, as the reading side takes them apart. A missing tag, a
// refused string or a failing load ends the read; what was read stays.
#include <cstdlib>
#include "MarshallerImpl.h"

namespace marshal {
namespace {
constexpr uint32_t ModeRequest = 1;
constexpr uint32_t ModeReply = 2;
// The status of a connection or description reply that described nothing.
constexpr int16_t NotDescribed = 1;
}

// A reply names the member its request called; a client refuses any other, so a reply
// never turns the call into a call of another member.
KvStatus MarshallerImpl::ReadPlainHeader(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    int16_t member = 0;
    if (ExpectTag(stream, TagId) != KvOk || ReadId(&id, stream) != KvOk || stream->ReadShort(&member) != KvOk)
        return KvFail;
    if (!serverMode_) {
        int16_t called = 0;
        if (inv->GetMember(&called) != KvOk || called != member) return KvFail;
    }
    if (inv->SetComponentId(id) != KvOk) return KvFail;
    return inv->SetMember(member);
}

KvStatus MarshallerImpl::InsertReadText(InvokeCmp* inv, int16_t index, Stream* stream) {
    char* text = nullptr;
    if (ExpectTag(stream, TagString) != KvOk || ReadString(&text, nullptr, stream) != KvOk) return KvFail;
    KvStatus status = inv->InsertArgument(index, text, KvTypeString);
    free(text);
    return status == KvOk ? KvOk : KvFail;
}

// The reply's image goes into the object the caller put at that position; a position
// the caller left empty is an error, not a new object.
KvStatus MarshallerImpl::LoadExistingArgument(InvokeCmp* inv, int16_t index, const char* className, Stream* stream) {
    void* existing = nullptr;
    if (ExpectTag(stream, TagComponent) != KvOk || ArgumentAt(inv, index, &existing) != KvOk) return KvFail;
    return LoadArgument(inv, index, className, stream);
}

KvStatus MarshallerImpl::ReadGetProperty(InvokeCmp* inv, Stream* stream) {
    if (ReadPlainHeader(inv, stream) != KvOk) return KvFail;
    return ReadValue(stream, inv);
}

KvStatus MarshallerImpl::ReadSetProperty(InvokeCmp* inv, Stream* stream) {
    if (ReadPlainHeader(inv, stream) != KvOk) return KvFail;
    return ReadParameterList(1, stream, inv);
}

KvStatus MarshallerImpl::ReadTargetHeader(InvokeCmp* inv, Stream* stream) {
    if (ReadPlainHeader(inv, stream) != KvOk) return KvFail;
    if (serverMode_) return inv->NewResultObject("Variant") == KvOk ? KvOk : KvFail;
    void* result = nullptr;
    int16_t resultType = 0;
    if (ExpectTag(stream, TagComponent) != KvOk || inv->GetResultType(&resultType) != KvOk ||
        resultType != ComponentParameter || inv->GetResultObject(&result) != KvOk || !result)
        return KvFail;
    return LoadResult(static_cast<KvComponent*>(result), stream);
}

KvStatus MarshallerImpl::ReadTargetWithDescription(InvokeCmp* inv, Stream* stream) {
    if (ReadPlainHeader(inv, stream) != KvOk) return KvFail;
    if (!serverMode_) return LoadExistingArgument(inv, 0, "CompDesc", stream);
    if (ExpectTag(stream, TagComponent) != KvOk) return KvFail;
    return LoadArgument(inv, 0, "CompDesc", stream);
}

KvStatus MarshallerImpl::ReadMethodCall(InvokeCmp* inv, Stream* stream) {
    int16_t count = 0;
    if (ReadPlainHeader(inv, stream) != KvOk || stream->ReadShort(&count) != KvOk) return KvFail;
    if (ReadParameterList(count, stream, inv) != KvOk) return KvFail;
    return ReadValue(stream, inv);
}

KvStatus MarshallerImpl::ReadCreate(InvokeCmp* inv, Stream* stream) {
    int16_t tag = 0;
    if (stream->ReadShort(&tag) != KvOk) return KvFail;
    if (tag == TagStatus) return ReadCreateReply(inv, stream);
    // The request form inserts arguments: a client's list holds the caller's own objects.
    return tag == TagString && serverMode_ ? ReadCreateByNames(inv, stream) : KvFail;
}

// After the first tag 13: two texts, the link flag word (kept twice, as the value
// itself), and the link's description when the word is 1.
KvStatus MarshallerImpl::ReadCreateByNames(InvokeCmp* inv, Stream* stream) {
    char* text = nullptr;
    if (ReadString(&text, nullptr, stream) != KvOk) return KvFail;
    KvStatus status = inv->InsertArgument(0, text, KvTypeString);
    free(text);
    uint32_t withLink = 0;
    KvPtrList* args = nullptr;
    if (status != KvOk || InsertReadText(inv, 1, stream) != KvOk) return KvFail;
    if (ExpectTag(stream, TagId) != KvOk || stream->ReadULong(&withLink) != KvOk) return KvFail;
    if (inv->GetArgumentList(&args) != KvOk || !args || args->GetCount() != 2) return KvFail;
    void* word = reinterpret_cast<void*>(static_cast<uintptr_t>(withLink));
    args->Add(word, 2);
    if (withLink != 1) return KvOk;
    if (ExpectTag(stream, TagComponent) != KvOk) return KvFail;
    return LoadArgument(inv, 4, "CompDesc", stream);
}

KvStatus MarshallerImpl::ReadCreateReply(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    if (ReadStatus(inv, stream) != KvOk) return KvFail;
    if (ExpectTag(stream, TagId) != KvOk || ReadId(&id, stream) != KvOk || inv->SetComponentId(id) != KvOk)
        return KvFail;
    return LoadExistingArgument(inv, 3, "CompDesc", stream);
}

KvStatus MarshallerImpl::ReadDelete(InvokeCmp* inv, Stream* stream) {
    int16_t tag = 0;
    if (stream->ReadShort(&tag) != KvOk) return KvFail;
    if (tag == TagStatus) return ReadStatus(inv, stream);
    return tag == TagId ? ReadComponentId(inv, stream) : KvFail;
}

KvStatus MarshallerImpl::ReadComponentId(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    if (ReadId(&id, stream) != KvOk) return KvFail;
    return inv->SetComponentId(id);
}

KvStatus MarshallerImpl::ReadStatus(InvokeCmp* inv, Stream* stream) {
    int16_t status = 0;
    if (stream->ReadShort(&status) != KvOk) return KvFail;
    return inv->SetStatus(status);
}

// A reply that carries no description leaves the caller's one empty: the invocation is
// marked failed, so the caller does not take the empty description for the server's.
KvStatus MarshallerImpl::MarkNotDescribed(InvokeCmp* inv) {
    return serverMode_ ? KvOk : inv->SetStatus(NotDescribed);
}

KvStatus MarshallerImpl::ReadConnectInfo(InvokeCmp* inv, Stream* stream) {
    uint32_t mode = 0;
    if (ExpectTag(stream, TagId) != KvOk || stream->ReadULong(&mode) != KvOk) return KvFail;
    if (mode == ModeRequest && !serverMode_) return KvFail;   // a request's texts never go into a caller's list
    if (mode == ModeRequest)
        return InsertReadText(inv, 0, stream) == KvOk ? InsertReadText(inv, 1, stream) : KvFail;
    return mode == ModeReply ? LoadExistingArgument(inv, 2, "CompDesc", stream) : MarkNotDescribed(inv);
}

KvStatus MarshallerImpl::ReadDescription(InvokeCmp* inv, Stream* stream) {
    uint32_t mode = 0;
    if (ExpectTag(stream, TagId) != KvOk || stream->ReadULong(&mode) != KvOk) return KvFail;
    if (mode == ModeReply) return LoadExistingArgument(inv, 4, "CompDesc", stream);
    if (mode != ModeRequest) return MarkNotDescribed(inv);
    if (!serverMode_) return KvFail;   // a request's texts never go into a caller's list
    for (int16_t i = 0; i < 4; ++i)
        if (InsertReadText(inv, i, stream) != KvOk) return KvFail;
    return KvOk;
}
}
