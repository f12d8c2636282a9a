// The Insert Object dialog's icon box, result image and Change Icon dialog, driven as a
// user drives them from a watcher thread, and the module's palette bitmaps. The icon
// pictures are compared with the ones the platform's OLE library makes for the same
// class and label.
#include <atomic>
#include <thread>
#include "OleContainerFixture.h"
#include <shellapi.h>

namespace {

enum : int {
    kCreateFromFile = 2102, kObjectTypes = 2104, kDisplayAsIcon = 2106, kChangeIcon = 2107, kFileName = 2109,
    kResultImage = 2110, kResultText = 2111, kIconBox = 2112,
    kCurrentChoice = 2201, kCurrentIcon = 2202, kDefaultChoice = 2203, kIconLabel = 2208,
};
enum : UINT { kImageSet = WM_USER, kImageGet = WM_USER + 1 };

HWND WaitForDialog(const char* caption) {
    for (DWORD started = GetTickCount(); GetTickCount() - started < 60000;) {   // a safety stop only
        HWND dialog = FindWindowA("#32770", caption);
        if (dialog && IsWindowVisible(dialog)) return dialog;
        Sleep(10);
    }
    return nullptr;
}

bool WaitUntilClosed(HWND window) {
    for (DWORD started = GetTickCount(); IsWindow(window) && GetTickCount() - started < 60000;) Sleep(10);
    return !IsWindow(window);
}

std::string ItemText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

HGLOBAL Shown(HWND dialog, int id) {
    return reinterpret_cast<HGLOBAL>(SendDlgItemMessageA(dialog, id, kImageGet, 0, 0));
}

// What the user saw on the way through both dialogs.
struct Seen {
    bool insertDialog = false, stayedOpen = false, iconBoxShown = false, changeIconDialog = false, changeIconClosed = false;
    HGLOBAL classIcon = nullptr;
    LRESULT resultImage = 0;
    std::string resultText, labelOffered;
    bool currentShowsTheClassIcon = false;
    std::vector<BYTE> chosenIcon;
    std::string fileMessage, fileMessageCaption;
};

}  // namespace

// Display As Icon shows the class's icon and the icon result; Change Icon offers that
// icon as the current one, and its default icon with a new label comes back into the
// icon box and, on OK, into the new object's cache.
TEST_F(OleContainerTest, AnObjectInsertedAsAnIconWithAChangedLabelGetsThatIcon) {
    Seen seen;
    std::thread user([&seen] {
        HWND dialog = WaitForDialog("Elvane Insert OLE Object");
        if (!(seen.insertDialog = dialog != nullptr)) return;
        SendMessageA(GetDlgItem(dialog, kCreateNew), BM_CLICK, 0, 0);
        PickListItem(dialog, kObjectTypes, kDocumentName);
        SendMessageA(GetDlgItem(dialog, kDisplayAsIcon), BM_CLICK, 0, 0);
        seen.iconBoxShown = IsWindowVisible(GetDlgItem(dialog, kIconBox));
        seen.classIcon = Shown(dialog, kIconBox);
        seen.resultImage = SendDlgItemMessageA(dialog, kResultImage, kImageGet, 0, 0);
        seen.resultText = ItemText(dialog, kResultText);

        PressButton(dialog, kChangeIcon);
        HWND change = WaitForDialog("Change Icon");
        if ((seen.changeIconDialog = change != nullptr)) {
            seen.labelOffered = ItemText(change, kIconLabel);
            seen.currentShowsTheClassIcon = IsDlgButtonChecked(change, kCurrentChoice) && Shown(change, kCurrentIcon) == seen.classIcon;
            SendMessageA(GetDlgItem(change, kDefaultChoice), BM_CLICK, 0, 0);
            SetDlgItemTextA(change, kIconLabel, "My Label");
            PressButton(change, IDOK);
            seen.changeIconClosed = WaitUntilClosed(change);
            seen.chosenIcon = MetafileBits(Shown(dialog, kIconBox));
        }
        PressButton(dialog, IDOK);
    });
    HCTL control = Add(form, "KVOleCT");
    user.join();
    ASSERT_TRUE(seen.insertDialog);
    ASSERT_TRUE(control);
    EXPECT_TRUE(seen.iconBoxShown);
    EXPECT_TRUE(seen.classIcon);
    EXPECT_EQ(seen.resultImage, 2) << "an embedding shown as an icon";
    EXPECT_EQ(seen.resultText, std::string("Inserts a new ") + kDocumentName +
                                   " object into your document.  It will be displayed as an icon.");
    ASSERT_TRUE(seen.changeIconDialog);
    EXPECT_TRUE(seen.changeIconClosed);
    EXPECT_TRUE(seen.currentShowsTheClassIcon);
    EXPECT_EQ(seen.labelOffered, kDocumentName);

    // The class's DefaultIcon with the label, as the platform's OLE library draws them.
    wchar_t label[] = L"My Label", source[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, kDocumentIconFile, -1, source, MAX_PATH);
    HICON icon = ExtractIconA(nullptr, kDocumentIconFile, kDocumentIconIndex);
    ASSERT_TRUE(icon);
    HGLOBAL expected = OleMetafilePictFromIconAndLabel(icon, label, source, kDocumentIconIndex);
    DestroyIcon(icon);
    ASSERT_TRUE(expected);
    std::vector<BYTE> expectedBits = MetafileBits(expected);
    DeleteMetaFile(static_cast<METAFILEPICT*>(GlobalLock(expected))->hMF);
    GlobalUnlock(expected);
    GlobalFree(expected);
    EXPECT_FALSE(expectedBits.empty());
    EXPECT_EQ(seen.chosenIcon, expectedBits);
    EXPECT_EQ(Servers().iconBits, expectedBits) << "the object is shown as the chosen icon";
}

