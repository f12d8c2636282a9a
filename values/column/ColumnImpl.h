// "Column": one column of a Table. Its settings live in its description's attributes;
// its values live in the values array the table hands it (element 0 the edit buffer).
#pragma once
#include "ValueCells.h"
#include "kv/Column.h"

namespace column {
class ColumnImpl : public Column {
public:
    explicit ColumnImpl(CompDesc* description = nullptr);
    ~ColumnImpl() override;

    KvStatus Clone(KvComponent** out) override;
    KvStatus SetColumnDescription(CompDesc* description) override;
    KvStatus GetColumnDescription(CompDesc** out) override;
    KvStatus GetColumnName(const char** out) override;
    KvStatus SetColumnName(const char* name) override;
    KvStatus GetScalarType(TypeDesc** out) override;
    KvStatus SetScalarType(const TypeDesc* type) override;
    KvStatus GetSize(int32_t* out) override;
    KvStatus SetSize(int32_t size) override;
    KvStatus GetDefault(void** out) override;
    KvStatus SetDefault(const void* value) override;
    KvStatus GetComment(const char** out) override;
    KvStatus SetComment(const char* text) override;
    KvStatus GetArray(ArrayValue** out) override;
    KvStatus SetArray(ArrayValue* array) override;
    KvStatus GetRow(int32_t* out) override;
    KvStatus SetRow(int32_t row) override;
    KvStatus GetValue(void** out) override;
    KvStatus SetValue(const void* value) override;
    KvStatus LoadEditBuffer() override;
    KvStatus StoreEditBuffer() override;

private:
    void ReadSettings();
    // The code a value is written with: the scalar type, which must be the values
    // array's element type (otherwise the value's width would not be the cell's).
    KvStatus WriteCode(int32_t* code);
    KvStatus CopyElement(int32_t fromRow, int32_t toRow);
    KvStatus SetSetting(const char* name, int32_t typeCode, const void* value);

    CompDesc* columnDesc_ = nullptr;   // one reference
    ArrayValue* array_ = nullptr;      // one reference
    TypeDesc scalarType_{KvKindScalar, KvTypeShort};
    int32_t row_ = 0;
    int32_t editRow_ = 0;
    int32_t size_ = 0;
    values::OwnedValue default_;
};

// Reads an attribute's value converted to `code` into `out`; false without the
// attribute, its value, or a fitting conversion.
bool ReadAttributeValue(CompDesc* description, const char* name, int32_t code, values::OwnedValue* out);
}
