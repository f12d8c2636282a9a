// The OLE container control KVOLECT.KVX on engine forms, against the test's own OLE
// servers: insertion through the Insert Object dialog, drawing, saving and reloading
// with a form file, the OLE control's properties by name, its events, and bad input.
#include "BoxAnswerer.h"
#include "MemoryStorage.h"
#include "OleContainerFixture.h"

const char* VarTypeName(UINT vt);

namespace {

// An object the platform's OLE made for the test to look at, closed and let go.
void Discard(IUnknown* object) {
    if (!object) return;
    IOleObject* ole = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)))) {
        ole->Close(OLECLOSE_NOSAVE);
        ole->Release();
    }
    object->Release();
}

TEST_F(OleContainerTest, ModuleRegistersTheContainerClassWithItsMethods) {
    TRClass* cls = TRGetModel(instance, "KVOleCT");
    ASSERT_TRUE(cls);
    EXPECT_EQ(TRGetPropertyCount(cls), 27);
    EXPECT_STREQ(TRGetProperty(cls, 1)->name, "Object");
    EXPECT_STREQ(TRGetProperty(cls, 14)->name, "SizeMode");
    EXPECT_EQ(TRGetProperty(cls, 10)->defaultValue, 2);
    ASSERT_TRUE(cls->methods);
    EXPECT_STREQ(cls->methods[0].name, "Reload");
    EXPECT_EQ(cls->methods[0].ordinal, 201);
    EXPECT_STREQ(cls->methods[1].name, "QueryLoadStatus");
    EXPECT_EQ(cls->methods[1].ordinal, 202);
    EXPECT_EQ(cls->methods[2].name, nullptr);
    HMODULE module = GetModuleHandleA("KVOLECT.KVX");
    ASSERT_TRUE(module);
    EXPECT_TRUE(GetProcAddress(module, MAKEINTRESOURCEA(201)));
    EXPECT_TRUE(GetProcAddress(module, MAKEINTRESOURCEA(202)));
}

TEST_F(OleContainerTest, InsertedDocumentIsShownAndDraws) {
    HCTL control = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(control);
    EXPECT_EQ(TRSendControlMsg(control, kLoadStatus, 0, 0), 0);
    EXPECT_EQ(Text(control, 12), ClassText(kDocumentClass));
    EXPECT_EQ(Text(control, 13), kDocumentProgId);
    LPARAM serverType = 0;
    TRGetControlProperty(control, 5, &serverType);
    EXPECT_EQ(serverType, 2) << "embedded";
    EXPECT_EQ(Servers().hostObjectName, L"Ole1");
    EXPECT_EQ(Servers().lastVerb, OLEIVERB_SHOW) << "an inserted document is shown at once";
    EXPECT_EQ(DrawnColour(control), Servers().documentColour);

}

// A cancelled insertion answers the created message with the dialog's result, and the
// engine then drops the new control.
TEST_F(OleContainerTest, CancelledInsertionAddsNoControl) {
    InsertDialogDriver driver(kCreateNew, "");
    HCTL control = nullptr;
    EXPECT_EQ(TRFormAddControl(instance, form, "KVOleCT", nullptr, &control), 0xFFFF);
    EXPECT_TRUE(driver.sawDialog());
    EXPECT_FALSE(control);
    EXPECT_EQ(Record(form)->objectCount, 1) << "the form object only";
    EXPECT_EQ(Servers().liveObjects, 0);
}

TEST_F(OleContainerTest, ControlPropertiesAreReadAndWrittenByName) {
    HCTL control = Insert(kCreateControl, kControlName);
    ASSERT_TRUE(control);
    EXPECT_EQ(TRSendControlMsg(control, kLoadStatus, 0, 0), 0);
    EXPECT_EQ(Servers().lastVerb, 0x7FFF) << "an inserted control is not shown by a verb";
    int caption = PropertyIndex(control, "Caption"), count = PropertyIndex(control, "Count");
    int enabled = PropertyIndex(control, "Enabled");
    EXPECT_GE(caption, 27);
    EXPECT_GE(count, 27);
    EXPECT_EQ(PropertyIndex(control, "Secret"), -1) << "hidden";
    EXPECT_EQ(PropertyIndex(control, "When"), -1) << "a date has no engine type";
    int about = PropertyIndex(control, "(About)");
    EXPECT_EQ(PropertyIndex(control, "(Custom)"), about + 1);
    EXPECT_EQ(about, 27 + 6) << "Caption, Count, Enabled, Locked, Style, Font, then the editors";

    HLSTR hello = TRCreateHlstr("Hello", 5);
    EXPECT_EQ(TRSetControlProperty(control, UINT(caption), LPARAM(hello)), 0);
    TRDestroyHlstr(hello);
    EXPECT_EQ(Servers().caption, L"Hello");
    EXPECT_EQ(TRSetControlProperty(control, UINT(count), 42), 0);
    EXPECT_EQ(Servers().count, 42);

    Servers().caption = L"World";
    Servers().count = 17;
    LPARAM value = 0;
    TRGetControlProperty(control, UINT(caption), &value);
    ASSERT_NE(value, 0);
    EXPECT_STREQ(TRDerefZeroTermHlstr(HLSTR(value)), "World");
    TRDestroyHlstr(HLSTR(value));
    TRGetControlProperty(control, UINT(count), &value);
    EXPECT_EQ(value, 17);
    TRGetControlProperty(control, UINT(enabled), &value);
    EXPECT_EQ(value, 1);

    // A property the control refuses is an error; the control keeps working.
    EXPECT_EQ(TRSetControlProperty(control, UINT(PropertyIndex(control, "Locked")), 5), 380);
    EXPECT_EQ(TRSetControlProperty(control, UINT(count), 43), 0);
    EXPECT_EQ(Servers().count, 43);
}

