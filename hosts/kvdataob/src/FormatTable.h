// The clipboard formats of the OleDataObject, registered by name when its factory
// initialises, and the table of format kinds built then.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <vector>

namespace kvdataob {

struct FormatKind {
    int32_t kind;
    std::vector<FORMATETC> formats;   // in offer order; no target device, content aspect, index -1
    // Whether the data object renders these formats. A kind without a renderer is kept
    // for QueryData and LoadFromData but never advertised: a container must not see an
    // offered format fail.
    bool rendered;
};

struct ClipboardFormats {
    CLIPFORMAT embedSource = 0;
    CLIPFORMAT objectDescriptor = 0;
    CLIPFORMAT linkSource = 0;
    CLIPFORMAT linkSourceDescriptor = 0;
    CLIPFORMAT componentText = 0;
};

class FormatTable {
public:
    // Registers the formats and builds the kinds; false when a format cannot be registered.
    bool Build();
    void Clear() { kinds_.clear(); }
    const FormatKind* Find(int32_t kind) const;
    const ClipboardFormats& Formats() const { return formats_; }

private:
    ClipboardFormats formats_;
    std::vector<FormatKind> kinds_;
};

}
