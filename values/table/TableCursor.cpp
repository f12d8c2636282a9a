// The table's rows: adding and editing through the edit buffers, deleting, and moving
// the cursor with its BOF and EOF flags.
#include <cstring>
#include "TableImpl.h"
#include "ValueCells.h"

namespace table {
namespace {
// A negative result means no element type or one that is not scalar; PutDefault and ShiftDown both
// turn it into KvFail.
int32_t ElementCode(ArrayValue* values) {
    TypeDesc* type = nullptr;
    if (values->GetElementType(&type) != KvOk || !type || type->kind != KvKindScalar) return -1;
    return static_cast<int32_t>(type->value);
}

// Moves element `from` to `to`; a text is copied out first.
KvStatus CopyElement(ArrayValue* values, int32_t code, int32_t from, int32_t to, int16_t readError, int16_t writeError,
                     int16_t* error) {
    void* value = nullptr;
    if (values->GetElementAddress(1, &from, &value) != KvOk || !value) return *error = readError, KvFail;
    KvString text;
    if (code == KvTypeString) text = static_cast<const char*>(value);
    const char* textPointer = text.GetBuffer();
    // PutElement takes a text as the address of a character pointer and other values as the
    // address of the value, whereas GetElementAddress returned the text itself.
    const void* element = code == KvTypeString ? static_cast<const void*>(&textPointer) : value;
    if (values->PutElement(1, &to, element) != KvOk) return *error = writeError, KvFail;
    return KvOk;
}
}

// The edit buffer of a new row holds its type's default: zero, a space for the
// character types, 1 for Boolean, the empty text.
KvStatus TableImpl::PutDefault(ArrayValue* values) {
    int32_t code = ElementCode(values);
    int32_t editBuffer = 0;
    // Eight zeroed bytes have room for a double and already form the default of the numeric types.
    alignas(8) unsigned char value[8] = {};
    const char* empty = "";
    if (code == KvTypeNone) return KvOk;
    if (code < 0 || !values::IsValueCode(code)) return KvFail;
    // A one-byte code other than KvTypeByte is a character type; a byte keeps its zero.
    if (values::ConventionWidth(code) == 1 && code != KvTypeByte) value[0] = ' ';
    if (code == KvTypeBoolean) value[0] = 1;
    const void* element = code == KvTypeString ? static_cast<const void*>(&empty) : value;
    return values->PutElement(1, &editBuffer, element);
}

KvStatus TableImpl::AddNew() {
    int16_t count = 0;
    if (!rows_ || rows_->GetCount(&count) != KvOk) return KvFail;
    for (int16_t k = 0; k < count; ++k) {
        ArrayValue* values = nullptr;
        KvStatus status = ValuesAt(k, &values);
        if (status == KvOk) status = PutDefault(values);
        if (values) values->Release();
        if (status != KvOk) return status;
    }
    // Row 0 marks a new row, which Update tests for. It is set only once every default is in
    // place, so a failure opens no edit.
    editRow_ = 0;
    editMode_ = EditInProgress;
    return KvOk;
}

KvStatus TableImpl::Edit() {
    int16_t count = 0;
    if (!HasCurrentRow()) return Raise(ErrorNoCurrentRow);
    if (CountColumns(&count) != KvOk) return Raise(ErrorColumnCount);
    for (int16_t k = 0; k < count; ++k) {
        Column* column = nullptr;
        if (ColumnAt(k, &column) != KvOk) return Raise(ErrorFetchColumn);
        KvStatus status = column->LoadEditBuffer();
        column->Release();
        if (status != KvOk) return Raise(ErrorLoadEdit);
    }
    // Remembering the row lets Update notice that the cursor moved before the edit was stored.
    editRow_ = position_;
    editMode_ = EditInProgress;
    return KvOk;
}

// A new row needs element RowCount + 1: when the arrays end at RowCount, every one grows
// by ten elements.
KvStatus TableImpl::GrowIfFull() {
    ArrayValue* first = nullptr;
    int32_t lower = 0, upper = 0;
    int16_t count = 0;
    if (ValuesAt(0, &first) != KvOk) return KvFail;
    KvStatus status = first->GetLBound(1, &lower);
    if (status == KvOk) status = first->GetUBound(1, &upper);
    first->Release();
    // With an upper bound of 19, 18 rows leave element 19 free and nothing changes; 19 rows fill
    // the arrays and they grow to 29. A failed bound query also returns here, with its own status.
    if (status != KvOk || rowCount_ < upper) return status;
    if (rows_->GetCount(&count) != KvOk) return KvFail;
    for (int16_t k = 0; k < count; ++k) {
        ArrayValue* values = nullptr;
        status = ValuesAt(k, &values);
        if (status == KvOk) status = values->RedimLast(lower, upper + GrowthStep);
        if (values) values->Release();
        if (status != KvOk) return KvFail;
    }
    return KvOk;
}

KvStatus TableImpl::StoreEditBuffers(bool adding) {
    int16_t count = 0;
    if (CountColumns(&count) != KvOk) return Raise(ErrorColumnCount);
    for (int16_t k = 0; k < count; ++k) {
        Column* column = nullptr;
        if (ColumnAt(k, &column) != KvOk) return Raise(ErrorFetchColumn);
        int16_t error = 0;
        // The column is aimed at the element after the last row, written, then sent back to the
        // current row. Update raises rowCount_ only after all columns have succeeded, so a failure
        // leaves the new row uncounted.
        if (adding && column->SetRow(rowCount_ + 1) != KvOk) error = ErrorMoveColumns;
        if (!error && column->StoreEditBuffer() != KvOk) error = ErrorStoreEdit;
        if (!error && adding && column->SetRow(position_) != KvOk) error = ErrorMoveColumns;
        column->Release();
        if (error) return Raise(error);
    }
    return KvOk;
}

KvStatus TableImpl::Update() {
    int16_t count = 0;
    if (editRow_ == NoEdit) return Raise(ErrorNoEdit);
    // A new row has editRow_ 0 and skips this test, so a Move between AddNew and Update is
    // accepted.
    if (editRow_ > 0 && editRow_ != position_) return Raise(ErrorMovedDuringEdit);
    if (CountColumns(&count) != KvOk) return Raise(ErrorColumnCount);
    bool adding = editRow_ == 0;
    if (adding && GrowIfFull() != KvOk) return Raise(ErrorGrow);
    // StoreEditBuffers has already raised its own error. The edit stays open, so Update can be
    // called again.
    if (StoreEditBuffers(adding) != KvOk) return KvFail;
    // The first row ends the empty state and leaves the cursor before that row; Move(1) then lands
    // on it.
    if (adding && ++rowCount_ == 1) bof_ = 1, eof_ = 0;
    editRow_ = NoEdit;
    editMode_ = 0;
    return KvOk;
}

KvStatus TableImpl::ShiftDown(ArrayValue* values) {
    int32_t code = ElementCode(values);
    if (code < 0) return KvFail;
    // Ascending order matters, as each row must be read before it is overwritten. Deleting row 2
    // of 4 copies 3 to 2, then 4 to 3; deleting the last row copies nothing.
    for (int32_t row = position_ + 1; row <= rowCount_; ++row) {
        int16_t error = 0;
        if (CopyElement(values, code, row, row - 1, ErrorDeleteRead, ErrorDeleteWrite, &error) != KvOk) return Raise(error);
    }
    return KvOk;
}

// The rows after the current one move one down; the last element keeps its old copy.
KvStatus TableImpl::Delete() {
    int16_t count = 0;
    if (!HasCurrentRow()) return Raise(ErrorNoCurrentRow);
    if (CountColumns(&count) != KvOk) return Raise(ErrorColumnCount);
    for (int16_t k = 0; k < count; ++k) {
        ArrayValue* values = nullptr;
        if (ValuesAt(k, &values) != KvOk) return Raise(ErrorDeleteFetch);
        KvStatus status = ShiftDown(values);
        values->Release();
        if (status != KvOk) return status;
    }
    // Lowering the count after all columns have shifted is what hides the leftover last element.
    --rowCount_;
    position_ = 0;
    bof_ = 1;
    if (rowCount_ == 0) eof_ = 1;
    return KvOk;
}

KvStatus TableImpl::Move(int32_t rows) {
    if (bof_ && eof_) return Raise(ErrorEmpty);
    // From BOF the cursor can only go forward and from EOF only back, so Move(0) is refused at
    // either end.
    bool allowed = (!bof_ && !eof_) || (bof_ && rows > 0) || (eof_ && rows < 0);
    if (!allowed) return Raise(ErrorMoveDirection);
    if (rows == 0) return KvOk;
    // BOF counts as row 0 and EOF as rowCount_ + 1: with 5 rows, Move(-1) from EOF gives 5, the
    // last row, and Move(4) from row 3 gives 7, which ends at EOF. The 64-bit sum keeps a large
    // step from overflowing.
    int64_t target = bof_ ? rows : eof_ ? static_cast<int64_t>(rowCount_) + 1 + rows : static_cast<int64_t>(position_) + rows;
    if (target < 1) bof_ = 1, eof_ = 0, position_ = 0;
    else if (target > rowCount_) eof_ = 1, bof_ = 0, position_ = 0;
    else bof_ = 0, eof_ = 0, position_ = static_cast<int32_t>(target);
    return MoveColumnsTo(position_) == KvOk ? KvOk : Raise(ErrorMoveColumns);
}

KvStatus TableImpl::SetPosition(int32_t row) {
    if (bof_ && eof_) return Raise(ErrorEmpty);
    if (row < 1 || row > rowCount_) return Raise(ErrorNoCurrentRow);
    // Staying on the same row keeps an open edit, while going to another one drops it below.
    if (row == position_) {
        bof_ = 0, eof_ = 0;
        return KvOk;
    }
    editRow_ = NoEdit;
    if (MoveColumnsTo(row) != KvOk) return Raise(ErrorMoveColumns);
    // Flags and position follow only once the columns have moved, so a failed move leaves them on
    // the old row.
    bof_ = 0, eof_ = 0;
    position_ = row;
    return KvOk;
}
}
