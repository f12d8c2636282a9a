// "OleProbe": a described component class for the automation tests. It keeps one value of
// every scalar type and a text as attributes, and its methods take and return every kind
// of value the automation bridge hands over (scalars, texts, variants, by-reference
// values), fail with an error text, or refuse the call as busy.
#include <cstdio>
#include <cstring>
#include <string>
#include "kv/ArrayInfo.h"
#include "kv/CompDescBuilder.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ErrorList.h"
#include "kv/VisualComponent.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "ProbeErrors.h"

namespace {
// The order must match the rows of attributes[], since the member number given to Invoke both
// picks the field in Cell and indexes the table for its type code.
enum AttributeIndex : int16_t { Count, Title, Hidden, Serial, Ratio, Small, Flag, Letter, Big, Real, AttributeCount };
// Total takes the value of MethodCount, so the static table's six methods are 0 to 5, Total is 6
// and CountOf is 7. This relies on AddDescribedMembers appending those two in the same order after
// the table's methods.
enum MethodIndex : int16_t { Add, Join, Echo, Twice, Fail, Busy, MethodCount, Total = MethodCount, CountOf };

// 0x20 offers an attribute to automation, 0x80 makes it read-only there; 0x10 lists it
// on the property page, 0x40 makes it read-only there.
const StaticAttributeEntry attributes[] = {
    {"Count", KvTypeLong, "0", 0x30},      {"Title", KvTypeString, "", 0x30},
    {"Hidden", KvTypeLong, "0", 0},        {"Serial", KvTypeLong, "7", 0x20 | 0x80 | 0x10 | 0x40},
    {"Ratio", KvTypeDouble, "0", 0x30},    {"Small", KvTypeShort, "0", 0x30},
    {"Flag", KvTypeBoolean, "0", 0x20},    {"Letter", KvTypeByte, "0", 0x30},
    {"Big", KvTypeULong, "0", 0x20},       {"Real", KvTypeSingle, "0", 0x30},
};
const StaticMethodEntry methods[] = {
    {"Add", 2, KvKindScalar, KvTypeLong, 0, 0},     {"Join", 3, KvKindScalar, KvTypeString, 0, 0},
    {"Echo", 1, KvKindVariant, 0, 0, 0},            {"Twice", 1, KvKindScalar, KvTypeNone, 0, 0},
    {"Fail", 0, KvKindScalar, KvTypeNone, 0, 0},    {"Busy", 0, KvKindScalar, KvTypeNone, 0, 0},
};
const StaticParameterEntry none = {nullptr, 0, 0, 0, 0, 0, 0};
// One row per method, in MethodIndex order, padded with none to three entries because the table is
// handed on flat: parameter p of method m sits at m * 3 + p, so Join's "second" is entry 1 * 3 + 1
// = 4. A method with four parameters would need wider rows and a larger count in probeTable.
const StaticParameterEntry parameters[][3] = {
    {{"a", KvKindScalar, KvTypeLong, 0, 1, 0, 0}, {"b", KvKindScalar, KvTypeLong, 0, 1, 0, 0}, none},
    {{"first", KvKindScalar, KvTypeString, 0, 1, 0, 0}, {"second", KvKindScalar, KvTypeString, 0, 1, 0, 0},
     {"third", KvKindScalar, KvTypeString, 0, 1, 0, 0}},
    {{"value", KvKindVariant, 0, 0, 1, 0, 0}, none, none},
    {{"n", KvKindScalar, KvTypeLong, 0, 1, 1, 0}, none, none},
    {none, none, none}, {none, none, none},
};
const StaticClassDesc probeTable = {"OleProbe", "OleProbe", "", MethodCount, 0, AttributeCount, 3, 0,
                                    methods, nullptr, attributes, &parameters[0][0], nullptr};

std::string TextOf(void* item) {
    char* text = nullptr;
    if (!item || static_cast<KvStringBase*>(item)->GetText(&text) != KvOk || !text) return "<none>";
    return text;
}

class OleProbe : public VisualComponent {
public:
    // Shown through an Instance it has nothing to show, but a size and a frame of its own.
    KvStatus GetDesignSize(RECT* out) override { *out = {0, 0, 10, 10}; return KvOk; }
    KvStatus SetFrameRect(const RECT*) override { return KvOk; }

