// Properties of every data type through the data area and the control messages, the
// standard properties, the value checks and their messages, the string and picture
// handles, and the form class's properties.
#include <algorithm>
#include <cstring>
#include "EngineFixture.h"

namespace {

// Takes over the handle it is given: the text is copied out before the handle is destroyed, so a
// handle read from a property can be passed here just once and must not be used afterwards.
std::string TextOf(LPARAM hsz) {
    std::string text = TRDerefHsz(reinterpret_cast<TRHSZ>(hsz));
    TRDestroyHsz(reinterpret_cast<TRHSZ>(hsz));
    return text;
}

// Records the run-time errors the engine raises into a running form's script.
struct ErrorRecorder {
    // Raise is a plain function with no place for state, so the list is a static that outlives
    // each test. SetUp empties it, or errors of an earlier test would be counted in the next.
    static std::vector<int>& Errors() {
        static std::vector<int> errors;
        return errors;
    }
    static void Raise(TRForm*, int id) { Errors().push_back(id); }
};

// Gives each test a shown design-time form, 320 by 240, with one KVProbe on it, and routes
// run-time errors to ErrorRecorder.
class Properties : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        form = ShownForm(320, 240);
        probe = Add(form, "KVProbe");
        Place(probe, 10, 10, 50, 20);
        ErrorRecorder::Errors().clear();
        TRScriptBridge bridge = {nullptr, &ErrorRecorder::Raise, nullptr};
        TRSetScriptBridge(&bridge);
    }
    // Goes in the reverse order of SetUp: the recorder is unhooked first, so nothing raised while
    // the form is deleted reaches it, and the form goes before the base class takes down the rest.
    void TearDown() override {
        TRSetScriptBridge(nullptr);
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }
    // A failed read fails the test without stopping it, and the caller then gets 0. For a text
    // property the value is a handle the caller must release, as TextOf does.
    LPARAM Get(UINT index) {
        LPARAM value = 0;
        EXPECT_EQ(TRGetControlProperty(probe, index, &value), 0);
        return value;
    }
    UINT form = 0;
    HCTL probe = nullptr;
};

}  // namespace

TEST_F(Properties, EveryDataTypeRoundTripsThroughTheDataArea) {
    EXPECT_EQ(TRSetControlProperty(probe, 1, LPARAM("hello")), 0);
    EXPECT_EQ(TextOf(Get(1)), "hello");
    EXPECT_EQ(TRSetControlProperty(probe, 2, -5), 0);
    EXPECT_EQ(PropertyGetWord(probe, 2), -5);
    EXPECT_EQ(PropertySetLong(probe, 3, 123456789), 0);
    EXPECT_EQ(PropertyGetLong(probe, 3), 123456789);
    EXPECT_EQ(TRSetControlProperty(probe, 4, 1), 0);
    EXPECT_EQ(static_cast<uint8_t*>(TRDerefControl(probe))[16], 15);  // BOOL true is stored as 15
    EXPECT_EQ(Get(4), 1);
    EXPECT_EQ(PropertySetFloat(probe, 6, 2.5f), 0);
    EXPECT_DOUBLE_EQ(PropertyGetFloat(probe, 6), 2.5);

    // The zero byte inside the string shows that the length is counted and not found by a
    // terminator. The test destroys its own handle before reading back, so a property that merely
    // kept that handle would not pass.
    HLSTR bytes = TRCreateHlstr("a\0b", 3);
    EXPECT_EQ(PropertySetHLSTR(probe, 8, bytes), 0);
    TRDestroyHlstr(bytes);
    HLSTR read = PropertyGetHLSTR(probe, 8);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TRGetHlstrLen(read), 3u);
    EXPECT_EQ(memcmp(TRDerefHlstr(read), "a\0b", 3), 0);
    TRDestroyHlstr(read);
    HLSTR fresh = PropertyGetHLSTR(Add(form, "KVProbe"), 8);
    EXPECT_EQ(fresh, nullptr);  // no value yet reads as no string

    // A bit field: info 0x31 is mask 3 at position 1; only bits 1 and 2 change.
    *reinterpret_cast<uint16_t*>(static_cast<char*>(TRDerefControl(probe)) + 40) = 0xFFF9;
    // 0xFFF9 has bits 1 and 2 clear. The value 2 moved up one place is 4, and 0xFFF9 with 4 added
    // is 0xFFFD. Reading reverses it: 0xFFFD moved down one place and masked with 3 is 2 again.
    EXPECT_EQ(TRSetControlProperty(probe, 9, 2), 0);
    EXPECT_EQ(*reinterpret_cast<uint16_t*>(static_cast<char*>(TRDerefControl(probe)) + 40), 0xFFFD);
    EXPECT_EQ(PropertyGetWord(probe, 9), 2);

    // Clean up the text and string the data area owns.
    TRSetControlProperty(probe, 8, 0);
    // The text handle lies at the very start of the data area. It is set to null right after being
    // destroyed, because deleting the control releases the strings it still holds, and TearDown
    // deletes the form.
    TRDestroyHsz(*reinterpret_cast<TRHSZ*>(TRDerefControl(probe)));
    *reinterpret_cast<TRHSZ*>(TRDerefControl(probe)) = nullptr;
}