TEST_F(OleContainerTest, ReloadBuildsTheObjectAgainFromItsStorage) {
    HCTL control = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(control);
    Servers().documentColour = RGB(10, 20, 30);
    TRSendControlMsg(control, 0x1204, 0, 0);  // saved into its storage
    Servers().documentColour = RGB(0, 0, 0);
    EXPECT_EQ(TRSendControlMsg(control, kReload, 0, 0), 0);
    EXPECT_EQ(Servers().documentColour, RGB(10, 20, 30));
    EXPECT_EQ(TRSendControlMsg(control, kLoadStatus, 0, 0), 0);
}

// A static picture, made by the platform's OLE from the tenant's own data object and handed
// to the control as its object storage, is what the control holds after a reload: it
// reads as Static, with the platform's static class.
TEST_F(OleContainerTest, AStaticPictureFromTheObjectStorageIsHeldAsStatic) {
    HCTL control = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(control && Servers().site);
    IDataObject* data = nullptr;
    ASSERT_EQ(Servers().site->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    IStorage* storage = NewMemoryStorage();
    ASSERT_TRUE(storage);
    FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    IPersistStorage* picture = nullptr;
    ASSERT_EQ(OleCreateStaticFromData(data, IID_IPersistStorage, OLERENDER_FORMAT, &format, nullptr, storage,
                                      reinterpret_cast<void**>(&picture)),
              S_OK);
    data->Release();
    EXPECT_EQ(OleSave(picture, storage, TRUE), S_OK);
    picture->SaveCompleted(nullptr);
    picture->Release();

    EXPECT_EQ(TRSendControlMsg(control, 0x1206, 0, LPARAM(storage)), 0);
    storage->Release();
    EXPECT_EQ(TRSendControlMsg(control, kReload, 0, 0), 0);
    EXPECT_EQ(TRSendControlMsg(control, kLoadStatus, 0, 0), 0);
    EXPECT_EQ(Servers().liveObjects, 0) << "the document gave way to the picture";
    EXPECT_EQ(Get(control, 5), 3) << "Static";
    EXPECT_EQ(Text(control, 12), ClassText(CLSID_Picture_Metafile));
}

// The tenant offers its object as a data object: the object's storage, a descriptor and a
// picture the receiver owns, and an enumerator of exactly those three formats.
TEST_F(OleContainerTest, DataObjectOffersStorageDescriptorAndPicture) {
    HCTL control = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(control && Servers().site);
    IDataObject* data = nullptr;
    ASSERT_EQ(Servers().site->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    const CLIPFORMAT embedded = CLIPFORMAT(RegisterClipboardFormatA("Embedded Object"));
    const CLIPFORMAT descriptor = CLIPFORMAT(RegisterClipboardFormatA("Object Descriptor"));
    FORMATETC format = {descriptor, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&format), S_OK);
    STGMEDIUM medium = {};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    auto* record = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(medium.hGlobal));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cbSize, sizeof(OBJECTDESCRIPTOR));
    EXPECT_TRUE(IsEqualCLSID(record->clsid, kDocumentClass));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);

    format = {embedded, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, DWORD(TYMED_ISTORAGE));
    CLSID stored = CLSID_NULL;
    ReadClassStg(medium.pstg, &stored);
    EXPECT_TRUE(IsEqualCLSID(stored, kDocumentClass));
    ReleaseStgMedium(&medium);

    // The picture is the receiver's to free, as often as it asks for one.
    format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(data->GetData(&format, &medium), S_OK);
        EXPECT_TRUE(medium.hMetaFilePict);
        ReleaseStgMedium(&medium);
    }

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC listed[5] = {};
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(5, listed, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(listed[0].cfFormat, embedded);
    EXPECT_EQ(listed[2].cfFormat, CF_METAFILEPICT);
    formats->Reset();
    EXPECT_EQ(formats->Next(2, listed, nullptr), E_UNEXPECTED);
    EXPECT_EQ(formats->Skip(3), S_OK);
    EXPECT_EQ(formats->Next(1, listed, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    formats->Reset();
    EXPECT_EQ(formats->Skip(4), S_FALSE);
    formats->Release();
    data->Release();
}

TEST(VarTypeNames, NamesByTheLowTwelveBits) {
    const std::pair<UINT, const char*> cases[] = {
        {3, "Long"}, {9, "Object"}, {0x2003, "Long"}, {12, "Variant"}, {72, "CLSID"}, {40, "VT_40"},
        {73, "<Unknown 00000049>"}, {0xFFF, "<Unknown 00000FFF>"},
    };
    for (const auto& [vt, name] : cases) EXPECT_STREQ(VarTypeName(vt), name) << vt;
}

// A container made from an OLE data object holds an embedded copy of its object, or with
// the link word a link to the data's source. The data object here names no link source,
// so whether a link can be made is the platform's OLE's to say: the container follows
// that answer, holding a link or an embedded copy as OLE made it, or, where OLE makes
// nothing, telling the user and adding no control.
TEST_F(OleContainerTest, AContainerFromDataHoldsTheObjectOrTheLinkOleMakesOfIt) {
    HCTL source = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(source && Servers().site);
    IDataObject* data = nullptr;
    ASSERT_EQ(Servers().site->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);

    IStorage* storage = NewMemoryStorage();
    ASSERT_TRUE(storage);
    IUnknown* probe = nullptr;
    HRESULT linkable = OleCreateLinkFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage,
                                             reinterpret_cast<void**>(&probe));
    // The type the container reports for what OLE made: Linked for a link to a source,
    // Static for a link without one, Embedded for a copy; none when OLE made nothing.
    LPARAM linkType = 0;
    if (SUCCEEDED(linkable) && probe) {
        IOleLink* link = nullptr;
        IMoniker* moniker = nullptr;
        linkType = 2;
        if (SUCCEEDED(probe->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)))) {
            linkType = SUCCEEDED(link->GetSourceMoniker(&moniker)) && moniker ? 1 : 3;
            if (moniker) moniker->Release();
            link->Release();
        }
    }
    Discard(probe);
    storage->Release();

    for (WORD word : {0, 1}) {
        SCOPED_TRACE(word);
        const LPARAM expected = word ? linkType : 2;
        BoxAnswerer boxes;
        HCTL made = nullptr;
        int answer = TRFormAddKVOCX(instance, form, LPARAM(data), word, nullptr, &made);
        if (!expected) {
            EXPECT_NE(answer, 0);
            EXPECT_EQ(made, nullptr);
            std::vector<std::string> texts = boxes.Texts();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find("Could not load the Elvane Control"), std::string::npos) << texts[0];
            continue;
        }
        ASSERT_EQ(answer, 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(Get(made, 5), expected);
        EXPECT_EQ(TRSendControlMsg(made, kLoadStatus, 0, 0), 0);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(TRFormDeleteControl(made), 0);
    }
    data->Release();
}

