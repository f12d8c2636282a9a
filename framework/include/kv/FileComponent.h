// The interface of the "File" component class (KVFILE): a project component whose
// description carries a file's bytes as its embedded stream. Import reads a disk file
// into that stream, Export writes it back; once a host has activated the component,
// both ask the environment's permission check first.
#pragma once
#include "kv/KvComponent.h"

class CompDesc;

// Slot 27 is the open operation an Instance forwards on activation, so it takes the
// host kind where the value base has its first reserved slot; slots 28 to 35 are the
// value base's reserved slots, kept so that the later slots stay in place.
class File : public KvComponent {
public:
    File() { ServeVisualProtocol(); }
    virtual KvStatus EnablePrompt(int32_t hostKind) = 0;                // 27
    virtual KvStatus ValueSlot28() { return KvOk; }                     // 28
    virtual KvStatus ValueSlot29(void*) { return KvOk; }                // 29
    virtual KvStatus ValueSlot30() { return KvOk; }                     // 30
    virtual KvStatus ValueSlot31(void*, void*) { return KvFail; }       // 31
    virtual KvStatus ValueSlot32(void*) { return KvFail; }              // 32
    virtual KvStatus ValueSlot33(void*) { return KvFail; }              // 33
    virtual KvStatus ValueSlot34(void*, void*) { return KvFail; }       // 34
    virtual KvStatus ValueSlot35(void*, void*) { return KvFail; }       // 35
    virtual KvStatus Import(const char* path) = 0;                      // 36
    virtual KvStatus Export(const char* path) = 0;                      // 37
    // The text of the description's "FileName" attribute.
    virtual KvStatus GetFileName(const char** out) = 0;                 // 38
    // Stores the name, then imports the file it names.
    virtual KvStatus SetFileName(const char* value) = 0;                // 39
    // The description itself (slots 40 and 41) and its name and comment (42 to 45);
    // named apart from the root object's and component base's operations of the same
    // shape, which these must not replace.
    virtual KvStatus GetFileDescription(CompDesc** out) = 0;            // 40
    virtual KvStatus SetFileDescription(CompDesc* description) = 0;     // 41
    virtual KvStatus GetDescriptionName(const char** out, int32_t id) = 0; // 42
    virtual KvStatus SetDescriptionName(const char* text, int32_t id) = 0; // 43
    virtual KvStatus GetComment(const char** out) = 0;                  // 44
    virtual KvStatus SetComment(const char* text, int32_t id) = 0;      // 45
};
