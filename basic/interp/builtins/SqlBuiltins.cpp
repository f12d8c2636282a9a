// SQLOpen, SQLClose, SQLBind, SQLExecQuery, SQLRetrieve, SQLRetrieveToFile, SQLGetSchema,
// SQLError and SQLRequest. Every procedure asks the host's security callback (code 11),
// then holds the process-wide SQL lock for its whole run; ODBC failures come back as the
// driver manager's return codes and their details through SQLError, never as Basic errors.
// Column values are read as text with SQLGetData, in pieces, so no value is cut to a
// column's display size and a NULL never shows another row's value. A value longer than
// a String can hold is error 14 "Out of string space", never a cut text; a file takes
// every value whole.
#include "SqlBuiltins.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DriverPaths.h"
#include "EngineAddress.h"
#include "Instance.h"
#include "OdbcLibrary.h"
#include "Sema4.h"
#include "SqlConnections.h"
#include "Variant.h"

namespace {

using sql::OdbcFunctions;
using sql::Succeeded;

constexpr int32_t kSecuritySql = 11;
constexpr int32_t kSecurityFileChanges = 3;
constexpr uint16_t kErrNoOdbc = 912;
constexpr uint16_t kMsgNoConnection = 264;
constexpr uint16_t kMsgErrorArrayShape = 265;
// The same value as SQL_ERROR, so a script sees one failure number whether the check failed here
// or in the driver.
constexpr int32_t kFailed = -1;
// Room for 128 characters and the terminator.
constexpr SQLSMALLINT kNameRoom = 129;
constexpr int16_t kMostParameters = 255;   // ? markers one statement may bind    // column, table and type names
constexpr const char* kTableTypes = "'TABLE','VIEW','ALIAS','SYSTEM TABLE','SYNONYM'";

// Process-wide: the SQL lock, the one environment and the instances that have a table.
Sema4* SqlLock() {
    // Made at the first use; C++ guarantees that only one thread runs the initializer. It is not
    // deleted here, so it can still be taken during shutdown.
    static Sema4* lock = [] {
        auto* s = new Sema4;
        Sema4Init(s);
        return s;
    }();
    return lock;
}
// Created by the first Open that finds it null and shared by the connections of all instances.
// CloseSqlConnections frees it with the last table. Touch it only while holding the SQL lock.
SQLHENV environment = SQL_NULL_HENV;
// Rises when an instance gets its table and falls when the table is deleted; at zero the shared
// environment can go.
int registeredInstances = 0;

// SqlCall presets a result with -1 through this; LongResult replaces it once a procedure has run.
ZEL_VARIANT* IntegerResult(ZEL_VARIANT* result, int16_t value) {
    VariantResult(result, kVtInteger)->value.i2 = value;
    return result;
}
ZEL_VARIANT* LongResult(ZEL_VARIANT* result, int32_t value) {
    VariantResult(result, kVtLong)->value.i4 = value;
    return result;
}

// The error is only stored in the context. The caller still has to return by itself, which is why
// the functions below also report failure through their results.
void StoreError(zelContext* context, uint16_t code) { ZelContext(context, 2, &code); }

// A variant made to hold a text (its old value released first); false, with error 14
// stored when the text is longer than a String holds, or 7 when the string cannot be made.
bool SetText(zelContext* context, ZEL_VARIANT* v, std::string_view text) {
    ClearVariant(SinkOf(context), v);
    v->type = kVtString;
    if (text.empty()) return true;
    // The length must be checked before the 16-bit cast below, which would otherwise silently
    // shorten the text.
    if (text.size() > kBstrMaxLength) {
        // Back to Empty, so that the variant does not claim a string that was never made.
        v->type = kVtEmpty;
        StoreError(context, kErrOutOfStringSpace);
        return false;
    }
    ZEL_BSTR s = ZelAllocStringLen(text.data(), static_cast<uint16_t>(text.size()));
    if (!s) {
        v->type = kVtEmpty;
        StoreError(context, kErrNoMemory);
        return false;
    }
    v->value.bstr = engine::AddressOf(s);
    return true;
}

void SetLong(zelContext* context, ZEL_VARIANT* v, int32_t value) {
    ClearVariant(SinkOf(context), v);
    v->type = kVtLong;
    v->value.i4 = value;
}

void SetNull(zelContext* context, ZEL_VARIANT* v) {
    ClearVariant(SinkOf(context), v);
    v->type = kVtNull;
}

std::string DescriptorText(const ZEL_STRING_DESCR* d) { return std::string(TextOf(d)); }

// A Variant array of one or two dimensions the procedures fill.
struct VariantArray {
    ZEL_ARRAY_DESCR* descriptor = nullptr;
    uint16_t dimensions = 0;
    int16_t bounds[4] = {};   // lower, upper of the first dimension, then of the second

