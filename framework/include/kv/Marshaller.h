// The interface of the "Marshaller" component class: turns one invocation (InvokeCmp)
// into a message of tagged items on a Stream and reads such a message back. Only the
// two entry operations are meant for callers; the rest are its building blocks, kept
// in this order because the order is the binary contract.
#pragma once
#include "kv/KvComponent.h"
#include "kv/TypeDesc.h"

// Defines the tags of the message format and the operations that write and read it. A sender
// passes an InvokeCmp to MarshalInvoke and a receiver fills one through UnmarshalInvoke; the
// operations below them handle whole messages, then parameter lists and values, then single
// scalars and strings. Each Write operation has to agree with its Read counterpart on tags, widths
// and order, because the two sides share nothing but the Stream. The virtual table order is fixed
// too, so new operations cannot be inserted between existing ones.
class InvokeCmp;
class Method;
class Stream;

// Tags of the message level (inside value and parameter items the low numbers are
// value tags: type code + 1).
enum MarshalTag : int16_t {
    // A number has meaning only together with the level being read. At message level 4 is
    // TagSetProperty, but inside a value item 4 stands for type code 3, since 3 + 1 = 4; likewise
    // type code 11 gives 12, the number of TagId. A reader must therefore know which level it is
    // at before it interprets a tag.
    TagCreate = 1,
    TagMethod = 2,
    TagDelete = 3,
    TagSetProperty = 4,
    TagGetProperty = 5,
    TagConnectInfo = 6,
    TagDescription = 7,
    TagId = 12,
    TagString = 13,
    TagStatus = 15,
    TagError = 16,
    // The values 17 and 18 are skipped here because MarshalStringKind uses them, so a string kind
    // cannot be mistaken for a message tag. A new tag has to avoid both enums, and existing
    // numbers cannot change without making messages unreadable to a peer that uses the old ones.
    TagComponent = 19,
    TagNoValue = 20,
};

// Passed as the kind argument of WriteString. The enum is unscoped with a 16-bit base, so its
// values convert implicitly to the int16_t parameter, but any other int16_t compiles there as
// well.
enum MarshalStringKind : int16_t { StringKindMarked = 17, StringKindPlain = 18 };