// The two class lists share one Display As Icon choice and the file keeps its own: the
// box and the icon box follow the source the user switches to.
TEST_F(OleContainerTest, TheClassListsShareTheirIconChoiceAndTheFileKeepsItsOwn) {
    std::vector<std::pair<int, bool>> seen;  // the source clicked, and whether the icon was chosen
    bool iconBoxFollows = true;
    std::thread user([&] {
        HWND dialog = WaitForDialog("Elvane Insert OLE Object");
        if (!dialog) return;
        SendMessageA(GetDlgItem(dialog, kCreateNew), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, kDisplayAsIcon), BM_CLICK, 0, 0);
        const int sources[] = {kCreateControl, kCreateFromFile, kCreateNew, kCreateFromFile};
        for (int source : sources) {
            SendMessageA(GetDlgItem(dialog, source), BM_CLICK, 0, 0);
            bool asIcon = IsDlgButtonChecked(dialog, kDisplayAsIcon) == BST_CHECKED;
            iconBoxFollows = iconBoxFollows && (IsWindowVisible(GetDlgItem(dialog, kIconBox)) != FALSE) == asIcon;
            seen.push_back({source, asIcon});
        }
        PressButton(dialog, IDCANCEL);
    });
    HCTL control = nullptr;
    EXPECT_EQ(TRFormAddControl(instance, form, "KVOleCT", nullptr, &control), 0xFFFF);
    user.join();
    const std::vector<std::pair<int, bool>> expected = {
        {int(kCreateControl), true}, {int(kCreateFromFile), false}, {int(kCreateNew), true}, {int(kCreateFromFile), false}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(iconBoxFollows);
}

// A device name typed as the file is not found; the dialog says so and stays open.
TEST_F(OleContainerTest, ADeviceNameAsTheFileIsRefusedAndTheDialogStaysOpen) {
    Seen seen;
    std::thread user([&seen] {
        HWND dialog = WaitForDialog("Elvane Insert OLE Object");
        if (!(seen.insertDialog = dialog != nullptr)) return;
        SendMessageA(GetDlgItem(dialog, kCreateFromFile), BM_CLICK, 0, 0);
        SetDlgItemTextA(dialog, kFileName, "lpt1");
        PressButton(dialog, IDOK);
        HWND box = WaitForDialog("Elvane Insert Object");
        if (box) {
            seen.fileMessage = ItemText(box, 0xFFFF);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            WaitUntilClosed(box);
        }
        seen.stayedOpen = IsWindow(dialog);
        PressButton(dialog, IDCANCEL);
    });
    HCTL control = nullptr;
    EXPECT_EQ(TRFormAddControl(instance, form, "KVOleCT", nullptr, &control), 0xFFFF);
    user.join();
    ASSERT_TRUE(seen.insertDialog);
    EXPECT_EQ(seen.fileMessage, "File or Path not found.");
    EXPECT_TRUE(seen.stayedOpen) << "the dialog stays open after the message";
    EXPECT_FALSE(control);
}

TEST(OleContainerModule, HoldsItsPaletteBitmaps) {
    HMODULE module = LoadLibraryA("KVOLECT.KVX");
    ASSERT_TRUE(module);
    for (int id : {1000, 1001}) {
        BITMAP info = {};
        HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
        ASSERT_TRUE(bitmap) << id;
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(std::make_pair(info.bmWidth, info.bmHeight), std::make_pair(24L, 22L)) << id;
        DeleteObject(bitmap);
    }
    FreeLibrary(module);
}
