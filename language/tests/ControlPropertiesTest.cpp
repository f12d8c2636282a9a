// The accessors of forms-engine control properties by data type, called as the Basic
// engine calls a declared property: with the control and the property index, a set with
// the value. A probe control of the test module has one property of each type.
#include <cstring>
#include "ControlProperties.h"
#include "ScriptTestSupport.h"
#include "kv.h"

namespace {

struct ControlProperties : LanguageFixture {
    ControlProperties() : LanguageFixture("", HostViewer) {}
    UINT engine = 0, form = 0;
    HCTL probe = nullptr;

    void SetUp() override {
        LanguageFixture::SetUp();
        ASSERT_TRUE(MakeProbe());
    }
    // An engine instance with a form holding the probe control.
    bool MakeProbe() {
        EXPECT_EQ(TRCreate(&engine, nullptr, GetModuleHandleA("KV.dll"), TRF_EVENTS | TRF_DESIGN | TRF_RUN), 0);
        EXPECT_EQ(TRRegisterModelFile(engine, "TESTCTL.KVX"), 0);
        EXPECT_EQ(TRCreateForm(engine, &form, "Form", WS_OVERLAPPEDWINDOW, nullptr, 0), 0);
        EXPECT_EQ(TRFormAddControl(engine, form, "KVProbe", nullptr, &probe), 0);
        return probe != nullptr;
    }

    void TearDown() override {
        if (engine) TRDestroy(engine);
        LanguageFixture::TearDown();
    }
    UINT Index(const char* name) {
        int index = -1;
        EXPECT_NE(IOBJFindPropertyByName(probe, name, &index), nullptr) << name;
        return UINT(index);
    }
    LPARAM Stored(const char* name) {
        LPARAM value = 0;
        EXPECT_EQ(TRGetControlProperty(probe, Index(name), &value), 0) << name;
        return value;
    }
    template <class F> static F Accessor(uint32_t type, int set) {
        return reinterpret_cast<F>(kvlang::SelectPropertyAccessors(type, 0, set));
    }
};



}  // namespace

// Numbers: each data type's get and set agree with what the engine stores, 16-bit values
// sign-extended, reals as the float's bits.
TEST_F(ControlProperties, NumbersTravelInTheirDataTypesWidth) {
    using GetShort = int16_t (*)(HCTL, uint32_t);
    using SetShort = void (*)(HCTL, uint32_t, int16_t);
    for (auto [name, type] : {std::pair{"Count", TRDATA_SHORT}, {"Mode", TRDATA_ENUM}, {"On", TRDATA_BOOL}}) {
        int16_t value = type == TRDATA_SHORT ? -2 : 1;
        Accessor<SetShort>(type, 1)(probe, Index(name), value);
        EXPECT_EQ(int32_t(Stored(name)), value) << name;
        EXPECT_EQ(Accessor<GetShort>(type, 0)(probe, Index(name)), value) << name;
    }
    Accessor<void (*)(HCTL, uint32_t, int32_t)>(TRDATA_LONG, 1)(probe, Index("Total"), 70000);
    EXPECT_EQ(int32_t(Stored("Total")), 70000);
    EXPECT_EQ(Accessor<int32_t (*)(HCTL, uint32_t)>(TRDATA_LONG, 0)(probe, Index("Total")), 70000);
    Accessor<void (*)(HCTL, uint32_t, float)>(TRDATA_REAL, 1)(probe, Index("Ratio"), 2.5f);
    EXPECT_EQ(Accessor<float (*)(HCTL, uint32_t)>(TRDATA_REAL, 0)(probe, Index("Ratio")), 2.5f);
}

// Texts: a plain text and a counted one (which may hold a NUL) are set from a Basic
// string; the control holds the whole text, and the script's string stays its own.
TEST_F(ControlProperties, TextsAreSetFromBasicStrings) {
    using SetText = void (*)(HCTL, uint32_t, const ZEL_STRING_DESCR*);
    const struct {
        const char* name;
        uint32_t type;
        std::string text;
    } cases[] = {
        {"Text1", TRDATA_HSZ, "hello"},
        {"Bytes", TRDATA_HLSTR, std::string("a\0b", 3)},
        {"Bytes", TRDATA_HLSTR, ""},
    };
    for (const auto& c : cases) {
        ZEL_STRING_DESCR given{};
        if (!c.text.empty()) {
            given.length = uint16_t(c.text.size());
            given.text = ZelPointerToEngineAddress(ZelAllocStringLen(c.text.data(), given.length));
        }
        Accessor<SetText>(c.type, 1)(probe, Index(c.name), &given);
        LPARAM held = Stored(c.name);
        std::string stored;
        if (c.type == TRDATA_HSZ) {
            stored = held ? TRDerefHsz(TRHSZ(held)) : "";
            if (held) TRDestroyHsz(TRHSZ(held));
        } else {
            UINT length = 0;
            const char* bytes = held ? TRDerefHlstrLen(HLSTR(held), &length) : nullptr;
            stored = bytes ? std::string(bytes, length) : "";
            if (held) TRDestroyHlstr(HLSTR(held));
        }
        EXPECT_EQ(stored, c.text) << c.name;
        if (given.text) {
            EXPECT_EQ(std::string(ZelDescrText(given), given.length), c.text);
            ZelFreeString(static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(given.text)));
        }
    }
}

// A picture set through the accessor is the control's own copy: the script's picture stays
// valid when the control lets go of its copy.
TEST_F(ControlProperties, APictureIsSetAsACopy) {
    PIC pic{};
    pic.type = 1;
    pic.picture.bmp.bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HPIC mine = TRAllocPic(&pic);
    ASSERT_NE(mine, 0);
    Accessor<void (*)(HCTL, uint32_t, uint16_t)>(TRDATA_PICTURE, 1)(probe, Index("Pic"), mine);
    HPIC held = Accessor<uint16_t (*)(HCTL, uint32_t)>(TRDATA_PICTURE, 0)(probe, Index("Pic"));
    EXPECT_NE(held, 0);
    EXPECT_NE(held, mine);
    Accessor<void (*)(HCTL, uint32_t, uint16_t)>(TRDATA_PICTURE, 1)(probe, Index("Pic"), 0);
    PIC still{};
    EXPECT_EQ(TRGetPic(mine, &still), mine);
    EXPECT_EQ(still.picture.bmp.bitmap, pic.picture.bmp.bitmap);
    TRFreePic(mine);
}

// Data types without a Basic counterpart have no accessor.
TEST_F(ControlProperties, TypesWithoutACounterpartHaveNoAccessor) {
    for (uint32_t type : {0u, 14u, 0x40u, 0x81u})
        for (int indexed : {0, 1})
            for (int set : {0, 1}) EXPECT_EQ(kvlang::SelectPropertyAccessors(type, indexed, set), nullptr) << type;
    for (uint32_t type : {TRDATA_HSZ, TRDATA_COLOR, TRDATA_YSIZE, TRDATA_OBJECT, TRDATA_CURSOR, TRDATA_HLSTR})
        for (int indexed : {0, 1})
            for (int set : {0, 1}) EXPECT_NE(kvlang::SelectPropertyAccessors(type, indexed, set), nullptr) << type;
}
