// The table's save format, after the component record: 0xFD and the description (all
// sections), 0xFE and the row count (long), 0xFF, then every row's values column by
// column, each by its column's type. Also the table's Clone.
#include "TableImpl.h"
#include "ValueCells.h"
#include "kv/Stream.h"

namespace table {
namespace {
constexpr uint8_t DescriptionTag = 0xFD;
constexpr uint8_t RowCountTag = 0xFE;
constexpr uint8_t RowsTag = 0xFF;
constexpr uint32_t AllSections = 0xFFFFFFFF;

// Consumes one byte even when it does not match, so a mismatch cannot be followed by trying
// another tag.
KvStatus ExpectTag(Stream* stream, uint8_t expected) {
    uint8_t tag = 0;
    return stream->ReadUChar(&tag) == KvOk && tag == expected ? KvOk : KvFail;
}

// Seeking by 0 from the current place reports the read position without moving it. With length 100
// and position 40 the answer is 60. A failed query or a position past the end gives 0, which makes
// LoadRows refuse any rows instead of working with a wrapped unsigned difference.
uint32_t RemainingBytes(Stream* stream) {
    uint32_t length = 0, position = 0;
    if (stream->GetLength(&length) != KvOk || stream->SeekRead(0, Stream::SeekCurrent, &position) != KvOk) return 0;
    return position < length ? length - position : 0;
}

// The code a column's values are written with: its scalar type, which must be its
// values array's element type (the cell is read in that width).
KvStatus ValueCode(Column* column, int32_t* code) {
    TypeDesc* type = nullptr;
    TypeDesc* elementType = nullptr;
    ArrayValue* values = nullptr;
    if (column->GetScalarType(&type) != KvOk || type->kind != KvKindScalar || column->GetArray(&values) != KvOk) return KvFail;
    // Compared while the array is still held, and released right after on either outcome.
    bool same = values->GetElementType(&elementType) == KvOk && elementType && elementType->value == type->value;
    values->Release();
    if (!same || !values::IsValueCode(static_cast<int32_t>(type->value))) return KvFail;
    *code = static_cast<int32_t>(type->value);
    return KvOk;
}

// The counterpart of WriteTypedValue: each code must read exactly what that function writes, or
// every later value in the stream is misread. The value is handed over as an owned copy, so it
// does not depend on the local buffers.
KvStatus ReadTypedValue(Stream* stream, int32_t code, values::OwnedValue* out) {
    // Eight aligned bytes hold the widest case, a double; the narrower types use the start of the
    // cell.
    alignas(8) unsigned char cell[8] = {};
    KvStatus status = KvFail;
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: status = stream->ReadShort(reinterpret_cast<int16_t*>(cell)); break;
    case KvTypeUShort: status = stream->ReadUShort(reinterpret_cast<uint16_t*>(cell)); break;
    case KvTypeChar: case KvTypeWChar: status = stream->ReadChar(reinterpret_cast<int8_t*>(cell)); break;
    case KvTypeUChar: case KvTypeByte: status = stream->ReadUChar(cell); break;
    case KvTypeLong: status = stream->ReadLong(reinterpret_cast<int32_t*>(cell)); break;
    case KvTypeULong: status = stream->ReadULong(reinterpret_cast<uint32_t*>(cell)); break;
    case KvTypeSingle: status = stream->ReadFloat(reinterpret_cast<float*>(cell)); break;
    case KvTypeDouble: status = stream->ReadDouble(reinterpret_cast<double*>(cell)); break;
    case KvTypeString: {
        KvString text;   // its length is checked against what remains
        if (text.Load(stream) != KvOk) return KvFail;
        // The text is copied before the local string is destroyed at the end of this block.
        return out->CopyFrom(code, text.GetBuffer()) ? KvOk : KvFail;
    }
    default: return KvFail;
    }
    return status == KvOk && out->CopyFrom(code, cell) ? KvOk : KvFail;
}
}

