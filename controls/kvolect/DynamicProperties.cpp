// Building the replacement property list of an OLE control and reading and writing its
// dynamic properties through the control's IDispatch.
#include "DynamicProperties.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "EventSink.h"

namespace {

// The low four bits are clear, so adding these flags to a TRDATA_ code leaves the code readable
// again with flags & 0xF, as the get and set methods do.
enum : uint32_t { kDynamicFlags = 0x4400 };
// Dynamic properties start right after the fixed ones, so position - kDynamicBase is the index
// into dynamicProperties_. kPropertyRefused goes back to the caller negated, as -380.
enum : UINT { kDynamicBase = kFixedPropertyCount, kPropertyRefused = 380 };

// What a property's OLE type becomes in the engine.
struct EngineType {
    uint32_t type;
    // Separates properties that share one engine type: a font, a custom type and a plain string
    // are all TRDATA_HLSTR but are read and written differently.
    DynamicPropertyKind kind;
    std::string texts;           // enumeration texts, each zero-terminated
    std::vector<int32_t> values; // the constant of each text
};

// The buffer is zeroed and larger than the default limit, so the result is terminated even when
// the conversion fills the whole limit. Null text gives an empty string.
std::string Narrow(const wchar_t* text, int limit = 255) {
    char buffer[512] = {};
    if (text) WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, limit, nullptr, nullptr);
    return buffer;
}

// MEMBERID_NIL asks for the name of the type itself rather than of one of its members. A failure
// gives an empty name, which matches none of the names compared here.
std::string TypeName(ITypeInfo* info) {
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return {};
    std::string text = Narrow(name);
    SysFreeString(name);
    return text;
}

// Returns false without touching *out for a type it doesn't know, so callers can go on to try
// other interpretations. Doubles become TRDATA_REAL, which is exchanged as a 4-byte float.
bool FromBaseType(VARTYPE vt, EngineType* out) {
    switch (vt) {
    case VT_I2: out->type = TRDATA_SHORT; return true;
    case VT_I4: case VT_INT: out->type = TRDATA_LONG; return true;
    case VT_R4: case VT_R8: out->type = TRDATA_REAL; return true;
    case VT_BSTR: out->type = TRDATA_HLSTR; return true;
    case VT_BOOL: out->type = TRDATA_BOOL; return true;
    default: return false;
    }
}

// Enumeration texts: "constant - help string" for each member with a help string.
void EnumerationTexts(ITypeInfo* info, const TYPEATTR* attributes, EngineType* out) {
    for (UINT i = 0; i < attributes->cVars; ++i) {
        VARDESC* variable = nullptr;
        if (FAILED(info->GetVarDesc(i, &variable))) continue;
        BSTR help = nullptr;
        // The member's index stands in when its constant is absent or can't be converted to a
        // 32-bit integer.
        int32_t value = int32_t(i);
        if (variable->varkind == VAR_CONST && variable->lpvarValue) {
            VARIANT number;
            VariantInit(&number);
            if (SUCCEEDED(VariantChangeType(&number, variable->lpvarValue, 0, VT_I4))) value = V_I4(&number);
        }
        // A member without a help string is skipped in both lists, so texts and values stay in
        // step. A member with constant 2 and help "Fixed" yields the text "2 - Fixed" and the
        // value 2.
        if (SUCCEEDED(info->GetDocumentation(variable->memid, nullptr, &help, nullptr, nullptr)) && help && help[0]) {
            out->texts += std::to_string(value) + " - " + Narrow(help);
            out->texts.push_back('\0');
            out->values.push_back(value);
        }
        SysFreeString(help);
        info->ReleaseVarDesc(variable);
    }
}