    bool Read(ZEL_ARRAY_DESCR* d) {
        ZEL_ARRAY_INFO info{};
        if (!d || ZelGetArrayInfo(d, &info, sizeof info) != 0) return false;
        // At casts elements to ZEL_VARIANT, so arrays of another element size are refused. More
        // than two dimensions would not fit in bounds.
        if (info.elementSize != sizeof(ZEL_VARIANT) || info.dimensions < 1 || info.dimensions > 2) return false;
        if (ZelGetArrayBounds(d, bounds, 2) != 0) return false;
        descriptor = d;
        dimensions = info.dimensions;
        return true;
    }
    // Both bounds are included: 1 to 10 gives 10, and 0 to 10 gives 11.
    int Extent(int dimension) const { return bounds[2 * dimension + 1] - bounds[2 * dimension] + 1; }
    // The positions count from 0 and are moved to the array's own lower bounds: with bounds 1 to
    // 10, At(0) is element 1. For a one-dimensional array the second index is not used. The answer
    // is null when the engine refuses the indexes.
    ZEL_VARIANT* At(int first, int second = 0) const {
        int16_t indexes[2] = {static_cast<int16_t>(bounds[0] + first), static_cast<int16_t>(bounds[2] + second)};
        void* element = nullptr;
        if (ZelGetArrayElement(descriptor, indexes, static_cast<int16_t>(dimensions), &element) != 0) return nullptr;
        return static_cast<ZEL_VARIANT*>(element);
    }
    void Clear(zelContext* context) const {
        for (int i = 0; i < Extent(0); ++i)
            for (int j = 0; j < (dimensions == 2 ? Extent(1) : 1); ++j)
                if (ZEL_VARIANT* v = At(i, j)) ClearVariant(SinkOf(context), v);
    }
};

// One column of the current row as text; *isNull for a NULL value. The text is read in
// pieces, whole, or up to one character past `most` for a caller that holds no more (it
// sees that the value was too long).
SQLRETURN ReadColumn(const OdbcFunctions* odbc, SQLHSTMT statement, SQLUSMALLINT column, std::string* text,
                     bool* isNull, size_t most = kBstrMaxLength) {
    text->clear();
    *isNull = false;
    char piece[4096];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN r = odbc->GetData(statement, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        // No data here means that the value has been delivered completely, not that the row is
        // missing.
        if (r == SQL_NO_DATA) return SQL_SUCCESS;
        if (!Succeeded(r)) return r;
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            return SQL_SUCCESS;
        }
        // The indicator counts what remained before this piece; without it (SQL_NO_TOTAL)
        // the piece's own terminator ends it.
        size_t got = indicator >= 0 ? std::min(size_t(indicator), sizeof piece - 1) : strnlen(piece, sizeof piece - 1);
        // A piece holds at most 4095 characters, since the driver needs one for the terminator. A
        // value of 5000 arrives as 4095 and then 905.
        text->append(piece, got);
        // SQL_SUCCESS marks the last piece; while more is waiting the driver answers
        // SQL_SUCCESS_WITH_INFO. Stopping just past the limit leaves a text that SetText
        // recognizes as too long.
        if (r == SQL_SUCCESS || text->size() > most) return SQL_SUCCESS;
    }
}

std::string ColumnName(const OdbcFunctions* odbc, SQLHSTMT statement, SQLUSMALLINT column) {
    // The buffer starts as zeros, so a column that cannot be described gets an empty name.
    SQLCHAR name[kNameRoom] = {};
    SQLSMALLINT length = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    odbc->DescribeCol(statement, column, name, sizeof name, &length, &type, &size, &scale, &nullable);
    return reinterpret_cast<char*>(name);
}

// What every procedure starts with: the security check, the lock, the driver manager and
// the instance's connection table.
class SqlCall {
public:
    SqlCall(zelContext* context, ZEL_VARIANT* result)
        : context_(context), allowed_(ZelDoSecurityCallBack(context, kSecuritySql) != 0) {
        // The failure value is in place before any check, so the callers can return early without
        // setting a result.
        if (result) IntegerResult(result, -1);
        if (!allowed_) return;   // error 70 is stored and raised when the call returns
        // Taken only after the host has agreed, so a refused call does not wait behind another
        // thread's query.
        SemaphoreLock(SqlLock(), GetCurrentThreadId());
        odbc_ = sql::LoadOdbc();
        auto* instance = static_cast<zelInstance*>(context->GetInstance());
        // The driver manager and the table come with the first procedure that needs them,
        // so that an instance that never reaches a database never loads ODBC.
        if (odbc_ && instance && !instance->sqlConnections) sql::StartSqlConnections(instance);
        table_ = instance ? instance->sqlConnections : nullptr;
        if (!odbc_ || !table_) StoreError(context, kErrNoOdbc);
    }
    ~SqlCall() {
        // A refused call never took the lock, so it must not release it.
        if (allowed_) SemaphoreUnlock(SqlLock());
    }
    SqlCall(const SqlCall&) = delete;
    SqlCall& operator=(const SqlCall&) = delete;

    // Must be true before odbc(), table(), Use or CloseCursor is used, as these rely on both
    // pointers without checking them.
    bool Ready() const { return allowed_ && odbc_ && table_; }
    const OdbcFunctions* odbc() const { return odbc_; }
    SqlConnectionTable* table() const { return table_; }
    zelContext* context() const { return context_; }
    // The slot of a connection number, made the slot used last; -1 when it names none.
    int Use(int32_t connection) const {
        int slot = table_->SlotOf(connection);
        // SQLError takes no connection number and reports on this slot. A number that names no
        // connection leaves the earlier choice in place.
        if (slot >= 0) table_->lastSlot = slot;
        return slot;
    }
    void CloseCursor(int slot) const {
        // Unbinding and closing discard the pending rows but keep the statement handle, which the
        // slot uses for its next query. Row numbers start again from 1.
        odbc_->FreeStmt(table_->statements[slot], SQL_UNBIND);
        odbc_->FreeStmt(table_->statements[slot], SQL_CLOSE);
        table_->fetchedRows[slot] = 0;
    }

private:
    zelContext* context_;
    bool allowed_;
    const OdbcFunctions* odbc_ = nullptr;
    SqlConnectionTable* table_ = nullptr;
};

