// The text listing of a form: its objects, their saved properties and their event
// scripts as Basic-like text. Written only; written in text mode (CR LF line ends).
#include <cstdio>
#include <cstring>
#include "FormRecords.h"
#include "PropertyStore.h"
#include "TextListing.h"

// Writes a form to a text file as a readable listing: a header, then, as the option bits ask, the
// objects with their properties and the event scripts. IDSGNSaveFormAsText opens the stream and
// hands it down; the object and script passes both walk the object table first and the menu bar
// after it. A property value becomes text in FormatValue, and IDSGNWritePropertyLine adds the
// quotes or the enumeration text. The writers report nothing themselves, so a failed write is
// noticed through the stream's error flag.
extern "C" const char* APIGetLanguageName(void);

namespace {

// Bits to be combined. kOptionProperties is looked at inside WriteObjects, so 0x02 without 0x01
// lists nothing.
enum : UINT { kOptionObjects = 0x01, kOptionProperties = 0x02, kOptionScripts = 0x04 };

const char* TypeName(IObject* object) {
    const char* type = IOBJGetType(object);
    if (!type) return "";
    return type[0] == 'I' ? type + 1 : type;
}

// The n-th text of a list of NUL-terminated texts ending with an empty one, or null.
const char* EnumText(const char* list, LPARAM n) {
    if (!list || n < 0) return nullptr;
    // Each step passes one text and its NUL. In "0 - None\0" "1 - Bar\0", n = 1 skips 9 bytes and
    // lands on "1 - Bar"; n = 2 meets the closing empty text and ends in null.
    for (LPARAM i = 0; *list; ++i, list += strlen(list) + 1)
        if (i == n) return list;
    return nullptr;
}

void FormatValue(IObject* object, const PROPINFO* info, UINT index, char* text, UINT size) {
    // The object's own formatting wins when it succeeds with a text that is not empty; otherwise
    // the stored value is formatted by type below.
    if (IOBJFormatProperty(object, text, size, index) == 0 && text[0]) return;
    PropertyValue value = PROPGet(object, index);
    if (PROPDataType(info) == TRDATA_HSZ || PROPDataType(info) == TRDATA_HLSTR) {
        snprintf(text, size, "%s", value.text.c_str());
    } else if (value.type == TRDATA_REAL) {
        float f;
        // A real is held as its 32 bits in the integer field, so the bits are copied, not
        // converted: 0x3F800000 prints as 1.
        uint32_t bits = uint32_t(value.number);
        memcpy(&f, &bits, 4);
        snprintf(text, size, "%g", double(f));
    } else {
        snprintf(text, size, "%ld", long(value.number));
    }
}

}  // namespace

extern "C" {

KV_API void IDSGNWriteTextProperties(FILE* stream, HCTL object) {
    for (UINT i = 0; i < IOBJNumProps(object); ++i) {
        const PROPINFO* info = IOBJGetProperty(object, i);
        if (!info || !info->name || !(info->flags & kPropSaveData)) continue;
        // A property holding its default is left out, so the listing shows just what differs.
        if ((info->flags & kPropHasDefault) && PROPHoldsDefault(object, i)) continue;
        char value[257];
        FormatValue(object, info, i, value, sizeof value);
        // Minus one stands for no entry; EnumText answers null for a negative number.
        LPARAM number = PROPDataType(info) == TRDATA_ENUM ? PROPGet(object, i).number : -1;
        IDSGNWritePropertyLine(stream, info, value, number);
    }
}

// The caller provides the buffer, which must hold 21 bytes for the longest answer, "unknown
// (0xffffffff)" with its NUL.
KV_API const char* IDSGNTypeName(UINT type, char* buffer) {
    static const char* const kNames[] = {"TRDATA_HSZ", "TRDATA_SHORT", "TRDATA_LONG", "TRDATA_BOOL", "TRDATA_COLOR",
                                         "TRDATA_ENUM", "TRDATA_REAL", "TRDATA_XPOS", "TRDATA_XSIZE", "TRDATA_YPOS",
                                         "TRDATA_YSIZE", "TRDATA_PICTURE", "TRDATA_HLSTR"};
    // Type numbers start at 1 and the table at 0: type 6 takes kNames[5], "TRDATA_ENUM".
    if (type >= 1 && type <= 13) strcpy(buffer, kNames[type - 1]);
    else if (type == TRDATA_OBJECT) strcpy(buffer, "TRDATA_OBJECT");
    else if (type == TRDATA_CURSOR) strcpy(buffer, "TRDATA_CURSOR");
    else sprintf(buffer, "unknown (0x%x)", type);
    return buffer;
}

}  // extern "C"

