/*
 * Holds one typed value, as text or as raw bytes, and moves it between memory and a stream. The
 * type code's width picks the stream call, so Load and Save must agree for each width or saved
 * cells no longer read back. Both ways of making a cell refuse unknown type codes and give null.
 */
#include "ValueCell.h"
#include <cstring>

namespace core {
uint32_t ValueCell::Width(int32_t typeCode) {
    return KvTypeElementWidth(typeCode);
}

std::unique_ptr<ValueCell> ValueCell::FromMemory(int32_t typeCode, const void* value) {
    if (!value || !IsKnownType(typeCode)) return nullptr;
    std::unique_ptr<ValueCell> cell(new ValueCell(typeCode));
    if (typeCode == KvTypeString) cell->text_ = static_cast<const char*>(value);
    else memcpy(cell->bytes_, value, Width(typeCode));
    return cell;
}

// Cells are laid out by width only: the signedness of a type changes no byte.
std::unique_ptr<ValueCell> ValueCell::Load(Stream* stream, int32_t typeCode) {
    if (!IsKnownType(typeCode)) return nullptr;
    std::unique_ptr<ValueCell> cell(new ValueCell(typeCode));
    // Starting from failure means a width without a case yields no cell.
    KvStatus status = KvFail;
    switch (Width(typeCode)) {
    case 0: status = cell->text_.Load(stream); break;
    case 1: status = stream->ReadUChar(cell->bytes_); break;
    case 2: { uint16_t v = 0; status = stream->ReadUShort(&v); memcpy(cell->bytes_, &v, 2); break; }
    // The bits are copied, not converted, so any four-byte type passes through unchanged.
    case 4: { uint32_t v = 0; status = stream->ReadULong(&v); memcpy(cell->bytes_, &v, 4); break; }
    case 8: { double v = 0; status = stream->ReadDouble(&v); memcpy(cell->bytes_, &v, 8); break; }
    }
    return status == KvOk ? std::move(cell) : nullptr;
}

KvStatus ValueCell::Save(Stream* stream) const {
    switch (Width(typeCode_)) {
    case 0: return text_.Save(stream);
    case 1: return stream->WriteUChar(bytes_[0]);
    case 2: { uint16_t v; memcpy(&v, bytes_, 2); return stream->WriteUShort(v); }
    case 4: { uint32_t v; memcpy(&v, bytes_, 4); return stream->WriteULong(v); }
    default: { double v; memcpy(&v, bytes_, 8); return stream->WriteDouble(v); }
    }
}

// The pointer leads into the cell and must not outlive it.
const void* ValueCell::Value() const {
    if (typeCode_ == KvTypeString) return static_cast<const char*>(text_);
    return bytes_;
}
}
