// The Insert-OLE-control dialog of the tool palette: the OLE controls and insertable
// objects registered in the registry, listed by name with a button image of the selected
// one; the chosen class becomes a palette tool named "KvOLECT:" + its CLSID.
#pragma once
#include <windows.h>
#include <memory>
#include <vector>
#include "kv/KvString.h"

namespace formcomp {

struct InsertableClassEntry {
    InsertableClassEntry() = default;
    ~InsertableClassEntry();
    InsertableClassEntry(const InsertableClassEntry&) = delete;
    InsertableClassEntry& operator=(const InsertableClassEntry&) = delete;

    KvString displayName;     // the ProgID's default value
    KvString clsid;           // the ProgID's "CLSID" value
    KvString imageFile;       // the image value before its first comma
    KvString toolClassName;   // "KvOLECT:" + clsid
    int32_t imageIndex = 0;   // the number after the comma: a resource id
    int16_t isControl = 0;
    HBITMAP upImage = nullptr, downImage = nullptr;   // 28 by 28 buttons, made on first selection
};

class InsertControlDialog {
public:
    using EntryList = std::vector<std::unique_ptr<InsertableClassEntry>>;

    InsertControlDialog() = default;
    InsertControlDialog(const InsertControlDialog&) = delete;
    InsertControlDialog& operator=(const InsertControlDialog&) = delete;

    // Scans the registry, then shows the modal dialog: 1 for OK, 2 for Cancel or close.
    INT_PTR Run(HWND parent);
    // The entry selected last (kept after the dialog), or null.
    const InsertableClassEntry* Selected() const { return selected_; }
    const EntryList& GetControls() const { return controls_; }
    const EntryList& GetInsertables() const { return insertables_; }
    // Adds the classes of the registry not listed yet.
    void ScanRegistry();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void FillList(HWND dialog);
    void OnSelect(HWND dialog);
    void PaintPreview(HWND dialog);
    InsertableClassEntry* FindByName(const char* name) const;

    EntryList controls_;      // classes with a "Control" key
    EntryList insertables_;   // insertable classes without one
    InsertableClassEntry* selected_ = nullptr;
};

}  // namespace formcomp
