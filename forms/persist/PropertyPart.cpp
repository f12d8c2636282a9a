// The property part of an object record: the control's own saved properties around the
// blocks of the standard properties ('dbp', 'dbf', the form block), then the marks that
// tell which properties were left at their defaults.
#include <cstring>
#include "../graphics/Graphics.h"
#include "../runtime/FontSize.h"
#include "FormRecords.h"
#include "Pictures.h"
#include "PropertyStore.h"

namespace {

enum : uint8_t { kMarkWritten = 0xF0, kMarkNotHere = 1, kMarkDefault = 2, kMarkDefaultNoInitial = 4 };
enum : UINT { kSaveProperty = 0x1006, kLoadProperty = 0x1007 };

// A control that saves a property itself names the file by its fid; a stream of a
// compound file gets one for the time of the message. No fid left: 0, traced, and the
// record fails rather than lose the value.
class ControlFile {
public:
    explicit ControlFile(TRFILEARG file) : fid_(TRFileHandleFromPointer(static_cast<TRFile*>(file))) {
        if (!fid_ && file && (wrapped_ = TRFileWrapStream(static_cast<IStream*>(file)))) fid_ = wrapped_->fid;
        if (!fid_) DebugOutput(kTraceFormat, "No file handle for a property the control saves itself");
    }
    ~ControlFile() { TRFileUnwrap(wrapped_); }
    ControlFile(const ControlFile&) = delete;
    ControlFile& operator=(const ControlFile&) = delete;
    UINT Fid() const { return fid_; }

private:
    UINT fid_;
    TRFile* wrapped_ = nullptr;
};

uint8_t MarkOf(IObject* object, UINT index) {
    TRLISTENTRY entry = object->cls->model.properties[index];
    const PROPINFO* info = IOBJGetProperty(object, index);
    if (!info || IOBJIsStdPropEntry(entry)) return kMarkNotHere;
    uint32_t flags = info->flags;
    if ((flags & 0x30030000) == 0x20010000 || (flags & 0x30030000) == 0x20020000 || (flags & kPropArray) ||
        !(flags & (kPropSaveData | kPropSaveByMessage)))
        return kMarkNotHere;
    if ((flags & kPropHasDefault) && !(flags & kPropSaveByMessage) && PROPHoldsDefault(object, index))
        return (flags & kPropNoInitialDefault) ? kMarkDefaultNoInitial : kMarkDefault;
    return kMarkWritten;
}

bool WriteValue(TRFILEARG file, IObject* object, const PROPINFO* info, UINT index) {
    if (!FileWriteU16(file, uint16_t(index))) return false;
    if (info->flags & kPropSaveByMessage) {
        ControlFile named(file);
        if (!named.Fid()) return false;
        TRSendControlMsg(object, kSaveProperty, index, named.Fid());
        return true;
    }
    PropertyValue value = PROPGet(object, index);
    switch (value.type) {
    case TRDATA_HSZ: case TRDATA_HLSTR: return TRFileWriteString(file, value.text.c_str()) >= 0;
    case TRDATA_SHORT: case TRDATA_BOOL: case TRDATA_ENUM: return FileWriteU16(file, uint16_t(value.number));
    case TRDATA_PICTURE: return WritePictureValue(file, uint16_t(value.number));
    case TRDATA_LONG: case TRDATA_COLOR: case TRDATA_REAL: case TRDATA_XPOS: case TRDATA_XSIZE: case TRDATA_YPOS:
    case TRDATA_YSIZE: return FileWriteU32(file, uint32_t(value.number));
    default: return true;
    }
}

bool WriteList(TRFILEARG file, IObject* object, const uint8_t* marks, UINT count, bool preWindow) {
    for (UINT i = 0; i < count; ++i) {
        const PROPINFO* info = IOBJGetProperty(object, i);
        if (marks[i] != kMarkWritten || bool(info->flags & kPropPreWindow) != preWindow) continue;
        if (!WriteValue(file, object, info, i)) return false;
    }
    return FileWriteU16(file, kListEnd);
}

// 0 read, 1 list end, -1 bad value.
int ReadValue(TRFILEARG file, IObject* object, int version) {
    uint16_t index = 0;
    if (!FileReadU16(file, &index)) return -1;
    if (index == kListEnd) return 1;
    const PROPINFO* info = IOBJGetProperty(object, index);
    if (!info || IOBJIsStdPropEntry(object->cls->model.properties[index])) {
        DebugOutput(kTraceFormat, "Function _readProperty: Property Read Error");
        return -1;
    }
    if (info->flags & (kPropSaveByMessage | kPropLoadByMessage)) {
        ControlFile named(file);
        if (!named.Fid()) return -1;
        TRSendControlMsg(object, kLoadProperty, index, named.Fid());
        return 0;
    }
    PropertyValue value;
    value.type = PROPDataType(info);
    switch (value.type) {
    case TRDATA_HSZ: case TRDATA_HLSTR: {
        char* text = nullptr;
        bool ok = TRFileReadStringPtr(file, &text) == 0;
        if (ok) value.text = text ? text : "";
        MEMFree(text);
        if (!ok) return -1;
        break;
    }
    case TRDATA_PICTURE: {
        uint16_t handle = 0;
        if (!ReadPictureValue(file, &handle)) return -1;
        value.number = handle;
        break;
    }
    case TRDATA_REAL:
        // Records older than real values stored none: the property is set to 0.
        if (version < kFirstRealVersion) break;
        [[fallthrough]];
    case TRDATA_LONG: case TRDATA_COLOR: case TRDATA_XPOS: case TRDATA_XSIZE: case TRDATA_YPOS:
    case TRDATA_YSIZE: {
        uint32_t number = 0;
        if (!FileReadU32(file, &number)) return -1;
        value.number = LPARAM(number);
        break;
    }
    default: {
        uint16_t number = 0;
        if (!FileReadU16(file, &number)) return -1;
        value.number = int16_t(number);
        break;
    }
    }
    PROPSet(object, index, value);
    return 0;
}

bool ReadList(TRFILEARG file, IObject* object, int version) {
    for (int guard = 0; guard < 65536; ++guard) {
        int result = ReadValue(file, object, version);
        if (result != 0) return result == 1;
    }
    return false;
}

bool WriteDbp(TRFILEARG file, IObject* object) {
    RECT r;
    IOBJGetPosition(object, &r);
    return FileWriteU16(file, 23) && FileWriteU8(file, object->borderStyle) && FileWriteRect(file, r) &&
           FileWriteU32(file, 0) && TRFileWriteString(file, IOBJGetName(object)) >= 0 &&
           TRFileWriteString(file, IOBJGetText(object)) >= 0;
}

bool WriteDbf(TRFILEARG file, IObject* object) {
    bool ok = FileWriteU16(file, 33) && FileWriteU32(file, object->fontSize) && FileWriteU16(file, object->fontStyle) &&
              FileWriteU8(file, object->dragMode) && FileWriteU8(file, object->align) && FileWriteU8(file, 0) &&
              FileWriteU16(file, object->tabIndex) && FileWriteU32(file, object->backColor) &&
              FileWriteU32(file, object->foreColor) && FileWriteU32(file, object->helpContext) &&
              FileWriteU32(file, object->flags) && FileWriteU32(file, 0);
    for (const char* text : {object->tag, object->dropData, object->fontName, object->dataSource, object->dataField})
        ok = ok && TRFileWriteString(file, MEMStringOrEmpty(text)) >= 0;
    for (void* cursor : {object->dragCursor, object->dragOverCursor, object->mousePointer})
        ok = ok && IOBJWriteCursor(file, cursor) == 0;
    return ok;
}

bool WriteFormBlock(TRFILEARG file, IObject* object) {
    TRForm* form = object->form;
    return FileWriteU16(file, 14) && FileWriteU16(file, object->windowState) && FileWriteU8(file, uint8_t(object->hasCaption)) &&
           FileWriteU8(file, uint8_t(object->minButton)) && FileWriteU8(file, uint8_t(object->maxButton)) &&
           FileWriteU8(file, uint8_t(object->sysMenu)) && FileWriteU8(file, uint8_t(object->tiled)) &&
           FileWriteU8(file, uint8_t(form->menuVisible)) && FileWriteU16(file, uint16_t(object->width)) &&
           FileWriteU16(file, uint16_t(object->height)) && TRFileWriteString(file, form->helpFile) >= 0 &&
           WritePictureValue(file, object->icon) && WritePictureValue(file, object->picture);
}

bool ReadStringField(TRFILEARG file, IObject* object, char** field) {
    char text[kTextSize];
    if (TRFileReadString(file, text, sizeof text) < 0) return false;
    FormStringReplace(object->form, field, text);
    return true;
}

// The name of a read object: the form object keeps its current name when the stored one
// would clash (the host hears of the refusal, and the module is compiled again under the
// kept name); other objects take it as stored.
void TakeName(IObject* object, const char* name, FormIoState& state) {
    TRForm* form = object->form;
    // A pasted object takes the stored name when no other object has it, else a fresh
    // default name (the one it was made with may match another pasted object's).
    if (state.paste) {
        FormStringReplace(form, &object->name, "");
        if (name[0] && IDSGNIsNameUnique(form, name)) {
            FormStringReplace(form, &object->name, name);
            return;
        }
        char fresh[300];
        IDSGNGetUniqueName(form, object->cls->model.defaultName, fresh);
        FormStringReplace(form, &object->name, fresh);
        return;
    }
    if (object == FormObject(form)) {
        if (lstrcmpiA(name, IOBJGetName(object)) != 0 && !IDSGNIsNameUnique(form, name)) {
            TRRaiseMessage(form->instance, form, 27, reinterpret_cast<LPARAM>(object),
                           reinterpret_cast<LPARAM>(IOBJGetName(object)), 0);
            state.namesChanged = true;
            return;
        }
        // The combined block of older records clears an earlier refusal once a name fits.
        if (state.lastVersion < kFirstSplitBlockVersion) state.namesChanged = false;
    }
    FormStringReplace(form, &object->name, name);
}

// Objects pasted straight into the paste's container move by its offset (paste mode 1).
void MovePasted(IObject* object, RECT* rect, const TRPasteContext* paste) {
    if (!paste || paste->mode != 1 || object->parent != paste->container) return;
    OffsetRect(rect, paste->dx, paste->dy);
}

bool ReadDbp(TRFILEARG file, IObject* object, RECT* rect, char* text, FormIoState& state) {
    uint16_t size = 0;
    uint8_t border = 0;
    uint32_t reserved = 0;
    char name[kTextSize];
    if (!FileReadU16(file, &size)) return false;
    if (size != 23) {
        DebugOutput(kTraceFormat, "IDSGNReadObjectPreHwndBaseProperties() 'dbp' file size wrong");
        return false;
    }
    if (!FileReadU8(file, &border) || !FileReadRect(file, rect) || !FileReadU32(file, &reserved) ||
        TRFileReadString(file, name, sizeof name) < 0 || TRFileReadString(file, text, kTextSize) < 0)
        return false;
    object->borderStyle = border;
    TakeName(object, name, state);
    return true;
}

bool ReadCursors(TRFILEARG file, IObject* object) {
    for (void** field : {&object->dragCursor, &object->dragOverCursor, &object->mousePointer}) {
        void* cursor = nullptr;
        if (IOBJReadCursor(file, &cursor) != 0) return false;
        IOBJDeleteCursor(*field);
        *field = cursor;
    }
    return true;
}

bool ReadDbf(TRFILEARG file, IObject* object, int version) {
    uint16_t size = 0, style = 0, tabIndex = 0;
    uint8_t dragMode = 0, align = 0, reserved8 = 0;
    uint32_t fontSize = 0, back = 0, fore = 0, help = 0, flags = 0, reserved = 0;
    if (!FileReadU16(file, &size)) return false;
    if (size != 33) {
        DebugOutput(kTraceFormat, "IDSGNReadObjectPostHwndBaseProperties() 'dbp' file size wrong");
        return false;
    }
    if (!FileReadU32(file, &fontSize) || !FileReadU16(file, &style) || !FileReadU8(file, &dragMode) ||
        !FileReadU8(file, &align) || !FileReadU8(file, &reserved8) || !FileReadU16(file, &tabIndex) ||
        !FileReadU32(file, &back) || !FileReadU32(file, &fore) || !FileReadU32(file, &help) ||
        !FileReadU32(file, &flags) || !FileReadU32(file, &reserved))
        return false;
    object->fontSize = fontSize & kFontSizeMask;
    object->fontStyle = style;
    object->dragMode = dragMode;
    object->align = align;
    object->tabIndex = tabIndex;
    object->backColor = back;
    object->foreColor = fore;
    object->helpContext = help;
    object->flags = flags & ~UINT(OBJ_SELECTED);
    for (char** field : {&object->tag, &object->dropData, &object->fontName})
        if (!ReadStringField(file, object, field)) return false;
    if (version >= kFirstDataFieldVersion)
        for (char** field : {&object->dataSource, &object->dataField})
            if (!ReadStringField(file, object, field)) return false;
    return ReadCursors(file, object);
}

// The form block; the combined block of older records keeps its size out of the form.
bool ReadFormBlock(TRFILEARG file, IObject* object, bool takeSize, const char* sizeTrace) {
    uint16_t size = 0, state = 0, width = 0, height = 0;
    uint8_t b[6];
    if (!FileReadU16(file, &size)) return false;
    if (size != 14) {
        DebugOutput(kTraceFormat, "%s", sizeTrace);
        return false;
    }
    if (!FileReadU16(file, &state) || !FileReadBytes(file, b, 6) || !FileReadU16(file, &width) ||
        !FileReadU16(file, &height))
        return false;
    TRForm* form = object->form;
    object->windowState = state;
    object->hasCaption = b[0], object->minButton = b[1], object->maxButton = b[2];
    object->sysMenu = b[3], object->tiled = b[4];
    form->menuVisible = b[5];
    if (takeSize) object->width = width, object->height = height;
    char help[kTextSize];
    if (TRFileReadString(file, help, sizeof help) < 0) return false;
    MEMCopyStringN(form->helpFile, help, sizeof form->helpFile);
    return ReadPictureValue(file, &object->icon) && ReadPictureValue(file, &object->picture);
}

bool CreateReadWindow(IObject* object, const char* text, int version) {
    TRForm* form = object->form;
    if (object == FormObject(form)) {
        IOBJSetText(object, text);
        return true;
    }
    if (!IOBJHasWindow(object)) return true;
    IObject* parent = object->parent;
    bool inContainer = version >= kFirstContainerWindowVersion && parent && parent != FormObject(form);
    HWND parentWindow = inContainer ? parent->window : form->surface;
    IOBJCreateWindow(object, object->cls->model.className, text, parentWindow);
    return object->window != nullptr;
}

bool ReadMarks(TRFILEARG file, IObject* object) {
    uint16_t n = 0;
    if (!FileReadU16(file, &n)) return false;
    UINT count = IOBJNumProps(object);
    for (UINT i = 0; i < n; ++i) {
        uint8_t mark = 0;
        if (!FileReadU8(file, &mark)) return false;
        // Marks beyond the class's own properties are read over, never applied.
        if (i >= count || mark != kMarkDefault) continue;
        if (IOBJGetProperty(object, i) && !IOBJIsStdPropEntry(object->cls->model.properties[i])) PROPSetDefault(object, i);
    }
    return true;
}

// The combined base block of records 33 to 40: the 'dbp' and 'dbf' fields in one 50-byte
// block, then Tag, Name, DropData, the window text, FontName, the three cursors and, for
// the form object, the form block, its help file and its two pictures.
bool ReadCombinedBlock(TRFILEARG file, IObject* object, RECT* rect, char* text, FormIoState& state) {
    uint16_t size = 0, style = 0, tabIndex = 0;
    uint8_t dragMode = 0, align = 0, border = 0, reserved8 = 0;
    uint32_t fontSize = 0, back = 0, fore = 0, help = 0, flags = 0, reserved = 0;
    if (!FileReadU16(file, &size)) return false;
    if (size != 50) {
        DebugOutput(kTraceFormat, "IDSGNReadObjectBaseProperties() 'dbp' file size wrong");
        return false;
    }
    if (!FileReadU32(file, &fontSize) || !FileReadU16(file, &style) || !FileReadU8(file, &dragMode) ||
        !FileReadU8(file, &align) || !FileReadU8(file, &border) || !FileReadU8(file, &reserved8) ||
        !FileReadU16(file, &tabIndex) || !FileReadU32(file, &back) || !FileReadU32(file, &fore) ||
        !FileReadU32(file, &help) || !FileReadU32(file, &flags) || !FileReadRect(file, rect) ||
        !FileReadU32(file, &reserved))
        return false;
    object->fontSize = fontSize & kFontSizeMask, object->fontStyle = style, object->dragMode = dragMode;
    object->align = align, object->borderStyle = border, object->tabIndex = tabIndex;
    object->backColor = back, object->foreColor = fore;
    object->helpContext = help, object->flags = flags & ~UINT(OBJ_SELECTED);
    char name[kTextSize], fontName[kTextSize];
    if (!ReadStringField(file, object, &object->tag) || TRFileReadString(file, name, sizeof name) < 0 ||
        !ReadStringField(file, object, &object->dropData) || TRFileReadString(file, text, kTextSize) < 0 ||
        TRFileReadString(file, fontName, sizeof fontName) < 0 || !ReadCursors(file, object))
        return false;
    TakeName(object, name, state);
    if (!IsOleContainerClass(object->cls)) FormStringReplace(object->form, &object->fontName, fontName);
    return object != FormObject(object->form) ||
           ReadFormBlock(file, object, false, "IDSGNReadObjectBaseProperties() 'dbf'file size wrong");
}

}  // namespace

