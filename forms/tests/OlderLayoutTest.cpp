// Form files written in the older object-record layouts: records 33 to 40 with one
// combined base block, records up to 32 without base blocks, records before 21 without
// real values and before 6 without script line ranges. The files are built here byte by
// byte, as the older writers laid them out, and must load, force a recompile, and be
// refused cleanly when damaged.
#include <algorithm>
#include <cstring>
#include <random>
#include "EngineFixture.h"
#include "PictureFixtures.h"

extern "C" __declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);

namespace {


void PutFloat(Bytes& b, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    Put32(b, bits);
}

void PutRect(Bytes& b, int left, int top, int right, int bottom) {
    for (int v : {left, top, right, bottom}) Put32(b, uint32_t(v));
}

// 'dgi': size, z position, object id, container id, child count, reserved, event count, 2 bytes.
void PutDgi(Bytes& b, uint16_t z, uint32_t id, uint32_t container, uint16_t children) {
    Put16(b, 20), Put16(b, z), Put32(b, id), Put32(b, container), Put16(b, children), Put16(b, 0), Put16(b, 0), Put16(b, 0);
}

// The combined base block of records 33 to 40 and the strings and cursors behind it.
void PutCombinedBlock(Bytes& b, const RECT& r, const std::string& name, const std::string& text, const std::string& tag) {
    Put16(b, 50), Put32(b, 10), Put16(b, 0x02), b.push_back(1), b.push_back(0), b.push_back(1), b.push_back(0);
    Put16(b, 3), Put32(b, 0x00C0FFEE), Put32(b, 0x00112233), Put32(b, 4711), Put32(b, 0);
    PutRect(b, r.left, r.top, r.right, r.bottom), Put32(b, 0);
    PutString(b, tag), PutString(b, name), PutString(b, ""), PutString(b, text), PutString(b, "Arial");
    for (int cursor = 0; cursor < 3; ++cursor) Put16(b, 0);
}

// The form block, help file and two empty pictures of a form object.
void PutFormBlock(Bytes& b) {
    Put16(b, 14), Put16(b, 0), b.insert(b.end(), {1, 1, 1, 1, 0, 1}), Put16(b, 999), Put16(b, 999);
    PutString(b, "old.hlp"), Put16(b, 0), Put16(b, 0);
}

// A form in older layouts: the form object and a probe control in record version
// `formVersion` (33 to 40, combined blocks), a second probe in `plainVersion` (up to
// 32, no base blocks). Each probe sets Count (index 2) and Ratio (index 6) and has a Click script.
Bytes OlderForm(uint16_t formVersion, uint16_t plainVersion) {
    Bytes b;
    PutString(b, "Trellimore Data File\x1A");
    b.insert(b.end(), {12, 'Q', 'K', 1, 2, 2, 0, 1, 0, 0, 0, 0});
    PutHeader(b, 0x0400), Put16(b, 2), PutString(b, "TRForm"), PutString(b, ""), PutString(b, "KVProbe"), PutString(b, "");
    PutHeader(b, 0x0100);

    PutHeader(b, 0x0301), Put16(b, formVersion), PutString(b, "TRForm"), PutDgi(b, 0, 1, 0, 2);
    Put16(b, 32), Put32(b, 8), Put32(b, 8), b.push_back(1), b.push_back(0), PutRect(b, 0, 0, 300, 200), Put32(b, 0);
    b.push_back(0);  // no menu
    Put16(b, 0);     // menu object's scripts
    Put16(b, 0x2424), PutString(b, "declare"), PutString(b, "Dim n As Integer"), Put16(b, 1), Put16(b, 1), Put16(b, 0);
    PutCombinedBlock(b, {0, 0, 300, 200}, "OldForm", "Old caption", "");
    PutFormBlock(b);
    Put16(b, 0xFFFF), Put16(b, 0xFFFF);

    PutHeader(b, 0x0309), Put16(b, formVersion), PutString(b, "KVProbe"), PutDgi(b, 1, 2, 1, 0);
    Put16(b, 0x2424), PutString(b, "Click"), PutString(b, "n = 1"), Put16(b, 3), Put16(b, 5), Put16(b, 0);
    PutCombinedBlock(b, {10, 20, 110, 60}, "Probe7", "Caption", "old tag");
    Put16(b, 0xFFFF);
    Put16(b, 2), Put16(b, 42), Put16(b, 6), PutFloat(b, 1.5f), Put16(b, 0xFFFF);

    PutHeader(b, 0x0309), Put16(b, plainVersion), PutString(b, "KVProbe"), PutDgi(b, 2, 3, 1, 0);
    Put16(b, 0x2424), PutString(b, "Click"), PutString(b, "n = 2");
    if (plainVersion >= 6) Put16(b, 7), Put16(b, 9);
    Put16(b, 0);
    Put16(b, 0xFFFF);
    Put16(b, 6);
    if (plainVersion >= 21) PutFloat(b, 2.5f);
    Put16(b, 2), Put16(b, 7), Put16(b, 0xFFFF);

    PutHeader(b, 0x0200);
    Put16(b, 1);
    for (int i = 0; i < 5; ++i) Put16(b, 0);
    PutHeader(b, 0x0200);
    return b;
}

class OlderLayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        form = NewForm();
        path = TempPath("kv_older_layout.frm");
    }
    void TearDown() override {
        DeleteFileA(path.c_str());
        EngineTest::TearDown();
    }
    int Load(const Bytes& bytes) {
        WriteAll(path, bytes);
        return TRFormLoadFile(instance, form, path.c_str());
    }
    static int16_t Count(HCTL probe) { return *reinterpret_cast<int16_t*>(static_cast<uint8_t*>(TRDerefControl(probe)) + 8); }
    static float Ratio(HCTL probe) {
        float value;
        memcpy(&value, static_cast<uint8_t*>(TRDerefControl(probe)) + 20, 4);
        return value;
    }
    UINT form = 0;
    std::string path;
};