// Resolves the reference and classifies the type behind it. It returns false only when the type
// can't be read; a type it has no special case for is still accepted, as custom text. The caller
// has already set kind to kPlainValue, which the alias branches rely on.
bool FromUserDefined(ITypeInfo* owner, HREFTYPE reference, EngineType* out) {
    ITypeInfo* info = nullptr;
    if (FAILED(owner->GetRefTypeInfo(reference, &info))) return false;
    TYPEATTR* attributes = nullptr;
    bool ok = false;
    if (SUCCEEDED(info->GetTypeAttr(&attributes))) {
        ok = true;
        if (attributes->typekind == TKIND_ENUM) {
            out->type = TRDATA_ENUM;
            out->kind = kEnumerated;
            EnumerationTexts(info, attributes, out);
        } else if (attributes->typekind == TKIND_ALIAS && FromBaseType(attributes->tdescAlias.vt, out)) {
        } else if (attributes->typekind == TKIND_ALIAS && TypeName(info) == "OLE_COLOR") {
            // OLE_COLOR is an alias of an unsigned long, VT_UI4, which FromBaseType doesn't
            // accept; that is why it gets as far as this name test. An alias with a base type
            // known there takes that type, whatever its name.
            out->type = TRDATA_COLOR;
        } else {
            out->type = TRDATA_HLSTR;
            out->kind = kCustom;
        }
        info->ReleaseTypeAttr(attributes);
    }
    info->Release();
    return ok;
}

enum class StandardType { None, Font, Picture };

StandardType StandardTypeOfGuid(const GUID& guid) {
    if (IsEqualGUID(guid, IID_IFontDisp) || IsEqualGUID(guid, IID_IFont)) return StandardType::Font;
    if (IsEqualGUID(guid, IID_IPictureDisp) || IsEqualGUID(guid, IID_IPicture)) return StandardType::Picture;
    return StandardType::None;
}

// The standard font and picture types are known by their interface identifiers, whatever
// a type library calls them (the standard library's own dispinterfaces are "Font" and
// "Picture"); an alias is followed to the type it names. The names IFontDisp and
// IPictureDisp still count where no identifier is reached: the platform resolves a
// reference to the standard library's alias of that name into the wrong type when the
// referring library was built in memory, so a library may name an alias of its own.
StandardType StandardTypeOf(ITypeInfo* info) {
    // The name is taken from the type first passed in, before any alias is followed, because the
    // fallback at the end compares the name the library itself used.
    const std::string name = TypeName(info);
    // The loop releases info at each step, so it needs a reference of its own; the caller's
    // reference stays untouched.
    info->AddRef();
    StandardType found = StandardType::None;
    // The depth only ends a chain of aliases that leads back to itself.
    for (int depth = 0; info && depth < 8 && found == StandardType::None; ++depth) {
        TYPEATTR* attributes = nullptr;
        ITypeInfo* named = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attributes))) {
            found = StandardTypeOfGuid(attributes->guid);
            // The next type is fetched only while nothing has been found, and a failed fetch
            // resets named to null. The loop then ends with info null and no reference left over.
            if (found == StandardType::None && attributes->typekind == TKIND_ALIAS &&
                attributes->tdescAlias.vt == VT_USERDEFINED &&
                FAILED(info->GetRefTypeInfo(attributes->tdescAlias.hreftype, &named)))
                named = nullptr;
            info->ReleaseTypeAttr(attributes);
        }
        info->Release();
        info = named;
    }
    // Only a chain cut off by the depth limit still holds a type here.
    if (info) info->Release();
    if (found != StandardType::None) return found;
    if (name == "IFontDisp") return StandardType::Font;
    if (name == "IPictureDisp") return StandardType::Picture;
    return StandardType::None;
}

// Base types are tried first, then directly referenced user types, then pointers to user types. Of
// the pointers, only the standard font and picture are accepted; false makes Add leave the
// property out of the list.
bool Translate(ITypeInfo* owner, const TYPEDESC& description, EngineType* out) {
    out->kind = kPlainValue;
    if (FromBaseType(description.vt, out)) return true;
    if (description.vt == VT_USERDEFINED) return FromUserDefined(owner, description.hreftype, out);
    if (description.vt != VT_PTR || !description.lptdesc || description.lptdesc->vt != VT_USERDEFINED) return false;
    ITypeInfo* info = nullptr;
    if (FAILED(owner->GetRefTypeInfo(description.lptdesc->hreftype, &info))) return false;
    StandardType standard = StandardTypeOf(info);
    info->Release();
    switch (standard) {
    case StandardType::Picture: out->type = TRDATA_PICTURE; return true;
    case StandardType::Font:
        out->type = TRDATA_HLSTR;
        out->kind = kFont;
        return true;
    default: return false;
    }
}

