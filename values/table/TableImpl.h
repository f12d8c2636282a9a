// "Table": an in-memory record set. Each column's values live in a values array
// (element 0 the edit buffer, elements 1 to RowCount the rows); the table keeps a
// cursor (position, BOF, EOF) and an edit state, and reports numbered errors.
#pragma once
#include "kv/ArrayValue.h"
#include "kv/Collection.h"
#include "kv/ProjectCache.h"
#include "kv/Table.h"

namespace table {
// The table's numbered errors; the thousands name the category.
enum TableError : int16_t {
    ErrorUnsupported = 1001, ErrorReadOnly = 1002,
    ErrorSetName = 2000, ErrorSetUpdatable = 2001, ErrorReadValue = 2002, ErrorWriteValue = 2003,
    ErrorDeleteFetch = 2004, ErrorDeleteRead = 2005, ErrorDeleteWrite = 2006, ErrorGrow = 2007,
    ErrorFetchColumn = 2008, ErrorColumnCount = 2009, ErrorMoveColumns = 2010, ErrorStoreEdit = 2011,
    ErrorLoadEdit = 2012,
    ErrorNoDestination = 4000,
    ErrorNoCurrentRow = 8000, ErrorEmpty = 8001, ErrorNoEdit = 8002, ErrorMovedDuringEdit = 8003,
    ErrorMoveDirection = 8004, ErrorNoSuchColumn = 8005,
};

// The first bounds of a values array and its growth step.
inline constexpr int32_t InitialUpperBound = 19;
inline constexpr int32_t GrowthStep = 10;
// Lies below element 0, the lowest element of a values array, so it cannot be mistaken for one.
inline constexpr int32_t NoEdit = -1;
inline constexpr int16_t EditInProgress = 2;

// Rows are numbered from 1 inside the class, because element 0 of every values array is the edit
// buffer. Reads through Invoke take the row under the cursor from the arrays, while writes go to
// the edit buffer and reach a row through Update. A description must be set before columns can be
// used or the table saved. Overrides answer a KvStatus and deliver results through out pointers;
// errors with a number go through Raise, plain misuse such as a null pointer usually just gives
// KvFail.
class TableImpl : public Table {
public:
    // The environment may be null, but then Make cannot create components, so Load and Clone fail.
    explicit TableImpl(ProjectCache* environment = nullptr);
    ~TableImpl() override;

    KvStatus Clone(KvComponent** out) override;
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    KvStatus GetTableDescription(CompDesc** out) override;
    KvStatus BuildColumns(CompDesc* description) override;
    KvStatus SetTableDescription(CompDesc* description) override;
    // Raise itself answers KvFail, so the caller sees a failure as well as the recorded error.
    KvStatus UnsupportedA() override { return Raise(ErrorUnsupported); }
    KvStatus GetTableName(const char** out) override { return GetName(out, 0); }
    KvStatus SetTableName(const char* name) override;
    KvStatus GetComment(const char** out) override;
    KvStatus SetComment(const char* text) override;
    KvStatus GetColumnCount(int16_t* out) override;
    KvStatus IndexOfColumn(const char* name, int16_t* out) override;
    KvStatus GetColumnByName(const char* name, Column** out) override;
    KvStatus GetColumn(int16_t index, Column** out) override;
    KvStatus InsertColumn(int16_t index, Column* column) override;
    KvStatus AddColumn(Column* column) override;
    KvStatus RemoveColumn(Column* column) override;
    KvStatus RemoveColumnAt(int16_t index) override;
    KvStatus AddNew() override;
    KvStatus Close() override;
    KvStatus Delete() override;
    KvStatus Edit() override;
    KvStatus Move(int32_t rows) override;
    // MoveNext and MovePrevious are relative and go through Move; MoveFirst and MoveLast are
    // absolute and go through SetPosition.
    KvStatus MoveNext() override { return Move(1); }
    KvStatus MovePrevious() override { return Move(-1); }
    KvStatus MoveFirst() override { return SetPosition(1); }
    // Because rows count from 1, the row count is also the number of the last row; on an empty
    // table this asks for position 0.
    KvStatus MoveLast() override { return SetPosition(rowCount_); }
    KvStatus Update() override;
    KvStatus CancelUpdate() override { editRow_ = NoEdit; return KvOk; }
    // Reports the internal position counted from 1, whereas the AbsolutePosition attribute read
    // through Invoke is one lower.
    KvStatus GetPosition(int32_t* out) override { return Report(out, position_); }
    KvStatus GetBOF(int16_t* out) override { return Report(out, bof_); }
    KvStatus GetEditMode(int16_t* out) override { return Report(out, editMode_); }
    KvStatus GetEOF(int16_t* out) override { return Report(out, eof_); }
    KvStatus GetRowCount(int32_t* out) override { return Report(out, rowCount_); }
    KvStatus GetUpdatable(int16_t* out) override { return Report(out, updatable_); }
    KvStatus GetTableNameAgain(const char** out) override { return GetTableName(out); }
    KvStatus SetPosition(int32_t row) override;
    KvStatus SetUpdatable(int16_t value) override { updatable_ = value; return KvOk; }
    KvStatus UnsupportedB() override { return Raise(ErrorUnsupported); }
    KvStatus GetStructureOnly(int16_t* out) override { return Report(out, structureOnly_); }
    KvStatus SetStructureOnly(int16_t value) override;
    KvStatus BuildRowStorage() override;
    KvStatus ReleaseRowStorage() override;

private:
    // T is deduced from both arguments, so the out pointer must point to exactly the field's type;
    // a field whose type changes without its getter stops compiling.
    template <class T> static KvStatus Report(T* out, T value) {
        if (!out) return KvFail;
        *out = value;
        return KvOk;
    }
    // Records the error for the calling thread and answers -1.
    KvStatus Raise(int16_t number);
    // Creates a component by class name through the environment and hands its reference to the
    // caller, who releases it as Load does. The cast is unchecked, so className must name a class
    // that really derives from T. On failure *out is null.
    template <class T> KvStatus Make(const char* className, T** out) {
        KvObject* object = nullptr;
        *out = nullptr;
        if (!environment_ || environment_->CreateComponent(className, &object) != KvOk || !object) return KvFail;
        *out = static_cast<T*>(object);
        return KvOk;
    }