void IDSGNWritePropertyLine(FILE* stream, const PROPINFO* info, const char* value, LPARAM number) {
    // Names are padded and also cut to 24 characters, which keeps the equal signs in one column.
    fprintf(stream, "\t%-24.24s =  ", info->name);
    UINT type = PROPDataType(info);
    bool quoted = type == TRDATA_HSZ || type == TRDATA_HLSTR;
    // An empty value prints nothing at all, not even a pair of quotes.
    if (value[0]) fprintf(stream, quoted ? "\"%s\"" : "%s", value);
    if (type == TRDATA_ENUM)
        if (const char* entry = EnumText(info->enumTexts, number)) fprintf(stream, "\t\t'%s", entry);
    fputs("\n", stream);
}

namespace {

// Leading blanks and line ends are skipped first, so a script made of nothing else leaves no empty
// Sub behind.
void WriteScript(FILE* stream, IObject* object, UINT event, const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    if (!*text) return;
    const char* name = IOBJGetEventName(object, event);
    // "Common" holds definitions outside any procedure, so it gets a remark line instead of the
    // Sub and End Sub frame.
    if (strcmp(name, "Common") == 0) {
        fputs("  ' Global program definitions\n", stream);
    } else {
        const char* parameters = IOBJGetEventParms(object, event);
        fprintf(stream, "\nSub %s_%s(%s)\n", IOBJGetName(object), name, parameters ? parameters : "");
    }
    // Text mode writes each LF as CR LF. A CR passed through from the script would come out as CR
    // CR LF, so it becomes a blank.
    for (; *text; ++text) fputc(*text == '\r' ? ' ' : *text, stream);
    fputs(strcmp(name, "Common") == 0 ? "\n" : "\nEnd Sub\n", stream);
}

void WriteObjects(FILE* stream, TRForm* form, UINT options) {
    fputs("  '----- Program Objects -----\n", stream);
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (options & kOptionProperties) {
            fprintf(stream, "  Begin %s  %s\n", TypeName(object), IOBJGetName(object));
            IDSGNWriteTextProperties(stream, object);
            fputs("  End\n", stream);
        } else {
            fprintf(stream, "  Object %s  %s\n", TypeName(object), IOBJGetName(object));
        }
    }
    // The menu object stands outside the object table; its entries are listed with it.
    if (form->menuBar) {
        HCTL menuObject = form->menuBar;
        if (!(options & kOptionProperties)) {
            fprintf(stream, "  Object %s  %s\n", TypeName(menuObject), IOBJGetName(menuObject));
            return;
        }
        fprintf(stream, "  Begin %s  %s\n", TypeName(menuObject), IOBJGetName(menuObject));
        IMENUWriteText(stream, form);
        fputs("  End\n", stream);
    }
}

// An object without a script table writes nothing. The table is indexed by event number, so
// scripts come in event order, not in the order they were entered.
void WriteObjectScripts(FILE* stream, IObject* object) {
    for (UINT e = 0; object->scripts && e < IOBJGetEventCount(object); ++e)
        if (object->scripts[e].text) WriteScript(stream, object, e, object->scripts[e].text);
}

void WriteScripts(FILE* stream, TRForm* form) {
    fputs("\n  '----- begin scripts -----\n", stream);
    for (int i = 0; i < form->objectCount; ++i) WriteObjectScripts(stream, form->objects[i]);
    if (form->menuBar) WriteObjectScripts(stream, form->menuBar);
    fputs("\n  '----- end scripts -----\n", stream);
}

}  // namespace

extern "C" {

// 0 written, 1 failure.
KV_API int IDSGNSaveFormAsText(void* formArgument, const char* path, UINT options) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form || !path) return 1;
    FILE* stream = fopen(path, "w");
    if (!stream) return 1;
    // The version as TRVersion reports it: major in the high word, minor in the low.
    UINT version = 0;
    TRVersion(&version);
    fputs("' Trellimore Generated Text File\t\t(FileVersion 1.60)\n", stream);
    fprintf(stream, "' Trellimore Version %u.%u\n", HIWORD(version), LOWORD(version));
    fprintf(stream, "' Using '%s'\n", APIGetLanguageName());
    fprintf(stream, "\nBegin Form %s\n", IOBJGetName(FormObject(form)));
    if (options & kOptionObjects) WriteObjects(stream, form, options);
    // A full disk or similar error stops the work before the scripts; what was written so far
    // stays in the file.
    if (ferror(stream)) {
        fclose(stream);
        return 1;
    }
    fputs("\n", stream);
    if (options & kOptionScripts) WriteScripts(stream, form);
    fputs("\nEnd  ' Form\n", stream);
    // The flag has to be read before fclose, which ends the stream. fclose flushes the last
    // buffered text, so its own failure counts too.
    bool failed = ferror(stream) != 0;
    return fclose(stream) != 0 || failed ? 1 : 0;
}

}  // extern "C"
