/*
 * Registers the clipboard formats by name and builds from their ids the rows that Find searches by
 * kind number. Build has to succeed first: before it, and after Clear, a lookup gives null.
 */
#include "FormatTable.h"

namespace kvdataob {
namespace {
FORMATETC Entry(CLIPFORMAT format, DWORD medium) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, medium}; }
}

bool FormatTable::Build() {
    formats_.embedSource = CLIPFORMAT(RegisterClipboardFormatA("Embed Source"));
    formats_.objectDescriptor = CLIPFORMAT(RegisterClipboardFormatA("Object Descriptor"));
    formats_.linkSource = CLIPFORMAT(RegisterClipboardFormatA("Link Source"));
    formats_.linkSourceDescriptor = CLIPFORMAT(RegisterClipboardFormatA("Link Source Descriptor"));
    formats_.componentText = CLIPFORMAT(RegisterClipboardFormatA("KvClipBoardComponentText"));
    // Registration returns 0 on failure. Leaving here keeps the rows untouched, so no row ever
    // holds a zero format.
    if (!formats_.embedSource || !formats_.objectDescriptor || !formats_.linkSource ||
        !formats_.linkSourceDescriptor || !formats_.componentText)
        return false;
    const FORMATETC picture = Entry(CF_METAFILEPICT, TYMED_MFPICT);
    const FORMATETC component = Entry(formats_.componentText, TYMED_ISTORAGE);
    kinds_ = {
        {0, {component}, true},
        {1, {picture, Entry(formats_.embedSource, TYMED_ISTORAGE), Entry(formats_.objectDescriptor, TYMED_HGLOBAL)}, true},
        {2, {picture}, true},
        {3, {Entry(formats_.linkSource, TYMED_ISTREAM), Entry(formats_.linkSourceDescriptor, TYMED_HGLOBAL)}, false},
        {4, {component}, true},
    };
    return true;
}

// The result points into the table's own vector and is valid only until the next Build or Clear;
// an unknown kind such as 5 gives null.
const FormatKind* FormatTable::Find(int32_t kind) const {
    for (const FormatKind& row : kinds_)
        if (row.kind == kind) return &row;
    return nullptr;
}

}