    // The kind decides what the member number counts: 0 is Count for a read (kind 1) or a write
    // (kind 2), but Add for a call (kind 0). The table's flags are not looked at here, so Hidden
    // can be read and written this way too.
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override {
        if (kind == 1) return GetAttribute(member, result);
        if (kind == 2) return params ? SetAttribute(member, params->GetAt(0)) : KvFail;
        if (kind == 0) return CallMethod(member, params, result);
        return KvFail;
    }

private:
    // Title and Serial are answered before Cell is asked: Title is an object to fill and not raw
    // bytes, and Serial is a constant without a field.
    KvStatus GetAttribute(int16_t member, void* result) {
        if (!result) return KvFail;
        if (member == Title) return static_cast<KvStringBase*>(result)->SetText(title_.c_str());
        if (member == Serial) { int32_t serial = 7; std::memcpy(result, &serial, 4); return KvOk; }
        void* cell = Cell(member);
        if (!cell) return KvFail;
        // The width comes from the table, not from the field, so a field's C++ type must stay as
        // wide as its row's type code, and the caller's buffer must hold that many bytes.
        std::memcpy(result, cell, KvTypeElementWidth(attributes[member].typeCode));
        return KvOk;
    }

    // Writing Serial fails because Cell has no case for it, which keeps its value at 7 whatever
    // the caller tries.
    KvStatus SetAttribute(int16_t member, void* value) {
        if (!value) return KvFail;
        if (member == Title) { title_ = TextOf(value); return KvOk; }
        void* cell = Cell(member);
        if (!cell) return KvFail;
        std::memcpy(cell, value, KvTypeElementWidth(attributes[member].typeCode));
        return KvOk;
    }

    // Null for Title, Serial and numbers outside the enum. Both callers test for it before they
    // index attributes[], so this is also their range check.
    void* Cell(int16_t member) {
        switch (member) {
        case Count: return &count_;
        case Hidden: return &hidden_;
        case Ratio: return &ratio_;
        case Small: return &small_;
        case Flag: return &flag_;
        case Letter: return &letter_;
        case Big: return &big_;
        case Real: return &real_;
        default: return nullptr;
        }
    }

    KvStatus CallMethod(int16_t member, KvPtrList* params, void* result) {
        switch (member) {
        case Add: {
            if (!params || !params->GetAt(0) || !params->GetAt(1) || !result) return KvFail;
            int32_t a = 0, b = 0;
            std::memcpy(&a, params->GetAt(0), 4);
            std::memcpy(&b, params->GetAt(1), 4);
            int32_t sum = a + b;
            std::memcpy(result, &sum, 4);
            return KvOk;
        }
        case Join: {
            std::string text = TextOf(params->GetAt(0)) + "|" + TextOf(params->GetAt(1)) + "|" + TextOf(params->GetAt(2));
            return result ? static_cast<KvStringBase*>(result)->SetText(text.c_str()) : KvOk;
        }
        case Echo: return EchoVariant(params->GetAt(0), result);
        // The doubled number is written back through the argument itself, 21 becoming 42, and
        // result stays untouched because the method is described without a return value.
        case Twice: {
            auto* n = static_cast<int32_t*>(params->GetAt(0));
            if (!n) return KvFail;
            *n *= 2;
            return KvOk;
        }
        case Fail: return Refuse("The probe refuses this call", 1234);
        // Unlike Fail, this returns its own status and records nothing in the error list.
        case Busy: return 3;
        case Total: return SumOf(params->GetAt(0), result);
        case CountOf: {
            // Another hosted component, or null when the caller gave none by reference.
            auto* other = static_cast<KvComponent*>(params->GetAt(0));
            // Stays -1 when no component was given, which keeps that case apart from a component
            // whose Count is 0.
            int32_t count = -1;
            // Reads the attribute through the other component's own Invoke; a read needs no
            // parameter list, hence the null.
            if (other && other->Invoke(Count, 1, nullptr, &count) != KvOk) return KvFail;
            std::memcpy(result, &count, 4);
            return KvOk;
        }
        default: return KvFail;
        }
    }

    // The sum of a one-dimensional Long array's elements.
    static KvStatus SumOf(void* argument, void* result) {
        KvComponent* impl = nullptr;
        if (!argument || !result || static_cast<Instance*>(argument)->GetImplementation(&impl) != KvOk) return KvFail;
        auto* array = static_cast<KvArrayBase*>(impl);
        // The status is part of the loop condition, so the first failing element ends the loop.
        // Bounds 1 to 3 holding 5, 6 and 7 give 18; an upper bound below the lower one gives 0
        // with KvOk.
        int32_t low = 0, high = -1, sum = 0;
        KvStatus status = array->GetLBound(1, &low) == KvOk && array->GetUBound(1, &high) == KvOk ? KvOk : KvFail;
        for (int32_t i = low; status == KvOk && i <= high; ++i) {
            int32_t element = 0;
            status = array->GetElement(1, &i, &element);
            sum += element;
        }
        impl->Release();
        // On failure the partial sum is dropped and the caller's result keeps what it held.
        if (status == KvOk) std::memcpy(result, &sum, 4);
        return status;
    }