// Copies by length rather than up to the first zero, so it also serves enumeration lists, which
// contain zeros. The result is malloc memory for FreeRecord to free, or null when there is none.
char* CopyText(const char* text, size_t length) {
    auto* copy = static_cast<char*>(malloc(length + 1));
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

PROPINFO* NewRecord(const char* name, uint32_t flags, const std::string& texts, uint8_t largest) {
    auto* record = static_cast<PROPINFO*>(calloc(1, sizeof(PROPINFO)));
    if (!record) return nullptr;
    record->name = CopyText(name, strlen(name));
    record->flags = flags;
    if (!texts.empty()) {
        // The extra zero forms the empty text that ends the list: "0 - A" and "1 - B" are stored
        // as both texts with their terminators, followed by one more zero.
        std::string list = texts;
        list.push_back('\0');
        record->enumTexts = CopyText(list.data(), list.size());
    }
    record->largestEnum = largest;
    return record;
}

// Counts each text with its terminator, plus the zero that closes the list. For "a", "b" that is 2
// + 2 + 1 = 5 bytes. A null list counts as 1, but CopyRecord checks for null before calling.
size_t EnumTextsLength(const char* texts) {
    size_t length = 0;
    while (texts && texts[length]) length += strlen(texts + length) + 1;
    return length + 1;
}

PROPINFO* CopyRecord(const PROPINFO* source) {
    auto* record = static_cast<PROPINFO*>(calloc(1, sizeof(PROPINFO)));
    if (!record) return nullptr;
    *record = *source;
    // The structure copy above shares the source's strings. Both are replaced with copies because
    // FreeRecord frees them, and the source belongs to the model's fixed list.
    record->name = CopyText(source->name, strlen(source->name));
    record->enumTexts = source->enumTexts ? CopyText(source->enumTexts, EnumTextsLength(source->enumTexts)) : nullptr;
    return record;
}

void FreeRecord(PROPINFO* record) {
    if (!record) return;
    free(const_cast<char*>(record->name));
    free(const_cast<char*>(record->enumTexts));
    free(record);
}

// The engine checks an enumerated value against the largest one; the values are the
// control's constants, which need not be their positions.
uint8_t LargestValue(const std::vector<int32_t>& values) {
    // Starting from 0 makes an empty or all-negative list give 0, and the result is capped to fit
    // a byte: {0, 1, 5} gives 5, {0, 300} gives 255.
    int32_t largest = 0;
    for (int32_t value : values) largest = value > largest ? value : largest;
    return uint8_t(largest < 255 ? largest : 255);
}

// Marks the fixed positions whose records are copied for each control. BuildPropertyList and
// FreePropertyList must both use this test, or shared records would be freed or copies leaked.
bool IsOwnPosition(UINT position) { return position >= 1 && position <= 14; }

// Reads a property without arguments. After success the caller owns the value and must clear it
// with VariantClear.
HRESULT GetValue(IDispatch* dispatch, DISPID member, VARIANT* value) {
    DISPPARAMS none = {};
    VariantInit(value);
    return dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

// Walks a type description appending one record per readable property.
struct Appender {
    Tenant* tenant;
    IDispatch* dispatch;
    // records and entries grow together, one of each per property, so the same index in both
    // refers to the same property.
    std::vector<PROPINFO*>* records;
    std::vector<DynamicProperty*>* entries;
    // Set by BuildPropertyList to the count from CountTypeInfoProperties; Append lowers it for
    // each property added, and the walk stops at zero.
    int remaining;

    void Walk(ITypeInfo* info) {
        if (remaining <= 0) return;
        TYPEATTR* attributes = nullptr;
        if (FAILED(info->GetTypeAttr(&attributes))) return;
        // Only a dispinterface contributes properties of its own. Other kinds, such as a coclass,
        // are just passed through to the interfaces they implement below.
        if (attributes->typekind == TKIND_DISPATCH) {
            for (UINT i = 0; i < attributes->cVars && remaining > 0; ++i) {
                VARDESC* variable = nullptr;
                if (FAILED(info->GetVarDesc(i, &variable))) continue;
                if (!(variable->wVarFlags & (VARFLAG_FHIDDEN | VARFLAG_FSOURCE)) && variable->varkind == VAR_DISPATCH)
                    Add(info, variable);
                info->ReleaseVarDesc(variable);
            }
        }
        for (UINT i = 0; i < attributes->cImplTypes && remaining > 0; ++i) {
            INT flags = 0;
            HREFTYPE reference = 0;
            ITypeInfo* implemented = nullptr;
            if (FAILED(info->GetImplTypeFlags(i, &flags)) || (flags & IMPLTYPEFLAG_FRESTRICTED)) continue;
            if (FAILED(info->GetRefTypeOfImplType(i, &reference)) || FAILED(info->GetRefTypeInfo(reference, &implemented)))
                continue;
            // Recursion reaches inherited and implemented interfaces depth first, so properties
            // are listed in the order in which the walk meets them.
            Walk(implemented);
            implemented->Release();
        }
        info->ReleaseTypeAttr(attributes);
    }

    void Add(ITypeInfo* info, VARDESC* variable) {
        if (!dispatch) return;
        VARIANT value;
        // A trial read decides whether the property is listed: one that can't be read without
        // arguments, such as a write-only one, is left out. The value itself is discarded, as only
        // the success of the call matters.
        if (FAILED(GetValue(dispatch, variable->memid, &value))) return;
        VariantClear(&value);
        EngineType type = {};
        if (!Translate(info, variable->elemdescVar.tdesc, &type)) return;
        BSTR name = nullptr;
        if (FAILED(info->GetDocumentation(variable->memid, &name, nullptr, nullptr, nullptr))) return;
        std::string text = Narrow(name);
        SysFreeString(name);
        Append(text.c_str(), variable->memid, type);
    }

    void Append(const char* name, DISPID member, const EngineType& type) {
        PROPINFO* record = NewRecord(name, type.type | kDynamicFlags, type.texts, LargestValue(type.values));
        auto* entry = static_cast<DynamicProperty*>(calloc(1, sizeof(DynamicProperty)));
        // The property is added with both its record and its entry or not at all; a half-added one
        // would shift the entries against the positions of their records.
        if (!record || !entry) {
            FreeRecord(record);
            free(entry);
            return;
        }
        entry->member = member;
        entry->kind = type.kind;
        if (type.kind == kFont) {
            entry->fontDialog = static_cast<CHOOSEFONTA*>(calloc(1, sizeof(CHOOSEFONTA)));
            entry->font = static_cast<LOGFONTA*>(calloc(1, sizeof(LOGFONTA)));
            if (entry->fontDialog) {
                entry->fontDialog->lStructSize = sizeof(CHOOSEFONTA);
                // The dialog structure points at the entry's own LOGFONT, so the face and style
                // chosen in the dialog land where NewFont reads them.
                entry->fontDialog->lpLogFont = entry->font;
            }
        }
        if (!type.values.empty()) {
            // Holds the constants in the same order as the texts of the record.
            entry->enumValues = static_cast<int32_t*>(malloc(type.values.size() * sizeof(int32_t)));
            if (entry->enumValues) memcpy(entry->enumValues, type.values.data(), type.values.size() * sizeof(int32_t));
        }
        records->push_back(record);
        entries->push_back(entry);
        --remaining;
    }
};

void FreeEntry(DynamicProperty* entry) {
    if (!entry) return;
    // lpLogFont inside the dialog structure refers to the same memory as entry->font, so the
    // LOGFONT is freed once, through font.
    free(entry->fontDialog);
    free(entry->font);
    free(entry->enumValues);
    free(entry);
}

// The font of a font object into the entry's LOGFONT and dialog point size.
void ReadFont(IDispatch* dispatch, DynamicProperty* entry) {
    IFont* font = nullptr;
    if (!dispatch || !entry->font || FAILED(dispatch->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font)))) return;
    BSTR name = nullptr;
    if (SUCCEEDED(font->get_Name(&name))) {
        std::string text = Narrow(name, LF_FACESIZE - 1);
        lstrcpynA(entry->font->lfFaceName, text.c_str(), LF_FACESIZE);
        SysFreeString(name);
    }
    CY size = {};
    if (SUCCEEDED(font->get_Size(&size))) {
        // CURRENCY counts ten-thousandths and iPointSize tenths of a point: 12 points is 120000
        // and becomes 120, while 8.25 points is 82500 and is cut to 82.
        entry->fontDialog->iPointSize = INT(size.int64 / 1000);
        // The dialog opens on the LOGFONT's height, not on iPointSize: without it the size
        // shows empty and OK hands the control a size the user never chose.
        HDC screen = GetDC(nullptr);
        // 720 is 72 points per inch times ten for the tenths. A size of 120 at 96 dots per inch
        // gives 16, and the minus sign makes it a character height rather than a cell height.
        entry->font->lfHeight = -MulDiv(entry->fontDialog->iPointSize, GetDeviceCaps(screen, LOGPIXELSY), 720);
        ReleaseDC(nullptr, screen);
    }
    SHORT weight = 0, charset = 0;
    BOOL italic = FALSE, underline = FALSE, strike = FALSE;
    // Each attribute is read on its own, so one that the font object refuses keeps the value the
    // entry had before.
    if (SUCCEEDED(font->get_Weight(&weight))) entry->font->lfWeight = weight;
    if (SUCCEEDED(font->get_Charset(&charset))) entry->font->lfCharSet = BYTE(charset);
    if (SUCCEEDED(font->get_Italic(&italic))) entry->font->lfItalic = BYTE(italic != 0);
    if (SUCCEEDED(font->get_Underline(&underline))) entry->font->lfUnderline = BYTE(underline != 0);
    if (SUCCEEDED(font->get_Strikethrough(&strike))) entry->font->lfStrikeOut = BYTE(strike != 0);
    font->Release();
}

