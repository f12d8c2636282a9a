// Data binding of bound controls (classes that list DataField): the data control asks a
// bound control to fetch its value from a field (0x102B) or to store a changed value
// into it (0x102D); the engine moves the value between the control's value property and
// the data control's field as text.
#include <cstdio>
#include <cstdlib>
#include "Engine.h"

namespace {

bool OnlyClears(uint16_t action) { return action == 0x48 || action == 0x4D || action == 0x52; }

bool IsNumberType(UINT type) {
    return type == TRDATA_SHORT || type == TRDATA_LONG || type == TRDATA_COLOR || type == TRDATA_ENUM ||
           (type >= TRDATA_XPOS && type <= TRDATA_YSIZE);
}

UINT ValueType(HCTL object) {
    const PROPINFO* property = IOBJGetProperty(object, object->cls->model.valueProperty);
    return property ? property->flags & 0xFF : 0;
}

void FreeBlockTexts(TRBindingBlock* block) {
    if (block->fieldName) TRDestroyHsz(block->fieldName);
    if (block->value) TRDestroyHsz(block->value);
    block->fieldName = block->value = nullptr;
}

// Fills the block for the field; false when the control has no field to bind.
bool FillBlock(HCTL object, TRBindingBlock* block) {
    const char* field = MEMStringOrEmpty(object->dataField);
    if (!field[0]) return false;
    block->fieldName = TRCreateHsz(nullptr, field);
    block->action = 0;
    block->fetched = 1;
    block->value = nullptr;
    return true;
}

LRESULT Fetch(HCTL object, TRBindingBlock* block) {
    if (OnlyClears(block->action)) {
        TRSetControlFlags(object, 0x10, 0);
        return 0;
    }
    if (IOBJFindStdProp(object, 41) < 0) return 1;
    if (!FillBlock(object, block)) return 0;
    if (TRSendControlMsg(block->dataControl, 0x102C, 0, LPARAM(block)) != 0 || !block->value) {
        FreeBlockTexts(block);
        return 0;
    }
    UINT type = ValueType(object);
    const char* text = TRDerefHsz(block->value);
    LPARAM value = 0;
    if (type == TRDATA_HSZ) value = LPARAM(text);
    else if (IsNumberType(type)) value = LPARAM(strtol(text, nullptr, 10));
    else {
        FreeBlockTexts(block);
        return 1;
    }
    TRSetControlFlags(object, 0x10, 0);
    TRSetControlFlags(object, 0x20, 0x20);
    int result = TRSetControlProperty(object, object->cls->model.valueProperty, value);
    TRSetControlFlags(object, 0x20, 0);
    FreeBlockTexts(block);
    return result;
}

LRESULT Store(HCTL object, TRBindingBlock* block) {
    TRSetControlFlags(object, 0x10, 0);
    if (OnlyClears(block->action)) return 0;
    if (IOBJFindStdProp(object, 41) < 0) return 1;
    if (!MEMStringOrEmpty(object->dataField)[0]) return 0;
    UINT type = ValueType(object);
    LPARAM value = 0;
    TRGetControlProperty(object, object->cls->model.valueProperty, &value);
    char text[32];
    TRHSZ converted = nullptr;
    if (type == TRDATA_HSZ) converted = reinterpret_cast<TRHSZ>(value);
    else if (type == TRDATA_SHORT || type == TRDATA_ENUM) snprintf(text, sizeof text, "%d", int(int16_t(value)));
    else if (IsNumberType(type)) snprintf(text, sizeof text, "%ld", long(int32_t(value)));
    else return 1;
    FillBlock(object, block);
    block->value = converted ? converted : TRCreateHsz(nullptr, text);
    LRESULT answer = TRSendControlMsg(block->dataControl, 0x102E, 0, LPARAM(block));
    FreeBlockTexts(block);
    return answer;
}

}  // namespace

// 0x102B and 0x102D of the default control procedure; `handled` is false when 0x102D
// is passed on because the value did not change.
LRESULT DataBindingMessage(HCTL object, UINT message, LPARAM lParam, bool* handled) {
    auto* block = reinterpret_cast<TRBindingBlock*>(lParam);
    *handled = true;
    if (!block) return 1;
    if (message == 0x102B) return Fetch(object, block);
    if (!(object->controlFlags & 0x10)) {
        *handled = false;
        return 0;
    }
    return Store(object, block);
}
