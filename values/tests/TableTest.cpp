// Table: typed columns, the cursor with BOF and EOF, editing through the edit buffers,
// the generic Invoke with its numbered errors, and the save format.
#include <cstring>
#include "ValuesFixture.h"
#include "kv/ArrayValue.h"
#include "kv/Attribute.h"
#include "kv/Table.h"

namespace {
// The kind argument of Invoke. In these tests a Get passes a result pointer and no parameters,
// while a Set passes a one-entry parameter list and no result.
enum : int16_t { Get = 1, Set = 2, Call = 0 };

// Holds one empty table per test plus a list of further references to give back. Anything a getter
// hands out with a reference goes into owned, and the tests never release those objects
// themselves.
struct TableTest : ValuesTest {
    Table* table = nullptr;
    std::vector<KvObject*> owned;

    void SetUp() override {
        ValuesTest::SetUp();
        table = libs.Create<Table>("Table");
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        // Newest first, and the table after them all, so objects made from the table go before it
        // does. The libraries are still loaded here, because libs is destroyed only with the
        // fixture.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        // TearDown also runs when SetUp stopped at its assertion, so the table can be null here.
        if (table) table->Release();
    }
    // A null result is handed back but not recorded, which lets TearDown release every entry
    // without a check. T must be the class that className names, since the cast underneath checks
    // nothing.
    template <class T> T* Make(const char* className) {
        T* object = libs.Create<T>(className);
        if (object) owned.push_back(object);
        return object;
    }
    // Gives the table the columns (name, type) through its description.
    void Describe(Table* target, std::vector<std::pair<const char*, int32_t>> columns) {
        CompDesc* description = nullptr;
        ASSERT_EQ(target->GetTableDescription(&description), 0);
        owned.push_back(description);
        for (auto& [name, code] : columns) {
            Column* column = Make<Column>("Column");
            CompDesc* child = nullptr;
            TypeDesc type{KvKindScalar, code};
            // The column object itself is never given to the table. Its type reaches the table
            // only through the child description taken from it next, so the type has to be set
            // first.
            ASSERT_EQ(column->SetScalarType(&type), 0);
            ASSERT_EQ(column->GetColumnDescription(&child), 0);
            owned.push_back(child);
            child->SetName(name, 0);
            ASSERT_EQ(description->AddComponent(child), 0);
        }
        ASSERT_EQ(target->SetTableDescription(description), 0);
    }
    // The order matters, because the tests address columns by index: Id is 0, Name 1, Grade 2 and
    // Ok 3, so Name is member TableFirstColumn + 1.
    void Standard() { Describe(table, {{"Id", KvTypeLong}, {"Name", KvTypeString}, {"Grade", KvTypeChar}, {"Ok", KvTypeBoolean}}); }

