// A host's classes for the Basic programs: "Counter" with registered methods and
// properties (C++ callbacks bound by address; Child and Total are read-only), "Bag", which
// answers every member through its `_dynamicInvoke` dispatcher, and "Gauge", a counter with
// operator members. All count their live objects, so a test sees every reference the
// engine forgot to release.
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "kvvb.h"

namespace objecthost {

inline int g_liveObjects = 0;

struct Counter {
    int refs = 1;
    int32_t value = 0;
    std::string name = "counter";
    Counter* child = nullptr;
};

struct Bag {
    int refs = 1;
    std::map<std::string, ZEL_VARIANT> items;
};

inline Counter* NewCounter() { ++g_liveObjects; return new Counter; }
inline void CounterAddRef(Counter* c) { ++c->refs; }
inline void CounterDecRef(Counter* c) {
    if (--c->refs > 0) return;
    if (c->child) CounterDecRef(c->child);
    --g_liveObjects;
    delete c;
}
inline void* CounterNew(ZEL_CONTEXT) { return NewCounter(); }

inline int32_t CounterAdd(Counter* c, int32_t n) { return c->value += n; }
inline int32_t CounterGetValue(Counter* c) { return c->value; }
inline int32_t CounterGetTotal(Counter* c) { return c->value * 10; }   // read-only
inline void CounterLetValue(Counter* c, int32_t v) { c->value = v; }
// A String result is a descriptor of the calling thread's.
inline ZEL_STRING_DESCR CounterGetName(Counter* c, ZEL_CONTEXT context) {
    uint32_t thread = 0;
    ZelContext(context, 1, &thread);
    return ZelCreateStringDescr(ZelEngineAddressToPointer(thread), c->name.c_str(), static_cast<uint16_t>(c->name.size()));
}
inline void CounterLetName(Counter* c, ZEL_STRING_DESCR* text) { c->name.assign(ZelDescrText(*text), text->length); }
// The child counter, made on first use; the caller gets a reference of its own.
inline Counter* CounterGetChild(Counter* c) {
    if (!c->child) c->child = NewCounter();
    CounterAddRef(c->child);
    return c->child;
}
inline void CounterTwice(Counter*, int32_t* value) { *value *= 2; }
inline double CounterScale(Counter* c, double factor, int16_t offset) { return c->value * factor + offset; }
inline void CounterFail(Counter*, int16_t code, ZEL_CONTEXT context) {
    ZelContext(context, 3, const_cast<char*>("counter refused"));
    ZelContext(context, 4, &code);
}
inline int32_t CounterSum(Counter*, int32_t a, int32_t b, int32_t c) { return a * 100 + b * 10 + c; }
// Operators a Gauge performs itself: g + n, n - g, -g, g = n; g = n without Set stores the
// value, and n = g gives the target a hundred times it.
inline int32_t CounterPlus(Counter* c, int32_t n) { return c->value + n; }
inline int32_t CounterSubtractedFrom(Counter* c, int32_t n) { return n - c->value; }
inline int32_t CounterNegated(Counter* c) { return -c->value; }
inline int16_t CounterEquals(Counter* c, int32_t n) { return c->value == n ? -1 : 0; }
inline void CounterAssign(Counter* c, int32_t n) { c->value = n; }
inline void CounterAssignTo(Counter* c, int32_t* target) { *target = c->value * 100; }

inline ZEL_METHOD_DESC Method(const char* name, void* address, uint32_t invokeKind, ZEL_DT result,
                              const ZEL_PARAM_DESC* params = nullptr, uint16_t count = 0, uint16_t optional = 0) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.params = params;
    d.paramCount = count;
    d.optionalCount = optional;
    d.invokeKind = invokeKind;
    d.resultType = result;
    d.binding = 2;
    d.address = address;
    return d;
}
inline ZEL_METHOD_DESC Reserved(const char* name, void* address) {
    ZEL_METHOD_DESC d = Method(name, address, ZELINVOKE_FUNC, 5);
    d.convention = 27;   // the object alone
    return d;
}

