// The tree control of the component picker and the related-components pane: a thin
// layer over the common controls' tree view, registered as the dialog control class
// "PCTREE". It takes over a dialog's control, sets up its font and pictures, offers the
// item operations the panes use and turns the control's notifications into virtual
// calls.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <list>
#include <string>

namespace commonui {
// Registers the "PCTREE" control class for this library's dialog templates; true when
// it is there (also when it was registered before).
bool RegisterTreeControlClass();

// What the control tells its owner about, as notification codes.
enum TreeNotification : int {
    TreeCurrentItemChanged = 1184,
    TreeItemActivated = 1194,
    TreeNotify1214 = 1214,
    TreeNotify1224 = 1224,
};

class KvTreeBase {
public:
    KvTreeBase() = default;
    virtual ~KvTreeBase();
    KvTreeBase(const KvTreeBase&) = delete;
    KvTreeBase& operator=(const KvTreeBase&) = delete;

    void SetPictureIds(int16_t first, int16_t leaf, int16_t second);
    // Takes over the dialog's control with that id; 0 when there is none.
    int AttachToDialogItem(HWND dialog, int id);
    // Creates a "PCTREE" window of this library and takes it over; false when it cannot
    // be created or this object already holds a live control (the new window is then
    // destroyed again).
    bool Create(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent, int id);
    virtual int InitializeTree();
    // Appends a top-level item after those already there; 0 when it cannot be added.
    virtual HTREEITEM InsertRootItem(const std::string& text, const std::string& data);
    int32_t SetUserWord(int32_t value) { userWord_ = value; return value; }

    // The owner passes every WM_NOTIFY here; answers what the dialog should return.
    LRESULT HandleNotify(const NMHDR* header);
    // Dispatches a notification code to its virtual operation; unknown codes give 0.
    int Notify(int code);

    // Items. An item's data is text; handles are 0 when there is no such item.
    HTREEITEM AddItem(HTREEITEM parent, const std::string& text, const std::string& data);
    void RemoveAllItems();
    int ItemCount() const;
    HTREEITEM ItemAt(int index) const;          // over all levels, in tree order
    HTREEITEM TopLevelItem(int index) const;
    HTREEITEM FirstChild(HTREEITEM item) const;
    HTREEITEM NextSibling(HTREEITEM item) const;
    HTREEITEM CurrentItem() const;
    HTREEITEM FirstSelected() const;
    HTREEITEM NextSelected(HTREEITEM after) const;
    void SetSelected(HTREEITEM item, bool on);
    void Toggle(HTREEITEM item);
    void SelectFirstItem();
    std::string ItemText(HTREEITEM item) const;
    std::string ItemData(HTREEITEM item) const;

    HWND Window() const { return window_; }
    int FolderPicture() const { return folderPicture_; }
    int LeafPicture() const { return leafPicture_; }

protected:
    virtual int OnItemActivated() { return 0; }
    virtual int OnCurrentItemChanged() { return 0; }
    virtual int OnNotify1214() { return 0; }
    virtual int OnNotify1224() { return 0; }

private:
    HFONT CreateTreeFont(int points, int weight) const;
    int AddPicture(HBITMAP bitmap);
    HTREEITEM NextInTreeOrder(HTREEITEM item) const;

    HWND window_ = nullptr;
    bool initialised_ = false;
    int32_t userWord_ = 0;
    int16_t firstPictureId_ = 0, leafPictureId_ = 0, secondPictureId_ = 0;
    HBITMAP firstBitmap_ = nullptr, leafBitmap_ = nullptr, secondBitmap_ = nullptr;
    HIMAGELIST pictures_ = nullptr;
    int folderPicture_ = 0;
    int leafPicture_ = 0;
    HFONT font_ = nullptr;
    std::list<std::string> data_;   // item data; each item points at its own entry
};
}
