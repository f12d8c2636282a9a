// The bodies of the messages, as the writing side lays them out.
#include "MarshallerImpl.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"

namespace marshal {
namespace {
// Casting -1 gives 0xFFFFFFFF, so Save gets every flag bit set; both Save calls in this file pass
// it.
constexpr uint32_t WholeImage = static_cast<uint32_t>(-1);
// These two words travel in the stream, so they must stay equal to the constants of the same names
// on the reading side.
constexpr uint32_t ModeRequest = 1;
constexpr uint32_t ModeReply = 2;

// Flag and mode words stand in the argument list as the 32-bit value itself.
KvStatus ArgumentWord(InvokeCmp* inv, int16_t index, uint32_t* out) {
    // The slot holds a number in place of a pointer and must never be dereferenced. A slot of 0 is
    // a valid word, so only a missing list or a bad index fails.
    KvPtrList* args = nullptr;
    if (inv->GetArgumentList(&args) != KvOk || !args || !args->IsValidIndex(index)) return KvFail;
    *out = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(args->GetAt(index)));
    return KvOk;
}

// GetAttribute hands over a reference, which is released here once the type code has been copied
// out, whether or not GetType succeeded.
KvStatus AttributeType(CompDesc* desc, int16_t member, int32_t* out) {
    KvComponent* attribute = nullptr;
    if (!desc || desc->GetAttribute(member, &attribute, 0) != KvOk || !attribute) return KvFail;
    KvStatus status = static_cast<Attribute*>(attribute)->GetType(out);
    attribute->Release();
    return status;
}
}

KvStatus MarshallerImpl::WritePlainHeader(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    int16_t member = 0;
    // Both values are fetched before the first write, so a failing getter leaves no half header.
    // ReadPlainHeader expects the same order: tag, 32-bit id, 16-bit member.
    if (inv->GetComponentId(&id) != KvOk || inv->GetMember(&member) != KvOk) return KvFail;
    if (WriteComponentId(stream, id) != KvOk) return KvFail;
    return stream->WriteShort(member);
}

KvStatus MarshallerImpl::WriteTargetHeader(InvokeCmp* inv, Stream* stream) {
    if (WritePlainHeader(inv, stream) != KvOk) return KvFail;
    // A request is the bare header. Only the server's reply goes on with a component tag and the
    // result's image, which the client loads into its own result object.
    if (!serverMode_) return KvOk;
    void* result = nullptr;
    if (inv->GetResultObject(&result) != KvOk || !result || WriteTag(stream, TagComponent) != KvOk) return KvFail;
    return static_cast<KvComponent*>(result)->Save(stream, WholeImage);
}

KvStatus MarshallerImpl::WriteArgumentImage(InvokeCmp* inv, int16_t index, Stream* stream) {
    void* argument = nullptr;
    // The lookup comes before the tag, so a failed lookup adds no bytes. The cast below is
    // unchecked: the index must name a component, not a text or a flag word.
    if (ArgumentAt(inv, index, &argument) != KvOk || WriteTag(stream, TagComponent) != KvOk) return KvFail;
    return static_cast<KvComponent*>(argument)->Save(stream, WholeImage);
}

KvStatus MarshallerImpl::WriteTargetWithDescription(InvokeCmp* inv, Stream* stream) {
    if (WritePlainHeader(inv, stream) != KvOk) return KvFail;
    return WriteArgumentImage(inv, 0, stream);
}

KvStatus MarshallerImpl::WriteGetProperty(InvokeCmp* inv, Stream* stream, CompDesc* desc) {
    int16_t member = 0;
    int32_t code = 0;
    // The type comes from the description, not from the value. It is looked up before anything is
    // written, so an unknown member leaves the stream untouched.
    if (inv->GetMember(&member) != KvOk || AttributeType(desc, member, &code) != KvOk) return KvFail;
    if (WritePlainHeader(inv, stream) != KvOk) return KvFail;
    inv->SetResultType(static_cast<int16_t>(code));
    // One TypeDesc serves both the tag and the value, so the two cannot disagree.
    TypeDesc type{KvKindScalar, code};
    if (WriteValueTag(&type, stream) != KvOk) return KvFail;
    return WriteValue(&type, inv, stream);
}