SQLUSMALLINT Completion(int16_t prompt) {
    // Numbers without a case of their own, 0 and 2 among them, let the driver ask only for what
    // the connection string lacks.
    switch (prompt) {
    case 1: return SQL_DRIVER_PROMPT;
    case 3: return SQL_DRIVER_COMPLETE_REQUIRED;
    case 4: return SQL_DRIVER_NOPROMPT;
    default: return SQL_DRIVER_COMPLETE;
    }
}

// The Basic thread of the context, or null.
void* ThreadOf(zelContext* context) {
    // The context hands out a 32-bit engine address, which has to be translated before it can be
    // used as a pointer.
    uint32_t address = 0;
    return ZelContext(context, 1, &address) == 0 ? ZelEngineAddressToPointer(address) : nullptr;
}

HWND ParentWindow(zelContext* context) {
    HWND parent = nullptr;
    if (void* thread = ThreadOf(context)) ZelGetHwndParent(thread, &parent);
    return parent;
}

void SetOutputText(zelContext* context, ZEL_STRING_DESCR* d, std::string_view text) {
    void* thread = ThreadOf(context);
    // An output string that was left out is simply not filled; this is not an error.
    if (!d || !thread) return;
    ZelSetStringDescr(thread, d, text.data(), static_cast<uint16_t>(std::min<size_t>(text.size(), kDescrMaxLength)));
}

int32_t Open(const SqlCall& call, const ZEL_STRING_DESCR* connectionStr, ZEL_STRING_DESCR* outputStr, int16_t prompt) {
    const OdbcFunctions* odbc = call.odbc();
    SqlConnectionTable* table = call.table();
    std::string text = sql::WithDriverPaths(DescriptorText(connectionStr));
    if (environment == SQL_NULL_HENV && !Succeeded(odbc->AllocEnv(&environment))) {
        // Reset to null so that the next Open tries again and does not work with a half-made
        // handle.
        environment = SQL_NULL_HENV;
        return kFailed;
    }
    // The slot is looked for before connecting, so a full table fails without a login or a dialog.
    // It is not marked as taken until the end, which works because the SQL lock is held
    // throughout.
    int slot = table->FreeSlot();
    if (slot < 0) return kFailed;
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!Succeeded(odbc->AllocConnect(environment, &connection))) return kFailed;
    SQLCHAR completed[512] = {};
    SQLSMALLINT length = 0;
    SQLRETURN r = odbc->DriverConnect(connection, ParentWindow(call.context()),
                                      reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, completed, sizeof completed,
                                      &length, Completion(prompt));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    // A connection is of no use without its statement. It is disconnected here, and the error code
    // then sends it through the common failure path, which frees the handle.
    if (Succeeded(r) && !Succeeded(odbc->AllocStmt(connection, &statement))) {
        odbc->Disconnect(connection);
        r = SQL_ERROR;
    }
    if (!Succeeded(r)) {
        odbc->FreeConnect(connection);
        // The driver manager's own code is returned. It can be positive: SQL_NO_DATA, 100, is the
        // answer when the user cancels the dialog.
        return r;
    }
    SetOutputText(call.context(), outputStr, reinterpret_cast<char*>(completed));
    // The slot is filled only after every step has succeeded, so a connection handle in the table
    // implies a statement handle beside it. CloseSlot and Errors rely on this.
    table->connections[slot] = connection;
    table->statements[slot] = statement;
    table->fetchedRows[slot] = 0;
    table->lastSlot = slot;
    // Connection numbers start at 1: slot 0 is connection 1.
    return slot + 1;
}

// Drops a slot's statement and connection; the driver manager's answer to freeing it.
SQLRETURN CloseSlot(const OdbcFunctions* odbc, SqlConnectionTable* table, int slot) {
    // ODBC demands this order: the statement is dropped, then the connection ended, and only then
    // can its handle be freed.
    odbc->FreeStmt(table->statements[slot], SQL_DROP);
    odbc->Disconnect(table->connections[slot]);
    SQLRETURN r = odbc->FreeConnect(table->connections[slot]);
    // The null handles mark the slot as free. The bound values go too, so the next connection in
    // this slot does not inherit them.
    table->connections[slot] = SQL_NULL_HDBC;
    table->statements[slot] = SQL_NULL_HSTMT;
    table->fetchedRows[slot] = 0;
    table->parameters[slot].clear();
    return r;
}

int32_t Close(const SqlCall& call, int32_t connection) {
    int slot = call.Use(connection);
    return slot < 0 ? kFailed : CloseSlot(call.odbc(), call.table(), slot);
}

