/*
 * Turns a component's description into METHODDATA records, has CreateDispTypeInfo make a type
 * description from them, and keeps a map that leads from a DISPID back to the member. Build walks
 * the attributes first and the methods second; an accepted member adds its records through
 * NewRecord and then one map entry. The DISPID comes from the size of the map at that moment, so a
 * member's records must be made before its entry is added.
 */
#include "ComponentTypeInfo.h"
#include "kv/Attribute.h"
#include "kv/Method.h"
#include "kv/OleConversion.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
// A wide copy of a name, owned by the record that holds it.
OLECHAR* CopyName(const char* name) {
    return WideFromAnsi(name ? name : "", 1);
}

// Drops the reference a description getter handed out when the scope ends.
struct Held {
    KvComponent* member = nullptr;
    ~Held() { if (member) member->Release(); }
};
}

ComponentTypeInfo::ComponentTypeInfo(ProjectCache* environment, CompDesc* description)
    : environment_(environment), description_(description) {
    if (environment_) environment_->AddRef();
    if (description_) description_->AddRef();
}

ComponentTypeInfo::~ComponentTypeInfo() {
    // A record owns its name, its parameter array and the names of the first cArgs parameters, so
    // one left half filled by a failed Build is freed in the same way.
    for (METHODDATA& record : records_) {
        CoTaskMemFree(record.szName);
        for (UINT i = 0; i < record.cArgs; ++i) CoTaskMemFree(record.ppdata[i].szName);
        delete[] record.ppdata;
    }
    if (typeInfo_) typeInfo_->Release();
    if (description_) description_->Release();
    if (environment_) environment_->Release();
}

ITypeInfo* ComponentTypeInfo::TypeInfo() const {
    if (typeInfo_) typeInfo_->AddRef();
    return typeInfo_;
}

const DispidMapEntry* ComponentTypeInfo::Entry(DISPID dispid) const {
    // With three entries, 1000 to 1002 lead to slots 0 to 2, and 1003 gives null.
    if (dispid < FirstMemberDispid || dispid - FirstMemberDispid >= MapCount()) return nullptr;
    return &map_[static_cast<size_t>(dispid - FirstMemberDispid)];
}

KvStatus ComponentTypeInfo::Build() {
    int16_t methods = 0, attributes = 0;
    if (!description_ || description_->GetMethodCount(&methods) != KvOk ||
        description_->GetAttributeCount(&attributes) != KvOk || methods < 0 || attributes < 0)
        return KvFail;
    // Sized once, so the records' addresses hold while CreateDispTypeInfo reads them.
    records_.reserve(static_cast<size_t>(methods) + 2 * static_cast<size_t>(attributes));
    // A member adds at most one map entry, whereas a writable attribute takes two records.
    map_.reserve(static_cast<size_t>(methods) + static_cast<size_t>(attributes));
    // The order of the loops fixes the numbering: with two offered attributes, the first method
    // gets DISPID 1002.
    for (int16_t i = 0; i < attributes; ++i)
        if (AddAttribute(i) != KvOk) return KvFail;
    for (int16_t i = 0; i < methods; ++i)
        if (AddMethod(i) != KvOk) return KvFail;
    INTERFACEDATA data = {records_.data(), static_cast<UINT>(records_.size())};
    return SUCCEEDED(CreateDispTypeInfo(&data, LOCALE_SYSTEM_DEFAULT, &typeInfo_)) ? KvOk : KvFail;
}

METHODDATA* ComponentTypeInfo::NewRecord(const char* name, WORD flags, VARTYPE result) {
    METHODDATA record = {};
    record.szName = CopyName(name);
    if (!record.szName) return nullptr;
    // The map grows only after a member's records are made, so the put and get records of one
    // attribute read the same count and share a DISPID.
    record.dispid = FirstMemberDispid + MapCount();
    record.iMeth = static_cast<UINT>(records_.size());
    record.cc = CC_CDECL;
    record.wFlags = flags;
    record.vtReturn = result;
    records_.push_back(record);
    return &records_.back();
}

