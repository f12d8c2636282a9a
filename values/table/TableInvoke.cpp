// The table's generic entry: its methods and attributes by member index, and every
// column as one more attribute holding the current row's value.
#include <cstring>
#include "TableImpl.h"
#include "ValueCells.h"

namespace table {
namespace {
// These values arrive from the caller as plain numbers in Invoke's kind, so they are part of the
// calling contract.
enum InvokeKind : int16_t { KindMethod = 0, KindGet = 1, KindSet = 2 };

// A missing list gives null just like a missing argument, so callers need only one test.
void* FirstArgument(KvPtrList* params) { return params ? params->GetAt(0) : nullptr; }
}

// Only a get uses result, and only methods and sets use params; a method's outcome is the returned
// status alone.
KvStatus TableImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    switch (kind) {
    case KindMethod: return InvokeMethod(member, params);
    case KindGet: return InvokeGet(member, result);
    case KindSet: return InvokeSet(member, params);
    default: return KvFail;
    }
}

KvStatus TableImpl::InvokeMethod(int16_t member, KvPtrList* params) {
    switch (member) {
    case TableAddNew: return AddNew();
    case TableCancelUpdate: return CancelUpdate();
    // Cloning is refused on this route only; the Clone method itself works when called directly.
    case TableClone: case TableGetRows: return Raise(ErrorUnsupported);
    case TableClose: return Close();
    case TableDelete: return Delete();
    case TableEdit: return Edit();
    case TableMove: {
        // The argument must point to a 32 bit row count, negative to move back. Without it the
        // call fails and no numbered error is raised.
        auto* rows = static_cast<const int32_t*>(FirstArgument(params));
        return rows ? Move(*rows) : KvFail;
    }
    case TableMoveFirst: return MoveFirst();
    case TableMoveLast: return MoveLast();
    case TableMoveNext: return MoveNext();
    case TableMovePrevious: return MovePrevious();
    case TableUpdate: return Update();
    default: return KvFail;
    }
}

KvStatus TableImpl::InvokeGet(int16_t member, void* result) {
    // Tested once before the switch, so every case below may write through result. The caller must
    // supply storage of the member's own type, as the casts are unchecked.
    if (!result) return Raise(ErrorNoDestination);
    switch (member) {
    // Callers count from 0: row 1 is reported as 0, and position 0, before the first row, as -1.
    case TableAbsolutePosition: *static_cast<int32_t*>(result) = position_ - 1; return KvOk;
    case TableBOF: *static_cast<int16_t*>(result) = bof_; return KvOk;
    case TableEditMode: *static_cast<int16_t*>(result) = editMode_; return KvOk;
    case TableEOF: *static_cast<int16_t*>(result) = eof_; return KvOk;
    case TableTableName: {
        const char* name = nullptr;
        if (GetTableName(&name) != KvOk) return KvFail;
        // A text result is a string object that receives the name, not a raw character pointer.
        return static_cast<KvStringBase*>(result)->SetText(name);
    }
    case TableRowCount: *static_cast<int32_t*>(result) = rowCount_; return KvOk;
    case TableUpdatable: *static_cast<int16_t*>(result) = updatable_; return KvOk;
    case TableStructureOnly: return KvFail;
    // Indexes from staticAttributeCount_ upward belong to columns; an unknown lower index fails
    // without a numbered error.
    default: return member >= staticAttributeCount_ ? ReadColumnValue(member, result) : KvFail;
    }
}