// The value of a set request is always marked when it is a text.
KvStatus MarshallerImpl::WriteSetProperty(InvokeCmp* inv, Stream* stream, CompDesc* desc) {
    int16_t member = 0;
    int32_t code = 0;
    KvPtrList* args = nullptr;
    if (inv->GetMember(&member) != KvOk || AttributeType(desc, member, &code) != KvOk) return KvFail;
    if (inv->GetArgumentList(&args) != KvOk || !args) return KvFail;
    // A server's argument may still be the value it read from the request. One read as a
    // KvTypeShort has 2 bytes, and writing it for a KvTypeDouble attribute would take 8, so the
    // reply is refused before its header goes out.
    if (serverMode_ && ReadAsOtherType(inv, args->GetAt(0), code)) return KvFail;
    if (WritePlainHeader(inv, stream) != KvOk) return KvFail;
    if (WriteParameterValue(code, 0, stream, args, 1) != KvOk) return KvFail;
    // Recorded only once the whole request is written; the list has one code because a set request
    // carries one value.
    if (!serverMode_) RecordParameterTypes(inv, {code});
    return KvOk;
}

KvStatus MarshallerImpl::WriteMethodCall(InvokeCmp* inv, Stream* stream, CompDesc* desc) {
    int16_t member = 0;
    KvComponent* found = nullptr;
    if (!desc || inv->GetMember(&member) != KvOk || desc->GetMethod(member, &found, 0) != KvOk || !found) return KvFail;
    auto* method = static_cast<Method*>(found);
    int16_t count = 0;
    const TypeDesc* returnType = nullptr;
    // From here on the method's reference is held, so failures set status instead of returning,
    // and the single Release below is reached on each path. returnType is used only before that
    // Release.
    KvStatus status = method->GetParameterCount(&count) == KvOk && method->GetReturnType(&returnType) == KvOk && returnType
        ? KvOk : KvFail;
    if (status == KvOk) {
        // A return type that is not scalar is recorded as ComponentParameter (-1); a scalar keeps
        // its own type code.
        inv->SetResultType(returnType->kind == KvKindScalar ? static_cast<int16_t>(returnType->value) : ComponentParameter);
        // ReadMethodCall takes these apart in the same order. The count comes from the method's
        // description, not from the length of the argument list, and the first failing step stops
        // the chain.
        if (WritePlainHeader(inv, stream) != KvOk || stream->WriteShort(count) != KvOk ||
            WriteParameterList(count, method, stream, inv) != KvOk || WriteValueTag(returnType, stream) != KvOk ||
            WriteValue(returnType, inv, stream) != KvOk)
            status = KvFail;
    }
    found->Release();
    return status;
}

KvStatus MarshallerImpl::WriteCreate(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    if (inv->GetComponentId(&id) != KvOk) return KvFail;
    // An id of 0 means the component has no id yet, so the request form is written. The reader has
    // no id to go by and decides by the first tag: TagString for the names, TagStatus for the
    // reply.
    return id == 0 ? WriteCreateByNames(inv, stream) : WriteCreateReply(inv, stream);
}

KvStatus MarshallerImpl::WriteArgumentText(InvokeCmp* inv, int16_t index, Stream* stream) {
    void* argument = nullptr;
    char* text = nullptr;
    if (ArgumentAt(inv, index, &argument) != KvOk) return KvFail;
    // The argument must be a string object, as the cast is unchecked. The text is written as
    // plain, and InsertReadText on the other side ignores the kind.
    if (static_cast<KvStringBase*>(argument)->GetText(&text) != KvOk || !text) return KvFail;
    if (WriteTag(stream, TagString) != KvOk) return KvFail;
    return WriteString(text, StringKindPlain, stream);
}