inline const char* Text(const ZEL_VARIANT& v) {
    const char* text = static_cast<const char*>(ZelEngineAddressToPointer(v.value.bstr));
    return text ? text : "";
}

// "Bag": members are names of stored values; Count gives how many there are, Clear empties it,
// Self gives the bag, and its default member gives the item its one argument names.
inline void* BagNew(ZEL_CONTEXT) { ++g_liveObjects; return new Bag; }
inline void BagAddRef(Bag* b) { ++b->refs; }
inline void BagDecRef(Bag* b) {
    if (--b->refs > 0) return;
    for (auto& item : b->items) ZelVariantClear(&item.second);
    --g_liveObjects;
    delete b;
}
// Join's arguments by position, or by the names "first" and "second" for the last `named`.
inline ZEL_VARIANT* JoinArgument(ZEL_VARIANT* args, uint32_t count, uint32_t named, const char** names,
                                 const char* wanted, uint32_t position) {
    for (uint32_t i = 0; i < named; ++i)
        if (std::string(names[i]) == wanted) return &args[count - named + i];
    return position + named < count ? &args[1 + position] : nullptr;
}

// A whole array a member gives: made on the engine's heap for the calling thread, owned
// by the engine once answered. `fill` gives each element (in storage order) its value.
template <typename Fill>
inline bool AnswerArray(ZEL_CONTEXT context, ZEL_DT elementType, uint16_t vt, std::vector<int16_t> bounds, Fill fill,
                        ZEL_VARIANT* value) {
    uint32_t thread = 0, instance = 0;
    ZEL_ARRAY_DESCR* array = nullptr;
    if (ZelContext(context, 1, &thread) != 0 || ZelContext(context, 0, &instance) != 0 ||
        ZelAllocDynArrayParameter(ZelEngineAddressToPointer(thread), elementType, &array) != 0)
        return false;
    auto* owner = static_cast<ZEL_INSTANCE>(ZelEngineAddressToPointer(instance));
    if (ZelRedim(owner, array, bounds.data(), static_cast<uint16_t>(bounds.size() / 2), 0) != 0) {
        ZelFreeDynArrayParameter(owner, array);
        return false;
    }
    ZEL_ARRAY_INFO info{};
    ZelGetArrayInfo(array, &info, sizeof info);
    auto* first = static_cast<uint8_t*>(ZelEngineAddressToPointer(info.first));
    for (uint16_t i = 0; i < info.count; ++i) fill(first + size_t(i) * info.elementSize, i);
    value->type = static_cast<uint16_t>(0x2000 | vt);
    value->value.ref = ZelPointerToEngineAddress(array);
    return true;
}

