// Value items (results), parameter items (arguments) and component items.
#include <cstdlib>
#include <cstring>
#include "MarshallerImpl.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/Parameter.h"

namespace marshal {
namespace {
// Value and parameter tags of the scalar codes; the None type differs between the two.
int16_t ScalarTag(int32_t typeCode) { return static_cast<int16_t>(typeCode + 1); }
constexpr int16_t ParameterNoneTag = 12;
constexpr uint32_t ImageForParameters = 0;
}

KvStatus ArgumentAt(InvokeCmp* inv, int16_t index, void** out) {
    *out = nullptr;
    KvPtrList* args = nullptr;
    if (inv->GetArgumentList(&args) != KvOk || !args || !args->IsValidIndex(index)) return KvFail;
    *out = args->GetAt(index);
    return *out ? KvOk : KvFail;
}

// The class text that lets the other side make the same kind of object: an Instance
// travels as its description's class, every other component as its factory's class.
KvStatus ClassTextOf(KvComponent* component, const char** out) {
    *out = nullptr;
    KvFactory* factory = component->GetFactory();
    const char* className = nullptr;
    if (!factory || factory->GetName(&className, 0) != KvOk || !className) return KvFail;
    if (KvString(className) == "Instance") return static_cast<Instance*>(component)->GetClassText(out);
    *out = className;
    return KvOk;
}

KvStatus MarshallerImpl::WriteComponentItem(KvComponent* component, Stream* stream, bool withImage, uint32_t flags) {
    const char* classText = nullptr;
    if (!component || ClassTextOf(component, &classText) != KvOk || !classText) return KvFail;
    if (WriteString(classText, StringKindMarked, stream) != KvOk) return KvFail;
    return withImage ? component->Save(stream, flags) : KvOk;
}

KvStatus MarshallerImpl::WriteFlaggedStringItem(int16_t marked, KvPtrList* args, int16_t index, Stream* stream) {
    auto* text = args ? static_cast<KvStringBase*>(args->GetAt(index)) : nullptr;
    char* bytes = nullptr;
    if (!text || text->GetText(&bytes) != KvOk || !bytes) return KvFail;
    if (WriteTag(stream, TagString) != KvOk) return KvFail;
    return WriteString(bytes, marked ? StringKindMarked : StringKindPlain, stream);
}

KvStatus MarshallerImpl::WriteParameterValue(int32_t typeCode, int16_t index, Stream* stream, KvPtrList* args, int16_t marked) {
    if (typeCode < 0 || typeCode > KvTypeNone || !args || !args->GetAt(index)) return KvFail;
    if (typeCode == KvTypeString) return WriteFlaggedStringItem(marked, args, index, stream);
    int16_t tag = typeCode == KvTypeNone ? ParameterNoneTag : ScalarTag(typeCode);
    if (WriteTag(stream, tag) != KvOk) return KvFail;
    return WriteScalar(stream, typeCode, args->GetAt(index));
}

KvStatus MarshallerImpl::WriteParameterList(int16_t count, Method* method, Stream* stream, InvokeCmp* inv) {
    KvPtrList* args = nullptr;
    if (!method || inv->GetArgumentList(&args) != KvOk || !args) return KvFail;
    std::vector<int32_t> types;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* parameter = nullptr;
        const TypeDesc* type = nullptr;
        if (!args->GetAt(i) || method->GetParameter(i, &parameter) != KvOk || !parameter) return KvFail;
        KvStatus status = static_cast<Parameter*>(parameter)->GetType(&type);
        int16_t in = 0, byReference = 0;
        int32_t code = type && type->kind == KvKindScalar ? static_cast<int32_t>(type->value) : ComponentParameter;
        if (status == KvOk && serverMode_ && ReadAsOtherType(inv, args->GetAt(i), code)) status = KvFail;
        if (status == KvOk && type && type->kind == KvKindScalar) {
            static_cast<Parameter*>(parameter)->GetPassing(&in, &byReference);
            types.push_back(code);
            status = WriteParameterValue(code, i, stream, args, in);
        } else if (status == KvOk && type) {
            types.push_back(ComponentParameter);
            status = WriteTag(stream, TagComponent) == KvOk
                ? WriteComponentItem(static_cast<KvComponent*>(args->GetAt(i)), stream, true, ImageForParameters) : KvFail;
        } else {
            status = KvFail;
        }
        parameter->Release();
        if (status != KvOk) return KvFail;
    }
    if (!serverMode_) RecordParameterTypes(inv, std::move(types));
    return KvOk;
}