    // Writes column k of the pending edit through its member number. The list carries only an
    // address, so value must point to what the column type expects: int32_t for Long, int16_t for
    // Boolean, char for Char and a StringValue for String.
    KvStatus SetColumn(int16_t k, const void* value) {
        KvPtrList params(1);
        params.Add(const_cast<void*>(value));
        return table->Invoke(static_cast<int16_t>(TableFirstColumn + k), Set, &params, nullptr);
    }
    KvStatus SetText(int16_t k, const char* text) {
        StringValue* string = Make<StringValue>("String");
        string->SetText(text);
        return SetColumn(k, string);
    }
    // Only for members with a 32-bit result. A failing call is reported without ending the test,
    // and -999 then shows up in the caller's comparison as well.
    int32_t GetLong(int16_t member) {
        int32_t value = -999;
        EXPECT_EQ(table->Invoke(member, Get, nullptr, &value), 0) << member;
        return value;
    }
    // Text comes back in a StringValue supplied as the result, not as a bare pointer. The
    // characters are copied into the returned std::string, and a failure gives a marker that
    // matches no expected text.
    std::string GetText(int16_t member) {
        StringValue* string = Make<StringValue>("String");
        char* text = nullptr;
        if (table->Invoke(member, Get, nullptr, string) != 0 || string->GetText(&text) != 0) return "<failed>";
        return text;
    }
    // Reads a 16-bit property through a member function pointer and ignores the status. The
    // starting -9 is none of the expected values, so a getter that writes nothing makes the
    // comparison fail.
    int16_t Flag(KvStatus (Table::*getter)(int16_t*)) {
        int16_t value = -9;
        (table->*getter)(&value);
        return value;
    }
    // Fills columns 0 and 1 only, which must be a Long and a String. With the standard columns,
    // Grade and Ok keep what AddNew put there, ' ' and 1, and the save test below counts on that.
    void AddRow(int32_t id, const char* name) {
        ASSERT_EQ(table->AddNew(), 0);
        ASSERT_EQ(SetColumn(0, &id), 0);
        ASSERT_EQ(SetText(1, name), 0);
        ASSERT_EQ(table->Update(), 0);
    }
    // The code the failing call recorded.
    int32_t Error() { return libs.TakeLastError(); }
};

// With no rows BOF and EOF hold at once and there is no current row. Each refusal has its own
// code: 8001 for moving, 8000 for needing a current row and 8002 for Update with no edit begun.
TEST_F(TableTest, NewTable) {
    Standard();
    EXPECT_EQ(Flag(&Table::GetBOF), 1);
    EXPECT_EQ(Flag(&Table::GetEOF), 1);
    EXPECT_EQ(GetLong(TableRowCount), 0);
    EXPECT_EQ(GetLong(TableAbsolutePosition), -1);
    EXPECT_EQ(table->MoveFirst(), -1);
    // Taking the code also stores the message text in lastMessage, so the check of the text has to
    // follow this call and come before the next one.
    EXPECT_EQ(Error(), 8001);
    EXPECT_NE(libs.lastMessage.find("Table error"), std::string::npos) << libs.lastMessage;
    EXPECT_EQ(table->Edit(), -1);
    EXPECT_EQ(Error(), 8000);
    EXPECT_EQ(table->Update(), -1);
    EXPECT_EQ(Error(), 8002);
    int16_t count = 0;
    ASSERT_EQ(table->GetColumnCount(&count), 0);
    EXPECT_EQ(count, 4);
    int16_t index = 0;
    ASSERT_EQ(table->IndexOfColumn("Grade", &index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(GetText(TableTableName), "Table");

    // Members 8 + k are the columns, in the description as well.
    CompDesc* description = nullptr;
    table->GetTableDescription(&description);
    owned.push_back(description);
    int16_t attributes = 0;
    description->GetAttributeCount(&attributes);
    // The fixed members 0 to 7 are attributes too, so four columns make 8 + 4 = 12.
    EXPECT_EQ(attributes, TableFirstColumn + 4);
    KvComponent* member = nullptr;
    ASSERT_EQ(description->GetAttribute(TableFirstColumn + 1, &member, 0), 0);
    owned.push_back(member);
    const char* name = nullptr;
    member->GetName(&name, 0);
    EXPECT_STREQ(name, "Name");
}

// Follows one row from AddNew to reading it back. Values go into the edit buffer first, Update
// turns them into a row, and the cursor stays before the first row until it is moved.
TEST_F(TableTest, AddNewFillsDefaultsAndUpdateAddsARow) {
    Standard();
    ASSERT_EQ(table->AddNew(), 0);
    Column* grade = nullptr;
    Column* ok = nullptr;
    ASSERT_EQ(table->GetColumn(2, &grade), 0);
    ASSERT_EQ(table->GetColumnByName("Ok", &ok), 0);
    owned.push_back(grade);
    owned.push_back(ok);
    void* value = nullptr;
    ASSERT_EQ(grade->GetValue(&value), 0);   // the columns stand at row 0, the edit buffer
    EXPECT_EQ(*static_cast<char*>(value), ' ');
    ASSERT_EQ(ok->GetValue(&value), 0);
    EXPECT_EQ(*static_cast<int16_t*>(value), 1);
    int16_t editMode = 0;
    table->GetEditMode(&editMode);
    EXPECT_EQ(editMode, 2);

    int32_t id = 41;
    ASSERT_EQ(SetColumn(0, &id), 0);
    ASSERT_EQ(SetText(1, "Ada"), 0);
    ASSERT_EQ(table->Update(), 0);
    // Update adds the row without moving to it. The cursor is still at BOF, but EOF is no longer
    // true because there is now a row ahead.
    EXPECT_EQ(GetLong(TableRowCount), 1);
    EXPECT_EQ(Flag(&Table::GetBOF), 1);
    EXPECT_EQ(Flag(&Table::GetEOF), 0);
    // GetPosition counts rows from 1 and uses 0 for BOF, unlike the AbsolutePosition member, which
    // counts from 0 and gives -1 when there is no current row. Starting at -1 proves that the 0
    // was written.
    int32_t position = -1;
    table->GetPosition(&position);
    EXPECT_EQ(position, 0);
    int32_t value32 = 0;
    // Column members read the current row, and at BOF there is none, even though the table holds a
    // row.
    EXPECT_EQ(table->Invoke(TableFirstColumn, Get, nullptr, &value32), -1);
    EXPECT_EQ(Error(), 8000);
    ASSERT_EQ(table->MoveNext(), 0);
    EXPECT_EQ(Flag(&Table::GetBOF), 0);
    EXPECT_EQ(GetLong(TableFirstColumn), 41);
    EXPECT_EQ(GetText(TableFirstColumn + 1), "Ada");
    int16_t okValue = 0;
    ASSERT_EQ(table->Invoke(TableFirstColumn + 3, Get, nullptr, &okValue), 0);
    EXPECT_EQ(okValue, 1);
    // The four columns are members 8 to 11, so 12 is the first number past them.
    EXPECT_EQ(table->Invoke(TableFirstColumn + 4, Get, nullptr, &value32), -1);
    EXPECT_EQ(Error(), 8005);
}

// Each id equals its row number, so reading the Id column tells which row the cursor is on.
TEST_F(TableTest, ValuesArraysGrowAndTheCursorMoves) {
    Describe(table, {{"Id", KvTypeLong}});
    for (int32_t id = 1; id <= 19; ++id) {
        ASSERT_EQ(table->AddNew(), 0);
        ASSERT_EQ(SetColumn(0, &id), 0);
        ASSERT_EQ(table->Update(), 0);
    }
    Column* column = nullptr;
    ArrayValue* values = nullptr;
    ASSERT_EQ(table->GetColumn(0, &column), 0);
    owned.push_back(column);
    ASSERT_EQ(column->GetArray(&values), 0);
    owned.push_back(values);
    int32_t upper = 0;
    values->GetUBound(1, &upper);
    // Index 0 of a column's array is the edit buffer and rows start at 1, so 19 rows fill indexes
    // 0 to 19 exactly.
    EXPECT_EQ(upper, 19);
    int32_t twenty = 20;
    ASSERT_EQ(table->AddNew(), 0);
    ASSERT_EQ(SetColumn(0, &twenty), 0);
    ASSERT_EQ(table->Update(), 0);
    values->GetUBound(1, &upper);
    // Row 20 needs index 20, one past the old bound, and the array grows by ten to 29. The same
    // array object is asked again, so a reference taken before the growth still sees it.
    EXPECT_EQ(upper, 29);

    EXPECT_EQ(table->Move(0), -1);   // at BOF only a forward move
    EXPECT_EQ(Error(), 8004);
    ASSERT_EQ(table->MoveLast(), 0);
    EXPECT_EQ(GetLong(TableFirstColumn), 20);
    // On a row, a move by 0 succeeds and stays there, although the same call was refused at BOF.
    ASSERT_EQ(table->Move(0), 0);
    EXPECT_EQ(GetLong(TableAbsolutePosition), 19);
    // Stepping past the last row succeeds and leaves the cursor at EOF. Only a further step from
    // EOF fails, and a step back from there lands on the last row, 20.
    ASSERT_EQ(table->MoveNext(), 0);
    EXPECT_EQ(Flag(&Table::GetEOF), 1);
    EXPECT_EQ(GetLong(TableAbsolutePosition), -1);
    EXPECT_EQ(table->MoveNext(), -1);
    EXPECT_EQ(Error(), 8004);
    ASSERT_EQ(table->MovePrevious(), 0);
    EXPECT_EQ(GetLong(TableFirstColumn), 20);
    int32_t back = -5;
    KvPtrList params(1);
    params.Add(&back);
    // The list holds the address of back, so the method sees -5 and goes from row 20 to row 15.
    ASSERT_EQ(table->Invoke(TableMove, Call, &params, nullptr), 0);
    EXPECT_EQ(GetLong(TableFirstColumn), 15);
    int32_t third = 2;   // AbsolutePosition counts from 0
    KvPtrList at(1);
    at.Add(&third);
    ASSERT_EQ(table->Invoke(TableAbsolutePosition, Set, &at, nullptr), 0);
    EXPECT_EQ(GetLong(TableFirstColumn), 3);
    // There are 20 rows, so 21 is the first position past the last row. Unlike MoveNext, setting
    // the position does not turn that into EOF.
    EXPECT_EQ(table->SetPosition(21), -1);
    EXPECT_EQ(Error(), 8000);
    back = -100;
    // From row 3 this would end at -97. A move too far back is cut off at BOF and counts as a
    // success.
    ASSERT_EQ(table->Move(back), 0);
    EXPECT_EQ(Flag(&Table::GetBOF), 1);
}

// An edit belongs to the row it was begun on. The test checks when values reach the row, and what
// is left of the edit after a cancel, a step to another row and a jump by position.
TEST_F(TableTest, EditingRules) {
    Standard();
    AddRow(1, "one");
    AddRow(2, "two");
    ASSERT_EQ(table->MoveFirst(), 0);
    ASSERT_EQ(table->Edit(), 0);
    ASSERT_EQ(SetText(1, "uno"), 0);
    EXPECT_EQ(GetText(TableFirstColumn + 1), "one");   // the row, not the edit buffer
    ASSERT_EQ(table->Update(), 0);
    EXPECT_EQ(GetText(TableFirstColumn + 1), "uno");

    ASSERT_EQ(table->Edit(), 0);
    ASSERT_EQ(table->CancelUpdate(), 0);
    int16_t editMode = 0;
    table->GetEditMode(&editMode);
    // The mode is also 2 while an Edit or AddNew is pending, so it cannot tell whether an edit is
    // open. The 8002 from Update below shows that the cancel ended it.
    EXPECT_EQ(editMode, 2);
    EXPECT_EQ(table->Update(), -1);
    EXPECT_EQ(Error(), 8002);
    EXPECT_EQ(SetText(1, "late"), -1);
    EXPECT_EQ(Error(), 8002);

    ASSERT_EQ(table->MoveNext(), 0);
    ASSERT_EQ(table->Edit(), 0);
    ASSERT_EQ(table->MovePrevious(), 0);
    // The edit was begun on row 2 and the cursor now stands on row 1. A relative move leaves the
    // edit pending, so Update refuses with 8003 for the wrong row, not with 8002 for no edit.
    EXPECT_EQ(table->Update(), -1);
    EXPECT_EQ(Error(), 8003);

    ASSERT_EQ(table->Edit(), 0);
    ASSERT_EQ(table->SetPosition(2), 0);   // another row drops the edit
    EXPECT_EQ(table->Update(), -1);
    EXPECT_EQ(Error(), 8002);
}

// Rows behind a deleted one move up to close the gap, and Delete puts the cursor back at BOF.
TEST_F(TableTest, DeleteShiftsRows) {
    Standard();
    AddRow(1, "one");
    AddRow(2, "two");
    AddRow(3, "three");
    ASSERT_EQ(table->SetPosition(2), 0);
    ASSERT_EQ(table->Delete(), 0);
    EXPECT_EQ(GetLong(TableRowCount), 2);
    EXPECT_EQ(Flag(&Table::GetBOF), 1);
    EXPECT_EQ(Flag(&Table::GetEOF), 0);
    ASSERT_EQ(table->MoveLast(), 0);
    // The text "three" was row 3 and is now row 2, the last one.
    EXPECT_EQ(GetText(TableFirstColumn + 1), "three");
    ASSERT_EQ(table->Delete(), 0);
    // Needed because the Delete above left the cursor at BOF, where there is no current row to
    // delete.
    ASSERT_EQ(table->MoveFirst(), 0);
    ASSERT_EQ(table->Delete(), 0);
    EXPECT_EQ(GetLong(TableRowCount), 0);
    EXPECT_EQ(Flag(&Table::GetBOF), 1);
    EXPECT_EQ(Flag(&Table::GetEOF), 1);
    EXPECT_EQ(table->Delete(), -1);
    EXPECT_EQ(Error(), 8000);
}

TEST_F(TableTest, InvokeRefusals) {
    Standard();
    // The parameter and the result below are both supplied, so the table's calls are refused for
    // their member and kind and not for a missing pointer.
    int32_t value = 3;
    KvPtrList params(1);
    params.Add(&value);
    // Setting a read-only member gives 1002 and an unsupported call 1001. An expected 0 means that
    // Invoke still returns -1 but records no error, as for the unknown kind 3 or member 13.
    const struct { int16_t member, kind; int32_t error; } cases[] = {
        {TableRowCount, Set, 1002}, {TableBOF, Set, 1002}, {TableEOF, Set, 1002}, {TableEditMode, Set, 1002},
        {TableGetRows, Call, 1001}, {TableClone, Call, 1001}, {TableStructureOnly, Get, 0},
        {TableStructureOnly, Set, 0}, {13, Call, 0}, {TableBOF, 3, 0},
    };
    for (const auto& c : cases) {
        int32_t result = 0;
        EXPECT_EQ(table->Invoke(c.member, c.kind, &params, &result), -1) << c.member << "/" << c.kind;
        // Taking the error empties the list, so a code from one case cannot be mistaken for the
        // result of the next.
        EXPECT_EQ(Error(), c.error) << c.member << "/" << c.kind;
    }
    EXPECT_EQ(table->Invoke(TableBOF, Get, nullptr, nullptr), -1);
    EXPECT_EQ(Error(), 4000);
    EXPECT_EQ(table->UnsupportedA(), -1);
    EXPECT_EQ(Error(), 1001);

    StringValue* name = Make<StringValue>("String");
    name->SetText("People");
    KvPtrList rename(1);
    rename.Add(name);
    ASSERT_EQ(table->Invoke(TableTableName, Set, &rename, nullptr), 0);
    EXPECT_EQ(GetText(TableTableName), "People");
    int16_t notUpdatable = 0;
    KvPtrList updatable(1);
    updatable.Add(&notUpdatable);
    ASSERT_EQ(table->Invoke(TableUpdatable, Set, &updatable, nullptr), 0);
    // Starts at 1 so that the expected 0 can only come from the Get.
    int16_t flag = 1;
    ASSERT_EQ(table->Invoke(TableUpdatable, Get, nullptr, &flag), 0);
    EXPECT_EQ(flag, 0);
}

// The copy takes over the four columns but not the row, and is released like any other object
// handed out.
TEST_F(TableTest, CloneHasColumnsButNoRows) {
    Standard();
    AddRow(1, "one");
    KvComponent* copy = nullptr;
    ASSERT_EQ(table->Clone(&copy), 0);
    owned.push_back(copy);
    auto* clone = static_cast<Table*>(copy);
    int16_t count = 0;
    int32_t rows = -1;
    clone->GetColumnCount(&count);
    clone->GetRowCount(&rows);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(rows, 0);
}

TEST_F(TableTest, ColumnsAddedAndRemovedAfterCreation) {
    Describe(table, {{"Id", KvTypeLong}});
    Column* extra = Make<Column>("Column");
    TypeDesc type{KvKindScalar, KvTypeDouble};
    ASSERT_EQ(extra->SetScalarType(&type), 0);
    // This column is added directly, without passing through a description, so it has to carry its
    // own name.
    ASSERT_EQ(extra->SetColumnName("Price"), 0);
    ASSERT_EQ(table->AddColumn(extra), 0);
    int16_t count = 0;
    table->GetColumnCount(&count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(table->AddNew(), 0);
    double price = 9.5;
    // The table works with the very column object it was given. After AddNew that object stands at
    // the edit buffer, so setting a value on it is enough for Update to store the value, and after
    // MoveFirst it reads row 1.
    ASSERT_EQ(extra->SetValue(&price), 0);
    ASSERT_EQ(table->Update(), 0);
    ASSERT_EQ(table->MoveFirst(), 0);
    void* value = nullptr;
    ASSERT_EQ(extra->GetValue(&value), 0);
    EXPECT_EQ(*static_cast<double*>(value), 9.5);
    ASSERT_EQ(table->RemoveColumn(extra), 0);
    table->GetColumnCount(&count);
    EXPECT_EQ(count, 1);
    Column* gone = nullptr;
    EXPECT_EQ(table->GetColumnByName("Price", &gone), -1);
}

// Member 8 + k is column k after columns come and go: the attribute at that member
// carries column k's name and type, and reading it gives column k's value.
TEST_F(TableTest, ColumnAttributesFollowInsertedAndRemovedColumns) {
    Describe(table, {{"Id", KvTypeLong}, {"Name", KvTypeString}});
    AddRow(7, "seven");
    // Fetched once, before any column changes. The checks below use this same object, so it has to
    // follow the table's later insertions and removals.
    CompDesc* description = nullptr;
    ASSERT_EQ(table->GetTableDescription(&description), 0);
    owned.push_back(description);
    // Takes the expected column names in order and compares, for each k, the attribute at member 8
    // + k with the table's column k. The count is checked first, so a leftover attribute of a
    // removed column is noticed too.
    auto expectAttributesMatchColumns = [&](const std::vector<std::string>& names) {
        int16_t attributes = 0;
        description->GetAttributeCount(&attributes);
        ASSERT_EQ(attributes, TableFirstColumn + static_cast<int16_t>(names.size()));
        for (int16_t k = 0; k < static_cast<int16_t>(names.size()); ++k) {
            KvComponent* member = nullptr;
            Column* column = nullptr;
            TypeDesc* columnType = nullptr;
            int32_t attributeType = -1;
            const char* name = nullptr;
            ASSERT_EQ(description->GetAttribute(TableFirstColumn + k, &member, 0), 0);
            owned.push_back(member);
            ASSERT_EQ(table->GetColumn(k, &column), 0);
            owned.push_back(column);
            member->GetName(&name, 0);
            EXPECT_EQ(std::string(name), names[k]) << k;
            static_cast<Attribute*>(member)->GetType(&attributeType);
            ASSERT_EQ(column->GetScalarType(&columnType), 0);
            EXPECT_EQ(attributeType, columnType->value) << names[k];
        }
    };
    Column* price = Make<Column>("Column");
    TypeDesc type{KvKindScalar, KvTypeDouble};
    ASSERT_EQ(price->SetScalarType(&type), 0);
    ASSERT_EQ(price->SetColumnName("Price"), 0);
    // Inserting in front shifts Id from column 0 to 1 and Name from 1 to 2, while the table
    // already holds a row whose values must move along with them.
    ASSERT_EQ(table->InsertColumn(0, price), 0);
    expectAttributesMatchColumns({"Price", "Id", "Name"});
    ASSERT_EQ(table->MoveFirst(), 0);
    int16_t id = -1;
    ASSERT_EQ(description->IndexOfAttribute("Id", &id), 0);
    // Eight aligned bytes are enough for a double as well, so a read that reached the Price column
    // by mistake would give a wrong number instead of writing past the buffer.
    alignas(8) unsigned char value[8] = {};
    ASSERT_EQ(table->Invoke(id, Get, nullptr, value), 0);
    int32_t seven = 0;
    memcpy(&seven, value, sizeof seven);
    EXPECT_EQ(seven, 7);

    // Column 1 is Id at this point, so Name moves down from 2 to 1 and Price stays at 0.
    ASSERT_EQ(table->RemoveColumnAt(1), 0);
    expectAttributesMatchColumns({"Price", "Name"});
}

// Saving writes the stored rows and leaves the cursor and an edit in progress alone.
TEST_F(TableTest, SaveKeepsThePendingEditAndTheCursor) {
    Standard();
    AddRow(1, "one");
    AddRow(2, "two");
    ASSERT_EQ(table->SetPosition(2), 0);
    ASSERT_EQ(table->Edit(), 0);
    ASSERT_EQ(SetText(1, "zwei"), 0);
    Stream* stream = Make<Stream>("Stream");
    ASSERT_EQ(table->Save(stream, 0), 0);
    uint32_t length = 0;
    stream->GetLength(&length);
    // The Id 2 in four bytes, the text length 3 in two, the text, then the defaults for Grade and
    // Ok in one and two bytes: 4 + 2 + 3 + 1 + 2 = 12 bytes.
    const uint8_t lastRow[] = {2, 0, 0, 0, 3, 0, 't', 'w', 'o', ' ', 1, 0};   // the row, not the edit buffer
    // Guards the subtraction below, which would wrap around for a stream shorter than the expected
    // row.
    ASSERT_GT(length, sizeof lastRow);
    EXPECT_EQ(memcmp(stream->Data() + length - sizeof lastRow, lastRow, sizeof lastRow), 0);
    EXPECT_EQ(GetLong(TableAbsolutePosition), 1);
    EXPECT_EQ(Flag(&Table::GetBOF), 0);
    EXPECT_EQ(Flag(&Table::GetEOF), 0);
    EXPECT_EQ(Flag(&Table::GetEditMode), 2);
    ASSERT_EQ(table->Update(), 0);
    EXPECT_EQ(GetText(TableFirstColumn + 1), "zwei");

    ASSERT_EQ(table->AddNew(), 0);
    int32_t three = 3;
    ASSERT_EQ(SetColumn(0, &three), 0);
    // The same check with a new row pending. It becomes row 3 only through the Update after this
    // save, and the cursor stays on row 2, absolute position 1.
    ASSERT_EQ(table->Save(Make<Stream>("Stream"), 0), 0);
    ASSERT_EQ(table->Update(), 0);
    EXPECT_EQ(GetLong(TableRowCount), 3);
    EXPECT_EQ(GetLong(TableAbsolutePosition), 1);
}

// ---- Save format ---------------------------------------------------------------------

struct TableFormatTest : TableTest {
    Stream* Saved() {
        Stream* stream = Make<Stream>("Stream");
        EXPECT_EQ(table->Save(stream, 0), 0);
        return stream;
    }
    // Copies the first length bytes into a new stream, so a smaller length gives a truncated one
    // and the source keeps its contents.
    Stream* Copy(Stream* source, uint32_t length) {
        Stream* stream = Make<Stream>("Stream");
        stream->Write(source->Data(), length, nullptr);
        return stream;
    }
    uint32_t Length(Stream* stream) {
        uint32_t length = 0;
        stream->GetLength(&length);
        return length;
    }
    // The offset of the row count's tag, found from the rows' end.
    size_t RowsTagOffset(Stream* stream, size_t rowBytes) { return Length(stream) - rowBytes - 6; }
};

TEST_F(TableFormatTest, RowsAreWrittenByColumnType) {
    Standard();
    // Four different bytes, so that the saved order, lowest byte first, can be seen in the
    // expected tail.
    AddRow(0x01020304, "Ab");
    ASSERT_EQ(table->MoveFirst(), 0);
    ASSERT_EQ(table->Edit(), 0);
    char grade = 'B';
    ASSERT_EQ(SetColumn(2, &grade), 0);
    int16_t no = 0;
    ASSERT_EQ(SetColumn(3, &no), 0);
    ASSERT_EQ(table->Update(), 0);
    Stream* stream = Saved();
    // Tag 0xFE and the row count 1 in four bytes, tag 0xFF, then the row: the Id, the text length
    // 2 with its text, the Grade 'B' and the Ok value 0 in two bytes.
    const uint8_t tail[] = {0xFE, 1, 0, 0, 0, 0xFF, 4, 3, 2, 1, 2, 0, 'A', 'b', 'B', 0, 0};
    uint32_t length = Length(stream);
    ASSERT_GT(length, sizeof tail);
    EXPECT_EQ(memcmp(stream->Data() + length - sizeof tail, tail, sizeof tail), 0);
    // The component record comes first, then the description's tag.
    const uint8_t head[] = {10, 5, 0, 'T', 'a', 'b', 'l', 'e', 11};
    EXPECT_EQ(memcmp(stream->Data(), head, sizeof head), 0);
}

TEST_F(TableFormatTest, SaveThenLoadGivesTheSameTable) {
    Standard();
    AddRow(1, "one");
    AddRow(2, "two");
    Stream* stream = Saved();
    Table* loaded = Make<Table>("Table");
    // The new table was given no columns. They come from the stream along with the rows, and the
    // cursor then stands on the first row, not at BOF.
    ASSERT_EQ(loaded->Load(stream, 0), 0);
    int32_t rows = 0, position = 0;
    loaded->GetRowCount(&rows);
    loaded->GetPosition(&position);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(position, 1);
    // The helpers work on the table member, so the loaded table takes its place for a while. Every
    // swap must be undone before the end: the loaded tables are in owned, and TearDown would
    // otherwise release one twice and the original never.
    std::swap(table, loaded);
    EXPECT_EQ(GetLong(TableFirstColumn), 1);
    ASSERT_EQ(table->MoveNext(), 0);
    EXPECT_EQ(GetText(TableFirstColumn + 1), "two");
    int16_t count = 0;
    table->GetColumnCount(&count);
    EXPECT_EQ(count, 4);
    // Saved again and reloaded, the bytes stay the same (the first save differs only
    // in the members' modified marks, which a load clears).
    Stream* again = Saved();
    std::swap(table, loaded);
    Table* third = Make<Table>("Table");
    ASSERT_EQ(third->Load(again, 0), 0);
    std::swap(table, third);
    Stream* last = Saved();
    std::swap(table, third);
    ASSERT_EQ(Length(last), Length(again));
    EXPECT_EQ(memcmp(last->Data(), again->Data(), Length(again)), 0);
    EXPECT_EQ(Length(again), Length(stream));
}

TEST_F(TableFormatTest, MalformedStreamsAreRefused) {
    Describe(table, {{"Id", KvTypeLong}, {"Name", KvTypeString}});
    AddRow(7, "seven");
    Stream* good = Saved();
    uint32_t length = Length(good);
    // One row: four bytes of Id, two of text length and the five letters of "seven", 11 in all.
    // The count's tag, its four bytes and the rows' tag stand before it, so countTag is length -
    // 17.
    const size_t rowBytes = 4 + 2 + 5;
    size_t countTag = RowsTagOffset(good, rowBytes);
    ASSERT_EQ(good->Data()[countTag], 0xFE);

    // The cuts leave an empty stream, part of the head, everything before the count's tag, the tag
    // with two of the four count bytes, the row's text with one letter, and all but the last byte.
    for (uint32_t cut : {0u, 5u, static_cast<uint32_t>(countTag), static_cast<uint32_t>(countTag + 3), length - 4, length - 1}) {
        Table* fresh = Make<Table>("Table");
        EXPECT_EQ(fresh->Load(Copy(good, cut), 0), -1) << cut;
    }
    struct Patch { size_t offset; std::vector<uint8_t> bytes; const char* what; };
    // Each patch overwrites bytes without changing the stream's length, so only the content is
    // wrong. The text length stands 2 + 5 = 7 bytes before the end, and 0xFF 0x7F makes it 32767.
    const Patch patches[] = {
        {countTag, {0xFD}, "wrong row count tag"},
        {countTag + 5, {0xFE}, "wrong rows tag"},
        {countTag + 1, {0xFF, 0xFF, 0xFF, 0x7F}, "row count beyond the stream"},
        {countTag + 1, {0xFF, 0xFF, 0xFF, 0xFF}, "negative row count"},
        {countTag + 1, {2, 0, 0, 0}, "two rows, one written"},
        {length - 7, {0xFF, 0x7F}, "text length beyond the stream"},
    };
    for (const Patch& patch : patches) {
        Stream* bad = Copy(good, length);
        std::vector<uint8_t> bytes(bad->Data(), bad->Data() + length);
        std::memcpy(bytes.data() + patch.offset, patch.bytes.data(), patch.bytes.size());
        Stream* patched = Make<Stream>("Stream");
        patched->Write(bytes.data(), length, nullptr);
        Table* fresh = Make<Table>("Table");
        EXPECT_EQ(fresh->Load(patched, 0), -1) << patch.what;
    }
    // The unchanged copy loads, so the refusals above come from the cuts and patches and not from
    // the copying.
    Table* fresh = Make<Table>("Table");
    EXPECT_EQ(fresh->Load(Copy(good, length), 0), 0);
}
}