inline uint32_t BagInvoke(Bag* b, uint32_t classWord, const char* name, uint32_t count, ZEL_VARIANT* args, uint32_t named,
                          const char** names, uint32_t request, ZEL_VARIANT* value, uint32_t, ZEL_CONTEXT context) {
    std::string key = name ? name : "";
    // Arrays: Grid (1 To 2, 0 To 3) of Longs 10 * row + column; Row(n) the Longs 0, n, 2n ...
    // (0 To n); Names the Variants "a", "b", "c" (0 To 2).
    if (key == "grid" && count == 1 && request == 3)
        return AnswerArray(context, 0x81, 3, {1, 2, 0, 3}, [](uint8_t* e, uint16_t i) {
            int32_t v = 10 * (1 + i % 2) + i / 2;
            memcpy(e, &v, 4);
        }, value) ? 1 : 4;
    if (key == "row" && count == 2 && request == 3) {
        ZEL_VARIANT n{};
        ZelVariantChangeType(&n, &args[1], 0, 2);
        int16_t last = n.value.i2;
        return AnswerArray(context, 0x81, 3, {0, last}, [last](uint8_t* e, uint16_t i) {
            int32_t v = i * last;
            memcpy(e, &v, 4);
        }, value) ? 1 : 4;
    }
    if (key == "names" && count == 1 && request == 3)
        return AnswerArray(context, 7, 12, {0, 2}, [](uint8_t* e, uint16_t i) {
            auto* v = reinterpret_cast<ZEL_VARIANT*>(e);
            char text[2] = {static_cast<char>('a' + i), 0};
            v->type = 8;
            v->value.bstr = ZelPointerToEngineAddress(ZelAllocString(text));
        }, value) ? 1 : 4;
    if (key == "count" && count == 1 && request == 3) {
        value->type = 3;
        value->value.i4 = static_cast<int32_t>(b->items.size());
        return 1;
    }
    if (key == "clear" && count == 1 && request == 1) {
        for (auto& item : b->items) ZelVariantClear(&item.second);
        b->items.clear();
        return 1;
    }
    if (key == "join" && count == 3 && request == 3) {
        // Join(a, b): the two arguments' texts with a separator, in source order.
        ZEL_VARIANT* first = JoinArgument(args, count, named, names, "first", 0);
        ZEL_VARIANT* second = JoinArgument(args, count, named, names, "second", 1);
        if (!first || !second) return 4;
        ZEL_VARIANT a{}, c{};
        ZelVariantChangeType(&a, first, 0, 8);
        ZelVariantChangeType(&c, second, 0, 8);
        std::string text = std::string(Text(a)) + "+" + Text(c);
        ZelVariantClear(&a);
        ZelVariantClear(&c);
        value->type = 8;
        value->value.bstr = ZelPointerToEngineAddress(ZelAllocString(text.c_str()));
        return 1;
    }
    if (key == "self" && count == 1 && request == 3) {   // the bag itself, a reference of the caller's
        BagAddRef(b);
        value->type = 9;
        value->classIndex = static_cast<uint16_t>(classWord);
        value->value.ref = ZelPointerToEngineAddress(b);
        return 1;
    }
    if (key.empty() && count == 2 && request == 3) {   // the default member: the item of that name
        ZEL_VARIANT text{};
        ZelVariantChangeType(&text, &args[1], 0, 8);
        auto found = b->items.find(Text(text));
        ZelVariantClear(&text);
        if (found == b->items.end()) return 4;
        ZelVariantCopy(value, &found->second);
        return 1;
    }
    if (key.empty() || count != 1) return 4;
    if (request == 8) {
        ZelVariantCopy(&b->items[key], value);
        return 1;
    }
    auto found = b->items.find(key);
    if (found == b->items.end() || request != 3) return 4;
    ZelVariantCopy(value, &found->second);
    return 1;
}

// The registration flag that lets New make a class's objects.
constexpr uint16_t kNewFlag = 0x10;