KvStatus MarshallerImpl::WriteValueTag(const TypeDesc* type, Stream* stream) {
    if (!type) return KvFail;
    if (type->kind != KvKindScalar) return WriteTag(stream, TagComponent);
    if (type->value < 0 || type->value > KvTypeNone) return KvFail;
    if (type->value == KvTypeString) return WriteTag(stream, TagString);
    if (type->value == KvTypeNone) return WriteTag(stream, TagNoValue);
    return WriteTag(stream, ScalarTag(static_cast<int32_t>(type->value)));
}

// A missing result is written as zero of its width (or the empty text); a component
// result carries its image only from a server.
KvStatus MarshallerImpl::WriteValue(const TypeDesc* type, InvokeCmp* inv, Stream* stream) {
    void* result = nullptr;
    if (!type || inv->GetResultObject(&result) != KvOk) return KvFail;
    // A result a request carried as another type is no result of this call.
    if (serverMode_ && ReadAsOtherType(inv, result, type->kind == KvKindScalar ? static_cast<int32_t>(type->value) : ComponentParameter))
        result = nullptr;
    if (type->kind != KvKindScalar)
        return WriteComponentItem(static_cast<KvComponent*>(result), stream, serverMode_, ImageForParameters);
    auto code = static_cast<int32_t>(type->value);
    if (code == KvTypeNone) return KvOk;
    if (code == KvTypeString) {
        char* text = nullptr;
        if (result) static_cast<KvStringBase*>(result)->GetText(&text);
        return WriteString(text ? text : "", StringKindPlain, stream);
    }
    const uint8_t zero[8] = {};
    return WriteScalar(stream, code, result ? result : zero);
}

KvStatus MarshallerImpl::ReadStringArgument(Stream* stream, InvokeCmp* inv, int16_t index) {
    char* text = nullptr;
    if (ReadString(&text, nullptr, stream) != KvOk) return KvFail;
    KvStatus status = KvFail;
    void* existing = nullptr;
    int32_t sent = 0;
    if (serverMode_) {
        status = inv->InsertArgument(index, text, KvTypeString);
        if (status == KvOk) RememberReadArgument(inv, index, KvTypeString);
    } else if (SentParameterType(inv, index, &sent) && sent == KvTypeString && ArgumentAt(inv, index, &existing) == KvOk)
        status = static_cast<KvStringBase*>(existing)->SetText(text);
    free(text);
    return status == KvOk ? KvOk : KvFail;
}

// A server stores a new argument; a client writes the value back into the caller's
// storage, but only when the caller gave a parameter of exactly that type.
KvStatus MarshallerImpl::ReadParameterScalar(int16_t index, int32_t code, Stream* stream, InvokeCmp* inv) {
    alignas(8) uint8_t value[8] = {};
    if (ReadScalar(stream, code, value) != KvOk) return KvFail;
    if (serverMode_) {
        if (inv->InsertArgument(index, value, code) != KvOk) return KvFail;
        RememberReadArgument(inv, index, code);
        return KvOk;
    }
    int32_t sent = 0;
    void* storage = nullptr;
    if (!SentParameterType(inv, index, &sent) || sent != code || ArgumentAt(inv, index, &storage) != KvOk) return KvFail;
    memcpy(storage, value, ScalarWidth(code));
    return KvOk;
}

// A server makes the argument, of a value class only; a client loads the image into
// the object its request sent at that position, and only when the reply names that
// object's own class.
KvStatus MarshallerImpl::ReadParameterComponent(int16_t index, Stream* stream, InvokeCmp* inv) {
    char* className = nullptr;
    if (ReadString(&className, nullptr, stream) != KvOk) return KvFail;
    KvStatus status = KvFail;
    if (serverMode_) {
        if (IsValueClass(className)) status = LoadArgument(inv, index, className, stream);
        if (status == KvOk) RememberReadArgument(inv, index, ComponentParameter);
    } else {
        int32_t sent = 0;
        void* existing = nullptr;
        const char* classText = nullptr;
        if (SentParameterType(inv, index, &sent) && sent == ComponentParameter && ArgumentAt(inv, index, &existing) == KvOk &&
            ClassTextOf(static_cast<KvComponent*>(existing), &classText) == KvOk && classText &&
            strcmp(classText, className) == 0)
            status = LoadArgument(inv, index, className, stream);
    }
    free(className);
    return status == KvOk ? KvOk : KvFail;
}

KvStatus MarshallerImpl::ReadParameterItem(int16_t index, Stream* stream, InvokeCmp* inv) {
    int16_t tag = 0;
    if (stream->ReadShort(&tag) != KvOk) return KvFail;
    if (tag >= 1 && tag <= 11) return ReadParameterScalar(index, tag - 1, stream, inv);
    if (tag == ParameterNoneTag) return ReadParameterScalar(index, KvTypeNone, stream, inv);
    if (tag == TagString) return ReadStringArgument(stream, inv, index);
    if (tag == TagComponent) return ReadParameterComponent(index, stream, inv);
    return KvFail;
}

