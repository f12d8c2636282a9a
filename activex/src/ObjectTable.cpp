// The rows of the object table and the identifiers of the library's classes.
#include "ObjectTable.h"
#include "KvOleInterface.h"
#include "ComponentPage.h"
#include "Identifiers.h"

namespace kvole {
namespace {
// Holds the data that describes the library's classes and the lookups over it. A row pairs a kind
// with an untyped pointer to the matching info structure; HeadOf and AutomationOf use the kind to
// choose the cast. FindRow turns a CLSID into a row index, the form in which objects refer to
// their class.
const GUID* const pages[] = {&CLSID_GeneralPage, &CLSID_AttributesPage, &CLSID_MethodsPage};

// Both control rows describe the one control class; the second carries the CLSID of the
// type library's coclass.
ControlInfo ControlRow(const GUID* clsid) {
    // The page count of 3 must match the length of pages, because ShowPropertyPages reads that
    // many entries. The two null and zero pairs stand for no loaded type description and no custom
    // verbs.
    return {{clsid, "Component", CreateProjectControl, 1, &IID_IKvOle, "corvish.hlp", nullptr, 0},
            &DIID_DKvOleEvents, 0x20191, 1, "KvOleWndClass", 0, 3, pages, 0, nullptr};
}

ControlInfo componentRow = ControlRow(&CLSID_Component);
ControlInfo kvOleRow = ControlRow(&CLSID_KvOle);
PageInfo generalPage = {&CLSID_GeneralPage, "General Page", CreateGeneralPage, 2000, 2003, 2004, "kv.hlp", 0};
PageInfo attributesPage = {&CLSID_AttributesPage, "Attributes Page", CreateAttributesPage, 2002, 2008, 2009, "kv.hlp", 0};
PageInfo methodsPage = {&CLSID_MethodsPage, "Methods Page", CreateMethodsPage, 2001, 2006, 2007, "kv.hlp", 0};
AutomationInfo autoobjectRow = {&CLSID_Autoobject, "Autoobject", CreateProjectControl, 1, &IID_IKvOle,
                                "corvish.hlp", nullptr, 0};
}

// The KindEnd row must stay last, since FindRow has no other limit.
ObjectTableRow ObjectTable[] = {
    {KindControl, &componentRow},   {KindControl, &kvOleRow},         {KindPropertyPage, &generalPage},
    {KindPropertyPage, &attributesPage}, {KindPropertyPage, &methodsPage}, {KindAutomation, &autoobjectRow},
    {KindEnd, nullptr},
};

const GUID LibId = LIBID_KvOleObjects;

// The kind must name the structure that info really points to, as the casts are unchecked. An
// unknown kind or the end row gives three nulls.
RowHead HeadOf(const ObjectTableRow& row) {
    switch (row.kind) {
    case KindPlain:
    case KindAutomation: {
        auto* info = static_cast<AutomationInfo*>(row.info);
        return {info->clsid, info->name, info->create};
    }
    case KindControl: {
        auto* info = static_cast<ControlInfo*>(row.info);
        return {info->automation.clsid, info->automation.name, info->automation.create};
    }
    case KindPropertyPage: {
        auto* info = static_cast<PageInfo*>(row.info);
        return {info->clsid, info->name, info->create};
    }
    default: return {nullptr, nullptr, nullptr};
    }
}

// The index is used as it is, so a -1 from FindRow must be caught before this call.
AutomationInfo* AutomationOf(int32_t row) {
    const ObjectTableRow& entry = ObjectTable[row];
    if (entry.kind == KindPlain || entry.kind == KindAutomation) return static_cast<AutomationInfo*>(entry.info);
    if (entry.kind == KindControl) return &static_cast<ControlInfo*>(entry.info)->automation;
    return nullptr;
}

// A linear search over the table above: CLSID_MethodsPage gives 4, its place counted from 0.
int32_t FindRow(REFCLSID clsid) {
    for (int32_t row = 0; ObjectTable[row].kind != KindEnd; ++row) {
        const GUID* candidate = HeadOf(ObjectTable[row]).clsid;
        if (candidate && IsEqualCLSID(*candidate, clsid)) return row;
    }
    return -1;
}

}
