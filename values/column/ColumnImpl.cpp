/*
 * Implements a column as a named view of one array, set up from a component description of class
 * "Column". The description holds the attributes ScalarType, Size and Default; their setters write
 * there first and update the column's own copies only when that succeeds. Values live in a shared
 * ArrayValue: GetValue reads at row_, SetValue writes at editRow_, and LoadEditBuffer and
 * StoreEditBuffer copy between the two rows. The attribute setters fail until a description is
 * set, and value access fails until SetArray has supplied an array.
 */
#include "ColumnImpl.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"

namespace column {
namespace {
bool IsColumnDescription(CompDesc* description) {
    const char* text = nullptr;
    return description->GetClassText(&text) == KvOk && text && KvString(text) == "Column";
}

int16_t ReadShortSetting(CompDesc* description, const char* name, bool* found) {
    values::OwnedValue value;
    *found = ReadAttributeValue(description, name, KvTypeShort, &value);
    return *found ? *static_cast<int16_t*>(value.Value()) : 0;
}
}

ColumnImpl::ColumnImpl(CompDesc* description) {
    if (description) SetColumnDescription(description);
}

ColumnImpl::~ColumnImpl() {
    if (array_) array_->Release();
    if (columnDesc_) columnDesc_->Release();
}

KvStatus ColumnImpl::SetColumnDescription(CompDesc* description) {
    if (!description || !IsColumnDescription(description)) return KvFail;
    // The new reference is taken before the old one is dropped, so passing the current description
    // again cannot destroy it.
    description->AddRef();
    if (columnDesc_) columnDesc_->Release();
    columnDesc_ = description;
    ReadSettings();
    const char* name = nullptr;
    if (columnDesc_->GetName(&name, 0) != KvOk || !name) return KvFail;
    return SetName(name, 0);
}

// ScalarType comes first because Default is read as that type; without one the type is
// KvTypeShort. Clearing default_ keeps the value of an earlier description from surviving when the
// new one has none.
void ColumnImpl::ReadSettings() {
    scalarType_ = TypeDesc{KvKindScalar, KvTypeShort};
    bool found = false;
    int16_t code = ReadShortSetting(columnDesc_, "ScalarType", &found);
    if (found) scalarType_.value = code;
    values::OwnedValue size;
    size_ = ReadAttributeValue(columnDesc_, "Size", KvTypeLong, &size) ? *static_cast<int32_t*>(size.Value()) : 0;
    default_.Clear();
    ReadAttributeValue(columnDesc_, "Default", static_cast<int32_t>(scalarType_.value), &default_);
}

KvStatus ColumnImpl::GetColumnDescription(CompDesc** out) {
    if (!out) return KvFail;
    *out = columnDesc_;
    if (!columnDesc_) return KvFail;
    columnDesc_->AddRef();
    return KvOk;
}

KvStatus ColumnImpl::GetColumnName(const char** out) { return GetName(out, 0); }

// The column's own rename may be vetoed by its listeners; the description follows it.
KvStatus ColumnImpl::SetColumnName(const char* name) {
    if (!columnDesc_) return KvFail;
    KvStatus status = SetName(name, 0);
    return status == KvOk ? columnDesc_->SetName(name, 0) : status;
}

// Reads the description again on each call and so picks up changes made to it directly. The result
// points at the column's own scalarType_, which a later call overwrites; the caller must not free
// it.
KvStatus ColumnImpl::GetScalarType(TypeDesc** out) {
    bool found = false;
    if (!out || !columnDesc_) return KvFail;
    int16_t code = ReadShortSetting(columnDesc_, "ScalarType", &found);
    if (!found) return KvFail;
    scalarType_ = TypeDesc{KvKindScalar, code};
    *out = &scalarType_;
    return KvOk;
}

// Callers check columnDesc_ first, as it is used here without a test. The type is set before the
// value, so that the attribute takes the value in its new type.
KvStatus ColumnImpl::SetSetting(const char* name, int32_t typeCode, const void* value) {
    KvComponent* member = nullptr;
    if (columnDesc_->GetAttributeByName(name, &member, 0) != KvOk || !member) return KvFail;
    auto* attribute = static_cast<Attribute*>(member);
    KvStatus status = attribute->SetType(typeCode);
    if (status == KvOk) status = attribute->SetValue(value);
    attribute->Release();
    return status;
}

// The values array keeps the type it was made with.
KvStatus ColumnImpl::SetScalarType(const TypeDesc* type) {
    if (!columnDesc_ || !type || type->kind != KvKindScalar) return KvFail;
    int16_t code = static_cast<int16_t>(type->value & 0xFFFF);
    KvStatus status = SetSetting("ScalarType", KvTypeShort, &code);
    if (status != KvOk) return status;
    scalarType_ = TypeDesc{KvKindScalar, type->value};
    return KvOk;
}

KvStatus ColumnImpl::GetSize(int32_t* out) {
    if (!out) return KvFail;
    *out = size_;
    return KvOk;
}

KvStatus ColumnImpl::SetSize(int32_t size) {
    if (!columnDesc_) return KvFail;
    KvStatus status = SetSetting("Size", KvTypeLong, &size);
    if (status == KvOk) size_ = size;
    return status;
}

// Hands out the column's own storage, not a copy, so the pointer holds only until the default
// changes.
KvStatus ColumnImpl::GetDefault(void** out) {
    if (!out) return KvFail;
    *out = default_.Value();
    return *out ? KvOk : KvFail;
}

// The description's "Default" takes the value first; only then does the column's own
// copy change.
KvStatus ColumnImpl::SetDefault(const void* value) {
    int32_t code = static_cast<int32_t>(scalarType_.value);
    // The copy is taken first so that a value that cannot be copied as this type fails before the
    // description is touched, and so that value may point into default_ itself.
    values::OwnedValue copy;
    if (!value || !columnDesc_ || !copy.CopyFrom(code, value)) return KvFail;
    KvStatus status = SetSetting("Default", code, copy.Value());
    if (status != KvOk) return status;
    default_.CopyFrom(code, copy.Value());
    return KvOk;
}

KvStatus ColumnImpl::GetComment(const char** out) {
    if (!out || !columnDesc_) return KvFail;
    return columnDesc_->GetComment(out);
}

KvStatus ColumnImpl::SetComment(const char* text) {
    if (!columnDesc_) return KvFail;
    return columnDesc_->SetComment(text, 0);
}

KvStatus ColumnImpl::GetArray(ArrayValue** out) {
    if (!out) return KvFail;
    *out = array_;
    if (!array_) return KvFail;
    array_->AddRef();
    return KvOk;
}

KvStatus ColumnImpl::SetArray(ArrayValue* array) {
    if (array) array->AddRef();
    if (array_) array_->Release();
    array_ = array;
    return KvOk;
}

KvStatus ColumnImpl::GetRow(int32_t* out) {
    if (!out) return KvFail;
    *out = row_;
    return KvOk;
}

KvStatus ColumnImpl::SetRow(int32_t row) {
    row_ = row;
    return KvOk;
}

KvStatus ColumnImpl::GetValue(void** out) {
    if (!out || !array_) return KvFail;
    int32_t row = row_;
    return array_->GetElementAddress(1, &row, out);
}

// Gives the type code for a write, but only if the array's element type equals the description's
// present one. With an array of KvTypeShort and a later SetScalarType to KvTypeLong, for example,
// SetValue and both edit copies fail until a matching array is set.
KvStatus ColumnImpl::WriteCode(int32_t* code) {
    TypeDesc* type = nullptr;
    TypeDesc* elementType = nullptr;
    if (!array_ || GetScalarType(&type) != KvOk || type->kind != KvKindScalar) return KvFail;
    if (array_->GetElementType(&elementType) != KvOk || !elementType || elementType->value != type->value) return KvFail;
    *code = static_cast<int32_t>(type->value);
    return KvOk;
}

// Texts go to the array as a pointer to the text pointer.
KvStatus ColumnImpl::SetValue(const void* value) {
    int32_t code = 0;
    if (!value || WriteCode(&code) != KvOk) return KvFail;
    int32_t row = editRow_;
    const void* element = code == KvTypeString ? static_cast<const void*>(&value) : value;
    return array_->PutElement(1, &row, element);
}

// For a text GetElementAddress yields the characters, while PutElement wants the address of a
// pointer to them; for other types the element's address is passed straight through.
KvStatus ColumnImpl::CopyElement(int32_t fromRow, int32_t toRow) {
    int32_t code = 0;
    void* value = nullptr;
    if (WriteCode(&code) != KvOk || array_->GetElementAddress(1, &fromRow, &value) != KvOk || !value) return KvFail;
    KvString text;   // a text is copied out first: the array may move its characters
    if (code == KvTypeString) text = static_cast<const char*>(value);
    const char* textPointer = text.GetBuffer();
    const void* element = code == KvTypeString ? static_cast<const void*>(&textPointer) : value;
    return array_->PutElement(1, &toRow, element);
}

KvStatus ColumnImpl::LoadEditBuffer() { return CopyElement(row_, editRow_); }
KvStatus ColumnImpl::StoreEditBuffer() { return CopyElement(editRow_, row_); }

// The copy shares only what the description carries.
KvStatus ColumnImpl::Clone(KvComponent** out) {
    if (!out) return KvFail;
    *out = nullptr;
    KvFactory* factory = GetFactory();
    Column* copy = nullptr;
    KvComponent* description = nullptr;
    if (!factory || !columnDesc_ || factory->Create("Column", &copy) != KvOk || !copy) return KvFail;
    // The new column gets a clone of the description rather than a shared reference; the array and
    // the rows are not carried over.
    KvStatus status = columnDesc_->Clone(&description);
    if (status == KvOk && description) status = copy->SetColumnDescription(static_cast<CompDesc*>(description));
    else status = KvFail;
    // SetColumnDescription takes its own reference, so the one from Clone is given back on success
    // and failure alike.
    if (description) description->Release();
    if (status != KvOk) {
        copy->Release();
        return status;
    }
    *out = copy;
    return KvOk;
}
}