// Every item takes at least its two-byte tag, so a count the stream cannot hold is
// refused before any argument is made.
KvStatus MarshallerImpl::ReadParameterList(int16_t count, Stream* stream, InvokeCmp* inv) {
    if (count < 0 || static_cast<uint32_t>(count) * 2 > RemainingBytes(stream)) return KvFail;
    for (int16_t i = 0; i < count; ++i)
        if (ReadParameterItem(i, stream, inv) != KvOk) return KvFail;
    return KvOk;
}

// A server makes a new result object of a value class; a client loads the caller's own
// result object, which it has only when the result it asked for is a component, and
// only from an image of that object's class.
KvStatus MarshallerImpl::ReadValueComponent(Stream* stream, InvokeCmp* inv) {
    char* className = nullptr;
    if (ReadString(&className, nullptr, stream) != KvOk) return KvFail;
    KvStatus status = KvFail;
    void* result = nullptr;
    int16_t resultType = 0;
    const char* classText = nullptr;
    if (serverMode_) {
        if (IsValueClass(className)) status = inv->NewResultObject(className);
        if (status == KvOk) RememberReadResult(inv, ComponentParameter);
    } else if (inv->GetResultType(&resultType) == KvOk && resultType == ComponentParameter &&
               inv->GetResultObject(&result) == KvOk && result &&
               ClassTextOf(static_cast<KvComponent*>(result), &classText) == KvOk && classText &&
               strcmp(classText, className) == 0) {
        status = LoadResult(static_cast<KvComponent*>(result), stream);
    }
    free(className);
    return status == KvOk ? KvOk : KvFail;
}

// A client accepts only a result of the type it asked for: the Remote copies the
// result into the caller's storage by that type's width.
KvStatus MarshallerImpl::ReadValue(Stream* stream, InvokeCmp* inv) {
    int16_t tag = 0;
    if (stream->ReadShort(&tag) != KvOk) return KvFail;
    if (tag == TagComponent) return ReadValueComponent(stream, inv);
    // Tag 12 (an id word) is a None value as well: on a client it must meet a None result,
    // or its copy would replace the caller's result object.
    int32_t code = tag == TagNoValue || tag == TagId ? KvTypeNone : tag == TagString ? KvTypeString : tag - 1;
    if (tag < 1 || (tag > TagString && tag != TagNoValue)) return KvFail;
    int16_t expected = 0;
    if (!serverMode_ && (inv->GetResultType(&expected) != KvOk || expected != code)) return KvFail;
    if (tag == TagNoValue) return KvOk;
    if (tag == TagString) {
        char* text = nullptr;
        if (ReadString(&text, nullptr, stream) != KvOk) return KvFail;
        KvStatus status = inv->SetResult(text, KvTypeString);
        free(text);
        if (status != KvOk) return KvFail;
        if (serverMode_) RememberReadResult(inv, KvTypeString);
        return KvOk;
    }
    alignas(8) uint8_t value[8] = {};
    if (ReadScalar(stream, code, value) != KvOk || inv->SetResult(value, code) != KvOk) return KvFail;
    if (serverMode_) RememberReadResult(inv, code);
    return KvOk;
}

void MarshallerImpl::RecordParameterTypes(InvokeCmp* inv, std::vector<int32_t> types) {
    constexpr size_t MostOpenRequests = 256;   // abandoned requests must not pile up
    if (sentTypes_.size() >= MostOpenRequests && !sentTypes_.count(inv)) sentTypes_.clear();
    sentTypes_[inv] = std::move(types);
}

void MarshallerImpl::RememberReadType(InvokeCmp* inv, const void* value, int32_t code) {
    if (value) readTypes_[inv][value] = code;
}

void MarshallerImpl::RememberReadArgument(InvokeCmp* inv, int16_t index, int32_t code) {
    void* value = nullptr;
    if (ArgumentAt(inv, index, &value) == KvOk) RememberReadType(inv, value, code);
}

void MarshallerImpl::RememberReadResult(InvokeCmp* inv, int32_t code) {
    void* value = nullptr;
    if (inv->GetResultObject(&value) == KvOk) RememberReadType(inv, value, code);
}

bool MarshallerImpl::ReadAsOtherType(InvokeCmp* inv, const void* value, int32_t code) const {
    auto request = readTypes_.find(inv);
    if (request == readTypes_.end()) return false;
    auto read = request->second.find(value);
    return read != request->second.end() && read->second != code;
}

bool MarshallerImpl::SentParameterType(InvokeCmp* inv, int16_t index, int32_t* out) const {
    auto it = sentTypes_.find(inv);
    if (it == sentTypes_.end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return false;
    *out = it->second[static_cast<size_t>(index)];
    return true;
}
}