// The value must point to storage of the type named by code, because the casts are unchecked. A
// new type needs a case here and in ReadTypedValue, and a width for MinimumRowBytes.
KvStatus WriteTypedValue(Stream* stream, int32_t code, const void* value) {
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: return stream->WriteShort(*static_cast<const int16_t*>(value));
    case KvTypeUShort: return stream->WriteUShort(*static_cast<const uint16_t*>(value));
    case KvTypeChar: case KvTypeWChar: return stream->WriteChar(*static_cast<const int8_t*>(value));
    case KvTypeUChar: case KvTypeByte: return stream->WriteUChar(*static_cast<const uint8_t*>(value));
    case KvTypeLong: return stream->WriteLong(*static_cast<const int32_t*>(value));
    case KvTypeULong: return stream->WriteULong(*static_cast<const uint32_t*>(value));
    case KvTypeSingle: return stream->WriteFloat(*static_cast<const float*>(value));
    case KvTypeDouble: return stream->WriteDouble(*static_cast<const double*>(value));
    case KvTypeString: return stream->WriteString(static_cast<const char*>(value));
    default: return KvFail;
    }
}

// A save leaves the cursor, BOF, EOF and an edit in progress as they were.
KvStatus TableImpl::Save(Stream* stream, uint32_t flags) {
    if (!stream || !tableDesc_) return KvFail;
    // The order of the writes is the format, and Load reads in the same sequence. The first failed
    // write ends the save, and what was already written stays in the stream.
    if (KvComponent::Save(stream, flags) != KvOk || stream->WriteUChar(DescriptionTag) != KvOk) return KvFail;
    if (tableDesc_->Save(stream, AllSections) != KvOk || stream->WriteUChar(RowCountTag) != KvOk) return KvFail;
    // The rows tag is written even for an empty table, since Load expects it in every case.
    if (stream->WriteLong(rowCount_) != KvOk || stream->WriteUChar(RowsTag) != KvOk) return KvFail;
    return rowCount_ > 0 ? SaveRows(stream) : KvOk;
}

// The rows are read straight from the values arrays (elements 1 to RowCount).
KvStatus TableImpl::SaveRows(Stream* stream) {
    int16_t count = 0;
    if (CountColumns(&count) != KvOk) return KvFail;
    // Row outside and column inside: LoadRows fills one whole row before it stores it, so the two
    // loops must keep this nesting.
    for (int32_t row = 1; row <= rowCount_; ++row) {
        for (int16_t k = 0; k < count; ++k) {
            Column* column = nullptr;
            ArrayValue* values = nullptr;
            int32_t code = 0;
            void* value = nullptr;
            // A copy is passed by address, which keeps the loop counter out of the callee's reach.
            int32_t element = row;
            KvStatus status = ColumnAt(k, &column);
            if (status == KvOk) status = ValueCode(column, &code);
            if (status == KvOk) status = column->GetArray(&values);
            if (status == KvOk) status = values->GetElementAddress(1, &element, &value);
            if (status == KvOk) status = value ? WriteTypedValue(stream, code, value) : KvFail;
            // Both references are released before the status is examined, so leaving the loops
            // early leaks neither.
            if (values) values->Release();
            if (column) column->Release();
            if (status != KvOk) return KvFail;
        }
    }
    return KvOk;
}

KvStatus TableImpl::Load(Stream* stream, uint32_t flags) {
    CompDesc* description = nullptr;
    if (!stream || KvComponent::Load(stream, flags) != KvOk || ExpectTag(stream, DescriptionTag) != KvOk) return KvFail;
    if (Make("CompDesc", &description) != KvOk) return KvFail;
    KvStatus status = description->Load(stream, AllSections);
    // Builds the columns and row storage now, because LoadRows needs the columns to know how many
    // values a row has and of which type.
    if (status == KvOk) status = SetTableDescription(description);
    // Released whether or not loading worked; from here on only the table's own hold on it counts.
    description->Release();
    int32_t rows = 0;
    if (status != KvOk || ExpectTag(stream, RowCountTag) != KvOk || stream->ReadLong(&rows) != KvOk) return KvFail;
    if (ExpectTag(stream, RowsTag) != KvOk) return KvFail;
    return LoadRows(stream, rows);
}