class Marshaller : public KvComponent {
public:
    // The description is needed on the writing side only: UnmarshalInvoke takes no CompDesc, so
    // what the reader needs must come from the stream or from the InvokeCmp it is given.
    virtual KvStatus MarshalInvoke(InvokeCmp* inv, Stream* stream, CompDesc* desc) = 0;             // 27
    virtual KvStatus UnmarshalInvoke(InvokeCmp* inv, Stream* stream) = 0;                           // 28
    // Slots 29 to 41 write one kind of message part each, and slots 42 to 54 read them back in the
    // same order, so a reader sits 13 slots after its writer: WriteMethodCall at 33 pairs with
    // ReadMethodCall at 46. A change to one layout has to be made in both members of the pair.
    virtual KvStatus WriteGetProperty(InvokeCmp* inv, Stream* stream, CompDesc* desc) = 0;          // 29
    virtual KvStatus WriteSetProperty(InvokeCmp* inv, Stream* stream, CompDesc* desc) = 0;          // 30
    virtual KvStatus WriteTargetHeader(InvokeCmp* inv, Stream* stream) = 0;                         // 31
    virtual KvStatus WriteTargetWithDescription(InvokeCmp* inv, Stream* stream) = 0;                // 32
    virtual KvStatus WriteMethodCall(InvokeCmp* inv, Stream* stream, CompDesc* desc) = 0;           // 33
    virtual KvStatus WriteCreate(InvokeCmp* inv, Stream* stream) = 0;                               // 34
    virtual KvStatus WriteCreateByNames(InvokeCmp* inv, Stream* stream) = 0;                        // 35
    virtual KvStatus WriteCreateReply(InvokeCmp* inv, Stream* stream) = 0;                          // 36
    virtual KvStatus WriteDelete(InvokeCmp* inv, Stream* stream) = 0;                               // 37
    // Takes the id directly and no InvokeCmp, whereas its counterpart ReadComponentId works on an
    // InvokeCmp and has no id output.
    virtual KvStatus WriteComponentId(Stream* stream, int32_t id) = 0;                              // 38
    virtual KvStatus WriteStatus(InvokeCmp* inv, Stream* stream) = 0;                               // 39
    virtual KvStatus WriteConnectInfo(InvokeCmp* inv, Stream* stream) = 0;                          // 40
    virtual KvStatus WriteDescription(InvokeCmp* inv, Stream* stream) = 0;                          // 41
    virtual KvStatus ReadGetProperty(InvokeCmp* inv, Stream* stream) = 0;                           // 42
    virtual KvStatus ReadSetProperty(InvokeCmp* inv, Stream* stream) = 0;                           // 43
    virtual KvStatus ReadTargetHeader(InvokeCmp* inv, Stream* stream) = 0;                          // 44
    virtual KvStatus ReadTargetWithDescription(InvokeCmp* inv, Stream* stream) = 0;                 // 45
    virtual KvStatus ReadMethodCall(InvokeCmp* inv, Stream* stream) = 0;                            // 46
    virtual KvStatus ReadCreate(InvokeCmp* inv, Stream* stream) = 0;                                // 47
    virtual KvStatus ReadCreateByNames(InvokeCmp* inv, Stream* stream) = 0;                         // 48
    virtual KvStatus ReadCreateReply(InvokeCmp* inv, Stream* stream) = 0;                           // 49
    virtual KvStatus ReadDelete(InvokeCmp* inv, Stream* stream) = 0;                                // 50
    virtual KvStatus ReadComponentId(InvokeCmp* inv, Stream* stream) = 0;                           // 51
    virtual KvStatus ReadStatus(InvokeCmp* inv, Stream* stream) = 0;                                // 52
    virtual KvStatus ReadConnectInfo(InvokeCmp* inv, Stream* stream) = 0;                           // 53
    virtual KvStatus ReadDescription(InvokeCmp* inv, Stream* stream) = 0;                           // 54
    // One argument is chosen by its index in the args list, and typeCode tells how that entry is
    // to be interpreted, so the two must describe the same parameter.
    virtual KvStatus WriteParameterValue(int32_t typeCode, int16_t index, Stream* stream, KvPtrList* args, int16_t marked) = 0; // 55
    // The argument order differs from WriteParameterValue: marked comes first and index third.
    // Both are int16_t, so swapping them compiles without a diagnostic.
    virtual KvStatus WriteFlaggedStringItem(int16_t marked, KvPtrList* args, int16_t index, Stream* stream) = 0; // 56
    virtual KvStatus ReadStringArgument(Stream* stream, InvokeCmp* inv, int16_t index) = 0;         // 57
    // The Method is passed only when writing. ReadParameterList gets just a count, a stream and
    // the InvokeCmp, so it cannot consult the declared parameter types through its arguments.
    virtual KvStatus WriteParameterList(int16_t count, Method* method, Stream* stream, InvokeCmp* inv) = 0; // 58
    virtual KvStatus WriteValueTag(const TypeDesc* type, Stream* stream) = 0;                       // 59
    virtual KvStatus WriteValue(const TypeDesc* type, InvokeCmp* inv, Stream* stream) = 0;          // 60
    virtual KvStatus ReadParameterList(int16_t count, Stream* stream, InvokeCmp* inv) = 0;          // 61
    virtual KvStatus ReadValue(Stream* stream, InvokeCmp* inv) = 0;                                 // 62
    virtual KvStatus Rewind(Stream* stream) = 0;                                                    // 63
    // Reserved64 and Reserved75 are pure virtual, so a concrete class must define them even though
    // they carry no named operation; dropping either would move every slot after it.
    virtual KvStatus Reserved64(void*, void*) = 0;                                                  // 64
    // Slots 65 to 74 write single items and slots 76 to 85 read them in the same order, 11 slots
    // later: WriteLong at 70 pairs with ReadLong at 81.
    virtual KvStatus WriteString(const char* text, int16_t kind, Stream* stream) = 0;               // 65
    virtual KvStatus WriteId(const int32_t* id, Stream* stream) = 0;                                // 66
    // The scalar writers take the address of the value, so the storage behind the pointer must
    // have exactly the width of the named type. Casting the address of an int16_t for WriteLong,
    // for example, would make it read two bytes too many.
    virtual KvStatus WriteDouble(const double* value, Stream* stream) = 0;                          // 67
    virtual KvStatus WriteFloat(const float* value, Stream* stream) = 0;                            // 68
    virtual KvStatus WriteULong(const uint32_t* value, Stream* stream) = 0;                         // 69
    virtual KvStatus WriteLong(const int32_t* value, Stream* stream) = 0;                           // 70
    virtual KvStatus WriteUShort(const uint16_t* value, Stream* stream) = 0;                        // 71
    virtual KvStatus WriteShort(const int16_t* value, Stream* stream) = 0;                          // 72
    virtual KvStatus WriteUChar(const uint8_t* value, Stream* stream) = 0;                          // 73
    virtual KvStatus WriteChar(const int8_t* value, Stream* stream) = 0;                            // 74
    virtual KvStatus Reserved75(void*, void*) = 0;                                                  // 75
    // The text is allocated with malloc; the caller frees it with free.
    virtual KvStatus ReadString(char** text, int16_t* marked, Stream* stream) = 0;                  // 76
    virtual KvStatus ReadId(int32_t* id, Stream* stream) = 0;                                       // 77
    virtual KvStatus ReadDouble(double* out, Stream* stream) = 0;                                   // 78
    virtual KvStatus ReadFloat(float* out, Stream* stream) = 0;                                     // 79
    virtual KvStatus ReadULong(uint32_t* out, Stream* stream) = 0;                                  // 80
    virtual KvStatus ReadLong(int32_t* out, Stream* stream) = 0;                                    // 81
    virtual KvStatus ReadUShort(uint16_t* out, Stream* stream) = 0;                                 // 82
    virtual KvStatus ReadShort(int16_t* out, Stream* stream) = 0;                                   // 83
    virtual KvStatus ReadUChar(uint8_t* out, Stream* stream) = 0;                                   // 84
    virtual KvStatus ReadChar(int8_t* out, Stream* stream) = 0;                                     // 85
};
