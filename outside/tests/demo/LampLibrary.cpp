// KvLamp: a one-class component library built on the framework, whose class publishes
// a static description and whose factory reports errors from its own string table.
#include "kv/CompDescBuilder.h"
#include "kv/TypeDesc.h"

namespace {
const StaticAttributeEntry attributes[] = {
    {"Brightness", KvTypeShort, "12", 0x30},
    {"Label", KvTypeString, "Desk", 0x30},
    {"Initial", KvTypeChar, "Yes", 0x10},
    {"Ratio", KvTypeDouble, "2.5", 0x20},
    {"Scale", KvTypeSingle, "2.5", 0x20},
    {"Watts", KvTypeLong, "100000", 0},
};
const StaticMethodEntry methods[] = {
    {"Switch", 1, KvKindScalar, KvTypeBoolean, 0, 0},
    {"Dim", 2, KvKindString, 0, reinterpret_cast<intptr_t>("Level"), 0},
};
const StaticEventEntry events[] = {
    {"Toggled", 1, 0},
};
// Rows of 4: method 0 uses entry 0, method 1 entries 4 and 5.
const StaticParameterEntry methodParameters[] = {
    {"On", KvKindScalar, KvTypeBoolean, 0, 1, 0, 0}, {}, {}, {},
    {"From", KvKindScalar, KvTypeShort, 0, 1, 0, 0},
    {"To", KvKindString, 0, reinterpret_cast<intptr_t>("Percent"), 1, 1, 0}, {}, {},
};
const StaticParameterEntry eventParameters[] = {
    {"State", KvKindScalar, KvTypeBoolean, 0, 1, 0, 0}, {}, {}, {},
};
const StaticClassDesc lampTable = {
    "Lamp", "Lamp", "KvLamp", 2, 1, 6, 4, 0x100,
    methods, events, attributes, methodParameters, eventParameters,
};

class Lamp : public KvComponent {
public:
    KvStatus GetDescription(CompDesc** out) override { return GetFactory()->GetClassDescription(out); }
};

KvDescribedFactory<Lamp> lampFactory("Lamp", &lampTable);
}

// One class: the name is not looked at.
KV_EXPORT KvFactory* GetDllFactory(const char*) { return &lampFactory; }