bool WritePropertyPart(TRFILEARG file, IObject* object) {
    UINT count = IOBJNumProps(object);
    auto* marks = static_cast<uint8_t*>(MEMAlloc(0, count + 1));
    if (!marks) return false;
    for (UINT i = 0; i < count; ++i) marks[i] = MarkOf(object, i);
    bool ok = WriteList(file, object, marks, count, true) && WriteDbp(file, object) && WriteDbf(file, object) &&
              (object != FormObject(object->form) || WriteFormBlock(file, object)) &&
              WriteList(file, object, marks, count, false) && FileWriteU16(file, uint16_t(count)) &&
              FileWriteBytes(file, marks, int(count));
    MEMFree(marks);
    return ok;
}

bool ReadPropertyPart(TRFILEARG file, IObject* object, FormIoState& state) {
    int version = state.lastVersion;
    bool isForm = object == FormObject(object->form);
    bool split = version >= kFirstSplitBlockVersion;
    bool combined = version >= kFirstCombinedBlockVersion && !split;
    RECT rect = object->rect;
    char text[kTextSize] = "";
    if (combined && !ReadCombinedBlock(file, object, &rect, text, state)) return false;
    if (!ReadList(file, object, version)) return false;
    if (split && !ReadDbp(file, object, &rect, text, state)) return false;
    if (combined || split) MovePasted(object, &rect, state.paste);
    object->fileRect = rect;
    if (!CreateReadWindow(object, text, version)) return false;
    if (split && !ReadDbf(file, object, version)) return false;
    if (split && isForm &&
        !ReadFormBlock(file, object, true, "IDSGNReadObjectPostHwndBaseProperties() 'dbf'file size wrong"))
        return false;
    if (!ReadList(file, object, version) || (split && !ReadMarks(file, object))) return false;
    // A paste takes the next tab index; an undo keeps the stored one, and the designer puts
    // the restored objects back into the tab order once all are read.
    if (state.paste && state.paste->mode != kPasteModeUndo) IOBJSetNewTabIndex(object->form, object);
    // The font the record names is made before the window is placed: an edit keeps its
    // window tall enough for its font, and measured with the system font it would grow
    // past its place and hand the taller size to the next move of its window.
    char fontName[kTextSize];
    MEMCopyStringN(fontName, IOBJGetFontName(object), sizeof fontName);
    IOBJSetFontName(object, fontName);
    // Records without base blocks keep the place their object was created with.
    if (!split && !combined) return true;
    if (isForm) {
        object->left = rect.left, object->top = rect.top;
        object->width = rect.right - rect.left, object->height = rect.bottom - rect.top;
    } else {
        // Controls invisible at run time keep the rectangle they were saved with; placing
        // would give them the fixed size of their design-time mark.
        if (!(object->cls->model.flags & MODEL_INVISIBLE)) IOBJSetPosition(object, &rect);
        else if (object->window)
            MoveWindow(object->window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
        object->rect = rect;
    }
    return true;
}