// Registers the three classes; returns the Counter class's type code.
inline uint32_t RegisterClasses(ZEL_INSTANCE instance) {
    static const ZEL_PARAM_DESC kLong[] = {{"n", 0x181, {}}};
    static const ZEL_PARAM_DESC kLetLong[] = {{"v", 0x181 | ZEL_DATATYPE_RHS, {}}};
    static const ZEL_PARAM_DESC kContext[] = {{"context", 9, {}}};
    static const ZEL_PARAM_DESC kLetString[] = {{"text", 0x4 | ZEL_DATATYPE_RHS, {}}};
    static const ZEL_PARAM_DESC kByRefLong[] = {{"value", 0x81, {}}};
    static const ZEL_PARAM_DESC kScale[] = {{"factor", 0x183, {}}, {"offset", 0x180 | 0x8000, {}}};
    static const ZEL_PARAM_DESC kFail[] = {{"code", 0x180, {}}, {"context", 9, {}}};
    static const ZEL_PARAM_DESC kSum[] = {{"a", 0x181, {}}, {"b", 0x181, {}}, {"c", 0x181, {}}};
    const uint32_t self = 0xFFFF2008;
    ZEL_METHOD_DESC counter[] = {
        Reserved("_new", reinterpret_cast<void*>(&CounterNew)),
        Reserved("_addRef", reinterpret_cast<void*>(&CounterAddRef)),
        Reserved("_decRef", reinterpret_cast<void*>(&CounterDecRef)),
        Method("Add", reinterpret_cast<void*>(&CounterAdd), ZELINVOKE_FUNC, 0x81, kLong, 1),
        Method("Value", reinterpret_cast<void*>(&CounterGetValue), 2, 0x81),
        Method("Value", reinterpret_cast<void*>(&CounterLetValue), ZELINVOKE_PROPERTYPUT, 5, kLetLong, 1),
        Method("Name", reinterpret_cast<void*>(&CounterGetName), 2, 4, kContext, 1),
        Method("Name", reinterpret_cast<void*>(&CounterLetName), ZELINVOKE_PROPERTYPUT, 5, kLetString, 1),
        Method("Child", reinterpret_cast<void*>(&CounterGetChild), 2, self),
        Method("Twice", reinterpret_cast<void*>(&CounterTwice), ZELINVOKE_FUNC, 5, kByRefLong, 1),
        Method("Scale", reinterpret_cast<void*>(&CounterScale), ZELINVOKE_FUNC, 0x83, kScale, 2, 1),
        Method("Fail", reinterpret_cast<void*>(&CounterFail), ZELINVOKE_FUNC, 5, kFail, 2),
        Method("Sum", reinterpret_cast<void*>(&CounterSum), ZELINVOKE_FUNC, 0x81, kSum, 3),
        Method("Total", reinterpret_cast<void*>(&CounterGetTotal), 2, 0x81),
    };
    counter[4].flags = 4;   // Value is the default member too
    uint16_t failed = 0;
    int16_t status = 0;
    uint32_t counterType = ZelRegisterClass(instance, "Counter", 3, 0, 0, nullptr, sizeof counter / sizeof counter[0],
                                            counter, nullptr, nullptr, ZEL_CLASS_NOSUBCLASSES | kNewFlag, &failed, &status);
    if (status != 0) return (uint32_t(status) << 16) | 15;
    ZEL_METHOD_DESC bag[] = {
        Reserved("_new", reinterpret_cast<void*>(&BagNew)),
        Reserved("_addRef", reinterpret_cast<void*>(&BagAddRef)),
        Reserved("_decRef", reinterpret_cast<void*>(&BagDecRef)),
        Reserved("_dynamicInvoke", reinterpret_cast<void*>(&BagInvoke)),
    };
    uint32_t bagType =
        ZelRegisterClass(instance, "Bag", 1, 0, 0, nullptr, 4, bag, nullptr, nullptr, kNewFlag, &failed, &status);
    if (status != 0 || (bagType & 0xFFFF) != 0x2008) return (uint32_t(status) << 16) | 15;
    // "Gauge": a counter that performs operators through members of its own.
    ZEL_METHOD_DESC gauge[] = {
        Reserved("_new", reinterpret_cast<void*>(&CounterNew)),
        Reserved("_addRef", reinterpret_cast<void*>(&CounterAddRef)),
        Reserved("_decRef", reinterpret_cast<void*>(&CounterDecRef)),
        Method("Value", reinterpret_cast<void*>(&CounterGetValue), 2, 0x81),
        Method("Value", reinterpret_cast<void*>(&CounterLetValue), ZELINVOKE_PROPERTYPUT, 5, kLetLong, 1),
        Method(".+", reinterpret_cast<void*>(&CounterPlus), ZELINVOKE_FUNC, 0x81, kLong, 1),
        Method(".REV-", reinterpret_cast<void*>(&CounterSubtractedFrom), ZELINVOKE_FUNC, 0x81, kLong, 1),
        Method(".-", reinterpret_cast<void*>(&CounterNegated), ZELINVOKE_FUNC, 0x81),
        Method(".EQ", reinterpret_cast<void*>(&CounterEquals), ZELINVOKE_FUNC, 0x80, kLong, 1),
        Method(".=", reinterpret_cast<void*>(&CounterAssign), ZELINVOKE_FUNC, 5, kLong, 1),
        Method(".REV=", reinterpret_cast<void*>(&CounterAssignTo), ZELINVOKE_FUNC, 5, kByRefLong, 1),
    };
    ZelRegisterClass(instance, "Gauge", 1, 0, 0, nullptr, sizeof gauge / sizeof gauge[0], gauge, nullptr, nullptr,
                     kNewFlag, &failed, &status);
    if (status != 0) return (uint32_t(status) << 16) | 15;
    return counterType;
}

}  // namespace objecthost