// A statement with ? markers, prepared and run with the bound values as its parameters:
// the values reach the driver as data and never become part of the statement's text.
SQLRETURN ExecuteBound(const OdbcFunctions* odbc, SQLHSTMT statement, std::string* text,
                       std::vector<std::optional<std::string>>& parameters) {
    SQLRETURN r = odbc->Prepare(statement, reinterpret_cast<SQLCHAR*>(text->data()), SQL_NTS);
    if (!Succeeded(r)) return r;
    // Sized once and not changed afterwards, because the driver keeps the address of each length
    // until Execute reads it.
    std::vector<SQLLEN> lengths(parameters.size());
    for (size_t i = 0; i < parameters.size() && Succeeded(r); ++i) {
        std::optional<std::string>& value = parameters[i];
        lengths[i] = value ? SQLLEN(value->size()) : SQL_NULL_DATA;
        // An empty or NULL value is declared with size 1, since 0 is not a valid size for a
        // VARCHAR parameter. The true length, 0 or SQL_NULL_DATA, travels in lengths.
        SQLULEN size = value && !value->empty() ? value->size() : 1;
        r = odbc->BindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0,
                                value ? value->data() : nullptr, SQLLEN(size), &lengths[i]);
    }
    if (Succeeded(r)) r = odbc->Execute(statement);
    // Runs after a failure as well: the bindings point to lengths, which ends with this function,
    // and to the caller's values.
    odbc->FreeStmt(statement, SQL_RESET_PARAMS);
    return r;
}

// Marker `index` (from 1) of the connection's next statement takes the value: Null as
// NULL, anything else as its text. Markers left out between bound ones are NULL.
int32_t Bind(const SqlCall& call, int32_t connection, int16_t index, const ZEL_VARIANT* value) {
    int slot = call.Use(connection);
    if (slot < 0 || index < 1 || index > kMostParameters || !value) return kFailed;
    std::optional<std::string> bound;
    // The reference flag is masked out, so a reference to a Null is bound as NULL too.
    if ((value->type & ~kVtByRef) != kVtNull) {
        ZEL_VARIANT text{};
        // The conversion goes into a temporary variant, so the caller's value keeps its type. The
        // text is copied out before the temporary is released.
        if (ZelVariantChangeType(&text, value, 0, kVtString) != 0) return kFailed;
        bound = text.value.bstr ? std::string(BstrText(text.value.bstr)) : std::string();
        ClearVariant(SinkOf(call.context()), &text);
    }
    auto& parameters = call.table()->parameters[slot];
    // The list only grows here. New places hold no value, which ExecuteBound sends as NULL.
    if (parameters.size() < size_t(index)) parameters.resize(size_t(index));
    parameters[size_t(index - 1)] = std::move(bound);
    return 0;
}

int32_t ExecQuery(const SqlCall& call, int32_t connection, const ZEL_STRING_DESCR* query) {
    int slot = call.Use(connection);
    if (slot < 0) return kFailed;
    const OdbcFunctions* odbc = call.odbc();
    SQLHSTMT statement = call.table()->statements[slot];
    // ODBC refuses to run a statement whose cursor is still open, so rows left from the previous
    // query are given up here.
    call.CloseCursor(slot);
    std::string text = DescriptorText(query);
    // The bound values are taken out before the query runs, so they serve one statement only, even
    // if it fails. The clear afterwards is needed because a moved-from vector has no guaranteed
    // content.
    std::vector<std::optional<std::string>> parameters = std::move(call.table()->parameters[slot]);
    call.table()->parameters[slot].clear();
    SQLRETURN r = parameters.empty()
                      ? odbc->ExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)
                      : ExecuteBound(odbc, statement, &text, parameters);
    if (!Succeeded(r)) return r;
    SQLSMALLINT columns = 0;
    odbc->NumResultCols(statement, &columns);
    // A statement that yields a result set answers with its column count, and the rows wait for
    // SQLRetrieve. Any other statement is committed at once and answers with the number of rows it
    // affected.
    if (columns > 0) return columns;
    odbc->Transact(environment, call.table()->connections[slot], SQL_COMMIT);
    SQLLEN rows = 0;
    odbc->RowCount(statement, &rows);
    return static_cast<int32_t>(rows);
}

struct RetrieveShape {
    // Zero stands for as many as the array has room for.
    int16_t maxColumns = 0, maxRows = 0;
    bool columnNames = false, rowNumbers = false, fetchFirst = false;
};