// Every value takes at least one byte (a text two): a row count the remaining bytes
// cannot hold is refused before any row is added.
KvStatus TableImpl::MinimumRowBytes(uint32_t* out) {
    int16_t count = 0;
    *out = 0;
    if (CountColumns(&count) != KvOk) return KvFail;
    for (int16_t k = 0; k < count; ++k) {
        Column* column = nullptr;
        int32_t code = 0;
        KvStatus status = ColumnAt(k, &column);
        // Checks each column's type before any row is read, so an unsupported column stops the
        // load early.
        if (status == KvOk) status = ValueCode(column, &code);
        if (column) column->Release();
        if (status != KvOk) return KvFail;
        *out += code == KvTypeString ? 2 : values::ConventionWidth(code);
    }
    return KvOk;
}

// Replays the saved rows through the ordinary calls: AddNew opens a row, SetValue fills each
// column's edit buffer and Update stores it. This way growth and row counting follow the same path
// as for any other added row.
KvStatus TableImpl::LoadRows(Stream* stream, int32_t rows) {
    uint32_t rowBytes = 0;
    int16_t count = 0;
    if (rows < 0 || MinimumRowBytes(&rowBytes) != KvOk || CountColumns(&count) != KvOk) return KvFail;
    // With 6 bytes a row, 1000 rows need at least 6000 remaining bytes. The product is taken in 64
    // bits, as 1,000,000,000 rows of 6 would wrap in 32. A table without columns has 0 bytes a row
    // and would pass with any count, so it is refused when rows are claimed.
    if (rows > 0 && (rowBytes == 0 || static_cast<uint64_t>(rows) * rowBytes > RemainingBytes(stream))) return KvFail;
    for (int32_t row = 0; row < rows; ++row) {
        if (AddNew() != KvOk) return KvFail;
        for (int16_t k = 0; k < count; ++k) {
            Column* column = nullptr;
            int32_t code = 0;
            // Declared inside the loop, so each value lives until SetValue has taken it and is
            // freed before the next is read.
            values::OwnedValue value;
            KvStatus status = ColumnAt(k, &column);
            if (status == KvOk) status = ValueCode(column, &code);
            if (status == KvOk) status = ReadTypedValue(stream, code, &value);
            if (status == KvOk) status = column->SetValue(value.Value());
            if (column) column->Release();
            if (status != KvOk) return KvFail;
        }
        if (Update() != KvOk) return KvFail;
    }
    // Adding rows moves the cursor, so it is put on row 1; a table without rows is left alone.
    return rows > 0 ? MoveFirst() : KvOk;
}

// The copy has the columns of a copy of the description and no rows.
KvStatus TableImpl::Clone(KvComponent** out) {
    if (!out) return KvFail;
    *out = nullptr;
    Table* copy = nullptr;
    KvComponent* description = nullptr;
    // The copy is made by class name through the environment, so cloning needs one as well as a
    // description.
    if (!tableDesc_ || Make("Table", &copy) != KvOk) return KvFail;
    KvStatus status = tableDesc_->Clone(&description);
    // The copy gets a cloned description, so later renames or comments on one table do not show in
    // the other.
    if (status == KvOk && description) status = copy->SetTableDescription(static_cast<CompDesc*>(description));
    else status = KvFail;
    if (description) description->Release();
    if (status != KvOk) {
        // Drops the half-built copy; *out is still null, and the caller has nothing to release.
        copy->Release();
        return status;
    }
    *out = copy;
    return KvOk;
}
}
