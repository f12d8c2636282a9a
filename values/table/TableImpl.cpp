/*
 * Keeps the parts a table shares by reference count (environment, description, columns) and
 * answers the questions that need no cursor. Name, comment, column count and column index are
 * forwarded to the description, so those calls fail until one is set. SetTableDescription has to
 * come first: it builds the columns and then the row storage on top of them. Raise turns an error
 * number into a report at the factory and a KvFail that callers can return directly.
 */
#include "TableImpl.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"

namespace table {
namespace {
// Integer division keeps only the thousands: 2007 / 1000 is 2, "Internal", and 8004 / 1000 is 8,
// "Table".
const char* CategoryOf(int16_t number) {
    switch (number / 1000) {
    case 1: return "General";
    case 2: return "Internal";
    case 4: return "Memory";
    case 8: return "Table";
    default: return "Unknown";
    }
}
}

TableImpl::TableImpl(ProjectCache* environment) : environment_(environment) {
    if (environment_) environment_->AddRef();
}

TableImpl::~TableImpl() {
    // Row storage goes first, while the columns and the description are still held.
    ReleaseRowStorage();
    if (columns_) columns_->Release();
    if (tableDesc_) tableDesc_->Release();
    if (environment_) environment_->Release();
}

// The message's inserts are the category text and an empty detail text.
KvStatus TableImpl::Raise(int16_t number) {
    if (KvFactory* factory = GetFactory()) factory->ReportError(0, number, CategoryOf(number), "");
    return KvFail;
}

KvStatus TableImpl::GetTableDescription(CompDesc** out) {
    if (!out) return KvFail;
    *out = tableDesc_;
    // The caller's pointer is already null here, so a table without a description fails with a
    // defined output.
    if (!tableDesc_) return KvFail;
    tableDesc_->AddRef();
    return KvOk;
}

KvStatus TableImpl::SetTableDescription(CompDesc* description) {
    // Row storage is built only when the columns were built; otherwise the first failure is
    // returned as it is.
    KvStatus status = BuildColumns(description);
    return status == KvOk ? BuildRowStorage() : status;
}

// The table's own rename may be vetoed by its listeners; the description follows it.
KvStatus TableImpl::SetTableName(const char* name) {
    if (!tableDesc_) return KvFail;
    KvStatus status = SetName(name, 0);
    return status == KvOk ? tableDesc_->SetName(name, 0) : status;
}

KvStatus TableImpl::GetComment(const char** out) {
    if (!out || !tableDesc_) return KvFail;
    return tableDesc_->GetComment(out);
}

KvStatus TableImpl::SetComment(const char* text) {
    if (!tableDesc_) return KvFail;
    return tableDesc_->SetComment(text, 0);
}

KvStatus TableImpl::GetColumnCount(int16_t* out) {
    if (!out) return KvFail;
    *out = 0;
    return tableDesc_ ? tableDesc_->GetComponentCount(out) : KvFail;
}

KvStatus TableImpl::IndexOfColumn(const char* name, int16_t* out) {
    if (!out) return KvFail;
    *out = -1;
    return tableDesc_ ? tableDesc_->IndexOfComponent(name, out) : KvFail;
}

KvStatus TableImpl::GetColumnByName(const char* name, Column** out) {
    if (!out) return KvFail;
    *out = nullptr;
    KvComponent* item = nullptr;
    if (!columns_ || columns_->GetItemByName(name, &item) != KvOk || !item) return KvFail;
    *out = static_cast<Column*>(item);
    return KvOk;
}

KvStatus TableImpl::GetColumn(int16_t index, Column** out) { return ColumnAt(index, out); }

KvStatus TableImpl::SetStructureOnlyAttribute(int16_t value) {
    KvComponent* member = nullptr;
    if (!tableDesc_ || tableDesc_->GetAttributeByName("StructureOnly", &member, 0) != KvOk || !member) return KvFail;
    auto* attribute = static_cast<Attribute*>(member);
    KvStatus status = attribute->SetType(KvTypeBoolean);
    if (status == KvOk) status = attribute->SetValue(&value);
    // Reached whether or not the type and value were accepted, so the reference is given back on
    // both paths.
    attribute->Release();
    return status;
}

// Stored, reported and saved; nothing of the table depends on it.
KvStatus TableImpl::SetStructureOnly(int16_t value) {
    if (value == structureOnly_) return KvOk;
    KvStatus status = SetStructureOnlyAttribute(value);
    structureOnly_ = value;
    return status;
}

// Ends only the edit state; rows, columns and cursor stay as they are.
KvStatus TableImpl::Close() {
    editRow_ = NoEdit;
    editMode_ = 0;
    return KvOk;
}
}