// The texts and strings a control keeps in its data area go with the control, not only
// with its form: a design session that deletes controls grows nothing.
TEST_F(Properties, DeletingAControlReleasesTheStringsOfItsDataArea) {
    // Taken once the fixture's form and probe exist, so only what the loop creates can change the
    // tally. Both passes compare with this same tally.
    const auto before = LiveTally();
    for (const char* text : {"", "ab"}) {
        SCOPED_TRACE(text);
        HCTL other = Add(form, "KVProbe");
        ASSERT_EQ(TRSetControlProperty(other, 1, LPARAM(text)), 0);
        HLSTR bytes = TRCreateHlstr(text, UINT(strlen(text)));
        ASSERT_EQ(TRSetControlProperty(other, 8, LPARAM(bytes)), 0);
        // The test gives up its own handle, so anything still counted after the control is deleted
        // was held by the control.
        TRDestroyHlstr(bytes);
        IOBJDelete(other);
        EXPECT_EQ(LiveTally(), before);
    }
}

TEST_F(Properties, MessagesCarryBoolsAndChecksAndRefuseWhatTheyMust) {
    EXPECT_EQ(TRSetControlProperty(probe, 10, 1), 0);  // a BOOL reaches the control as -1
    EXPECT_EQ(Get(10), 1);                             // answered 0x12: low four bits nonzero
    // The refused -4 must also leave the stored value alone, so the property still reads 0.
    EXPECT_EQ(TRSetControlProperty(probe, 11, -4), 5113);  // the control's own check
    EXPECT_EQ(PropertyGetLong(probe, 11), 0);
    EXPECT_EQ(TRSetControlProperty(probe, 5, 3), 5112);    // ENUM above its largest value
    EXPECT_EQ(TRSetControlProperty(probe, 5, -1), 5112);   // 65535 is above it too
    EXPECT_EQ(TRSetControlProperty(probe, 12, LPARAM(probe)), 5120);
    EXPECT_TRUE(ErrorRecorder::Errors().empty());  // design time: errors go to the caller only
}

TEST_F(Properties, StandardPropertiesByBit8000AndRunTimeErrors) {
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(12), LPARAM("Caption text")), 0);
    EXPECT_EQ(TextOf(Get(TR_STDPROPERTY(12))), "Caption text");
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(7), 77), 0);  // Width
    RECT r;
    IOBJGetPosition(probe, &r);
    EXPECT_EQ(r.right - r.left, 77);
    // Sizes run from 7 to 72: 6 is the first value below the range and 72 the last one inside it.
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(18), 6), 5117);
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(18), 72), 0);
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(3), 0x80000005), 0);
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(3), 0x80000015), 5114);
    // The refused 0x80000015 has not replaced the colour set just before it.
    EXPECT_EQ(IOBJGetBackColor(probe), 0x80000005u);

    // Puts the form into run time, where errors also go to the script bridge. The last line of the
    // test sets it back to design time.
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(24), 1), 5121);  // TabStop: not listed
    // The 99 shows whether the read writes anything: for a property the class does not list, the
    // call answers 0 and leaves the variable as it was.
    LPARAM value = 99;
    EXPECT_EQ(TRGetControlProperty(probe, TR_STDPROPERTY(24), &value), 0);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(TRSetControlProperty(probe, 5, 9), 5112);
    EXPECT_EQ(TRSetControlProperty(probe, TR_STDPROPERTY(0), LPARAM("Other")), 0);  // no rename at run time
    EXPECT_STREQ(IOBJGetName(probe), "probe1");
    // In order: the write of TabStop, the read of TabStop, which raised an error although it
    // answered 0, and the 9 for property 5. The ignored rename raises nothing.
    EXPECT_EQ(ErrorRecorder::Errors(), (std::vector<int>{5121, 5121, 5112}));
    TRFormAttrSet(instance, form, 3, 2);
}