// The reverse of ReadFont: builds a new font object from the entry's LOGFONT and point size. The
// caller owns the returned reference; null means that no font could be made.
IDispatch* NewFont(const DynamicProperty* entry) {
    if (!entry->font || !entry->fontDialog) return nullptr;
    wchar_t face[LF_FACESIZE] = {};
    MultiByteToWideChar(CP_ACP, 0, entry->font->lfFaceName, -1, face, LF_FACESIZE - 1);
    FONTDESC description = {};
    description.cbSizeofstruct = sizeof(FONTDESC);
    description.lpstrName = face;
    // The dialog's size is in tenths of a point; CURRENCY keeps the fraction.
    description.cySize.int64 = LONGLONG(entry->fontDialog->iPointSize) * 1000;
    description.sWeight = SHORT(entry->font->lfWeight);
    description.sCharset = entry->font->lfCharSet;
    description.fItalic = entry->font->lfItalic != 0;
    description.fUnderline = entry->font->lfUnderline != 0;
    description.fStrikethrough = entry->font->lfStrikeOut != 0;
    IDispatch* font = nullptr;
    if (FAILED(OleCreateFontIndirect(&description, IID_IFontDisp, reinterpret_cast<void**>(&font)))) return nullptr;
    return font;
}

// Wraps the engine picture's GDI handle in a picture object, choosing the description by the
// engine's picture type. An empty or unknown type gives null.
IDispatch* NewPicture(HPIC handle) {
    PIC pic = {};
    if (!TRGetPic(handle, &pic)) return nullptr;
    PICTDESC description = {};
    description.cbSizeofstruct = sizeof(PICTDESC);
    switch (pic.type) {
    case 1:
        description.picType = PICTYPE_BITMAP;
        description.bmp.hbitmap = pic.picture.bmp.bitmap;
        description.bmp.hpal = pic.picture.bmp.palette;
        break;
    case 2:
        description.picType = PICTYPE_METAFILE;
        description.wmf.hmeta = pic.picture.wmf.metafile;
        description.wmf.xExt = pic.picture.wmf.xExtent;
        description.wmf.yExt = pic.picture.wmf.yExtent;
        break;
    case 3: description.picType = PICTYPE_ICON; description.icon.hicon = pic.picture.icon.icon; break;
    default: return nullptr;
    }
    IDispatch* picture = nullptr;
    // FALSE leaves ownership of the bitmap, metafile or icon with the engine's picture, so
    // releasing the picture object doesn't destroy the handle.
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPictureDisp, FALSE, reinterpret_cast<void**>(&picture))))
        return nullptr;
    return picture;
}

}  // namespace