    // Columns and values arrays (TableColumns.cpp).
    KvStatus MakeColumns(CompDesc* description, Collection** out);
    KvStatus AlignAttributes(CompDesc* description);
    KvStatus AddColumnAttributes(CompDesc* description);
    KvStatus RebuildColumnAttributes();
    KvStatus MakeValuesArray(Column* column, ArrayValue** out);
    // The caller releases the column it receives. Callers start from a null pointer and test it
    // before releasing, so a failed lookup needs no separate path.
    KvStatus ColumnAt(int16_t index, Column** out);
    // The array comes with a reference too, which ReadColumnValue releases after copying the
    // value.
    KvStatus ValuesAt(int16_t index, ArrayValue** out);
    KvStatus CountColumns(int16_t* out);
    KvStatus MoveColumnsTo(int32_t row);
    KvStatus SetStructureOnlyAttribute(int16_t value);

    // Rows (TableCursor.cpp).
    KvStatus PutDefault(ArrayValue* values);
    KvStatus GrowIfFull();
    KvStatus StoreEditBuffers(bool adding);
    KvStatus ShiftDown(ArrayValue* values);
    // With 3 rows, positions 1 to 3 are current and 0 and 4 are not; with no rows the range is
    // empty and no position qualifies.
    bool HasCurrentRow() const { return position_ >= 1 && position_ <= rowCount_; }

    // Invoke (TableInvoke.cpp).
    KvStatus InvokeMethod(int16_t member, KvPtrList* params);
    KvStatus InvokeGet(int16_t member, void* result);
    KvStatus InvokeSet(int16_t member, KvPtrList* params);
    KvStatus ReadColumnValue(int16_t member, void* result);
    KvStatus WriteColumnValue(int16_t member, void* argument);

    // Persistence (TablePersistence.cpp).
    KvStatus SaveRows(Stream* stream);
    KvStatus LoadRows(Stream* stream, int32_t rows);
    KvStatus MinimumRowBytes(uint32_t* out);

    ProjectCache* environment_;   // one reference
    // Null on a new table; the destructor gives back the reference.
    CompDesc* tableDesc_ = nullptr;
    Collection* rows_ = nullptr;      // one values array per column
    Collection* columns_ = nullptr;
    // Starts at 0, before row 1, so a new table has no current row.
    int32_t position_ = 0;
    // Both this and eof_ start at 1, since a table without rows is at its beginning and its end at
    // once.
    int16_t bof_ = 1;
    int16_t editMode_ = 0;
    int16_t eof_ = 1;
    // Counts the rows in use, not the size of the arrays, which start with a larger bound and grow
    // in steps.
    int32_t rowCount_ = 0;
    int16_t updatable_ = 1;
    int16_t structureOnly_ = 0;
    // Equals NoEdit while no edit is open, and WriteColumnValue refuses to write then.
    int32_t editRow_ = NoEdit;
    // The first member index that stands for a column; lower indexes are the table's own
    // attributes. Invoke subtracts it to get the column index.
    int16_t staticAttributeCount_ = TableFirstColumn;
};

// Reads and writes one value laid out as its type code (a text as the text itself).
KvStatus WriteTypedValue(Stream* stream, int32_t code, const void* value);
}