// Only attributes offered to automation (flag 0x20) get a DISPID; a writable one has a
// put record and then a get record, a read-only one (flag 0x80) the get record alone.
KvStatus ComponentTypeInfo::AddAttribute(int16_t index) {
    Held held;
    if (description_->GetAttribute(index, &held.member, 0) != KvOk || !held.member) return KvFail;
    auto* attribute = static_cast<Attribute*>(held.member);
    int16_t offered = 0, readOnly = 0;
    attribute->IsFlag20(&offered);
    // Skipping counts as success and adds no entry. The entries therefore store the member's
    // index, which need not equal the DISPID's offset from 1000.
    if (!offered) return KvOk;
    attribute->IsFlag80(&readOnly);
    int32_t code = 0;
    VARTYPE vt = VT_EMPTY;
    const char* name = nullptr;
    if (attribute->GetType(&code) != KvOk || TypeCodeToVarType(code, &vt) != KvOk) return KvFail;
    attribute->GetName(&name, 0);
    int32_t first = RecordCount();
    if (!readOnly) {
        METHODDATA* put = NewRecord(name, DISPATCH_PROPERTYPUT, VT_EMPTY);
        if (!put) return KvFail;
        put->ppdata = new PARAMDATA[1]{{CopyName(name), vt}};
        put->cArgs = 1;
        if (!put->ppdata[0].szName) return KvFail;
    }
    if (!NewRecord(name, DISPATCH_PROPERTYGET, vt)) return KvFail;
    map_.push_back({DispidMapEntry::Attribute, index, first, code});
    return KvOk;
}

KvStatus ComponentTypeInfo::AddMethod(int16_t index) {
    Held held;
    if (description_->GetMethod(index, &held.member, 0) != KvOk || !held.member) return KvFail;
    auto* method = static_cast<Method*>(held.member);
    const TypeDesc* returnType = nullptr;
    int32_t code = KvTypeNone;
    VARTYPE result = VT_EMPTY;
    if (method->GetReturnType(&returnType) != KvOk ||
        TypeDescToVarType(returnType, &code, &result, environment_) != KvOk)
        return KvFail;
    // Only a scalar result keeps its type code; for the other kinds the record's VARTYPE alone
    // describes the result.
    if (returnType->kind != KvKindScalar) code = KvTypeNone;
    int16_t count = 0;
    if (method->GetParameterCount(&count) != KvOk || count < 0) return KvFail;
    const char* name = nullptr;
    method->GetName(&name, 0);
    int32_t recordIndex = RecordCount();
    // The pointer stays good while the parameters are filled, since nothing is added to records_
    // before the next member.
    METHODDATA* record = NewRecord(name, DISPATCH_METHOD, result);
    if (!record) return KvFail;
    // One element more than needed, so a method without parameters still gets an array with an
    // element in it; the trailing parentheses zero them all.
    record->ppdata = new PARAMDATA[static_cast<size_t>(count) + 1]();
    for (int16_t i = 0; i < count; ++i) {
        Held parameter;
        const TypeDesc* type = nullptr;
        VARTYPE vt = VT_EMPTY;
        int16_t in = 0, byReference = 0;
        const char* parameterName = nullptr;
        if (method->GetParameter(i, &parameter.member) != KvOk || !parameter.member) return KvFail;
        auto* described = static_cast<Parameter*>(parameter.member);
        if (described->GetType(&type) != KvOk || TypeDescToVarType(type, nullptr, &vt, environment_) != KvOk)
            return KvFail;
        described->GetPassing(&in, &byReference);
        described->GetName(&parameterName, 0);
        // A VT_I4 passed by reference becomes 3 | 0x4000 = 0x4003.
        record->ppdata[i] = {CopyName(parameterName), static_cast<VARTYPE>(byReference ? vt | VT_BYREF : vt)};
        // Raised with each filled slot and not once at the end, so that after an early return the
        // destructor frees just the names that were set.
        record->cArgs = static_cast<UINT>(i + 1);
        if (!record->ppdata[i].szName) return KvFail;
    }
    map_.push_back({DispidMapEntry::Method, index, recordIndex, code});
    return KvOk;
}

}
