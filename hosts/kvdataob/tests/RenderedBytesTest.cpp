// What the data object renders, read byte by byte as a container reads it: the
// "Object Descriptor" and METAFILEPICT of a copied form, the relations of a component
// copied in storage format (kept, in order; a refused relations editor fails the copy),
// and a metafile picture taken back from a foreign data object.
#include <gtest/gtest.h>
#include <vector>
#include "DataObjectFixture.h"
#include "DialogDriver.h"
#include "kv/Attribute.h"
#include "kv/Resource.h"

namespace {
using namespace kvdataobtest;

// Puts the value together low byte first, whatever the alignment of the offset: 34 00 00 00 gives
// 52. The caller has to make sure that four bytes can be read there.
uint32_t LongAt(const uint8_t* bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

int PixelsPerInch(int axis) {
    HDC screen = GetDC(nullptr);
    int pixels = GetDeviceCaps(screen, axis);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The descriptor of a copied form, field by field, against what the registry says of the
// embedding class (registered or not) and the form's design size; the METAFILEPICT
// carries the same size.
TEST(RenderedBytes, TheObjectDescriptorAndTheMetafilePictOfACopiedForm) {
    // These starting values are also what is expected when the class is not registered: a null
    // class id, no user type name and a misc status of 0. Each failed lookup falls back to its own
    // default, so the test holds on either kind of machine.
    CLSID component = CLSID_NULL;
    LPOLESTR userType = nullptr;
    DWORD misc = 0;
    if (SUCCEEDED(CLSIDFromProgID(L"Elvane.Component", &component))) {
        if (FAILED(OleRegGetUserType(component, USERCLASSTYPE_FULL, &userType))) userType = nullptr;
        if (FAILED(OleRegGetMiscStatus(component, DVASPECT_CONTENT, &misc))) misc = 0;
    } else {
        component = CLSID_NULL;
    }
    // The length is in bytes and includes the terminating zero: a name of 16 characters gives (16
    // + 1) * 2 = 34. Without a name it is 0.
    const size_t n = userType ? (wcslen(userType) + 1) * 2 : 0;

    Offer offer("AddressBook|Main", {1});
    ASSERT_NE(offer.data, nullptr);
    CompDesc* main = Environment::Get().Find("AddressBook|Main");
    ASSERT_NE(main, nullptr);
    int32_t formWidth = 0, formHeight = 0;
    for (auto [name, value] : {std::pair{"FormWidth", &formWidth}, std::pair{"FormHeight", &formHeight}}) {
        KvComponent* attribute = nullptr;
        ASSERT_EQ(main->GetAttributeByName(name, &attribute, 0), 0) << name;
        int32_t type = 0;
        // GetValue hands out the address of the value, and its width depends on the type: two
        // bytes for KvTypeShort, otherwise four, cut to the low 16 bits. The value is read before
        // the attribute is released, while the cell is still there.
        const void* cell = nullptr;
        static_cast<Attribute*>(attribute)->GetType(&type);
        static_cast<Attribute*>(attribute)->GetValue(&cell);
        ASSERT_NE(cell, nullptr) << name;
        // The design size is a signed 16-bit value, as the form reads it.
        *value = type == KvTypeShort ? *static_cast<const int16_t*>(cell) : int16_t(*static_cast<const int32_t*>(cell));
        attribute->Release();
    }
    main->Release();
    ASSERT_GT(formWidth, 0);

    FORMATETC descriptor = Entry(Format("Object Descriptor"), TYMED_HGLOBAL);
    STGMEDIUM medium{};
    ASSERT_EQ(offer.data->GetData(&descriptor, &medium), S_OK) << Environment::Get().LastError();
    ASSERT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
    ASSERT_NE(bytes, nullptr);
    // An inch is 2540 hundredths of a millimetre, so 480 pixels at 96 per inch give 2540 * 480 /
    // 96 = 12700, or 127 mm. MulDiv rounds to the nearest unit, so a plain integer division could
    // differ by one.
    const int32_t width = MulDiv(2540, formWidth, PixelsPerInch(LOGPIXELSX));
    const int32_t height = MulDiv(2540, formHeight, PixelsPerInch(LOGPIXELSY));
    // Offsets in the block: a fixed part of 52 bytes, then the name twice. With a name of 34 bytes
    // the block size is 120, the user type starts at 52 and the source at 86. With no name the
    // size is 52 and both offsets are 0, which means absent.
    struct Field {
        const char* what;
        size_t at;
        uint32_t expected;
    } fields[] = {
        {"block size", 0, uint32_t(52 + 2 * n)},
        {"draw aspect", 20, DVASPECT_CONTENT},
        {"width in 0.01 mm", 24, uint32_t(width)},
        {"height in 0.01 mm", 28, uint32_t(height)},
        {"point x", 32, 0},
        {"point y", 36, 0},
        {"misc status", 40, misc},
        {"user type offset", 44, n ? 52u : 0u},
        {"source offset", 48, n ? uint32_t(52 + n) : 0u},
    };
    // Checked before the block is read, since the reads below rely on it. GlobalSize may report
    // more than was asked for, hence at least and not equal.
    ASSERT_GE(GlobalSize(medium.hGlobal), 52 + 2 * n);
    for (const Field& field : fields) EXPECT_EQ(LongAt(bytes, field.at), field.expected) << field.what;
    // The class id fills the 16 bytes from 4 to 19, between the block size and the draw aspect.
    EXPECT_EQ(memcmp(bytes + 4, &component, 16), 0) << "the class id of Elvane.Component";
    if (n) {
        EXPECT_EQ(memcmp(bytes + 52, userType, n), 0) << "the user type name";
        EXPECT_EQ(memcmp(bytes + 52 + n, userType, n), 0) << "the user type name again, as the source";
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    // OLE allocated the name, so it is freed with the task allocator, and only after the last
    // comparison that reads it.
    if (userType) CoTaskMemFree(userType);

    FORMATETC picture = Entry(CF_METAFILEPICT, TYMED_MFPICT);
    ASSERT_EQ(offer.data->GetData(&picture, &medium), S_OK) << Environment::Get().LastError();
    const auto* record = static_cast<const METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mm, MM_ANISOTROPIC);
    EXPECT_EQ(record->xExt, width);
    EXPECT_EQ(record->yExt, height);
    EXPECT_GT(GetMetaFileBitsEx(record->hMF, 0, nullptr), 0u);
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
}

// A relation of the sample's Main to another of its components.
CompDesc* NewRelation(const char* name, const char* path) {
    KvObject* made = nullptr;
    // Gives null when the cache cannot make the object; otherwise the caller owns the reference.
    // What makes the description a relation is its class text, and the path of the component it
    // leads to is kept as its comment.
    if (Environment::Get().Cache()->CreateComponent("CompDesc", &made) != 0 || !made) return nullptr;
    auto* relation = static_cast<CompDesc*>(made);
    relation->SetName(name, 0);
    relation->SetClassText("Relation");
    relation->SetComment(path, 0);
    return relation;
}

// Goes by index, so the result shows the order as well as the names. A relation that cannot be
// fetched is left out, and the shorter list then fails the comparison; a null name is kept as an
// empty one.
std::vector<std::string> RelationNames(CompDesc* description) {
    std::vector<std::string> names;
    int16_t count = 0;
    description->GetRelationCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        const char* name = nullptr;
        if (description->GetRelation(i, &relation, 0) == 0 && relation) {
            relation->GetName(&name, 0);
            names.push_back(name ? name : "");
            relation->Release();
        }
    }
    return names;
}

// A component with relations is copied through the relations editor: finished, the copy
// is made; cancelled, the copy fails. Either way the component keeps its relations in
// their order.
TEST(RenderedBytes, ACopyKeepsTheRelationsInTheirOrderAndACancelledEditorFailsIt) {
    CompDesc* main = Environment::Get().Find("AddressBook|Main");
    ASSERT_NE(main, nullptr);
    const std::vector<std::string> related = {"Contacts", "About"};
    for (const std::string& name : related) {
        CompDesc* relation = NewRelation(name.c_str(), ("AddressBook|" + name).c_str());
        ASSERT_NE(relation, nullptr);
        ASSERT_EQ(main->AddRelation(relation), 0);
        // Only the test's own reference goes here; the description keeps the relation, as the
        // names read next show.
        relation->Release();
    }
    const std::vector<std::string> before = RelationNames(main);
    // Exactly two also proves that Main had no relations before, so the loop at the end may remove
    // all it finds.
    ASSERT_EQ(before.size(), 2u);

    struct Case {
        int button;
        HRESULT answer;
    } cases[] = {{1011 /* Finished */, S_OK}, {1012 /* Cancel */, E_FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Offer offer("AddressBook|Main", {0});
        ASSERT_NE(offer.data, nullptr);
        DialogDriver driver;
        const int button = c.button;
        // The step is set up and the driver started before GetData, because the editor comes up
        // inside that call and has to be answered for it to return.
        driver.Then("Insert Elvane Component", [button](HWND frame) { DialogDriver::Press(frame, button); });
        driver.Start();
        FORMATETC storage = Entry(Format("KvClipBoardComponentText"), TYMED_ISTORAGE);
        STGMEDIUM medium{};
        EXPECT_EQ(offer.data->GetData(&storage, &medium), c.answer);
        EXPECT_TRUE(driver.Finished()) << "the relations editor did not come up";
        // A failed GetData leaves nothing to free, so the medium is released only for the finished
        // copy.
        if (c.answer == S_OK) ReleaseStgMedium(&medium);
        EXPECT_EQ(RelationNames(main), before);
    }
    // The first relation is removed until the call reports a failure, each removal moving the next
    // one to index 0. Main belongs to the sample project that the tests share and has to be left
    // without relations.
    while (main->RemoveRelationAt(0) == 0) {
    }
    main->Release();
}

// A foreign data object that serves one metafile picture.
class ForeignPicture : public ForeignDataObject {
public:
    explicit ForeignPicture(HMETAFILE metafile) : ForeignDataObject(CF_METAFILEPICT), metafile_(metafile) {}

protected:
    HRESULT Serve(STGMEDIUM* medium) override {
        // A fresh block with its own copy of the metafile is made for each request. The medium
        // names no object to release it, so the receiver frees both, and handing out the metafile
        // itself would let the receiver delete it.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        auto* record = static_cast<METAFILEPICT*>(GlobalLock(block));
        *record = METAFILEPICT{MM_ANISOTROPIC, 1000, 1000, CopyMetaFileA(metafile_, nullptr)};
        GlobalUnlock(block);
        *medium = STGMEDIUM{TYMED_MFPICT, {}, nullptr};
        medium->hMetaFilePict = block;
        return S_OK;
    }

private:
    // Borrowed: this class does not delete it, so the test has to keep the metafile alive as long
    // as the object serves it.
    HMETAFILE metafile_;
};

// A pasted metafile becomes a picture component that draws what the metafile draws; the
// foreign object's metafile stays its own.
TEST(RenderedBytes, APastedMetafileIsAPictureThatDrawsIt) {
    // Without a file name the metafile is recorded in memory. No mapping mode or window size is
    // recorded either, so the square stays 16 by 16 in whatever units the drawing context has.
    HDC recorder = CreateMetaFileA(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT square = {0, 0, 16, 16};
    FillRect(recorder, &square, red);
    DeleteObject(red);
    HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);

    OleDataObject* taker = Environment::Get().NewDataObject();
    ASSERT_NE(taker, nullptr);
    ASSERT_EQ(taker->AddFormat(2), 0);
    ForeignPicture foreign(metafile);
    int16_t yes = 0;
    EXPECT_EQ(taker->QueryData(2, &foreign, &yes), 0);
    EXPECT_EQ(yes, 1);
    KvComponent* pasted = nullptr;
    ASSERT_EQ(taker->LoadFromData(2, &foreign, &pasted), 0) << Environment::Get().LastError();
    ASSERT_NE(pasted, nullptr);
    // Kind 2 hands its picture back through the KvComponent pointer, so it is cast to be drawn and
    // released through the original pointer.
    auto* picture = reinterpret_cast<PictureHandle*>(pasted);
    RECT size{};
    EXPECT_EQ(picture->GetRect(&size), -1) << "a metafile carries no size of its own";

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen and not the new memory context, which starts with a monochrome
    // bitmap; one made to match that would have no red to show.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 32, 32};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(picture->Draw(memory, &all), 0);
    // The point (4, 4) lies inside the 16 by 16 square and (24, 24) outside it. The second must
    // still have the white painted beforehand; had the square been stretched over all 32 pixels,
    // it would be red.
    EXPECT_EQ(GetPixel(memory, 4, 4), RGB(255, 0, 0)) << "the picture draws the pasted metafile";
    EXPECT_EQ(GetPixel(memory, 24, 24), RGB(255, 255, 255));
    // The old bitmap is selected back first, since a bitmap cannot be deleted while a device
    // context holds it.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    pasted->Release();
    taker->Release();
    // Asked only after the pasted picture is gone: had the picture taken over the foreign handle,
    // its release would have deleted the metafile and the size would be 0.
    EXPECT_GT(GetMetaFileBitsEx(metafile, 0, nullptr), 0u) << "the foreign metafile is still whole";
    DeleteMetaFile(metafile);
}

}  // namespace
