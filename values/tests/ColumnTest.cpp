// Column: settings kept in its description's attributes, and its values array's edit
// buffer and rows.
#include "ValuesFixture.h"
#include "kv/ArrayValue.h"
#include "kv/Column.h"

namespace {
// Fixture for the column tests. Objects made here, and references that getters hand back, go into
// `owned`, so a test that stops early at a failed ASSERT still releases them. A typical test
// builds a typed column, gives it a values array or reads its description, then checks a setting
// through a second route: the description, its attribute or another column.
struct ColumnTest : ValuesTest {
    std::vector<KvObject*> owned;
    // Releases newest first, once per entry. A pointer obtained from a getter is pushed as a
    // further entry, because that reference needs its own Release.
    void TearDown() override {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
    }
    // A failed creation returns null and is not recorded, so TearDown never calls Release on a
    // null pointer.
    template <class T> T* Make(const char* className) {
        T* object = libs.Create<T>(className);
        if (object) owned.push_back(object);
        return object;
    }
    // A column made from its class description, of type `code`.
    Column* TypedColumn(int32_t code) {
        // `type` is a local that is gone when the helper returns, yet later tests still read the
        // scalar type back, so the column has to keep the value and not the address.
        Column* column = Make<Column>("Column");
        TypeDesc type{KvKindScalar, code};
        // EXPECT and not ASSERT, because a gtest ASSERT may only stand in a function that returns
        // void.
        EXPECT_EQ(column->SetScalarType(&type), 0);
        return column;
    }
    // Builds a one-dimensional array in the order it needs: element type, bounds, storage, and
    // only then the link to the column. Bounds are inclusive, so an `upper` of 9 gives ten rows.
    ArrayValue* ValuesFor(Column* column, int32_t code, int32_t upper) {
        ArrayValue* values = Make<ArrayValue>("Array");
        TypeDesc type{KvKindScalar, code};
        EXPECT_EQ(values->Initialize(1, &type), 0);
        EXPECT_EQ(values->SetBounds(1, 0, upper), 0);
        EXPECT_EQ(values->Allocate(), 0);
        EXPECT_EQ(column->SetArray(values), 0);
        return values;
    }
    // Adds an attribute with a name and a type but no value; TextDefault relies on that gap. A
    // failed ASSERT here ends only this helper, not the calling test.
    void AddAttribute(CompDesc* description, const char* name, int32_t code) {
        Attribute* attribute = Make<Attribute>("Attribute");
        attribute->SetName(name, 0);
        attribute->SetType(code);
        ASSERT_EQ(description->AddAttribute(attribute), 0);
    }
};

// A description of class "Column" is accepted even when it has no attributes. The name can still
// be read, while settings that need an attribute are refused.
TEST_F(ColumnTest, DescriptionWithoutSettings) {
    CompDesc* bare = Make<CompDesc>("CompDesc");
    bare->SetClassText("Column");
    bare->SetName("Bare", 0);
    Column* column = Make<Column>("Column");
    ASSERT_EQ(column->SetColumnDescription(bare), 0);
    const char* name = nullptr;
    ASSERT_EQ(column->GetColumnName(&name), 0);
    EXPECT_STREQ(name, "Bare");
    TypeDesc* type = nullptr;
    EXPECT_EQ(column->GetScalarType(&type), -1);   // no "ScalarType" attribute to read
    // Starts at 7 so that the 0 checked below must have been written by GetSize. Without a stored
    // size the setter fails, but the getter succeeds and reports 0.
    int32_t size = 7;
    EXPECT_EQ(column->SetSize(12), -1);
    ASSERT_EQ(column->GetSize(&size), 0);
    EXPECT_EQ(size, 0);
    int16_t value = 1;
    EXPECT_EQ(column->SetDefault(&value), -1);   // no "Default" attribute

    // The class text decides: "Table" is refused just as a null description is.
    CompDesc* tableLike = Make<CompDesc>("CompDesc");
    tableLike->SetClassText("Table");
    EXPECT_EQ(column->SetColumnDescription(tableLike), -1);
    EXPECT_EQ(column->SetColumnDescription(nullptr), -1);
}

// Two columns share one description. What the first one sets, the second reads, which shows that
// the settings are not held in the column object.
TEST_F(ColumnTest, SettingsLiveInTheDescription) {
    Column* column = TypedColumn(KvTypeDouble);
    ASSERT_EQ(column->SetSize(40), 0);
    CompDesc* description = nullptr;
    ASSERT_EQ(column->GetColumnDescription(&description), 0);
    owned.push_back(description);
    KvComponent* member = nullptr;
    ASSERT_EQ(description->GetAttributeByName("ScalarType", &member, 0), 0);
    owned.push_back(member);
    // The attribute holds the type code as a 16-bit value, narrower than the `value` field of a
    // TypeDesc, so it is read through an int16_t pointer.
    const void* stored = nullptr;
    static_cast<Attribute*>(member)->GetValue(&stored);
    EXPECT_EQ(*static_cast<const int16_t*>(stored), KvTypeDouble);

    Column* second = Make<Column>("Column");
    ASSERT_EQ(second->SetColumnDescription(description), 0);
    TypeDesc* type = nullptr;
    ASSERT_EQ(second->GetScalarType(&type), 0);
    EXPECT_EQ(type->value, KvTypeDouble);
    int32_t size = 0;
    second->GetSize(&size);
    EXPECT_EQ(size, 40);
    // Renaming through the second column must show in the shared description itself.
    ASSERT_EQ(second->SetColumnName("Price"), 0);
    const char* name = nullptr;
    description->GetName(&name, 0);
    EXPECT_STREQ(name, "Price");

    // Only a scalar descriptor can be a column's type; a component descriptor is refused.
    TypeDesc component{KvKindLocalComponent, 0};
    EXPECT_EQ(second->SetScalarType(&component), -1);
}

TEST_F(ColumnTest, TextDefault) {
    Column* column = TypedColumn(KvTypeString);
    CompDesc* description = nullptr;
    column->GetColumnDescription(&description);
    owned.push_back(description);
    AddAttribute(description, "Default", KvTypeString);
    // A non-null marker: the check for nullptr below then proves that a failing GetDefault clears
    // the output. The attribute exists at this point but holds no value yet.
    void* value = reinterpret_cast<void*>(1);
    EXPECT_EQ(column->GetDefault(&value), -1);
    EXPECT_EQ(value, nullptr);
    ASSERT_EQ(column->SetDefault("unknown"), 0);
    ASSERT_EQ(column->GetDefault(&value), 0);
    EXPECT_STREQ(static_cast<char*>(value), "unknown");
    // Reads the attribute directly, past the column, to show that the default was written into the
    // description and not merely remembered by the column.
    KvComponent* member = nullptr;
    description->GetAttributeByName("Default", &member, 0);
    owned.push_back(member);
    const void* stored = nullptr;
    static_cast<Attribute*>(member)->GetValue(&stored);
    EXPECT_STREQ(static_cast<const char*>(stored), "unknown");

    // A column made from that description takes the default.
    Column* second = Make<Column>("Column");
    ASSERT_EQ(second->SetColumnDescription(description), 0);
    ASSERT_EQ(second->GetDefault(&value), 0);
    EXPECT_STREQ(static_cast<char*>(value), "unknown");
}

// SetValue writes the edit buffer, while GetValue reads the current row. StoreEditBuffer copies
// buffer to row and LoadEditBuffer copies row to buffer.
TEST_F(ColumnTest, EditBufferAndRows) {
    Column* column = TypedColumn(KvTypeLong);
    ArrayValue* values = ValuesFor(column, KvTypeLong, 9);
    // Rows 0 to 9 get 0, 10, up to 90, so a value read later tells which row it came from.
    for (int32_t row = 0; row <= 9; ++row) {
        int32_t value = row * 10;
        values->PutElement(1, &row, &value);
    }
    int32_t written = 77;
    ASSERT_EQ(column->SetRow(3), 0);
    ASSERT_EQ(column->SetValue(&written), 0);
    void* value = nullptr;
    ASSERT_EQ(column->GetValue(&value), 0);
    EXPECT_EQ(*static_cast<int32_t*>(value), 30);   // the row is untouched until stored
    ASSERT_EQ(column->StoreEditBuffer(), 0);
    ASSERT_EQ(column->GetValue(&value), 0);
    EXPECT_EQ(*static_cast<int32_t*>(value), 77);

    ASSERT_EQ(column->SetRow(5), 0);
    ASSERT_EQ(column->LoadEditBuffer(), 0);
    // Moving to another row keeps the buffer. It was loaded with 50 from row 5, so storing it at
    // row 8 replaces the 80 there with 50.
    ASSERT_EQ(column->SetRow(8), 0);
    ASSERT_EQ(column->StoreEditBuffer(), 0);
    ASSERT_EQ(column->GetValue(&value), 0);
    EXPECT_EQ(*static_cast<int32_t*>(value), 50);
}

TEST_F(ColumnTest, TextValuesAndTypeMismatch) {
    Column* column = TypedColumn(KvTypeString);
    ValuesFor(column, KvTypeString, 4);
    // The value is set before a row is chosen; the buffer does not depend on the current row.
    ASSERT_EQ(column->SetValue("hello"), 0);
    column->SetRow(2);
    ASSERT_EQ(column->StoreEditBuffer(), 0);
    void* value = nullptr;
    ASSERT_EQ(column->GetValue(&value), 0);
    EXPECT_STREQ(static_cast<char*>(value), "hello");

    // A scalar type that differs from the values array's element type would write a
    // value of the wrong width: refused.
    Column* mismatched = TypedColumn(KvTypeDouble);
    // Linking the array still succeeds, as ValuesFor expects 0 from SetArray. The difference, 8
    // bytes against 2, is caught when a value is set or stored.
    ValuesFor(mismatched, KvTypeShort, 4);
    double real = 1.0;
    EXPECT_EQ(mismatched->SetValue(&real), -1);
    EXPECT_EQ(mismatched->StoreEditBuffer(), -1);
}

// A clone has the same settings in a description of its own and starts without a values array, so
// GetArray fails on it.
TEST_F(ColumnTest, CloneCopiesTheDescriptionOnly) {
    Column* column = TypedColumn(KvTypeSingle);
    ValuesFor(column, KvTypeSingle, 4);
    KvComponent* copy = nullptr;
    ASSERT_EQ(column->Clone(&copy), 0);
    owned.push_back(copy);
    auto* clone = static_cast<Column*>(copy);
    TypeDesc* type = nullptr;
    ASSERT_EQ(clone->GetScalarType(&type), 0);
    EXPECT_EQ(type->value, KvTypeSingle);
    ArrayValue* none = nullptr;
    EXPECT_EQ(clone->GetArray(&none), -1);
    CompDesc* own = nullptr;
    CompDesc* cloned = nullptr;
    column->GetColumnDescription(&own);
    clone->GetColumnDescription(&cloned);
    // Both getters handed out a reference, and each one is released in TearDown.
    owned.push_back(own);
    owned.push_back(cloned);
    EXPECT_NE(own, cloned);
}
}