TEST_F(Properties, TheHostCallbackCanTakeAChange) {
    // Static because the callback is a lambda without captures. It is reset on the next line since
    // a static keeps its count if the test runs again.
    static int calls = 0;
    calls = 0;
    TRSetPropertyCallback(probe->cls, [](HCTL, UINT, WPARAM index, LPARAM) -> LRESULT {
        ++calls;
        // A nonzero answer means the host has dealt with the change: the engine stores nothing,
        // yet the caller still gets 0 for success.
        return index == 3 ? 1 : 0;
    });
    EXPECT_EQ(PropertySetLong(probe, 3, 42), 0);
    EXPECT_EQ(PropertyGetLong(probe, 3), 0);  // the host took it
    EXPECT_EQ(PropertySetLong(probe, 11, 42), 0);
    EXPECT_EQ(PropertyGetLong(probe, 11), 42);
    EXPECT_EQ(TRSetControlPropertyNC(probe, 3, 7), 0);  // no callback on this path
    EXPECT_EQ(PropertyGetLong(probe, 3), 7);
    // One call each for properties 3 and 11; neither the reads nor the NC write went through the
    // callback.
    EXPECT_EQ(calls, 2);
    // The callback belongs to the class, not to this probe, so deleting the probe would not remove
    // it.
    TRSetPropertyCallback(probe->cls, nullptr);
}

TEST_F(Properties, ObjectNamesFollowTheRules) {
    struct Case {
        const char* name;
        int answer;
    } cases[] = {{"Total ", 0}, {"Sub Total", 5107}, {"_x", 5108}, {"Clipboard", 5107}, {"", 5106},
                 {"a-b", 5109}, {"form", 0}, {"probe1", 0}};
    // A trailing space passes but an inner one does not, and the probe may keep its own name,
    // probe1. The same name is a duplicate when checked for another control, as below.
    for (const Case& c : cases) EXPECT_EQ(TRCheckObjectName(probe, c.name), c.answer) << c.name;
    HCTL other = Add(form, "KVProbe");
    EXPECT_EQ(TRCheckObjectName(other, "probe1"), 5105);
    host.answer = [](const HostMessage& m) -> LPARAM {
        // When the host answers message 79 with nonzero, the number it wrote through p3 becomes
        // the result of the check.
        if (m.id != 79) return 0;
        *reinterpret_cast<LPARAM*>(m.p3) = 4242;
        return 1;
    };
    EXPECT_EQ(TRCheckObjectName(other, "Anything"), 4242);
}

TEST_F(Properties, ColourTextAndTabIndexChecks) {
    char text[16];
    IOBJFormatHex(text, 0x8000000F);
    EXPECT_STREQ(text, "&H8000000F&");
    IOBJFormatHex(text, 0xFF);
    EXPECT_STREQ(text, "&H0000FF");
    HCTL push = Add(form, "TRPushButton");
    // Two controls: tab indexes 0 and 1; 2 is refused rather than accepted and ignored.
    EXPECT_EQ(TRSetControlProperty(push, TR_STDPROPERTY(19), 2), 5112);
    EXPECT_EQ(TRSetControlProperty(push, TR_STDPROPERTY(19), -1), 5115);
    // Moving the button to 0 pushes the probe, until now the first, to 1.
    EXPECT_EQ(TRSetControlProperty(push, TR_STDPROPERTY(19), 0), 0);
    EXPECT_EQ(IOBJGetTabIndex(push), 0);
    EXPECT_EQ(IOBJGetTabIndex(probe), 1);
}