int32_t Retrieve(const SqlCall& call, int32_t connection, ZEL_ARRAY_DESCR* destination, const RetrieveShape& shape) {
    VariantArray array;
    // The first dimension is the column and the second the row, as the calls of At below show.
    if (!array.Read(destination) || array.dimensions != 2) return kFailed;
    int slot = call.Use(connection);
    if (slot < 0) return kFailed;
    const OdbcFunctions* odbc = call.odbc();
    SQLHSTMT statement = call.table()->statements[slot];
    zelContext* context = call.context();
    // Each is both the space set aside and the offset of the first data cell: with row numbers the
    // data starts in the second column, with names in the second row.
    int numberColumn = shape.rowNumbers ? 1 : 0, nameRow = shape.columnNames ? 1 : 0;
    SQLSMALLINT resultColumns = 0;
    odbc->NumResultCols(statement, &resultColumns);
    // The smallest of result, request and room wins. With an array of 5 by 10, names and row
    // numbers both on and no limits given, a result of 6 columns is cut to 4 and at most 9 rows
    // are fetched.
    int columns = std::min<int>(resultColumns, shape.maxColumns ? shape.maxColumns : array.Extent(0) - numberColumn);
    columns = std::max(0, std::min(columns, array.Extent(0) - numberColumn));
    int rows = shape.maxRows ? shape.maxRows : array.Extent(1) - nameRow;
    // Without the lower limit of 0, an array too small for its name row could give a negative
    // count.
    rows = std::max(0, std::min(rows, array.Extent(1) - nameRow));
    // Old values are released first, so cells that this call does not reach are not mistaken for
    // results.
    array.Clear(context);
    if (shape.columnNames)
        for (int c = 0; c < columns; ++c)
            if (!SetText(context, array.At(numberColumn + c, 0), ColumnName(odbc, statement, SQLUSMALLINT(c + 1))))
                return kFailed;
    int placed = 0;
    std::string text;
    for (; placed < rows; ++placed) {
        SQLRETURN r;
        // Only the first row is asked for by position; the rows after it come through the ordinary
        // Fetch.
        if (placed == 0 && shape.fetchFirst) {
            SQLULEN fetched = 0;
            SQLUSMALLINT status = 0;
            r = odbc->ExtendedFetch(statement, SQL_FETCH_FIRST, 0, &fetched, &status);
            if (!Succeeded(r)) return r;
        } else {
            r = odbc->Fetch(statement);
            if (r == SQL_NO_DATA) {
                // The cursor is closed only when the rows run out. If the array fills first it
                // stays open, and the next SQLRetrieve continues with the following row.
                call.CloseCursor(slot);
                break;
            }
            if (!Succeeded(r)) return r;   // a failed fetch is no row
        }
        // Counted per connection, not per call: after a first call that took 10 rows, the next one
        // starts with number 11.
        int32_t number = ++call.table()->fetchedRows[slot];
        int row = nameRow + placed;
        if (shape.rowNumbers) SetLong(context, array.At(0, row), number);
        for (int c = 0; c < columns; ++c) {
            bool isNull = false;
            // Reads little more than a String can hold; SetText then refuses the value with the
            // out-of-space error.
            SQLRETURN read = ReadColumn(odbc, statement, SQLUSMALLINT(c + 1), &text, &isNull);
            if (!Succeeded(read)) return read;
            ZEL_VARIANT* v = array.At(numberColumn + c, row);
            if (isNull) SetNull(context, v);
            else if (!SetText(context, v, text)) return kFailed;
        }
    }
    return placed;
}

// The lines SQLRetrieveToFile writes: with a delimiter it stands between columns only,
// without one a tab follows every column.
void AppendField(std::string* line, std::string_view field, bool last, const std::string* delimiter) {
    line->append(field);
    if (!delimiter) line->push_back('\t');
    else if (!last) line->append(*delimiter);
}

int32_t RetrieveToFile(const SqlCall& call, int32_t connection, const ZEL_STRING_DESCR* destination,
                       int16_t columnNames, const ZEL_VARIANT* columnDelimiter) {
    std::string delimiterText;
    const std::string* delimiter = nullptr;
    // Anything but a String, including an argument left out, leaves the pointer null, and
    // AppendField then uses tabs. An empty String is still a delimiter and joins the fields
    // directly.
    if (columnDelimiter && columnDelimiter->type == kVtString) {
        delimiterText = std::string(BstrText(columnDelimiter->value.bstr));
        delimiter = &delimiterText;
    }
    int slot = call.Use(connection);
    if (slot < 0) return kFailed;
    const OdbcFunctions* odbc = call.odbc();
    SQLHSTMT statement = call.table()->statements[slot];
    SQLSMALLINT columns = 0;
    odbc->NumResultCols(statement, &columns);
    std::string lines;
    if (columnNames == 1) {
        for (SQLSMALLINT c = 1; c <= columns; ++c)
            AppendField(&lines, ColumnName(odbc, statement, SQLUSMALLINT(c)), c == columns, delimiter);
        lines += "\r\n";
    }
    int32_t written = 0;
    std::string text;
    while (Succeeded(odbc->Fetch(statement))) {
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            bool isNull = false;
            // No length limit applies, as the text goes to a file and not into a String. A column
            // that cannot be read becomes an empty field, so those after it keep their places.
            if (!Succeeded(ReadColumn(odbc, statement, SQLUSMALLINT(c), &text, &isNull, std::string::npos))) text.clear();
            AppendField(&lines, isNull ? std::string_view() : std::string_view(text), c == columns, delimiter);
        }
        lines += "\r\n";
        ++written;
    }
    call.CloseCursor(slot);
    // The file is written once every row was read, so a failure leaves no half file.
    std::string path = DescriptorText(destination);
    // Binary mode, because the lines already end in CR LF and text mode would add a second CR.
    FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "wb");
    if (!file) return kFailed;
    bool complete = fwrite(lines.data(), 1, lines.size(), file) == lines.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered data may only reach the disk at that point.
    complete = fclose(file) == 0 && complete;
    return complete ? written : kFailed;
}

