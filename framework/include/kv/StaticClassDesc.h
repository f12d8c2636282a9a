// The static description table of one component class, compiled into its library and
// turned into a CompDesc by CompDescBuilder. Every count and the row width of the
// parameter grids are read as given; the builder never reads past a row.
#pragma once
#include <cstdint>

struct StaticMethodEntry {
    const char* name;
    int32_t parameterCount;   // a 16-bit count kept in a 32-bit cell
    int32_t returnKind;       // TypeDesc kind
    int32_t returnType;       // type code, for kind 0
    intptr_t returnValue;     // text pointer, for kind 1
    uint32_t flags;
};

struct StaticEventEntry {
    const char* name;
    int32_t parameterCount;
    uint32_t flags;
};

struct StaticAttributeEntry {
    const char* name;
    int32_t typeCode;
    const char* defaultText;  // may be null
    uint32_t flags;
};

struct StaticParameterEntry {
    const char* name;
    int32_t kind;             // TypeDesc kind
    int32_t typeCode;         // for kind 0
    intptr_t value;           // text pointer, for kinds 1 and 3
    int16_t passIn;
    int16_t passByReference;
    uint32_t flags;
};

struct StaticClassDesc {
    const char* name;
    const char* classText;
    const char* moduleText;
    uint16_t methodCount;
    uint16_t eventCount;
    uint16_t attributeCount;
    int16_t parametersPerMember;   // row width of both parameter grids
    uint32_t flags;
    const StaticMethodEntry* methods;
    const StaticEventEntry* events;
    const StaticAttributeEntry* attributes;
    const StaticParameterEntry* methodParameters;   // row = method index
    const StaticParameterEntry* eventParameters;    // row = event index
};