KvStatus TableImpl::InvokeSet(int16_t member, KvPtrList* params) {
    void* argument = FirstArgument(params);
    switch (member) {
    // Decided before the argument is looked at, so writing a read-only attribute gives
    // ErrorReadOnly even when no argument was passed.
    case TableBOF: case TableEditMode: case TableEOF: case TableRowCount: return Raise(ErrorReadOnly);
    case TableStructureOnly: return KvFail;
    default: break;
    }
    if (!argument) return KvFail;
    switch (member) {
    // Undoes the shift made by the get: an argument of 0 selects row 1, and 4 selects row 5.
    case TableAbsolutePosition: return SetPosition(*static_cast<int32_t*>(argument) + 1);
    case TableTableName: {
        char* name = nullptr;
        // An unreadable argument, a rename vetoed by a listener and a missing description all end
        // in the same ErrorSetName.
        if (static_cast<KvStringBase*>(argument)->GetText(&name) != KvOk || SetTableName(name) != KvOk)
            return Raise(ErrorSetName);
        return KvOk;
    }
    case TableUpdatable:
        return SetUpdatable(*static_cast<int16_t*>(argument)) == KvOk ? KvOk : Raise(ErrorSetUpdatable);
    default: return member >= staticAttributeCount_ ? WriteColumnValue(member, argument) : KvFail;
    }
}

// The value at the current row, from the values array (not the edit buffer).
KvStatus TableImpl::ReadColumnValue(int16_t member, void* result) {
    int16_t count = 0;
    // Must hold before the arrays are touched: position 0 would address the edit buffer instead of
    // a row.
    if (!HasCurrentRow()) return Raise(ErrorNoCurrentRow);
    if (CountColumns(&count) != KvOk) return Raise(ErrorColumnCount);
    // If the table's own attributes take 8 indexes, member 10 is column 2. The result is not
    // negative, because InvokeGet passes on only members from staticAttributeCount_ upward.
    int16_t index = static_cast<int16_t>(member - staticAttributeCount_);
    if (index >= count) return Raise(ErrorNoSuchColumn);
    ArrayValue* values = nullptr;
    TypeDesc* type = nullptr;
    void* value = nullptr;
    // The element index is passed by address, so a copy goes in and the cursor cannot be altered
    // through it.
    int32_t row = position_;
    KvStatus status = ValuesAt(index, &values);
    if (status == KvOk) status = values->GetElementType(&type);
    if (status == KvOk && (!type || type->kind != KvKindScalar)) status = KvFail;
    if (status == KvOk) status = values->GetElementAddress(1, &row, &value);
    if (status == KvOk && !value) status = KvFail;
    if (status == KvOk) {
        int32_t code = static_cast<int32_t>(type->value);
        // A text element's address is the text itself and is set on the caller's string object.
        // Other types are copied by width, so result needs room for that many bytes; a type of
        // width 0 is refused.
        if (code == KvTypeString) status = static_cast<KvStringBase*>(result)->SetText(static_cast<const char*>(value));
        else if (values::ConventionWidth(code) == 0) status = KvFail;
        else memcpy(result, value, values::ConventionWidth(code));
    }
    if (values) values->Release();
    return status == KvOk ? KvOk : Raise(ErrorReadValue);
}

// Writes the column's edit buffer; a text comes from the argument's string value.
KvStatus TableImpl::WriteColumnValue(int16_t member, void* argument) {
    int16_t count = 0;
    // Writing needs an open edit rather than a current row, since the target is the edit buffer.
    if (editRow_ == NoEdit) return Raise(ErrorNoEdit);
    if (CountColumns(&count) != KvOk) return Raise(ErrorColumnCount);
    int16_t index = static_cast<int16_t>(member - staticAttributeCount_);
    if (index >= count) return Raise(ErrorNoSuchColumn);
    Column* column = nullptr;
    TypeDesc* type = nullptr;
    KvStatus status = ColumnAt(index, &column);
    if (status == KvOk) status = column->GetScalarType(&type);
    if (status == KvOk && type->kind != KvKindScalar) status = KvFail;
    // The argument is a string object but the column takes plain characters, so the text is
    // unwrapped first. Other types pass the argument pointer on unchanged and it must point to a
    // value of the column's type.
    if (status == KvOk && type->value == KvTypeString) {
        char* text = nullptr;
        status = static_cast<KvStringBase*>(argument)->GetText(&text);
        if (status == KvOk) status = column->SetValue(text);
    } else if (status == KvOk) {
        status = column->SetValue(argument);
    }
    // Runs after a failure as well; the pointer is null only when no column was obtained.
    if (column) column->Release();
    return status == KvOk ? KvOk : Raise(ErrorWriteValue);
}
}
