// The helpers the compiler emits for a Begin Dialog block and the Dialog statement: the
// record hangs on the block's hidden descriptor (kind 0x2201), whose text word holds an
// engine handle of the native record; releasing the descriptor frees the record.
#include <cstring>
#include <new>
#include "BasicStrings.h"
#include "BuiltinEntries.h"
#include "BuiltinSupport.h"
#include "DialogFunction.h"
#include "DialogRun.h"
#include "DialogTemplate.h"
#include "EngineAddress.h"
#include "Instance.h"

namespace {

constexpr uint16_t kDialogDescrKind = ZEL_DESCR_DIALOG_RECORD;

// Gives null for a missing descriptor or one of another kind, so callers need no kind check of
// their own before using the record.
DialogRecord* RecordOf(const ZEL_STRING_DESCR* d) {
    return d && d->kind == kDialogDescrKind ? static_cast<DialogRecord*>(engine::PointerAt(d->text)) : nullptr;
}

void FreeDialogRecord(ZEL_STRING_DESCR* d) {
    DialogRecord* record = RecordOf(d);
    if (!record) return;
    engine::ReleaseHandle(d->text);
    delete record;
}

// The constructor of this static object registers the routine at start-up, so that freeing a
// descriptor of the dialog kind can reach it without calling into this file by name.
struct FreeRoutineInstaller {
    FreeRoutineInstaller() { SetDialogRecordFree(FreeDialogRecord); }
} g_installFreeRoutine;

// Conversion needs the instance's flag and a record that isn't marked internal. Without a context
// or an instance the coordinates stay as given.
bool ConvertsCoordinates(zelContext* context, const DialogRecord& record) {
    zelInstanceCore* instance = context ? context->GetInstance() : nullptr;
    return instance && (instance->hostFlags & kInstanceFlagConvertCoordinates) && !(record.flags & kDlgInternalMask);
}

void AddControl(zelContext* context, ZEL_STRING_DESCR* dialog, int32_t field, std::string_view text,
                const std::vector<std::string>* items, int32_t style, int32_t x, int32_t y, int32_t width,
                int32_t height, int32_t kind) {
    DialogRecord* record = RecordOf(dialog);
    if (!record) return;
    uint16_t k = static_cast<uint16_t>(kind);
    // The values arrive as 32-bit arguments but count as signed 16-bit ones: 65535 becomes -1. The
    // cut has to come before the conversion, which would otherwise work on the wrong number.
    x = static_cast<int16_t>(x), y = static_cast<int16_t>(y);
    width = static_cast<int16_t>(width), height = static_cast<int16_t>(height);
    if (ConvertsCoordinates(context, *record)) {
        ConvertDialogCoordinates(&x, &y);
        ConvertDialogCoordinates(&width, &height);
    }
    int16_t status = AddDialogControl(*record, k, x, y, width, height,
                                      static_cast<int16_t>(field), text, static_cast<uint32_t>(style));
    // Leaving here matters for the next line: after a failure no new control stands at the end of
    // the list, and back() would give the items to an earlier one.
    if (status != 0) { RaiseError(context, status); return; }
    if (items && k != kCtlCaption) record->controls.back().items = *items;
}

// The strings of a one-dimensional String array, at most `limit` bytes with their NULs.
bool ArrayItems(zelContext* context, const ZEL_ARRAY_DESCR* array, size_t limit, std::vector<std::string>* items) {
    ZEL_ARRAY_INFO info{};
    // An array that is absent or has no dimensions yet is no error; the control simply gets an
    // empty list.
    if (!array || !array->block || ZelGetArrayInfo(array, &info, sizeof info) != 0 || info.dimensions == 0) return true;
    if (info.dimensions > 1) { RaiseError(context, kErrDlgMismatch); return false; }
    auto* element = static_cast<const ZEL_STRING_DESCR*>(engine::PointerAt(info.first));
    // The count starts at 1 and adds a NUL per string. With a limit of 10, "abc" brings it to 5
    // and "de" to 8; "xyz" would make 12, so the list ends there, even if a shorter string
    // follows.
    size_t used = 1;
    for (uint16_t i = 0; i < info.count; ++i) {
        std::string_view text = TextOf(&element[i]);
        if (used + text.size() + 1 > limit) break;
        items->emplace_back(text);
        used += text.size() + 1;
    }
    return true;
}

int16_t ShowDialog(zelContext* context, void* values, ZEL_STRING_DESCR* dialog, bool statement) {
    if (!dialog || dialog->kind != kDialogDescrKind) {
        // An empty descriptor, with neither kind nor text, is reported as an illegal call. A null
        // one, or one that holds something else, is reported as a dialog that was not declared.
        RaiseError(context, dialog && dialog->text == 0 && dialog->kind == 0 ? kErrDlgIllegalCall : kErrDlgNotDeclared);
        return 0;
    }
    DialogRecord* record = RecordOf(dialog);
    if (!record) { RaiseError(context, kErrDlgIllegalCall); return 0; }
    // The flag is set or cleared on each run, since one record can be shown first by the statement
    // and later by the function.
    if (statement) record->flags |= kDlgStatement;
    else record->flags &= ~uint16_t(kDlgStatement);
    return RunUserDialog(context, *record, DialogValues{static_cast<uint8_t*>(values), context});
}

}  // namespace