// Gives the upper bound for Appender::Walk. It doesn't apply the walk's tests for source
// variables, restricted interfaces, failed reads or untranslatable types, so it can count more
// than are finally added, but not fewer.
int CountTypeInfoProperties(ITypeInfo* info) {
    TYPEATTR* attributes = nullptr;
    if (!info || FAILED(info->GetTypeAttr(&attributes))) return 0;
    int count = 0;
    if (attributes->typekind == TKIND_DISPATCH) {
        for (UINT i = 0; i < attributes->cVars; ++i) {
            VARDESC* variable = nullptr;
            if (FAILED(info->GetVarDesc(i, &variable))) continue;
            if (variable->varkind == VAR_DISPATCH && !(variable->wVarFlags & VARFLAG_FHIDDEN)) ++count;
            info->ReleaseVarDesc(variable);
        }
    }
    for (UINT i = 0; i < attributes->cImplTypes; ++i) {
        HREFTYPE reference = 0;
        ITypeInfo* implemented = nullptr;
        if (FAILED(info->GetRefTypeOfImplType(i, &reference)) || FAILED(info->GetRefTypeInfo(reference, &implemented)))
            continue;
        count += CountTypeInfoProperties(implemented);
        implemented->Release();
    }
    info->ReleaseTypeAttr(attributes);
    return count;
}