// A container linked to a file the user names in the Insert Object dialog with the link
// box ticked: it holds the link OLE makes, or, where the platform's OLE makes none, the
// host hears that the control could not be loaded and no control is added.
TEST_F(OleContainerTest, AContainerLinkedToAFileHoldsTheLinkOleMakes) {
    const std::string path = Path("linked.tst");
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    IStorage* file = nullptr;
    ASSERT_EQ(StgCreateDocfile(wide, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &file), S_OK);
    ASSERT_EQ(WriteClassStg(file, kDocumentClass), S_OK);
    file->Release();

    IStorage* storage = NewMemoryStorage();
    ASSERT_TRUE(storage);
    IUnknown* probe = nullptr;
    HRESULT linkable = OleCreateLinkToFile(wide, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage,
                                           reinterpret_cast<void**>(&probe));
    Discard(probe);
    storage->Release();

    std::vector<std::string> hostTexts;
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == kHostLoadFailed) hostTexts.push_back(reinterpret_cast<const char*>(m.p3));
        return 0;
    };
    HCTL control = nullptr;
    {
        InsertDialogDriver driver(path, true);
        EXPECT_EQ(TRFormAddControl(instance, form, "KVOleCT", nullptr, &control) == 0, SUCCEEDED(linkable));
        EXPECT_TRUE(driver.sawDialog());
    }
    if (FAILED(linkable)) {
        EXPECT_EQ(control, nullptr);
        EXPECT_EQ(hostTexts, std::vector<std::string>{"Could not load the desired OLE control."});
        return;
    }
    ASSERT_TRUE(control);
    EXPECT_EQ(Get(control, 5), 1) << "Linked";
    EXPECT_TRUE(hostTexts.empty());
}

}  // namespace
