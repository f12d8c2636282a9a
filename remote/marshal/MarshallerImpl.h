// The Marshaller's implementation: one class whose operations are spread over a file
// per layer (primitives, values and parameters, message writers, message readers,
// entry points).
#pragma once
#include <map>
#include <vector>
#include "kv/InvokeCmp.h"
#include "kv/KvFactory.h"
#include "kv/Marshaller.h"
#include "kv/Method.h"
#include "kv/Stream.h"

namespace marshal {

// Numbers of the failure notices, one per message family.
enum NoticeNumber : int32_t {
    NoticeCreate = 401,
    NoticeMethod = 402,
    NoticeDelete = 403,
    NoticeProperty = 404,
    NoticeConnection = 405,
};

// The type a client wrote for a parameter whose reply may flow back into the caller's
// storage; components are recorded as ComponentParameter.
inline constexpr int32_t ComponentParameter = -1;

class MarshallerImpl : public Marshaller {
public:
    explicit MarshallerImpl(KvFactory* factory);
    ~MarshallerImpl() override;

    KvStatus MarshalInvoke(InvokeCmp* inv, Stream* stream, CompDesc* desc) override;
    KvStatus UnmarshalInvoke(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteGetProperty(InvokeCmp* inv, Stream* stream, CompDesc* desc) override;
    KvStatus WriteSetProperty(InvokeCmp* inv, Stream* stream, CompDesc* desc) override;
    KvStatus WriteTargetHeader(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteTargetWithDescription(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteMethodCall(InvokeCmp* inv, Stream* stream, CompDesc* desc) override;
    KvStatus WriteCreate(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteCreateByNames(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteCreateReply(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteDelete(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteComponentId(Stream* stream, int32_t id) override;
    KvStatus WriteStatus(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteConnectInfo(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteDescription(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadGetProperty(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadSetProperty(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadTargetHeader(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadTargetWithDescription(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadMethodCall(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadCreate(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadCreateByNames(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadCreateReply(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadDelete(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadComponentId(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadStatus(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadConnectInfo(InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadDescription(InvokeCmp* inv, Stream* stream) override;
    KvStatus WriteParameterValue(int32_t typeCode, int16_t index, Stream* stream, KvPtrList* args, int16_t marked) override;
    KvStatus WriteFlaggedStringItem(int16_t marked, KvPtrList* args, int16_t index, Stream* stream) override;
    KvStatus ReadStringArgument(Stream* stream, InvokeCmp* inv, int16_t index) override;
    KvStatus WriteParameterList(int16_t count, Method* method, Stream* stream, InvokeCmp* inv) override;
    KvStatus WriteValueTag(const TypeDesc* type, Stream* stream) override;
    KvStatus WriteValue(const TypeDesc* type, InvokeCmp* inv, Stream* stream) override;
    KvStatus ReadParameterList(int16_t count, Stream* stream, InvokeCmp* inv) override;
    KvStatus ReadValue(Stream* stream, InvokeCmp* inv) override;
    KvStatus Rewind(Stream* stream) override;
    KvStatus Reserved64(void*, void*) override { return KvOk; }
    KvStatus WriteString(const char* text, int16_t kind, Stream* stream) override;
    KvStatus WriteId(const int32_t* id, Stream* stream) override;
    KvStatus WriteDouble(const double* value, Stream* stream) override;
    KvStatus WriteFloat(const float* value, Stream* stream) override;
    KvStatus WriteULong(const uint32_t* value, Stream* stream) override;
    KvStatus WriteLong(const int32_t* value, Stream* stream) override;
    KvStatus WriteUShort(const uint16_t* value, Stream* stream) override;
    KvStatus WriteShort(const int16_t* value, Stream* stream) override;
    KvStatus WriteUChar(const uint8_t* value, Stream* stream) override;
    KvStatus WriteChar(const int8_t* value, Stream* stream) override;
    KvStatus Reserved75(void*, void*) override { return KvOk; }
    KvStatus ReadString(char** text, int16_t* marked, Stream* stream) override;
    KvStatus ReadId(int32_t* id, Stream* stream) override;
    KvStatus ReadDouble(double* out, Stream* stream) override;
    KvStatus ReadFloat(float* out, Stream* stream) override;
    KvStatus ReadULong(uint32_t* out, Stream* stream) override;
    KvStatus ReadLong(int32_t* out, Stream* stream) override;
    KvStatus ReadUShort(uint16_t* out, Stream* stream) override;
    KvStatus ReadShort(int16_t* out, Stream* stream) override;
    KvStatus ReadUChar(uint8_t* out, Stream* stream) override;
    KvStatus ReadChar(int8_t* out, Stream* stream) override;

    bool ServerMode() const { return serverMode_; }

private:
    // Small shared steps.
    KvStatus WriteTag(Stream* stream, int16_t tag) { return stream->WriteShort(tag); }
    KvStatus ExpectTag(Stream* stream, int16_t tag);
    KvStatus WritePlainHeader(InvokeCmp* inv, Stream* stream);
    KvStatus ReadPlainHeader(InvokeCmp* inv, Stream* stream);
    KvStatus WriteArgumentText(InvokeCmp* inv, int16_t index, Stream* stream);
    KvStatus WriteArgumentImage(InvokeCmp* inv, int16_t index, Stream* stream);
    KvStatus WriteComponentItem(KvComponent* component, Stream* stream, bool withImage, uint32_t flags);
    KvStatus InsertReadText(InvokeCmp* inv, int16_t index, Stream* stream);
    KvStatus LoadExistingArgument(InvokeCmp* inv, int16_t index, const char* className, Stream* stream);
    // Loads a received image into an argument or the result and clears its trust mark.
    KvStatus LoadArgument(InvokeCmp* inv, int16_t index, const char* className, Stream* stream);
    KvStatus LoadResult(KvComponent* result, Stream* stream);
    KvStatus ReadParameterItem(int16_t index, Stream* stream, InvokeCmp* inv);
    KvStatus ReadParameterScalar(int16_t index, int32_t code, Stream* stream, InvokeCmp* inv);
    KvStatus ReadParameterComponent(int16_t index, Stream* stream, InvokeCmp* inv);
    KvStatus ReadValueComponent(Stream* stream, InvokeCmp* inv);
    KvStatus WriteBody(int32_t kind, InvokeCmp* inv, Stream* stream, CompDesc* desc);
    KvStatus ReadBody(int16_t tag, InvokeCmp* inv, Stream* stream);
    KvStatus ReadErrorReply(InvokeCmp* inv, Stream* stream);
    KvStatus MarkNotDescribed(InvokeCmp* inv);
    void SendNotice(int32_t number);

    // What a client wrote per invocation, so that a reply writes back into a caller's
    // storage only a value of the type the caller gave.
    void RecordParameterTypes(InvokeCmp* inv, std::vector<int32_t> types);
    bool SentParameterType(InvokeCmp* inv, int16_t index, int32_t* out) const;
    void ForgetParameterTypes(InvokeCmp* inv) { sentTypes_.erase(inv); }

    // What a server read from a request, per invocation: each argument's and the
    // result's value with the type it was read as (ComponentParameter for components).
    // A reply written by a description's types takes a value only when it was read as
    // that type, or when the serving code put another value in its place, so a request
    // cannot make the reply read a value by another type's width or as an object.
    void RememberReadType(InvokeCmp* inv, const void* value, int32_t code);
    void RememberReadArgument(InvokeCmp* inv, int16_t index, int32_t code);
    void RememberReadResult(InvokeCmp* inv, int32_t code);
    bool ReadAsOtherType(InvokeCmp* inv, const void* value, int32_t code) const;
    void ForgetReadTypes(InvokeCmp* inv) { readTypes_.erase(inv); }

    bool serverMode_ = false;
    KvComponent* engine_ = nullptr;   // one reference, connected as our -9979 sink
    std::map<InvokeCmp*, std::vector<int32_t>> sentTypes_;
    std::map<InvokeCmp*, std::map<const void*, int32_t>> readTypes_;
};

// Helpers shared by the implementation files.
uint32_t RemainingBytes(Stream* stream);
KvStatus ClassTextOf(KvComponent* component, const char** out);
KvStatus ArgumentAt(InvokeCmp* inv, int16_t index, void** out);
// The width in bytes of a scalar of a type code on the wire and in storage; 0 for
// codes that are not fixed-width scalars (the string type, unknown codes).
uint32_t ScalarWidth(int32_t typeCode);
KvStatus WriteScalar(Stream* stream, int32_t typeCode, const void* value);
KvStatus ReadScalar(Stream* stream, int32_t typeCode, void* out);
// The classes a server makes from a request's component items.
bool IsValueClass(const char* className);
void Distrust(KvComponent* received);
}
