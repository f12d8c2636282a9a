// The interface of the "Method" component class: one method of a component class or
// component, with its return type, ordered parameters and a comment.
#pragma once
#include "kv/KvComponent.h"
#include "kv/TypeDesc.h"

// Describes one method's signature: a return type, a parameter sequence and a comment. Parameters
// can be reached by name or by position, and IndexOfParameter turns a name into a position.
// Inserting or removing one shifts those behind it, so a position obtained earlier may then denote
// another parameter.
class Method : public KvComponent {
public:
    virtual KvStatus GetReturnType(const TypeDesc** out) = 0;                          // 27
    virtual KvStatus SetReturnType(const TypeDesc* type) = 0;                          // 28
    virtual KvStatus GetParameterCount(int16_t* out) = 0;                              // 29
    virtual KvStatus GetParameterByName(const char* name, KvComponent** out) = 0;      // 30
    // The result is typed as KvComponent, so a caller needs a cast to Parameter to reach its type
    // or passing words.
    virtual KvStatus GetParameter(int16_t index, KvComponent** out) = 0;               // 31
    virtual KvStatus IndexOfParameter(const char* name, int16_t* out) = 0;             // 32
    virtual KvStatus InsertParameter(int16_t index, KvComponent* parameter) = 0;       // 33
    virtual KvStatus AddParameter(KvComponent* parameter) = 0;                         // 34
    virtual KvStatus RemoveParameter(const char* name) = 0;                            // 35
    virtual KvStatus RemoveParameterAt(int16_t index) = 0;                             // 36
    virtual KvStatus GetComment(const char** out) = 0;                                 // 37
    // The id given here cannot be read back through GetComment, which returns only the text.
    virtual KvStatus SetComment(const char* text, int32_t id) = 0;                     // 38
};