void Tenant::FreePropertyList() {
    if (propertyList_) {
        // A zero entry ends the list. Only the copied fixed records and the dynamic ones belong to
        // this control; the remaining entries are taken from the model's shared list and must not
        // be freed.
        for (UINT i = 0; propertyList_[i]; ++i)
            if (IsOwnPosition(i) || i >= kDynamicBase) FreeRecord(reinterpret_cast<PROPINFO*>(propertyList_[i]));
        free(propertyList_);
        propertyList_ = nullptr;
        // The class goes back to its fixed properties.
        if (TRClass* cls = TRGetControlModel32(control_)) TRModelSetPropertyList32(cls, g_oleModel.properties);
    }
    for (UINT i = 0; i < dynamicCount_; ++i) FreeEntry(dynamicProperties_[i]);
    free(dynamicProperties_);
    dynamicProperties_ = nullptr;
    // With the count at zero, GetDynamicProperty and SetDynamicProperty turn away every position
    // until a new list is built.
    dynamicCount_ = 0;
}

// Frees the previous list first, so it can be called again. If it then returns early, the control
// is left with the fixed properties. A control without type information still gets the two entries
// added at the end.
void Tenant::BuildPropertyList() {
    FreePropertyList();
    if (!isControl_) return;
    TRClass* cls = TRGetControlModel32(control_);
    if (!cls) return;
    ITypeInfo* info = nullptr;
    if (IUnknown* object = GetObjectUnknown()) {
        GetClassTypeInfo(object, &info);
        object->Release();
    }
    std::vector<PROPINFO*> records;
    std::vector<DynamicProperty*> entries;
    Appender appender{this, controlDispatch_, &records, &entries, info ? CountTypeInfoProperties(info) : 0};
    if (info) {
        appender.Walk(info);
        info->Release();
    }
    appender.remaining = 2;
    // These two entries have no property of the control behind them, hence member 0. Their kinds
    // and the TRDATA_HSZ type are what GetDynamicProperty uses to refuse reading them.
    appender.Append("(About)", 0, {TRDATA_HSZ, kAboutBox, {}, {}});
    appender.Append("(Custom)", 0, {TRDATA_HSZ, kCustom, {}, {}});
    // The additional slot stays zero from calloc and ends the list, which is where
    // FreePropertyList stops.
    size_t total = kFixedPropertyCount + records.size() + 1;
    propertyList_ = static_cast<TRLISTENTRY*>(calloc(total, sizeof(TRLISTENTRY)));
    dynamicProperties_ = static_cast<DynamicProperty**>(calloc(entries.size() + 1, sizeof(DynamicProperty*)));
    // Nothing has been handed to the engine yet, so on failure all the new records and entries can
    // be freed here, and the members return to null.
    if (!propertyList_ || !dynamicProperties_) {
        for (PROPINFO* record : records) FreeRecord(record);
        for (DynamicProperty* entry : entries) FreeEntry(entry);
        free(propertyList_);
        free(dynamicProperties_);
        propertyList_ = nullptr;
        dynamicProperties_ = nullptr;
        return;
    }
    for (UINT i = 0; i < kFixedPropertyCount; ++i) {
        TRLISTENTRY entry = g_oleModel.properties[i];
        propertyList_[i] = IsOwnPosition(i) ? reinterpret_cast<TRLISTENTRY>(CopyRecord(reinterpret_cast<const PROPINFO*>(entry))) : entry;
    }
    // Record i goes to kDynamicBase + i and its entry to index i, which is the mapping the get and
    // set methods depend on.
    for (size_t i = 0; i < records.size(); ++i) propertyList_[kFixedPropertyCount + i] = reinterpret_cast<TRLISTENTRY>(records[i]);
    for (size_t i = 0; i < entries.size(); ++i) dynamicProperties_[i] = entries[i];
    dynamicCount_ = uint16_t(entries.size());
    // The list is passed to the class last, once every position is filled in.
    TRModelSetPropertyList32(cls, propertyList_);
}