TEST_F(OlderLayoutTest, CombinedBlocksAndBareRecordsLoadAndForceARecompile) {
    const struct {
        uint16_t formVersion, plainVersion;
        float plainRatio;       // records before 21 store no real values: 0 is set
        uint16_t first, last;   // records before 6 store no script line ranges
    } cases[] = {{40, 32, 2.5f, 7, 9}, {33, 20, 0.0f, 7, 9}, {36, 5, 0.0f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formVersion * 100 + c.plainVersion);
        ASSERT_EQ(Load(OlderForm(c.formVersion, c.plainVersion)), TRE_OK) << Record(form)->reloadFile;
        TRForm* record = Record(form);
        ASSERT_EQ(record->objectCount, 3);  // the form object and two probes
        IObject* formObject = record->objects[0];
        EXPECT_STREQ(IOBJGetName(formObject), "OldForm");
        EXPECT_STREQ(record->helpFile, "old.hlp");
        EXPECT_EQ(record->gridWidth, 8);
        // The script-state word said nothing about old records: they are always compiled again.
        EXPECT_EQ(record->compileNeeded, 1u);
        EXPECT_STREQ(IOBJGetScript(formObject, "Common"), "Dim n As Integer");

        HCTL combined = IDSGNFindObjectByName(record, "Probe7");
        ASSERT_TRUE(combined);
        EXPECT_STREQ(IOBJGetTag(combined), "old tag");
        EXPECT_STREQ(IOBJGetFontName(combined), "Arial");
        EXPECT_EQ(combined->backColor, 0x00C0FFEEu);
        EXPECT_EQ(combined->helpContext, 4711u);
        EXPECT_EQ(combined->tabIndex, 3);
        RECT r;
        IOBJGetPosition(combined, &r);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.right, 110);
        EXPECT_EQ(r.bottom, 60);
        EXPECT_EQ(Count(combined), 42);
        EXPECT_EQ(Ratio(combined), 1.5f);
        int click = IOBJGetEventNumber(combined, "Click");
        ASSERT_GE(click, 0);
        EXPECT_STREQ(combined->scripts[click].text, "n = 1");
        EXPECT_EQ(combined->scripts[click].firstLine, 3);
        EXPECT_EQ(combined->scripts[click].lastLine, 5);

        // The bare record keeps its generated name and place; only its lists set values.
        HCTL plain = record->objects[2] == combined ? record->objects[1] : record->objects[2];
        EXPECT_STRNE(IOBJGetName(plain), "Probe7");
        EXPECT_EQ(Count(plain), 7);
        EXPECT_EQ(Ratio(plain), c.plainRatio);
        EXPECT_STREQ(plain->scripts[click].text, "n = 2");
        EXPECT_EQ(plain->scripts[click].firstLine, c.first);
        EXPECT_EQ(plain->scripts[click].lastLine, c.last);
    }
}

TEST_F(OlderLayoutTest, DamagedOlderFilesAreRefusedWithoutOverreading) {
    Bytes good = OlderForm(40, 20);
    ASSERT_EQ(Load(good), TRE_OK);
    // Every truncation is refused; once the objects were being read the form is left with
    // one empty form object, never with part of the file.
    const uint8_t formRecord[] = {6, 0, 0x00, 0x01, 0x03, 0x01, 0xCC, 0xCC};
    size_t objectsStart =
        size_t(std::search(good.begin(), good.end(), std::begin(formRecord), std::end(formRecord)) - good.begin()) + 8;
    ASSERT_LT(objectsStart, good.size());
    for (size_t length = 0; length < good.size(); ++length) {
        ASSERT_EQ(Load(good), TRE_OK);
        ASSERT_EQ(Load(Bytes(good.begin(), good.begin() + long(length))), TRE_LOADFAILED) << length;
        int count = Record(form)->objectCount;
        ASSERT_EQ(count, length < objectsStart ? 3 : 1) << length;
    }
    // A combined block of the wrong size and a version newer than the engine's are refused.
    Bytes wrongSize = good;
    const uint8_t marker[] = {50, 0, 10, 0, 0, 0};
    auto at = std::search(wrongSize.begin(), wrongSize.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(at, wrongSize.end());
    *at = 49;
    EXPECT_EQ(Load(wrongSize), TRE_LOADFAILED);
    EXPECT_EQ(Load(OlderForm(49, 20)), TRE_LOADFAILED);
    // Mutated files load or are refused; the engine stays whole.
    std::mt19937 random(1214);
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes mutant = good;
        for (int c = 1 + int(random() % 3); c > 0; --c) mutant[random() % mutant.size()] = uint8_t(random());
        int result = Load(mutant);
        ASSERT_TRUE(result == TRE_OK || result == TRE_LOADFAILED) << round;
        refused += result == TRE_LOADFAILED;
        ASSERT_GE(Record(form)->objectCount, 1);
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