    // The argument's value handed back through the result variant.
    KvStatus EchoVariant(void* argument, void* result) {
        KvComponent* in = VariantOf(argument);
        KvComponent* out = VariantOf(result);
        KvStatus status = KvFail;
        TypeDesc* type = nullptr;
        void* value = nullptr;
        // type and value are pointers obtained from the source variant, so its reference is held
        // until SetValue has run.
        if (in && out && static_cast<KvVariantBase*>(in)->GetValue(&type, &value) == KvOk)
            status = static_cast<KvVariantBase*>(out)->SetValue(type, value);
        if (in) in->Release();
        if (out) out->Release();
        return status;
    }

    // The variant implementation of an "OleVariant" instance, with one reference.
    static KvComponent* VariantOf(void* instance) {
        // The casts are unchecked: the caller must pass an Instance, and must release what it gets
        // back.
        KvComponent* impl = nullptr;
        if (!instance || static_cast<Instance*>(instance)->GetImplementation(&impl) != KvOk) return nullptr;
        return impl;
    }

    KvStatus Refuse(const char* text, int16_t code) { return RefuseCall(GetFactory(), "OleProbe", text, code); }

    int32_t count_ = 0, hidden_ = 0;
    std::string title_;
    double ratio_ = 0;
    int16_t small_ = 0, flag_ = 0;
    uint8_t letter_ = 0;
    uint32_t big_ = 0;
    float real_ = 0;
};

// The static table cannot name an array description or a component class, so the methods
// Total(values() As Long) As Long and CountOf(ByRef other As OleProbe) As Long join the
// class description when the environment first asks for it.
class ProbeFactory : public KvDescribedFactory<OleProbe> {
public:
    ProbeFactory() : KvDescribedFactory<OleProbe>("OleProbe", &probeTable) {}
    KvStatus GetClassDescription(CompDesc** out) override {
        // The flag is set only once both methods have joined, so later requests do not append them
        // again.
        if (!membersAdded_ && classDescription_ && AddDescribedMembers() == KvOk) membersAdded_ = true;
        return KvDescribedFactory<OleProbe>::GetClassDescription(out);
    }

private:
    KvStatus AddDescribedMembers() {
        CompDesc* shape = nullptr;
        KvStatus status = Create("CompDesc", &shape);
        if (status == KvOk) {
            shape->SetName("Numbers", 0);
            shape->SetClassText("Array");
            ArrayInfo info(static_cast<ProjectCache*>(Environment()));
            info.elementType = KvTypeLong;
            // No bounds are fixed in the description, which is why SumOf asks each array for its
            // own.
            info.bounded = 0;
            info.SetDimensionCount(1);
            status = info.WriteToDesc(shape);
        }
        // The shape travels as an integer, cast to KvComponent* first so that the stored address
        // is that of the base. It carries no reference, so shape is released only after Total has
        // been added.
        TypeDesc arrayType{KvKindLocalComponent, reinterpret_cast<intptr_t>(static_cast<KvComponent*>(shape))};
        TypeDesc objectType{KvKindNamedText, reinterpret_cast<intptr_t>("OleProbe")};
        // Total has to come before CountOf, or the two would swap the numbers CallMethod switches
        // on.
        if (status == KvOk) status = AddLongMethod("Total", "values", arrayType, 0);
        if (status == KvOk) status = AddLongMethod("CountOf", "other", objectType, 1);
        if (shape) shape->Release();
        return status;
    }

    // A method of one parameter returning a Long.
    KvStatus AddLongMethod(const char* name, const char* parameterName, const TypeDesc& type, int16_t byReference) {
        Method* method = nullptr;
        Parameter* parameter = nullptr;
        KvStatus status = Create("Method", &method);
        // Both pointers start as null and each step runs only after the one before succeeded, so
        // the releases at the end fit every path.
        if (status == KvOk) status = Create("Parameter", &parameter);
        if (status == KvOk) {
            TypeDesc longType{KvKindScalar, KvTypeLong};
            parameter->SetName(parameterName, 0);
            parameter->SetType(&type);
            parameter->SetPassing(1, byReference);
            method->SetName(name, 0);
            method->SetReturnType(&longType);
            method->AddParameter(parameter);
            status = classDescription_->AddMethod(method);
        }
        if (parameter) parameter->Release();
        if (method) method->Release();
        return status;
    }
    bool membersAdded_ = false;
};

ProbeFactory probeFactory;
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) {
    // Tested before a KvString is built from the name; an unknown class name also answers null.
    if (!className) return nullptr;
    if (KvString(className) == "OleProbe") return &probeFactory;
    return KvString(className) == "OleDiiProbe" ? DiiProbeFactory() : nullptr;
}
