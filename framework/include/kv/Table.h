// The interface of the "Table" component class: an in-memory record set whose
// description (class text "Table") has one child description per Column. Rows are
// kept column by column; the table moves like a cursor with BOF and EOF flags and edits
// through each column's edit buffer.
#pragma once
#include "kv/Column.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"

// Declares the calls through which a caller describes a record set, arranges its columns, walks
// its rows and edits them. Everything here is pure virtual, so an implementing class supplies the
// behaviour and callers depend on slot order alone. The numbers at the line ends continue the
// value base's slots, so a new operation belongs after the last one; inserted earlier, it would
// shift every later slot for callers already built. Results come back through out pointers, with
// the KvStatus left to report the outcome.
class Table : public KvValueBase {
public:
    // The component base's GetDescription/SetDescription (12, 13) keep their meaning;
    // the table's own description operations are named apart.
    virtual KvStatus GetTableDescription(CompDesc** out) = 0;             // 36
    virtual KvStatus BuildColumns(CompDesc* description) = 0;             // 37
    virtual KvStatus SetTableDescription(CompDesc* description) = 0;      // 38
    // Holds slot 39. Without this entry GetTableName would move to 39 and each operation after it
    // would shift down by one.
    virtual KvStatus UnsupportedA() = 0;                                  // 39 (error 1001)
    virtual KvStatus GetTableName(const char** out) = 0;                  // 40
    virtual KvStatus SetTableName(const char* name) = 0;                  // 41
    virtual KvStatus GetComment(const char** out) = 0;                    // 42
    virtual KvStatus SetComment(const char* text) = 0;                    // 43
    virtual KvStatus GetColumnCount(int16_t* out) = 0;                    // 44
    virtual KvStatus IndexOfColumn(const char* name, int16_t* out) = 0;   // 45
    virtual KvStatus GetColumnByName(const char* name, Column** out) = 0; // 46
    // Column indices are 16-bit here and in the insert and remove operations, while row positions
    // and counts are 32-bit, so a row number must not be passed through an index parameter.
    virtual KvStatus GetColumn(int16_t index, Column** out) = 0;          // 47
    virtual KvStatus InsertColumn(int16_t index, Column* column) = 0;     // 48
    virtual KvStatus AddColumn(Column* column) = 0;                       // 49
    virtual KvStatus RemoveColumn(Column* column) = 0;                    // 50
    virtual KvStatus RemoveColumnAt(int16_t index) = 0;                   // 51
    virtual KvStatus AddNew() = 0;                                        // 52
    virtual KvStatus Close() = 0;                                         // 53
    virtual KvStatus Delete() = 0;                                        // 54
    virtual KvStatus Edit() = 0;                                          // 55
    // The count is signed and relative, unlike the row given to SetPosition: Move(3) and
    // SetPosition(3) are different requests.
    virtual KvStatus Move(int32_t rows) = 0;                              // 56
    virtual KvStatus MoveNext() = 0;                                      // 57
    virtual KvStatus MovePrevious() = 0;                                  // 58
    virtual KvStatus MoveFirst() = 0;                                     // 59
    virtual KvStatus MoveLast() = 0;                                      // 60
    virtual KvStatus Update() = 0;                                        // 61
    virtual KvStatus CancelUpdate() = 0;                                  // 62
    virtual KvStatus GetPosition(int32_t* out) = 0;                       // 63
    virtual KvStatus GetBOF(int16_t* out) = 0;                            // 64
    virtual KvStatus GetEditMode(int16_t* out) = 0;                       // 65
    virtual KvStatus GetEOF(int16_t* out) = 0;                            // 66
    virtual KvStatus GetRowCount(int32_t* out) = 0;                       // 67
    virtual KvStatus GetUpdatable(int16_t* out) = 0;                      // 68
    virtual KvStatus GetTableNameAgain(const char** out) = 0;             // 69 (as 40)
    virtual KvStatus SetPosition(int32_t row) = 0;                        // 70
    virtual KvStatus SetUpdatable(int16_t value) = 0;                     // 71
    virtual KvStatus UnsupportedB() = 0;                                  // 72 (error 1001)
    virtual KvStatus GetStructureOnly(int16_t* out) = 0;                  // 73
    virtual KvStatus SetStructureOnly(int16_t value) = 0;                 // 74
    virtual KvStatus BuildRowStorage() = 0;                               // 75
    virtual KvStatus ReleaseRowStorage() = 0;                             // 76
};

// Member indices of the table's class description, as Invoke takes them.
enum TableMethod : int16_t {
    // The values follow this list, not the slot order: TableAddNew is 0 and TableDelete is 4,
    // while Delete is slot 54. Reordering the names changes what a stored or passed index means.
    TableAddNew, TableCancelUpdate, TableClone, TableClose, TableDelete, TableEdit, TableGetRows,
    // These continue from 7 for TableMove to 12 for TableUpdate.
    TableMove, TableMoveFirst, TableMoveLast, TableMoveNext, TableMovePrevious, TableUpdate,
};
enum TableAttribute : int16_t {
    // A separate numbering that starts again at 0, so TableEditMode and TableClone are both 2; an
    // index means nothing without knowing which enum it belongs to.
    TableAbsolutePosition, TableBOF, TableEditMode, TableEOF, TableTableName, TableRowCount,
    // TableFirstColumn is 8, the number of entries before it, and moves up when an attribute is
    // added ahead of it.
    TableUpdatable, TableStructureOnly, TableFirstColumn,
};
