// OLE container controls: made from an OLE data object (the control builds its object
// from the data and the window takes the size the data describes), and the events of the
// OLE control a container holds, as the form's procedures declare them.
#include <cstring>
#include <map>
#include "DataObjectStub.h"
#include "EngineFixture.h"

namespace {

// A data object that describes an object of the given HIMETRIC size, or nothing.
class DescribingData : public DataObjectStub {
public:
    DescribingData(bool describes, SIZEL size) : describes_(describes), size_(size) {}
    // Answers one clipboard format only, and only when describes_ is set. Every other request gets
    // DV_E_FORMATETC, which is how a data object without a size description looks to the caller.
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!describes_ || format->cfFormat != RegisterClipboardFormatA("Object Descriptor")) return DV_E_FORMATETC;
        // Zero-filled so that the descriptor fields not set below read as zero, including the
        // offsets of its optional strings.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OBJECTDESCRIPTOR));
        auto* descriptor = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(block));
        descriptor->cbSize = sizeof(OBJECTDESCRIPTOR);
        descriptor->sizel = size_;
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no releasing object named, the receiver owns the block and frees it through
        // ReleaseStgMedium, so it must not be freed here.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

private:
    bool describes_;
    SIZEL size_;
};

// What the container control saw, and what it answers.
struct Container {
    // The wParam and lParam of the latest 0x1030 message; builds counts how many arrived.
    WPARAM word = 0;
    LPARAM data = 0;
    int builds = 0;
    // Returned from 0x1030. Zero lets the creation go through, while -1 makes it fail.
    LRESULT answer = 0;
    // The OLE control's events: name, id and parameters {name, variant type, type name}.
    struct Parameter {
        const char* name;
        uint32_t vt;
        const char* typeName;
    };
    std::vector<Parameter> parameters;
    // One shared instance, because the window procedure has no other way to reach what a test sets
    // up or checks.
    static Container& Get() {
        static Container container;
        return container;
    }
};

// Copies by memcpy, so the target address needs no particular alignment; the value lands in native
// byte order.
void Put32(uint8_t* at, uint32_t value) { memcpy(at, &value, 4); }

LRESULT CALLBACK ContainerProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Container& c = Container::Get();
    switch (message) {
    // The build request: wParam carries the number given to TRFormAddKVOCX and lParam the data
    // object's address. Nothing is built here, only noted.
    case 0x1030:
        c.word = wParam, c.data = lParam, ++c.builds;
        return c.answer;
    // The type record takes its event count at offset 36; one event is reported, so 0x1225 need
    // not look at which event is asked for.
    case 0x1220:
        Put32(reinterpret_cast<uint8_t*>(lParam) + 36, 1);
        return 1;
    // Event record: name at 4, id at 36, parameter count at 40, then the parameters from 96 on.
    case 0x1225: {
        auto* record = reinterpret_cast<uint8_t*>(lParam);
        strcpy(reinterpret_cast<char*>(record + 4), "Changed");
        Put32(record + 36, 77);
        Put32(record + 40, uint32_t(c.parameters.size()));
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            // Each parameter takes 68 bytes: name at 0, variant type at 32, type name at 36. The
            // third one (i = 2) starts at 96 + 136 = 232, with its type at 264. A name must fit 32
            // bytes with its terminator, or the type overwrites its end.
            uint8_t* parameter = record + 96 + i * 68;
            strcpy(reinterpret_cast<char*>(parameter), c.parameters[i].name);
            Put32(parameter + 32, c.parameters[i].vt);
            strcpy(reinterpret_cast<char*>(parameter + 36), c.parameters[i].typeName);
        }
        return 1;
    }
    default: return TRDefControlProc(object, window, message, wParam, lParam);
    }
}

// Both lists end with a zero entry, so the event list below is empty: the model itself declares no
// events.
const TRLISTENTRY kProperties[] = {TR_STDENTRY(0), TR_STDENTRY(10), 0};
const TRLISTENTRY kEvents[] = {0};
const MODEL kContainerModel = {0x300, MODEL_LOADMSG, ContainerProc, 0, 0, 0, 10, "ole", "KVOleCT", nullptr,
                               kProperties, kEvents, 0, 0, 0, 1};

class OleContainerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The instance outlives each test, so an answer of -1 or a parameter list left by an
        // earlier test would otherwise carry over.
        Container::Get() = Container();
        ASSERT_NE(TRRegisterModel32(instance, &kContainerModel), 0);
        form = NewForm();
    }
    void TearDown() override {
        // The form goes first, while the instance it belongs to is still set up by the base
        // fixture.
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }
    UINT form = 0;
};

}  // namespace

