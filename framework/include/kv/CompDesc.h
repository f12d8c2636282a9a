// The interface of the "CompDesc" component class (a component description). Members
// (attributes, methods, events, relations, links, components) are components; getters
// hand them out with one reference added.
#pragma once
#include "kv/KvComponent.h"

// Purely abstract, so callers depend on the order of the virtual functions: the numbers at the
// right are slots in the table, continuing after KvComponent's. Adding, removing or moving a
// declaration shifts the slots behind it and breaks modules built against the old order; a new
// method can only go after slot 87.
class CompDesc : public KvComponent {
public:
// Each use declares two slots, by index and then by name, so Attribute takes 27 and 28 and Link,
// the fifth kind, 35 and 36. The two forms have different names on purpose of order: MSVC groups
// overloads of one name together in the table, which would upset the numbering.
#define KV_COMPDESC_MEMBER_GETTERS(Kind) \
    virtual KvStatus Get##Kind(int16_t index, KvComponent** out, int32_t ignored) = 0; \
    virtual KvStatus Get##Kind##ByName(const char* name, KvComponent** out, int32_t ignored) = 0;
    // Events come before methods here, while the insert, add, remove, count and index groups below
    // put methods first. A slot worked out from another group's order would reach the wrong kind.
    KV_COMPDESC_MEMBER_GETTERS(Attribute)                                   // 27-28
    KV_COMPDESC_MEMBER_GETTERS(Event)                                       // 29-30
    KV_COMPDESC_MEMBER_GETTERS(Method)                                      // 31-32
    KV_COMPDESC_MEMBER_GETTERS(Relation)                                    // 33-34
    KV_COMPDESC_MEMBER_GETTERS(Link)                                        // 35-36
    KV_COMPDESC_MEMBER_GETTERS(Component)                                   // 37-38
#undef KV_COMPDESC_MEMBER_GETTERS
    virtual KvStatus InsertAttribute(int16_t index, KvComponent* member) = 0; // 39
    virtual KvStatus InsertMethod(int16_t index, KvComponent* member) = 0;    // 40
    virtual KvStatus InsertEvent(int16_t index, KvComponent* member) = 0;     // 41
    virtual KvStatus InsertRelation(int16_t index, KvComponent* member) = 0;  // 42
    virtual KvStatus InsertLink(int16_t index, KvComponent* member) = 0;      // 43
    virtual KvStatus InsertComponent(int16_t index, KvComponent* member) = 0; // 44
    // The Add group takes no index, unlike the Insert group above, but keeps the same order of
    // kinds.
    virtual KvStatus AddAttribute(KvComponent* member) = 0;                   // 45
    virtual KvStatus AddMethod(KvComponent* member) = 0;                      // 46
    virtual KvStatus AddEvent(KvComponent* member) = 0;                       // 47
    virtual KvStatus AddRelation(KvComponent* member) = 0;                    // 48
    virtual KvStatus AddLink(KvComponent* member) = 0;                        // 49
    virtual KvStatus AddComponent(KvComponent* member) = 0;                   // 50
// The name form comes first here and the index form second, the reverse of the getters:
// RemoveMethod is 53 and RemoveMethodAt 54.
#define KV_COMPDESC_MEMBER_REMOVES(Kind) \
    virtual KvStatus Remove##Kind(const char* name) = 0; \
    virtual KvStatus Remove##Kind##At(int16_t index) = 0;
    KV_COMPDESC_MEMBER_REMOVES(Attribute)                                   // 51-52
    KV_COMPDESC_MEMBER_REMOVES(Method)                                      // 53-54
    KV_COMPDESC_MEMBER_REMOVES(Event)                                       // 55-56
    KV_COMPDESC_MEMBER_REMOVES(Relation)                                    // 57-58
    KV_COMPDESC_MEMBER_REMOVES(Link)                                        // 59-60
    KV_COMPDESC_MEMBER_REMOVES(Component)                                   // 61-62
#undef KV_COMPDESC_MEMBER_REMOVES
    virtual KvStatus GetModuleText(const char** out) = 0;                   // 63
    virtual KvStatus GetClassText(const char** out) = 0;                    // 64
    virtual KvStatus GetComment(const char** out) = 0;                      // 65
    virtual KvStatus SetModuleText(const char* text) = 0;                   // 66
    virtual KvStatus SetClassText(const char* text) = 0;                    // 67
    virtual KvStatus SetComment(const char* text, int32_t id) = 0;          // 68
    // Counts are 16-bit signed like the indexes, so at most 32767 members of a kind can be
    // addressed.
    virtual KvStatus GetAttributeCount(int16_t* out) = 0;                   // 69
    virtual KvStatus GetMethodCount(int16_t* out) = 0;                      // 70
    virtual KvStatus GetEventCount(int16_t* out) = 0;                       // 71
    virtual KvStatus GetRelationCount(int16_t* out) = 0;                    // 72
    virtual KvStatus GetLinkCount(int16_t* out) = 0;                        // 73
    virtual KvStatus GetComponentCount(int16_t* out) = 0;                   // 74
    // The position comes back through `out` and the return value is only the status, so the two
    // must not be mixed up. The result has the type the index forms of the getters, inserts and
    // removes take.
    virtual KvStatus IndexOfAttribute(const char* name, int16_t* out) = 0;  // 75
    virtual KvStatus IndexOfMethod(const char* name, int16_t* out) = 0;     // 76
    virtual KvStatus IndexOfEvent(const char* name, int16_t* out) = 0;      // 77
    virtual KvStatus IndexOfRelation(const char* name, int16_t* out) = 0;   // 78
    virtual KvStatus IndexOfLink(const char* name, int16_t* out) = 0;       // 79
    virtual KvStatus IndexOfComponent(const char* name, int16_t* out) = 0;  // 80
    virtual KvStatus GetExtraText(const char** out) = 0;                    // 81
    virtual KvStatus SetExtraText(const char* text) = 0;                    // 82
    virtual KvStatus GetStream(Stream** out) = 0;                           // 83
    virtual KvStatus SetStream(Stream* stream) = 0;                         // 84
    // Handed out as the base type KvObject, so a caller has to cast it. The picture, the format
    // word and the project description have getters but no setters in this interface.
    virtual KvStatus GetPicture(KvObject** out) = 0;                        // 85 (a PictureHandle)
    virtual KvStatus GetFormatWord(uint32_t* out) = 0;                      // 86
    virtual KvStatus GetProjectDesc(KvComponent** out) = 0;                 // 87
};