// Returns 1 when a value was stored and 0 when the position isn't a readable dynamic property. The
// store is as wide as the type: two bytes for a short or an enumeration, four for a real, a whole
// LPARAM for a long, a boolean or a colour.
int Tenant::GetDynamicProperty(UINT position, LPARAM* value) {
    if (position < kDynamicBase || position - kDynamicBase >= dynamicCount_ || !controlDispatch_) return 0;
    DynamicProperty* entry = dynamicProperties_[position - kDynamicBase];
    const PROPINFO* record = TRGetProperty(TRGetControlModel32(control_), position);
    // kCustom alone isn't enough to refuse: properties of unrecognised user types have that kind
    // too, but with TRDATA_HLSTR, and are read as text. Only the "(Custom)" entry combines it with
    // TRDATA_HSZ.
    if (!record || entry->kind == kAboutBox || (entry->kind == kCustom && (record->flags & 0xF) == TRDATA_HSZ)) return 0;
    VARIANT result;
    if (FAILED(GetValue(controlDispatch_, entry->member, &result))) return 0;
    uint32_t type = record->flags & 0xF;
    // The value is converted to the record's type first, so that a property read as a
    // double or a short still gives the engine the value it expects.
    static const VARTYPE kWanted[] = {VT_EMPTY, VT_EMPTY, VT_I2, VT_I4, VT_BOOL, VT_I4, VT_I4, VT_R4};
    // The table is indexed by the engine type; VT_EMPTY entries and types beyond its end leave the
    // value as the control returned it.
    if (type < sizeof kWanted / sizeof kWanted[0] && kWanted[type] != VT_EMPTY)
        VariantChangeType(&result, &result, 0, kWanted[type]);
    switch (type) {
    case TRDATA_SHORT: *reinterpret_cast<int16_t*>(value) = V_I2(&result); break;
    case TRDATA_ENUM: {
        int32_t constant = V_I4(&result);
        int16_t position16 = int16_t(constant);
        *reinterpret_cast<int16_t*>(value) = position16;
        break;
    }
    case TRDATA_LONG: *value = V_I4(&result); break;
    // VARIANT_TRUE is -1, so a true property arrives as -1 and not as 1.
    case TRDATA_BOOL: *value = LPARAM(V_BOOL(&result)); break;
    case TRDATA_COLOR: {
        COLORREF colour = 0;
        // An OLE colour may name a system colour, such as 0x80000005 for the window background;
        // the engine gets the actual RGB value instead.
        OleTranslateColor(OLE_COLOR(V_I4(&result)), nullptr, &colour);
        *value = LPARAM(colour);
        break;
    }
    case TRDATA_REAL: *reinterpret_cast<float*>(value) = V_R4(&result); break;
    case TRDATA_HLSTR:
        if (entry->kind == kFont) {
            // Reading a font property also refreshes the entry's LOGFONT and point size, which a
            // later set takes its font from. The value returned to the engine is just the face
            // name.
            if (V_VT(&result) == VT_DISPATCH) ReadFont(V_DISPATCH(&result), entry);
            const char* face = entry->font ? entry->font->lfFaceName : "";
            TRSetHlstr(reinterpret_cast<HLSTR*>(value), face, UINT(strlen(face)));
        } else {
            VariantChangeType(&result, &result, 0, VT_BSTR);
            // The type is tested because a value that can't be turned into a string keeps its old
            // type; the engine then gets an empty string.
            std::string text = V_VT(&result) == VT_BSTR ? Narrow(V_BSTR(&result)) : std::string();
            TRSetHlstr(reinterpret_cast<HLSTR*>(value), text.c_str(), UINT(text.size()));
        }
        break;
    default: VariantClear(&result); return 0;
    }
    VariantClear(&result);
    return 1;
}

