// The interface of the "Column" component class: one typed column of a Table. Its
// description (class text "Column") carries "ScalarType", "Size", "Default" and
// "AllowZeroLength"; the table hands it the values array (element 0 the edit buffer,
// elements 1 up the rows) and moves its current row.
#pragma once
#include "kv/ArrayValue.h"
#include "kv/CompDesc.h"

class Column : public KvComponent {
public:
    // Slots 27 and 28 are the column's own description operations; the component
    // base's GetDescription/SetDescription (12, 13) keep their meaning.
    virtual KvStatus SetColumnDescription(CompDesc* description) = 0;     // 27
    virtual KvStatus GetColumnDescription(CompDesc** out) = 0;            // 28
    virtual KvStatus GetColumnName(const char** out) = 0;                 // 29
    virtual KvStatus SetColumnName(const char* name) = 0;                 // 30
    virtual KvStatus GetScalarType(TypeDesc** out) = 0;                   // 31
    virtual KvStatus SetScalarType(const TypeDesc* type) = 0;             // 32
    virtual KvStatus GetSize(int32_t* out) = 0;                           // 33
    virtual KvStatus SetSize(int32_t size) = 0;                           // 34
    // Values follow the value convention (a text is passed as the text pointer).
    virtual KvStatus GetDefault(void** out) = 0;                          // 35
    virtual KvStatus SetDefault(const void* value) = 0;                   // 36
    virtual KvStatus GetComment(const char** out) = 0;                    // 37
    virtual KvStatus SetComment(const char* text) = 0;                    // 38
    virtual KvStatus GetArray(ArrayValue** out) = 0;                      // 39
    virtual KvStatus SetArray(ArrayValue* array) = 0;                     // 40
    virtual KvStatus GetRow(int32_t* out) = 0;                            // 41
    virtual KvStatus SetRow(int32_t row) = 0;                             // 42
    // The value at the current row (for texts the text itself).
    virtual KvStatus GetValue(void** out) = 0;                            // 43
    // Writes the edit buffer.
    virtual KvStatus SetValue(const void* value) = 0;                     // 44
    virtual KvStatus LoadEditBuffer() = 0;                                // 45
    virtual KvStatus StoreEditBuffer() = 0;                               // 46
};
