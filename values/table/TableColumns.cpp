// The table's columns: building them from the description's children, bringing the
// description's attributes in line with the class, and each column's values array.
#include "TableImpl.h"
#include "ValueCells.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"

namespace table {
namespace {
bool IsTableDescription(CompDesc* description) {
    const char* text = nullptr;
    return description->GetClassText(&text) == KvOk && text && KvString(text) == "Table";
}

// Returns whether the attribute exists and can be read, not its value. One that is present but
// null or not convertible to a short still returns true, with out at 0; a missing one returns
// false and leaves out unwritten.
bool ReadStructureOnly(CompDesc* description, int16_t* out) {
    KvComponent* member = nullptr;
    if (description->GetAttributeByName("StructureOnly", &member, 0) != KvOk || !member) return false;
    auto* attribute = static_cast<Attribute*>(member);
    int32_t type = 0;
    const void* value = nullptr;
    values::OwnedValue flag;
    bool present = attribute->GetType(&type) == KvOk && attribute->GetValue(&value) == KvOk;
    *out = 0;
    if (present && value && flag.ConvertFrom(KvTypeShort, value, type & 0xFFFF)) *out = *static_cast<int16_t*>(flag.Value());
    attribute->Release();
    return present;
}

// Gives an empty text instead of null. The pointer comes from the object, so callers use it while
// they still hold their reference.
const char* NameOf(KvObject* object) {
    const char* name = nullptr;
    return object->GetName(&name, 0) == KvOk && name ? name : "";
}
}

// A failure leaves the table's columns and description as they were.
KvStatus TableImpl::BuildColumns(CompDesc* description) {
    if (!description) return KvFail;
    // Row storage goes first, even when the description is then refused.
    ReleaseRowStorage();
    if (!IsTableDescription(description)) return KvFail;
    Collection* columns = nullptr;
    // The new columns are complete before the old ones are released, so a child that cannot be
    // turned into a column leaves the old set installed.
    KvStatus status = MakeColumns(description, &columns);
    if (status != KvOk) return status;
    if (columns_) columns_->Release();
    columns_ = columns;
    // Taking the new reference before dropping the old one keeps the description alive when the
    // same one is passed again.
    description->AddRef();
    if (tableDesc_) tableDesc_->Release();
    tableDesc_ = description;
    // BOF and EOF set together mean an empty table, a state in which Move and SetPosition raise
    // ErrorEmpty. Position 0 means no current row.
    position_ = 0, bof_ = 1, editMode_ = 0, eof_ = 1, rowCount_ = 0, updatable_ = 1, editRow_ = NoEdit;
    structureOnly_ = 0;
    if (!ReadStructureOnly(description, &structureOnly_)) return KvFail;
    // AlignAttributes must come first: it records staticAttributeCount_, and the column attributes
    // are then appended behind that mark. These steps edit the new description in place, with the
    // new columns already installed.
    if ((status = AlignAttributes(description)) != KvOk) return status;
    if ((status = AddColumnAttributes(description)) != KvOk) return status;
    if ((status = SetStructureOnlyAttribute(structureOnly_)) != KvOk) return status;
    return SetName(NameOf(description), 0);
}

KvStatus TableImpl::MakeColumns(CompDesc* description, Collection** out) {
    Collection* columns = nullptr;
    int16_t count = 0;
    if (Make("Collection", &columns) != KvOk || description->GetComponentCount(&count) != KvOk) {
        if (columns) columns->Release();
        return KvFail;
    }
    KvStatus status = KvOk;
    for (int16_t i = 0; status == KvOk && i < count; ++i) {
        KvComponent* child = nullptr;
        Column* column = nullptr;
        status = description->GetComponent(i, &child, 0);
        if (status == KvOk) status = Make("Column", &column);
        if (status == KvOk) status = column->SetColumnDescription(static_cast<CompDesc*>(child));
        if (status == KvOk) status = columns->Add(column);
        // The collection keeps the column alive after Add, so the loop drops its own references on
        // each pass, whether the pass succeeded or not.
        if (column) column->Release();
        if (child) child->Release();
    }
    if (status != KvOk) {
        columns->Release();
        return status;
    }
    *out = columns;
    return KvOk;
}

// Attributes the class lacks go; the class's missing ones come in as copies at their
// own index, so members 0 to 7 are the class's attributes.
KvStatus TableImpl::AlignAttributes(CompDesc* description) {
    CompDesc* classDesc = nullptr;
    int16_t count = 0, classCount = 0;
    if (!GetFactory() || GetFactory()->GetClassDescription(&classDesc) != KvOk || !classDesc) return KvFail;
    KvStatus status = description->GetAttributeCount(&count);
    if (status == KvOk) status = classDesc->GetAttributeCount(&classCount);
    // Walks from the end so that a removal does not shift the attributes still to be visited. With
    // three attributes it tests 2, 1 and 0; with none, i starts at -1 and the loop is skipped.
    for (int16_t i = static_cast<int16_t>(count - 1); status == KvOk && i >= 0; --i) {
        KvComponent* own = nullptr;
        KvComponent* known = nullptr;
        if ((status = description->GetAttribute(i, &own, 0)) != KvOk) break;
        // The lookup goes by name alone, so an attribute with a known name keeps its own type and
        // value.
        if (classDesc->GetAttributeByName(NameOf(own), &known, 0) == KvOk && known) known->Release();
        else status = description->RemoveAttributeAt(i);
        own->Release();
    }
    for (int16_t i = 0; status == KvOk && i < classCount; ++i) {
        KvComponent* classAttribute = nullptr;
        KvComponent* present = nullptr;
        KvComponent* copy = nullptr;
        if ((status = classDesc->GetAttribute(i, &classAttribute, 0)) != KvOk) break;
        if (description->GetAttributeByName(NameOf(classAttribute), &present, 0) == KvOk && present) present->Release();
        else if ((status = classAttribute->Clone(&copy)) == KvOk && copy) status = description->InsertAttribute(i, copy);
        if (copy) copy->Release();
        classAttribute->Release();
    }
    classDesc->Release();
    // Everything from this index on is a column attribute, which RebuildColumnAttributes removes
    // and makes again.
    if (status == KvOk) status = description->GetAttributeCount(&staticAttributeCount_);
    return status;
}

// Member 8 + k is column k: one attribute of the column's type and name per column.
KvStatus TableImpl::AddColumnAttributes(CompDesc* description) {
    int16_t count = 0;
    KvStatus status = columns_->GetCount(&count);
    // Appending in column order is what ties an attribute's position to its column's index.
    for (int16_t k = 0; status == KvOk && k < count; ++k) {
        Column* column = nullptr;
        Attribute* attribute = nullptr;
        TypeDesc* type = nullptr;
        status = ColumnAt(k, &column);
        if (status == KvOk) status = column->GetScalarType(&type);
        if (status == KvOk) status = Make("Attribute", &attribute);
        if (status == KvOk) status = attribute->SetName(NameOf(column), 0);
        if (status == KvOk) status = attribute->SetType(static_cast<int32_t>(type->value));
        if (status == KvOk) status = attribute->SetFlag20(1);
        if (status == KvOk) status = description->AddAttribute(attribute);
        if (attribute) attribute->Release();
        if (column) column->Release();
    }
    return status;
}

KvStatus TableImpl::ReleaseRowStorage() {
    if (rows_) rows_->Release();
    // A null rows_ tells the other methods that no storage exists: AddNew fails and InsertColumn
    // skips the arrays.
    rows_ = nullptr;
    return KvOk;
}

KvStatus TableImpl::BuildRowStorage() {
    ReleaseRowStorage();
    int16_t count = 0;
    if (!columns_ || Make("Collection", &rows_) != KvOk || columns_->GetCount(&count) != KvOk) return KvFail;
    KvStatus status = KvOk;
    // The collection starts empty, so the first array gets the initial length and the later ones
    // copy it from there.
    for (int16_t k = 0; status == KvOk && k < count; ++k) {
        Column* column = nullptr;
        ArrayValue* values = nullptr;
        status = ColumnAt(k, &column);
        if (status == KvOk) status = MakeValuesArray(column, &values);
        if (status == KvOk) status = rows_->Add(values);
        if (values) values->Release();
        if (column) column->Release();
    }
    return status;
}

// A values array as long as the table's others (0 to 19 for the first), named after
// its column and handed to it.
KvStatus TableImpl::MakeValuesArray(Column* column, ArrayValue** out) {
    ArrayValue* values = nullptr;
    ArrayValue* first = nullptr;
    TypeDesc* type = nullptr;
    int32_t upper = InitialUpperBound;
    // All arrays must have the same length, because GrowIfFull measures only the first. After one
    // growth by ten the first ends at 29, so a column inserted then gets 0 to 29 as well.
    if (rows_ && ValuesAt(0, &first) == KvOk) {
        first->GetUBound(1, &upper);
        first->Release();
    }
    KvStatus status = column->GetScalarType(&type);
    if (status == KvOk) status = Make("Array", &values);
    if (status == KvOk) status = values->Initialize(1, type);
    if (status == KvOk) status = values->SetBounds(1, 0, upper);
    if (status == KvOk) status = values->Allocate();
    if (status == KvOk) status = values->SetName(NameOf(column));
    // The column and the row storage work on the same array: what the column stores is what Delete
    // shifts and GrowIfFull extends.
    if (status == KvOk) status = column->SetArray(values);
    if (status != KvOk) {
        if (values) values->Release();
        return status;
    }
    *out = values;
    return KvOk;
}

// Clears out before anything can fail, so callers can test and release it whatever the result. On
// success the caller owns one reference.
KvStatus TableImpl::ColumnAt(int16_t index, Column** out) {
    KvComponent* item = nullptr;
    *out = nullptr;
    if (!columns_ || columns_->GetItem(index, &item) != KvOk || !item) return KvFail;
    *out = static_cast<Column*>(item);
    return KvOk;
}

// Follows the same reference rule as ColumnAt. It fails while rows_ is null, and MakeValuesArray
// takes a failure at index 0 as the sign that it is making the first array.
KvStatus TableImpl::ValuesAt(int16_t index, ArrayValue** out) {
    KvComponent* item = nullptr;
    *out = nullptr;
    if (!rows_ || rows_->GetItem(index, &item) != KvOk || !item) return KvFail;
    *out = static_cast<ArrayValue*>(item);
    return KvOk;
}

KvStatus TableImpl::CountColumns(int16_t* out) { return columns_ ? columns_->GetCount(out) : KvFail; }

// Sets the row on the columns alone; position_ and the flags are the caller's to update. A failure
// midway leaves the earlier columns on the new row.
KvStatus TableImpl::MoveColumnsTo(int32_t row) {
    int16_t count = 0;
    if (CountColumns(&count) != KvOk) return KvFail;
    for (int16_t k = 0; k < count; ++k) {
        Column* column = nullptr;
        KvStatus status = ColumnAt(k, &column);
        if (status == KvOk) status = column->SetRow(row);
        if (column) column->Release();
        if (status != KvOk) return KvFail;
    }
    return KvOk;
}

// Member 8 + k must stay column k: the column attributes are made again after every
// change of the columns.
KvStatus TableImpl::InsertColumn(int16_t index, Column* column) {
    CompDesc* description = nullptr;
    if (!tableDesc_ || !column || !columns_ || column->GetColumnDescription(&description) != KvOk) return KvFail;
    // One index serves the description, the columns and the arrays, since a column is found at the
    // same place in all three.
    KvStatus status = tableDesc_->InsertComponent(index, description);
    description->Release();
    if (status == KvOk) status = columns_->InsertAt(column, index);
    if (status == KvOk && rows_) {
        ArrayValue* values = nullptr;
        // Made before it is inserted, so that it takes its length from an array already in place.
        status = MakeValuesArray(column, &values);
        if (status == KvOk) status = rows_->InsertAt(values, index);
        if (values) values->Release();
    }
    return status == KvOk ? RebuildColumnAttributes() : status;
}

KvStatus TableImpl::AddColumn(Column* column) {
    int16_t count = 0;
    if (!columns_ || columns_->GetCount(&count) != KvOk) return KvFail;
    return InsertColumn(count, column);
}

KvStatus TableImpl::RemoveColumnAt(int16_t index) {
    if (!columns_ || !tableDesc_) return KvFail;
    KvStatus status = columns_->RemoveAt(index);
    if (status == KvOk && rows_) status = rows_->RemoveAt(index);
    if (status == KvOk) status = tableDesc_->RemoveComponentAt(index);
    return status == KvOk ? RebuildColumnAttributes() : status;
}

KvStatus TableImpl::RebuildColumnAttributes() {
    int16_t count = 0;
    KvStatus status = tableDesc_->GetAttributeCount(&count);
    // Removes from the end down to the static mark. With 8 static attributes and 3 columns it
    // takes 10, 9 and 8, and leaves 0 to 7.
    for (int16_t i = static_cast<int16_t>(count - 1); status == KvOk && i >= staticAttributeCount_; --i)
        status = tableDesc_->RemoveAttributeAt(i);
    return status == KvOk ? AddColumnAttributes(tableDesc_) : status;
}

// The column's entries in the row storage and the description sit at its index.
KvStatus TableImpl::RemoveColumn(Column* column) {
    int16_t index = -1;
    // The lookup is by name, so the column passed in need not be the stored object itself.
    if (!column || !columns_ || columns_->IndexOf(NameOf(column), &index) != KvOk || index < 0) return KvFail;
    return RemoveColumnAt(index);
}
}