TEST(Handles, StringsAndPicturesKeepTheirPromises) {
    EXPECT_STREQ(TRDerefHsz(nullptr), "");
    EXPECT_STREQ(TRDerefHlstr(nullptr), "");
    EXPECT_EQ(TRGetHlstrLen(nullptr), 0u);
    HLSTR five = TRCreateHlstr("abcde", 5);
    char buffer[5];
    // Five bytes hold four characters and the closing zero, so the last letter is cut off.
    EXPECT_EQ(TRGetHlstr(five, buffer, 5), 5u);
    EXPECT_STREQ(buffer, "abcd");
    HLSTR temporary = TRCreateTempHlstr("xy", 2);
    // With the length 0xFFFF the first argument is taken as a string handle, not as text. The
    // temporary string is used up by the call and must not be destroyed here.
    HLSTR copy = TRCreateHlstr(temporary, 0xFFFF);  // copies and consumes the temporary string
    EXPECT_EQ(TRGetHlstrLen(copy), 2u);
    TRDestroyHlstr(copy);
    TRDestroyHlstr(five);

    PIC pic = {};
    pic.type = 1;
    pic.picture.bmp.bitmap = CreateBitmap(4, 3, 1, 1, nullptr);
    HPIC handle = TRAllocPic(&pic);
    ASSERT_NE(handle, 0);
    int width = 0, height = 0;
    TRGetPictureSize(handle, &width, &height);
    // Checks both sizes at once: 4 wide and 3 high give 4 * 10 + 3 = 43.
    EXPECT_EQ(width * 10 + height, 43);
    // Adds a second holder, so the first free leaves the picture alive and the second ends it.
    // Reading the dead handle then also clears the type left in back.
    TRRefPic(handle);
    TRFreePic(handle);
    PIC back = {};
    EXPECT_EQ(TRGetPic(handle, &back), handle);  // still alive after one of two frees
    EXPECT_EQ(back.type, 1);
    TRFreePic(handle);
    EXPECT_EQ(TRGetPic(handle, &back), 0);
    EXPECT_EQ(back.type, 0);

    // Handles are slots 1 to 999 of the one table; when all are taken the answer is 0.
    std::vector<HPIC> taken;
    PIC none = {};
    for (HPIC next = TRAllocPic(&none); next; next = TRAllocPic(&none)) taken.push_back(next);
    ASSERT_FALSE(taken.empty());
    EXPECT_LE(*std::max_element(taken.begin(), taken.end()), 999);
    for (HPIC slot : taken) TRFreePic(slot);
    // With every slot freed again, allocation starts at the same slot as the first time.
    EXPECT_EQ(TRAllocPic(&none), taken.front());
    TRFreePic(taken.front());

    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // Twips per pixel are a whole number, so rounding can lose a pixel on the way back. At 96
    // pixels per inch, 10 pixels are 150 twips and come back as 10; at 100, they are 140 twips and
    // come back as 9.
    EXPECT_EQ(TRXPixelsToTwips(10), (1440 / dpi) * 10);
    EXPECT_EQ(TRXTwipsToPixels(TRXPixelsToTwips(10)), 1440 / dpi * 10 * dpi / 1440);
    char text[64];
    TRSetErrorMessage(5114, "own text");
    // The answer is the length of the text without its closing zero: 8 for the text just set, 34
    // for the built-in one.
    EXPECT_EQ(TRErrorString(5114, text, sizeof text), 8);
    EXPECT_EQ(TRErrorString(5117, text, sizeof text), 34);
    EXPECT_STREQ(text, "Font size must be between 7 and 72");
    TRSetErrorMessage(0, "");
}

TEST_F(Properties, TheFormClassServesItsOwnProperties) {
    HCTL formObject = TRGetFormControl(instance, form);
    static RECT moved;
    host.answer = [](const HostMessage& m) -> LPARAM {
        if (m.id == 4) moved = *reinterpret_cast<const RECT*>(m.p1);
        return 0;
    };
    // The form class numbers its properties its own way: 7 is Left here, though standard property
    // 7 of a control is Width. The form is 320 wide, so a left edge of 10 puts the right edge at
    // 330.
    ASSERT_EQ(TRSetControlProperty(formObject, 7, 10), 0);  // Left keeps the width
    EXPECT_EQ(moved.left, 10);
    EXPECT_EQ(moved.right, 330);
    LPARAM width = 0;
    // A host that answers message 3 supplies the form's rectangle itself, so the width read is its
    // 111 and not the form's 320.
    host.answer = [](const HostMessage& m) -> LPARAM {
        if (m.id != 3) return 0;
        SetRect(reinterpret_cast<RECT*>(m.p1), 0, 0, 111, 50);
        return 1;
    };
    TRGetControlProperty(formObject, 12, &width);
    EXPECT_EQ(width, 111);  // the host's rectangle
    host.answer = nullptr;
    EXPECT_EQ(TRSendControlMsg(formObject, 0x1004, 19, 3), 5114);
    EXPECT_EQ(TRSendControlMsg(formObject, 0x1004, 19, -1), 5115);
    EXPECT_EQ(TRSendControlMsg(formObject, 0x1004, 20, 4), 5114);
    EXPECT_EQ(TRSetControlProperty(formObject, 14, LPARAM("New caption")), 0);
    // One caption change is reported to the host once, and the form's window shows the new text as
    // well.
    EXPECT_EQ(host.Count(5), 1);
    char caption[32];
    GetWindowTextA(Record(form)->surface, caption, sizeof caption);
    EXPECT_STREQ(caption, "New caption");
    std::string longName(200, 'h');
    TRSetControlProperty(formObject, 21, LPARAM(longName.c_str()));
    // A help file name of 200 characters is cut to 131.
    EXPECT_EQ(strlen(Record(form)->helpFile), 131u);
    // A nonzero answer to message 27 forbids the rename. Without a host answer the same call goes
    // through.
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 27 ? 1 : 0; };
    TRSetControlProperty(formObject, 30, LPARAM("Renamed"));
    EXPECT_STRNE(IOBJGetName(formObject), "Renamed");
    host.answer = nullptr;
    TRSetControlProperty(formObject, 30, LPARAM("Renamed"));
    EXPECT_STREQ(IOBJGetName(formObject), "Renamed");
}