void BeginDialog(zelContext* context, int32_t procedure, int32_t x, int32_t y, int32_t width, int32_t height,
                 ZEL_STRING_DESCR* dialog) {
    // The block may run again with the same descriptor, so whatever it still holds is released
    // first; otherwise the earlier record would be lost when text is overwritten.
    ZelFreeDescr(dialog);
    auto* record = new (std::nothrow) DialogRecord;
    if (!record) { RaiseError(context, kErrDlgNoMemory); return; }
    x = static_cast<int16_t>(x), y = static_cast<int16_t>(y);
    width = static_cast<int16_t>(width), height = static_cast<int16_t>(height);
    if (ConvertsCoordinates(context, *record)) {
        ConvertDialogCoordinates(&x, &y);
        ConvertDialogCoordinates(&width, &height);
    }
    BeginDialogRecord(*record, x, y, width, height, 0);
    record->procedure = static_cast<uint16_t>(procedure);
    uint32_t module = 0;
    if (context->GetCurrentModule(&module) == 0) record->module = module;
    // From here on the descriptor owns the record, so the early returns below leak nothing. The
    // length is 0 because text holds a handle and not characters.
    dialog->kind = kDialogDescrKind;
    dialog->length = 0;
    dialog->text = engine::AddressOf(record);
    // A host that serves dialog functions gets every call, whatever the procedure number.
    if (static_cast<zelInstance*>(context->GetInstance())->dialogFunctionCallback) {
        record->flags |= kDlgHasFunction | kDlgHostFunction;
        return;
    }
    // 0xFFFF stands for a dialog without a function.
    if (record->procedure == 0xFFFF) return;
    if (int16_t status = CheckDialogFunctionPrototype(context, *record)) {
        // With an unsuitable prototype the record stays usable but loses its function: the number
        // is reset and the function flags are not set.
        record->procedure = 0xFFFF;
        RaiseError(context, status);
        return;
    }
    record->flags |= kDlgHasFunction | kDlgFunctionThread;
}

void DialogControlStatement(zelContext* context, int32_t field, ZEL_STRING_DESCR* text, int32_t style, int32_t x,
                            int32_t y, int32_t width, int32_t height, int32_t kind, ZEL_STRING_DESCR* dialog) {
    AddControl(context, dialog, field, TextOf(text), nullptr, style, x, y, width, height, kind);
}

void DialogControlArray(zelContext* context, int32_t field, ZEL_ARRAY_DESCR* list, int32_t style, int32_t x, int32_t y,
                        int32_t width, int32_t height, int32_t kind, ZEL_STRING_DESCR* dialog) {
    std::vector<std::string> items;
    // When the array is refused the error has already been raised, and no control is added.
    if (!ArrayItems(context, list, static_cast<size_t>(DialogSettingNumber(kSetListLimit, 8192)), &items)) return;
    AddControl(context, dialog, field, {}, &items, style, x, y, width, height, kind);
}

// Closes the block that BeginDialog opened, handing over the identifiers once the controls are in.
// Without a record it does nothing and raises no error.
void EndDialog(zelContext* context, ZEL_STRING_DESCR* dialog, ZEL_STRING_DESCR* identifiers) {
    DialogRecord* record = RecordOf(dialog);
    if (!record) return;
    if (int16_t status = FinishDialogRecord(*record, TextOf(identifiers))) RaiseError(context, status);
}

void DialogStatement(zelContext* context, void* values, ZEL_STRING_DESCR* dialog) {
    ShowDialog(context, values, dialog, true);
}

int16_t DialogFunction(zelContext* context, void* values, ZEL_STRING_DESCR* dialog) {
    return ShowDialog(context, values, dialog, false);
}
