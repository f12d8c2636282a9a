// The presentation of one object in design and run mode, the lookup of a script line,
// and the display text of property values.
#include <cstdio>
#include <cstring>
#include "Engine.h"
#include "Pictures.h"

namespace {

bool SpansLine(const SCRIPTENTRY& entry, int line, int before) {
    return entry.text && entry.firstLine - before <= line && line <= entry.lastLine + 1;
}

const char* PictureKindText(HPIC handle) {
    const TRPicture* picture = TRPictureFromHandle(handle);
    switch (picture ? picture->kind : 0) {
    case 1: case 2: return "(Bitmap)";
    case 3: return "(Metafile)";
    case 4: return "(Icon)";
    default: return "(none)";
    }
}

}  // namespace

extern "C" {

int IOBJDesignerMode(HCTL object, int mode) {
    TRForm* form = object->form;
    UINT index = ObjectClassIndex(object);
    if (mode == 1) {
        // A form that runs in place shows again the controls its run hid for their Visible flag.
        bool show = !form->runInPlace || !(object->flags & OBJ_VISIBLE);
        if (index != kClassForm && index != kClassMenuBar && show && object->window)
            ShowWindow(object->window, SW_SHOWNA);
        return 0;
    }
    if (index == kClassForm) {
        EnableWindow(FORMGetFrameWindow(form), TRUE);
        return 0;
    }
    if (index == kClassMenuBar || !object->window) return 0;
    EnableWindow(object->window, (object->flags & OBJ_ENABLED) != 0);
    // A form that runs in place runs on its design windows, which design mode shows
    // whatever the Visible flag says.
    if (!(object->flags & OBJ_VISIBLE)) ShowWindow(object->window, SW_HIDE);
    IOBJInvalidate(object);
    return 0;
}

int IDSGNGetSubEventFromLine(void* formArgument, int line, HCTL* object, const char** eventName, int* offset) {
    auto* form = static_cast<TRForm*>(formArgument);
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* candidate = form->objects[i];
        for (UINT e = 0; candidate->scripts && e < IOBJGetEventCount(candidate); ++e)
            if (SpansLine(candidate->scripts[e], line, 1)) {
                *object = candidate;
                *eventName = IOBJGetEventName(candidate, e);
                int at = line - candidate->scripts[e].firstLine - 1;
                *offset = at < 0 ? 0 : at;
                return 0;
            }
    }
    IObject* menu = form->menuBar;
    for (UINT e = 0; menu && menu->scripts && e < IOBJGetEventCount(menu); ++e)
        if (SpansLine(menu->scripts[e], line, 0)) {
            *object = menu;
            *eventName = IOBJGetEventName(menu, e);
            *offset = line - menu->scripts[e].firstLine - 1;
            return 0;
        }
    *object = FormObject(form);
    *eventName = "Common";
    *offset = 0;
    return 1;
}

// The display text of a property value by its data type; 0 when the value was read. Menu
// entries keep their values in the menu record, which this text does not reach (-1).
int IOBJFormatProperty(HCTL object, char* text, UINT size, UINT index) {
    MEMCopyStringN(text, "", size);
    const PROPINFO* property = object ? IOBJGetProperty(object, index) : nullptr;
    if (!property || !size) return 0;
    UINT type = ObjectClassIndex(object);
    if (type == kClassMenuBar || type == kClassMenuItem) return -1;
    LPARAM value = (property->flags & 0xFF) == TRDATA_HLSTR ? -1 : 0;
    if (TRGetControlProperty(object, index, &value) != 0) return -1;
    switch (property->flags & 0xFF) {
    case TRDATA_HSZ:
        MEMCopyStringN(text, TRDerefHsz(reinterpret_cast<TRHSZ>(value)), size);
        TRDestroyHsz(reinterpret_cast<TRHSZ>(value));
        break;
    case TRDATA_HLSTR:
        if (value != -1) {
            UINT length = 0;
            const char* bytes = TRDerefHlstrLen(reinterpret_cast<HLSTR>(value), &length);
            if (length >= size) length = size - 1;
            memcpy(text, bytes, length);
            text[length] = 0;
            TRDestroyHlstr(reinterpret_cast<HLSTR>(value));
        }
        break;
    case TRDATA_SHORT: case TRDATA_BOOL: case TRDATA_ENUM: snprintf(text, size, "%d", int(int16_t(value))); break;
    case TRDATA_LONG: case TRDATA_XPOS: case TRDATA_XSIZE: case TRDATA_YPOS: case TRDATA_YSIZE:
        snprintf(text, size, "%ld", long(int32_t(value)));
        break;
    case TRDATA_REAL: {
        float number;
        uint32_t bits = uint32_t(value);
        memcpy(&number, &bits, sizeof number);
        snprintf(text, size, "%lf", double(number));
        break;
    }
    case TRDATA_COLOR: {
        char hex[16];
        IOBJFormatHex(hex, uint32_t(value));
        MEMCopyStringN(text, hex, size);
        break;
    }
    case TRDATA_PICTURE: MEMCopyStringN(text, PictureKindText(HPIC(value)), size); break;
    case TRDATA_CURSOR: MEMCopyStringN(text, value ? "(Custom)" : "(Default)", size); break;
    default: break;
    }
    return 0;
}

}  // extern "C"