TEST_F(OleContainerTest, AControlMadeFromADataObjectTakesItsDescribedSize) {
    HDC screen = GetDC(nullptr);
    int perInchX = GetDeviceCaps(screen, LOGPIXELSX), perInchY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // HIMETRIC counts 2540 units to the inch, so at 96 dots per inch the window should be 96 by 48
    // pixels.
    DescribingData described(true, SIZEL{2540, 1270});   // one inch by half an inch
    HCTL object = nullptr;
    ASSERT_EQ(TRFormAddKVOCX(instance, form, LPARAM(&described), 1, nullptr, &object), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Container::Get().builds, 1);
    EXPECT_EQ(Container::Get().word, 1u);
    EXPECT_EQ(Container::Get().data, LPARAM(&described));
    RECT r;
    GetWindowRect(object->window, &r);
    EXPECT_EQ(r.right - r.left, perInchX);
    EXPECT_EQ(r.bottom - r.top, perInchY / 2);
    EXPECT_TRUE(GetWindowLongA(object->window, GWL_STYLE) & WS_VISIBLE);   // shown at design time
    // The data object lives on the stack, so a reference kept past the call would point at a dead
    // object.
    EXPECT_EQ(described.references, 1u);   // the engine keeps no reference

    // Without a descriptor there is no size to take, and the control falls back to 50 by 10
    // pixels.
    DescribingData silent(false, SIZEL{});
    HCTL plain = nullptr;
    ASSERT_EQ(TRFormAddKVOCX(instance, form, LPARAM(&silent), 0, nullptr, &plain), 0);
    GetWindowRect(plain->window, &r);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 10);
}

// A control that cannot build its object from the data is taken back.
TEST_F(OleContainerTest, AControlThatCannotBuildItsObjectIsTakenBack) {
    // Must be set before the control is added, since the build message is sent during that call.
    Container::Get().answer = -1;
    DescribingData described(true, SIZEL{2540, 2540});
    int before = Record(form)->objectCount;
    // Starts as a non-null dummy, so the null check below proves that the failing call cleared it.
    HCTL object = reinterpret_cast<HCTL>(1);
    EXPECT_EQ(TRFormAddKVOCX(instance, form, LPARAM(&described), 0, nullptr, &object), 0xFFFF);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Record(form)->objectCount, before);
    // A form number that names no form gets its own error code, distinct from the 0xFFFF of a
    // failed build.
    EXPECT_EQ(TRFormAddKVOCX(instance, form + 30, LPARAM(&described), 0, nullptr, &object), TRE_BADFORM);
}

// Each OLE type becomes the argument type the script bridge passes and the Basic type the
// event procedure declares; the block size adds the parameters' bytes.
TEST_F(OleContainerTest, OleEventParametersBecomeBasicParameters) {
    // One OLE type and what it should turn into: code is the argument type, bytes its share of the
    // block size. Boolean and Date both come out as a two-byte Integer, and a user-defined type as
    // Long. An array keeps its element's code with 0x2000 added, so a Variant array is 0x2008, and
    // it is declared with parentheses.
    struct Row {
        uint32_t vt;
        const char* typeName;
        uint16_t code;
        uint16_t bytes;
        const char* declared;
    } rows[] = {
        {VT_I2, "Integer", 1, 2, "p As Integer"},      {VT_I4, "Long", 2, 4, "p As Long"},
        {VT_R4, "Single", 3, 4, "p As Single"},        {VT_R8, "Double", 4, 8, "p As Double"},
        {VT_BSTR, "String", 6, 4, "p As String"},      {VT_DISPATCH, "Object", 21, 4, "p As Object"},
        {VT_VARIANT, "Variant", 8, 4, "p As Variant"}, {VT_CY, "Currency", 5, 8, "p As Currency"},
        {VT_USERDEFINED, "USERDEFINED", 2, 4, "p As Long"},
        {VT_BOOL, "Boolean", 1, 2, "p As Integer"},    {VT_DATE, "Date", 1, 2, "p As Integer"},
        {VT_ARRAY | VT_VARIANT, "Variant", 0x2008, 4, "p() As Variant"},
    };
    for (const Row& row : rows) {
        // Set before the events are loaded, because ContainerProc fills the event record from this
        // list.
        Container::Get().parameters = {{"p", row.vt, row.typeName}};
        HCTL object = nullptr;
        DescribingData data(false, SIZEL{});
        ASSERT_EQ(TRFormAddKVOCX(instance, form, LPARAM(&data), 0, nullptr, &object), 0);
        // Asks the control for its type and event records; the event count and profile checked
        // below come from those answers.
        ASSERT_EQ(IOBJLoadOleEvents(object), 0);
        ASSERT_EQ(IOBJGetEventCount(object), 1u) << row.typeName;
        const EVENTINFO* event = IOBJGetEvent(object, 0);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->parameterTypes[0], row.code) << row.typeName;
        EXPECT_EQ(event->blockSize, row.bytes) << row.typeName;
        EXPECT_STREQ(event->profile, row.declared);
        // Each row gets a fresh control, so no events loaded for one type are left for the next.
        TRFormDeleteControl(object);
    }
    // Several parameters are joined by commas in order, and one without a name is declared as Arg.
    Container::Get().parameters = {{"Amount", VT_R8, "Double"}, {"Name", VT_BSTR, "String"}, {"", VT_I2, "Integer"}};
    HCTL object = nullptr;
    DescribingData data(false, SIZEL{});
    ASSERT_EQ(TRFormAddKVOCX(instance, form, LPARAM(&data), 0, nullptr, &object), 0);
    ASSERT_EQ(IOBJLoadOleEvents(object), 0);
    const EVENTINFO* event = IOBJGetEvent(object, 0);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->profile, "Amount As Double, Name As String, Arg As Integer");
    // Double 8, String 4 and Integer 2 bytes add up to 14.
    EXPECT_EQ(event->blockSize, 14);
}
