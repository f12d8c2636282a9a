// Messages and pictures of a library's own resources, through its factory and KVRES.
#include <cstring>
#include "HostFixture.h"
#include "kv/Resource.h"

namespace {
// Serves the factory without initialising it, because one test checks the calls that fail before
// Initialize; tests that need messages or pictures call host.Initialize themselves. The fatal
// assertion keeps a test body from running with a null factory.
struct ResourceTest : LibrariesTest {
    KvFactory* lampFactory = nullptr;
    void SetUp() override {
        LibrariesTest::SetUp();
        lampFactory = host.Serve(lamp, "Lamp");
        ASSERT_NE(lampFactory, nullptr);
    }
};

// A 32-bit top-down DIB section to draw into and read back.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    uint32_t* pixels = nullptr;
    HBITMAP bitmap;
    HGDIOBJ previous;
    // Inside the body the name means the parameter, not the member declared last.
    explicit Canvas(int size) : size(size) {
        BITMAPINFO info{};
        // The negative height puts the top row first in memory, so At can index y * size + x;
        // 32-bit rows need no padding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
        previous = SelectObject(dc, bitmap);
        // Starts black, a colour no case expects, so a picture that draws nothing fails the colour
        // checks.
        memset(pixels, 0, static_cast<size_t>(size) * size * 4);
    }
    // The bitmap has to leave the context before it can be deleted, so the previous one is
    // selected back first.
    ~Canvas() { SelectObject(dc, previous); DeleteObject(bitmap); DeleteDC(dc); }
    // GDI may batch drawing, so it is flushed before memory is read. The mask drops the unused top
    // byte; At(3, 1) on an 8-pixel canvas reads pixels[11].
    uint32_t At(int x, int y) const { GdiFlush(); return pixels[y * size + x] & 0xFFFFFF; }
    int size;
};
}

TEST_F(ResourceTest, ReportErrorRecordsTheFormattedMessageOfTheLibrarysStringTable) {
    ASSERT_EQ(host.Initialize(lampFactory), 0);
    struct Case { int32_t language; int16_t code; const char* expected; } cases[] = {
        {0, 1001, "Lamp Desk failed with code 42"},      // the factory's language, 1033
        {1031, 1001, "Lampe Desk: Fehler 42"},
        {1031, 1017, "Bulb missing"},                    // no German text: another language's
        {0, 999, ""},                                    // no such message: recorded all the same
    };
    for (const Case& c : cases) {
        // Emptied for each case, so entries[0] below is the message of this case.
        host.errors.entries.clear();
        EXPECT_EQ(lampFactory->ReportError(c.language, c.code, "Desk", 42), 0);
        ASSERT_EQ(host.errors.entries.size(), 1u);
        EXPECT_EQ(host.errors.entries[0].code, c.code);
        EXPECT_EQ(host.errors.entries[0].message, c.expected);
        EXPECT_EQ(host.errors.entries[0].source, "Lamp");
    }
    EXPECT_EQ(lampFactory->ClearErrors(), 0);
}

TEST_F(ResourceTest, FactoryServesItsResourceOnlyAfterInitialize) {
    KvObject* resource = nullptr;
    EXPECT_EQ(lampFactory->GetService(ServiceResource, &resource), -1);
    EXPECT_EQ(lampFactory->ReportError(0, 1001, "x", 1), -1);
    ASSERT_EQ(host.Initialize(lampFactory), 0);
    // The second call must succeed too and is counted: it adds a reference that the check below
    // sees.
    ASSERT_EQ(host.Initialize(lampFactory), 0);
    ASSERT_EQ(lampFactory->GetService(ServiceResource, &resource), 0);
    EXPECT_EQ(resource->GetRefCount(), 3);   // two Initialize calls and ours
    resource->Release();
    // Ends one of the two initialisations directly on the factory, so the host's list gives up one
    // entry to stay in step. The other still holds, and the resource must remain available.
    lampFactory->Terminate();
    host.initialised.pop_back();
    ASSERT_EQ(lampFactory->GetService(ServiceResource, &resource), 0);
    resource->Release();
}

TEST_F(ResourceTest, ResourceOfAnUnknownModuleFails) {
    auto* resource = Create<Resource>("Resource");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->SetModule("NoSuchLibrary.dll"), -1);
    EXPECT_EQ(resource->SetModule(""), -1);
    intptr_t handle = 0;
    // Both names were refused, so there is no module to load from.
    EXPECT_EQ(resource->LoadPicture(200, 2, &handle), -1);
    // Earlier refusals must not keep the same object from accepting a valid name.
    EXPECT_EQ(resource->SetModule("KvLamp.dll"), 0);
    EXPECT_EQ(resource->Release(), 0);
}

TEST_F(ResourceTest, LoadPictureHandsBitmapsAndIconsToPictureHandlesThatDrawThem) {
    ASSERT_EQ(host.Initialize(lampFactory), 0);
    struct Case { int32_t id, kind; uint32_t top, bottom; } cases[] = {
        {200, 2, 0x0000FF, 0xFF0000},     // blue over red (0xRRGGBB as read from the DIB)
        {200, 130, 0x0000FF, 0xFF0000},   // a description's kind: the bitmap of that id
        {201, 3, 0x00FF00, 0x00FF00},     // a green icon
        {201, 130, 0x00FF00, 0x00FF00},
    };
    for (const Case& c : cases) {
        KvObject* object = nullptr;
        ASSERT_EQ(lampFactory->LoadPicture(c.id, c.kind, &object), 0) << c.id << "/" << c.kind;
        auto* picture = static_cast<PictureHandle*>(object);
        Canvas canvas(8);
        RECT bounds{0, 0, 8, 8};
        ASSERT_EQ(picture->Draw(canvas.dc, &bounds), 0);
        // Of the 8 rows, row 1 lies in the upper half and row 6 in the lower, each away from the
        // edge between the two colours.
        EXPECT_EQ(canvas.At(3, 1), c.top) << c.id << "/" << c.kind;
        EXPECT_EQ(canvas.At(3, 6), c.bottom) << c.id << "/" << c.kind;
        EXPECT_EQ(picture->Draw(nullptr, &bounds), -1);
        // Zero shows that the caller held the only reference to the picture.
        EXPECT_EQ(object->Release(), 0);
    }
    // Starts as a non-null dummy, so the null check after the failed load proves that the call
    // itself cleared it.
    KvObject* object = reinterpret_cast<KvObject*>(1);
    EXPECT_EQ(lampFactory->LoadPicture(777, 2, &object), -1);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(lampFactory->LoadPicture(201, 2, &object), -1);   // an icon is no bitmap
}

TEST_F(ResourceTest, PictureHandleRefusesWhatIsNoPicture) {
    auto* picture = Create<PictureHandle>("PictureHandle");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->TakeHandle(0), -1);
    EXPECT_EQ(picture->TakeHandle(0x12345), -1);
    RECT bounds{0, 0, 4, 4};
    // Context and rectangle are both valid, so the refusal can only come from the missing picture.
    Canvas canvas(4);
    EXPECT_EQ(picture->Draw(canvas.dc, &bounds), -1);   // nothing to draw
    EXPECT_EQ(picture->Release(), 0);
}
