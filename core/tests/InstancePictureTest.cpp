// The picture of a description whose picture comes from the environment: a PictureHandle
// of KVRES that shows an instance of the description, drawn by the instance itself.
#include <cstring>
#include "EnvironmentFixture.h"

namespace {
// A white 32-bit canvas whose pixels can be read back.
class Canvas {
public:
    static constexpr int Size = 24;
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, Size, -Size, 1, 32, BI_RGB};
        dc = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        previous_ = SelectObject(dc, bitmap_);
        std::memset(bits_, 0xFF, Size * Size * 4);
    }
    ~Canvas() {
        SelectObject(dc, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    std::vector<uint32_t> Pixels() const {
        GdiFlush();
        return std::vector<uint32_t>(bits_, bits_ + Size * Size);
    }
    uint32_t At(int x, int y) const { GdiFlush(); return bits_[y * Size + x] & 0xFFFFFF; }

    HDC dc = nullptr;

private:
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

struct InstancePictureTest : EnvironmentTest {
    HMODULE pictures = LoadLibraryA("KVRES.dll");
    RECT bounds{2, 2, 22, 22};

    void SetUp() override {
        ASSERT_NE(pictures, nullptr);
        auto entry = reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(pictures, "GetDllFactory"));
        ASSERT_NE(entry, nullptr);
        EnvironmentTest::SetUp();
        loader.classes["PICTUREHANDLE"] = entry("PictureHandle");
        ASSERT_NE(loader.classes["PICTUREHANDLE"], nullptr);
    }
    void TearDown() override {
        EnvironmentTest::TearDown();
        FreeLibrary(pictures);
    }
    CompDesc* EnvironmentPictured(const char* name) {
        auto* description = Make<CompDesc>("CompDesc", name);
        description->SetClassText("Widget");
        description->SetFlag(FlagEnvironmentPicture, 1);
        return description;
    }
    // A rendering widget's description and its own picture, drawn by an instance of it.
    CompDesc* RenderingDescription(std::vector<uint32_t>* ownPicture) {
        Widget::nextRenderStatus = 0;
        CompDesc* description = EnvironmentPictured("Gauge");
        *ownPicture = PaintedByAnInstance(description);
        return description;
    }
    // The instance's own picture: an instance of the description, opened and painted.
    std::vector<uint32_t> PaintedByAnInstance(CompDesc* description) {
        KvComponent* out = nullptr;
        if (cache->CreateInstance(description, &out, nullptr) != 0 || !out) return {};
        auto* instance = static_cast<Instance*>(out);
        Canvas canvas;
        bool painted = instance->Activate(HostViewer, 0) == 0 && instance->Paint(canvas.dc, &bounds) == 0;
        instance->Deactivate();
        instance->Release();
        return painted ? canvas.Pixels() : std::vector<uint32_t>{};
    }
};
}

TEST_F(InstancePictureTest, DescriptionPictureIsTheInstancesOwnPicture) {
    std::vector<uint32_t> expected;
    CompDesc* description = RenderingDescription(&expected);
    ASSERT_FALSE(expected.empty());

    KvObject* object = nullptr;
    ASSERT_EQ(description->GetPicture(&object), 0);
    ASSERT_NE(object, nullptr);
    auto* picture = static_cast<PictureHandle*>(object);
    Canvas canvas;
    ASSERT_EQ(picture->Draw(canvas.dc, &bounds), 0);
    EXPECT_EQ(canvas.Pixels(), expected);
    EXPECT_EQ(canvas.At(5, 3), 0xFF0000u);    // red at the top
    EXPECT_EQ(canvas.At(5, 20), 0x0000FFu);   // blue at the bottom
    EXPECT_EQ(canvas.At(12, 12), 0xFFFFFFu);  // the disc
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFu);    // nothing outside the rectangle
    Canvas again;
    ASSERT_EQ(picture->Draw(again.dc, &bounds), 0);   // the instance stays open between draws
    EXPECT_EQ(again.Pixels(), expected);
    EXPECT_EQ(picture->Draw(nullptr, &bounds), -1);
    EXPECT_EQ(picture->Draw(canvas.dc, nullptr), -1);
    EXPECT_EQ(object->Release(), 0);
}

// A widget that cannot render itself falls back on its description's picture, which is
// again an instance's picture: the draw fails instead of recursing without end.
TEST_F(InstancePictureTest, InstanceThatCannotRenderGivesAFailedDrawNotARecursion) {
    CompDesc* description = EnvironmentPictured("Blank");
    KvObject* object = nullptr;
    ASSERT_EQ(description->GetPicture(&object), 0);
    Canvas canvas;
    EXPECT_EQ(static_cast<PictureHandle*>(object)->Draw(canvas.dc, &bounds), -1);
    EXPECT_EQ(canvas.At(12, 12), 0xFFFFFFu);
    EXPECT_EQ(object->Release(), 0);
}

// The last thing given is what the handle shows: an instance replaces a bitmap.
TEST_F(InstancePictureTest, InstanceGivenAfterABitmapIsWhatIsDrawn) {
    std::vector<uint32_t> expected;
    CompDesc* description = RenderingDescription(&expected);
    ASSERT_FALSE(expected.empty());
    KvObject* object = nullptr;
    ASSERT_EQ(cache->CreateComponent("PictureHandle", &object), 0);
    auto* picture = static_cast<PictureHandle*>(object);
    Canvas black;
    ASSERT_EQ(picture->TakeHandle(reinterpret_cast<intptr_t>(CreateCompatibleBitmap(black.dc, 4, 4))), 0);
    KvComponent* instance = nullptr;
    ASSERT_EQ(cache->CreateInstance(description, &instance, nullptr), 0);
    ASSERT_EQ(picture->ShowInstancePicture(instance), 0);
    instance->Release();
    Canvas canvas;
    ASSERT_EQ(picture->Draw(canvas.dc, &bounds), 0);
    EXPECT_EQ(canvas.Pixels(), expected);
    EXPECT_EQ(object->Release(), 0);
}