// Converts the engine's value to a VARIANT and puts it to the control. Returns 1 on success, -380
// when the control refuses, and 0 when there is no such dynamic property or no control to call.
int Tenant::SetDynamicProperty(UINT position, LPARAM value) {
    if (position < kDynamicBase || position - kDynamicBase >= dynamicCount_ || !controlDispatch_) return 0;
    DynamicProperty* entry = dynamicProperties_[position - kDynamicBase];
    const PROPINFO* record = TRGetProperty(TRGetControlModel32(control_), position);
    if (!record) return 0;
    VARIANT argument;
    VariantInit(&argument);
    switch (record->flags & 0xF) {
    case TRDATA_SHORT: V_VT(&argument) = VT_I2; V_I2(&argument) = SHORT(value); break;
    case TRDATA_LONG: case TRDATA_COLOR: case TRDATA_ENUM: V_VT(&argument) = VT_I4; V_I4(&argument) = LONG(value); break;
    // Only the low word counts as the boolean, and any nonzero value there becomes VARIANT_TRUE.
    case TRDATA_BOOL: V_VT(&argument) = VT_BOOL; V_BOOL(&argument) = (value & 0xFFFF) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case TRDATA_REAL: {
        V_VT(&argument) = VT_R4;
        uint32_t bits = uint32_t(value);
        // A real arrives as its bit pattern inside value, so the bits are copied, not converted:
        // 0x3F800000 becomes 1.0, whereas a cast would give about 1.07 billion.
        memcpy(&V_R4(&argument), &bits, sizeof bits);
        break;
    }
    case TRDATA_PICTURE:
        if (IDispatch* picture = NewPicture(HPIC(value & 0xFFFF))) {
            V_VT(&argument) = VT_DISPATCH;
            V_DISPATCH(&argument) = picture;
        }
        break;
    case TRDATA_HLSTR:
        if (entry->kind == kFont) {
            // The font comes from the entry and value is ignored, so the entry's LOGFONT and point
            // size must hold the wanted font before this call.
            if (IDispatch* font = NewFont(entry)) {
                V_VT(&argument) = VT_DISPATCH;
                V_DISPATCH(&argument) = font;
            }
        } else {
            wchar_t wide[256] = {};
            // Both 0 and -1 count as no string and put an empty text to the control.
            const char* text = value && value != -1 ? TRDerefHlstr(HLSTR(value)) : nullptr;
            UINT length = value && value != -1 ? TRGetHlstrLen(HLSTR(value)) : 0;
            // At most 255 bytes are converted into the zeroed array of 256, which leaves room for
            // the terminator that SysAllocString looks for.
            if (text && length) MultiByteToWideChar(CP_ACP, 0, text, int(length < 255 ? length : 255), wide, 255);
            V_VT(&argument) = VT_BSTR;
            V_BSTR(&argument) = SysAllocString(wide);
        }
        break;
    default: break;
    }
    // Automation requires the new value of a property put to be passed as an argument named
    // DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {&argument, &named, 1, 1};
    // Fonts and pictures are objects and are assigned by reference; all other values use an
    // ordinary put.
    WORD flags = V_VT(&argument) == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    HRESULT result = controlDispatch_->Invoke(entry->member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, nullptr,
                                              nullptr, nullptr);
    // The argument owns the string, font or picture created above, so this must come after Invoke;
    // a control that keeps the object holds its own reference.
    VariantClear(&argument);
    return SUCCEEDED(result) ? 1 : -int(kPropertyRefused);
}