// Actions 4 and 5: the rows of a catalog statement into the array, from its lower bound.
int32_t FillFromCatalog(const SqlCall& call, int slot, const VariantArray& array, bool pairs) {
    const OdbcFunctions* odbc = call.odbc();
    SQLHSTMT statement = call.table()->statements[slot];
    zelContext* context = call.context();
    std::string name, type;
    bool isNull = false;
    SQLRETURN last = SQL_SUCCESS;
    int filled = 0;
    for (; filled < array.Extent(0); ++filled) {
        last = odbc->Fetch(statement);
        if (last == SQL_NO_DATA) {
            call.CloseCursor(slot);
            // The index of the last element filled: with a lower bound of 1, three rows give 3 and
            // no rows give 0.
            return array.bounds[0] + filled - 1;
        }
        if (!Succeeded(last)) {
            call.CloseCursor(slot);
            return last;
        }
        // The positions are fixed by ODBC: the table name is column 3 of the Tables result; the
        // column name and type name are columns 4 and 6 of the Columns result.
        ReadColumn(odbc, statement, pairs ? 4 : 3, &name, &isNull);
        if (!SetText(context, array.At(filled, 0), name)) break;
        if (pairs) {
            ReadColumn(odbc, statement, 6, &type, &isNull);
            if (!SetText(context, array.At(filled, 1), type)) break;
        }
    }
    // Reached when the array is full or a text could not be stored; the remaining catalog rows are
    // dropped.
    call.CloseCursor(slot);
    return last;
}

// Indexed by action - 6: action 6 reads SQL_USER_NAME and 14 reads SQL_PROCEDURE_TERM. The order
// is therefore part of what scripts see, and a new entry needs a wider range check in GetSchema.
constexpr SQLUSMALLINT kInfoTypes[] = {SQL_USER_NAME,   SQL_DATABASE_NAME, SQL_DATA_SOURCE_NAME,
                                       SQL_DBMS_NAME,   SQL_SERVER_NAME,   SQL_OWNER_TERM,
                                       SQL_TABLE_TERM,  SQL_QUALIFIER_TERM, SQL_PROCEDURE_TERM};

int32_t GetSchema(const SqlCall& call, int32_t connection, int16_t action, const ZEL_STRING_DESCR* qualifier,
                  ZEL_ARRAY_DESCR* ref) {
    int slot = call.Use(connection);
    if (slot < 0) return kFailed;
    VariantArray array;
    // With 1, 4 and 5 handled separately, this check keeps action - 6 between 0 and 8, within
    // kInfoTypes.
    if (!array.Read(ref) || action < 1 || action > 14 || action == 2 || action == 3) return kFailed;
    bool pairs = action == 5;
    // Action 5 stores a name and a type for each row and so needs a second dimension of at least
    // two; the other actions fill a plain list.
    if (array.dimensions != (pairs ? 2 : 1) || (pairs && array.Extent(1) < 2)) return kFailed;
    const OdbcFunctions* odbc = call.odbc();
    SQLHSTMT statement = call.table()->statements[slot];
    zelContext* context = call.context();
    if (action == 1) {
        int filled = 0;
        // The first call starts the driver manager's list and each later one moves on by one name.
        // The loop ends with the list or with the array.
        for (SQLUSMALLINT direction = SQL_FETCH_FIRST; filled < array.Extent(0); direction = SQL_FETCH_NEXT) {
            SQLCHAR name[33] = {}, description[512] = {};
            SQLSMALLINT nameLength = 0, descriptionLength = 0;
            SQLRETURN r = odbc->DataSources(environment, direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength);
            if (!Succeeded(r)) break;
            if (!SetText(context, array.At(filled), reinterpret_cast<char*>(name))) break;
            ++filled;
        }
        // As in FillFromCatalog, the index of the last element filled: four names from lower bound
        // 0 give 3.
        return array.bounds[0] + filled - 1;
    }
    if (action == 4 || action == 5) {
        // The catalog calls use the connection's only statement, so unread rows of a query are
        // lost here. Actions 1 and 6 to 14 leave them untouched.
        call.CloseCursor(slot);
        std::string table = DescriptorText(qualifier);
        SQLRETURN r = pairs ? odbc->Columns(statement, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.data()),
                                            SQL_NTS, nullptr, 0)
                            : odbc->Tables(statement, nullptr, 0, nullptr, 0, nullptr, 0,
                                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(kTableTypes)), SQL_NTS);
        if (!Succeeded(r)) return r;
        return FillFromCatalog(call, slot, array, pairs);
    }
    char text[512] = {};
    SQLSMALLINT length = 0;
    SQLRETURN r = odbc->GetInfo(call.table()->connections[slot], kInfoTypes[action - 6], text, sizeof text, &length);
    if (Succeeded(r) && !SetText(context, array.At(0), text)) return kFailed;
    return r;
}

std::string EngineMessage(uint16_t id) {
    char text[101] = {};
    ZelGetPlainErrorText(static_cast<int16_t>(id), text, sizeof text);
    return text;
}