KvStatus MarshallerImpl::WriteCreateByNames(InvokeCmp* inv, Stream* stream) {
    uint32_t withLink = 0;
    if (WriteArgumentText(inv, 0, stream) != KvOk || WriteArgumentText(inv, 1, stream) != KvOk) return KvFail;
    // The flag word stands at 2 and the link's description at 4, because the reader keeps the word
    // twice, at 2 and 3. Only a word of exactly 1 is followed by the image; a word of 2, say, ends
    // the message on both sides.
    if (ArgumentWord(inv, 2, &withLink) != KvOk || WriteTag(stream, TagId) != KvOk) return KvFail;
    if (stream->WriteULong(withLink) != KvOk) return KvFail;
    return withLink == 1 ? WriteArgumentImage(inv, 4, stream) : KvOk;
}

KvStatus MarshallerImpl::WriteCreateReply(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    // The status has to come first, since ReadCreate recognises a reply by its tag. The image of
    // argument 3 goes into the description the caller holds at the same position.
    if (WriteStatus(inv, stream) != KvOk || inv->GetComponentId(&id) != KvOk) return KvFail;
    if (WriteComponentId(stream, id) != KvOk) return KvFail;
    return WriteArgumentImage(inv, 3, stream);
}

KvStatus MarshallerImpl::WriteDelete(InvokeCmp* inv, Stream* stream) {
    int32_t id = 0;
    if (inv->GetComponentId(&id) != KvOk) return KvFail;
    // An id of 7 is written as a tagged id; 0 and -1 name no component, so the status is written
    // in their place. ReadDelete tells the two forms apart by the tag.
    return id != 0 && id != -1 ? WriteComponentId(stream, id) : WriteStatus(inv, stream);
}

KvStatus MarshallerImpl::WriteComponentId(Stream* stream, int32_t id) {
    if (WriteTag(stream, TagId) != KvOk) return KvFail;
    // The sign survives the cast: -1 travels as 0xFFFFFFFF and ReadId turns it back into -1.
    return stream->WriteULong(static_cast<uint32_t>(id));
}

KvStatus MarshallerImpl::WriteStatus(InvokeCmp* inv, Stream* stream) {
    int16_t status = 0;
    if (inv->GetStatus(&status) != KvOk || WriteTag(stream, TagStatus) != KvOk) return KvFail;
    return stream->WriteShort(status);
}

KvStatus MarshallerImpl::WriteConnectInfo(InvokeCmp* inv, Stream* stream) {
    uint32_t mode = 0;
    // The list holds two texts at 0 and 1, the description at 2 and the mode at 3. With a mode
    // that is neither request nor reply the message ends after the word, and a client reading it
    // marks the invocation as not described.
    if (ArgumentWord(inv, 3, &mode) != KvOk || WriteTag(stream, TagId) != KvOk) return KvFail;
    if (stream->WriteULong(mode) != KvOk) return KvFail;
    if (mode == ModeRequest)
        return WriteArgumentText(inv, 0, stream) == KvOk ? WriteArgumentText(inv, 1, stream) : KvFail;
    return mode == ModeReply ? WriteArgumentImage(inv, 2, stream) : KvOk;
}

KvStatus MarshallerImpl::WriteDescription(InvokeCmp* inv, Stream* stream) {
    uint32_t mode = 0;
    // Same scheme as WriteConnectInfo with other positions: four texts at 0 to 3, the description
    // at 4, the mode at 5.
    if (ArgumentWord(inv, 5, &mode) != KvOk || WriteTag(stream, TagId) != KvOk) return KvFail;
    if (stream->WriteULong(mode) != KvOk) return KvFail;
    if (mode == ModeReply) return WriteArgumentImage(inv, 4, stream);
    if (mode != ModeRequest) return KvOk;
    // ReadDescription inserts the texts in this order, so the positions on both sides must change
    // together.
    for (int16_t i = 0; i < 4; ++i)
        if (WriteArgumentText(inv, i, stream) != KvOk) return KvFail;
    return KvOk;
}
}