void Errors(const SqlCall& call, ZEL_ARRAY_DESCR* destination) {
    VariantArray array;
    if (!array.Read(destination)) return;
    zelContext* context = call.context();
    // The message goes into the first element whatever the shape, since At ignores the second
    // index of a one-dimensional array.
    if (array.dimensions != 2 || array.Extent(1) < 3) {
        SetText(context, array.At(0, 0), EngineMessage(kMsgErrorArrayShape));
        return;
    }
    SqlConnectionTable* table = call.table();
    int slot = table->lastSlot;
    if (!table->connections[slot]) {
        // 08003 is the standard SQLSTATE for a connection that is not open. State, number and
        // message use the same three columns as a real record, so a script reads both alike.
        if (!SetText(context, array.At(0, 0), "08003")) return;
        SetLong(context, array.At(0, 1), 0);
        SetText(context, array.At(0, 2), EngineMessage(kMsgNoConnection));
        return;
    }
    int record = 0;
    for (; record < array.Extent(0); ++record) {
        SQLCHAR state[6] = {}, message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Each call takes the next record off the driver manager's list. The loop thus ends by
        // itself, and what has been stored here is not reported a second time.
        SQLRETURN r = call.odbc()->Error(environment, table->connections[slot], table->statements[slot], state, &native,
                                         message, sizeof message, &length);
        if (!Succeeded(r)) break;
        if (!SetText(context, array.At(record, 0), reinterpret_cast<char*>(state))) return;
        SetLong(context, array.At(record, 1), native);
        if (!SetText(context, array.At(record, 2), reinterpret_cast<char*>(message))) return;
    }
    // With nothing to report, the first element is the number 0, where a record would have its
    // state as text.
    if (record == 0) SetLong(context, array.At(0, 0), 0);
}

}  // namespace

namespace sql {

int16_t RegisterSqlLibrary(zelInstance* instance) {
    // The procedures are bound to this module's own exports.
    HMODULE self = nullptr;
    char path[MAX_PATH] = {};
    // The module is found through the address of one of its own functions, so the file may have
    // any name. The handle is not counted and needs no release.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&RegisterSqlLibrary), &self) ||
        !GetModuleFileNameA(self, path, sizeof path))
        return -1;
    // Only the file name is registered, without its folder.
    const char* library = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    constexpr uint32_t kVariant = kDtVariant, kString = kDtString, kOptString = kDtString | kDtOptional;
    constexpr uint32_t kLongByValue = kDtLong | kDtByValue, kIntByValue = kDtInteger | kDtByValue;
    constexpr uint32_t kOptInt = kIntByValue | kDtOptional, kArray = kDtVariant | kDtArray;
    constexpr uint32_t kContext = kDtContext;
    struct Procedure {
        // The procedure's name followed by its parameter names, separated by line feeds. The
        // context has a type but no name.
        const char* name;
        std::vector<uint32_t> types;   // result, then the parameters
        uint16_t ordinal;
    };
    // Each type list must match the signature of the extern "C" function behind the ordinal, with
    // the context last. A mismatch would pass arguments wrongly at run time, which no compiler
    // check can catch.
    const Procedure procedures[] = {
        {"SQLOpen\nconnectionStr\noutputStr\nprompt", {kVariant, kString, kOptString, kOptInt, kContext}, 394},
        {"SQLClose\nconnection", {kVariant, kLongByValue, kContext}, 395},
        {"SQLGetSchema\nconnection\naction\nqualifier\nref",
         {kVariant, kLongByValue, kIntByValue, kOptString, kArray, kContext}, 396},
        {"SQLRetrieve\nconnection\ndestination\nmaxColumns\nmaxRows\ncolumnNames\nrowNumbers\nfetchFirst",
         {kVariant, kLongByValue, kArray, kOptInt, kOptInt, kOptInt, kOptInt, kOptInt, kContext}, 397},
        {"SQLRetrieveToFile\nconnection\ndestination\ncolumnNames\ncolumnDelimiter",
         {kVariant, kLongByValue, kString, kOptInt, kDtVariant | kDtOptional, kContext}, 398},
        {"SQLRequest\nconnectionStr\nquery\noutputStr\nprompt\ncolumnNames\nref",
         {kVariant, kString, kString, kOptString, kOptInt, kOptInt, kArray, kContext}, 399},
        {"SQLError\ndestination", {kDtVoid, kArray, kContext}, 400},
        {"SQLExecQuery\nconnection\nquery", {kVariant, kLongByValue, kString, kContext}, 401},
        {"SQLBind\nconnection\nindex\nvalue", {kVariant, kLongByValue, kIntByValue, kDtVariant, kContext}, 402},
    };
    // The first refusal ends the loop and is returned; procedures registered before it stay
    // registered. The count passed leaves out the result: SQLClose has three types and so two
    // parameters.
    for (const Procedure& p : procedures)
        if (int16_t status = ZelRegisterDLLProc(reinterpret_cast<ZEL_INSTANCE>(instance), p.name,
                                                static_cast<uint16_t>(p.types.size() - 1), p.types.data(), library,
                                                p.ordinal))
            return status;
    return 0;
}

void StartSqlConnections(zelInstance* instance) {
    // SqlCall calls this while already holding the same lock, so the lock must let its owning
    // thread enter again. CloseSqlConnections depends on this too.
    Sema4Scope lock(SqlLock());
    // A second call changes nothing, so each instance is counted once.
    if (instance->sqlConnections) return;
    instance->sqlConnections = new SqlConnectionTable;
    ++registeredInstances;
}

void CloseOpenConnections(zelInstance* instance) {
    Sema4Scope lock(SqlLock());
    SqlConnectionTable* table = instance->sqlConnections;
    if (!table) return;
    const OdbcFunctions* odbc = LoadOdbc();
    // Without the driver manager no connection can have been opened, so there is nothing to close.
    if (!odbc) return;
    // No security question here: closing is what the host asked for.
    for (int slot = 0; slot < SqlConnectionTable::kSlots; ++slot)
        if (table->connections[slot]) CloseSlot(odbc, table, slot);
}

void CloseSqlConnections(zelInstance* instance) {
    Sema4Scope lock(SqlLock());
    if (SqlConnectionTable* table = instance->sqlConnections) {
        // The handles exist only in the table, so they must be closed before it is deleted. The
        // environment comes last, since ODBC does not free one that still has connections.
        CloseOpenConnections(instance);
        delete table;
        instance->sqlConnections = nullptr;
        if (--registeredInstances == 0 && environment != SQL_NULL_HENV) {
            // An environment exists only if Open had the driver manager loaded, so the functions
            // are available here.
            LoadOdbc()->FreeEnv(environment);
            environment = SQL_NULL_HENV;
        }
    }
}

}  // namespace sql

extern "C" {

ZEL_VARIANT* BasicSqlOpen(ZEL_VARIANT* result, const ZEL_STRING_DESCR* connectionStr, ZEL_STRING_DESCR* outputStr,
                          int16_t prompt, zelContext* context) {
    // The object lives until the return, so the lock covers the work and the storing of the
    // result. If the call is not ready, the preset -1 remains.
    SqlCall call(context, result);
    if (call.Ready()) LongResult(result, Open(call, connectionStr, outputStr, prompt));
    return result;
}

ZEL_VARIANT* BasicSqlClose(ZEL_VARIANT* result, int32_t connection, zelContext* context) {
    SqlCall call(context, result);
    if (call.Ready()) LongResult(result, Close(call, connection));
    return result;
}

ZEL_VARIANT* BasicSqlGetSchema(ZEL_VARIANT* result, int32_t connection, int16_t action,
                               const ZEL_STRING_DESCR* qualifier, ZEL_ARRAY_DESCR* ref, zelContext* context) {
    SqlCall call(context, result);
    if (call.Ready()) LongResult(result, GetSchema(call, connection, action, qualifier, ref));
    return result;
}

ZEL_VARIANT* BasicSqlRetrieve(ZEL_VARIANT* result, int32_t connection, ZEL_ARRAY_DESCR* destination,
                              int16_t maxColumns, int16_t maxRows, int16_t columnNames, int16_t rowNumbers,
                              int16_t fetchFirst, zelContext* context) {
    SqlCall call(context, result);
    RetrieveShape shape{maxColumns, maxRows, columnNames != 0, rowNumbers != 0, fetchFirst != 0};
    if (call.Ready()) LongResult(result, Retrieve(call, connection, destination, shape));
    return result;
}

ZEL_VARIANT* BasicSqlRetrieveToFile(ZEL_VARIANT* result, int32_t connection, const ZEL_STRING_DESCR* destination,
                                    int16_t columnNames, const ZEL_VARIANT* columnDelimiter, zelContext* context) {
    SqlCall call(context, result);
    // Writing a file is a file change as well as SQL work.
    if (!call.Ready() || ZelDoSecurityCallBack(context, kSecurityFileChanges) == 0) return result;
    LongResult(result, RetrieveToFile(call, connection, destination, columnNames, columnDelimiter));
    return result;
}

ZEL_VARIANT* BasicSqlRequest(ZEL_VARIANT* result, const ZEL_STRING_DESCR* connectionStr, const ZEL_STRING_DESCR* query,
                             ZEL_STRING_DESCR* outputStr, int16_t prompt, int16_t columnNames, ZEL_ARRAY_DESCR* ref,
                             zelContext* context) {
    SqlCall call(context, result);
    if (!call.Ready()) return result;
    VariantArray array;
    // The array is checked before connecting, so a wrong shape costs no login.
    if (!array.Read(ref) || array.dimensions != 2) return LongResult(result, kFailed);
    int32_t connection = Open(call, connectionStr, outputStr, prompt);
    // A number outside 1 to kSlots is a code from the driver manager, not a connection; it is
    // passed on and nothing needs closing.
    if (connection < 0 || connection > SqlConnectionTable::kSlots) return LongResult(result, connection);
    int32_t answer = ExecQuery(call, connection, query);
    if (answer >= 0) {
        int32_t rows = Retrieve(call, connection, ref, RetrieveShape{0, 0, columnNames != 0, false, false});
        // The row count replaces the answer only when rows could be read. Otherwise the number
        // from ExecQuery stands, such as the affected rows of an update.
        if (rows >= 0) answer = rows;
    }
    // Runs whether the query worked or not, so the request leaves no slot in use.
    Close(call, connection);
    return LongResult(result, answer);
}

void BasicSqlError(ZEL_ARRAY_DESCR* destination, zelContext* context) {
    // The procedure has no result, so nothing is preset and a call that is not ready leaves the
    // array unchanged.
    SqlCall call(context, nullptr);
    if (call.Ready()) Errors(call, destination);
}

ZEL_VARIANT* BasicSqlExecQuery(ZEL_VARIANT* result, int32_t connection, const ZEL_STRING_DESCR* query,
                               zelContext* context) {
    SqlCall call(context, result);
    if (call.Ready()) LongResult(result, ExecQuery(call, connection, query));
    return result;
}

ZEL_VARIANT* BasicSqlBind(ZEL_VARIANT* result, int32_t connection, int16_t index, const ZEL_VARIANT* value,
                          zelContext* context) {
    SqlCall call(context, result);
    if (call.Ready()) LongResult(result, Bind(call, connection, index, value));
    return result;
}

}  // extern "C"
