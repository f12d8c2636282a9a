// Object records pasted into forms that already hold objects (control record files), and
// the class-information record of version 0x0102, whose control-module classes carry a
// two-letter prefix that the base classes do not.
#include <objidl.h>
#include "FormFileFixture.h"

namespace {

// An in-memory stream, which the file layer reads and writes like a file.
struct MemoryStream {
    IStream* stream = nullptr;
    MemoryStream() { CreateStreamOnHGlobal(nullptr, TRUE, &stream); }
    explicit MemoryStream(const Bytes& bytes) : MemoryStream() {
        ULONG written = 0;
        stream->Write(bytes.data(), ULONG(bytes.size()), &written);
        Rewind();
    }
    ~MemoryStream() { stream->Release(); }
    void Rewind() {
        LARGE_INTEGER zero = {};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    Bytes All() {
        STATSTG stat = {};
        stream->Stat(&stat, STATFLAG_NONAME);
        Bytes bytes(size_t(stat.cbSize.QuadPart));
        Rewind();
        ULONG read = 0;
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
        return bytes;
    }
};

RECT PlaceOf(HCTL object) {
    RECT r;
    IOBJGetPosition(object, &r);
    return r;
}

}  // namespace

class PasteTest : public FormFileFixture {
protected:
    void SetUp() override {
        FormFileFixture::SetUp();
        LoadControls();
        source = NewForm();
        probe = Add(source, "KVProbe");
        Place(probe, 10, 20, 80, 30);
        IOBJSetText(probe, "pasted caption");
        IOBJSetTag(probe, "pasted tag");
        EXPECT_EQ(IOBJSetScript(probe, "Click", "\r\n  n = 1\r\n", FALSE), 0);
        button = Add(source, "KVTestButton");
        Place(button, 10, 60, 80, 24);
    }

    // The object's control record with the paste offset (dx, dy) in its first two words.
    Bytes ControlRecord(HCTL object, int16_t dx, int16_t dy) {
        MemoryStream file;
        EXPECT_EQ(IDSGNWriteControlToFile(Record(source), object, file.stream), 0);
        Bytes bytes = file.All();
        memcpy(bytes.data(), &dx, 2);
        memcpy(bytes.data() + 2, &dy, 2);
        return bytes;
    }

    HCTL Paste(UINT target, const Bytes& bytes, HCTL container = nullptr) {
        MemoryStream file(bytes);
        return IDSGNReadControlsFromFile(Record(target), container, file.stream);
    }

    UINT source = 0;
    HCTL probe = nullptr, button = nullptr;
};

TEST_F(PasteTest, AControlRecordPastesWithItsValuesAFreeNameAndTheOffset) {
    UINT target = NewForm();
    HCTL frame = Add(target, "KVTestFrame");
    Place(frame, 100, 100, 150, 150);
    int objectsBefore = Record(target)->objectCount;

    HCTL pasted = Paste(target, ControlRecord(probe, 5, -7));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(Record(target)->objectCount, objectsBefore + 1);
    // A free name is taken as stored; values, tag and scripts come along.
    EXPECT_STREQ(IOBJGetName(pasted), IOBJGetName(probe));
    EXPECT_STREQ(IOBJGetText(pasted), "pasted caption");
    EXPECT_STREQ(IOBJGetTag(pasted), "pasted tag");
    const char* script = IOBJGetScript(pasted, "Click");
    EXPECT_NE(strstr(script ? script : "", "n = 1"), nullptr);
    RECT place = PlaceOf(pasted);
    EXPECT_EQ(place.left, 15);
    EXPECT_EQ(place.top, 13);
    EXPECT_EQ(place.right - place.left, 80);
    EXPECT_EQ(place.bottom - place.top, 30);
    // An id of its own in the target form.
    for (int i = 0; i < Record(target)->objectCount; ++i) {
        if (Record(target)->objects[i] != pasted) {
            EXPECT_NE(Record(target)->objects[i]->objectId, pasted->objectId);
        }
    }

    // Into a frame: the container is the frame, and the offset applies there too.
    HCTL inFrame = Paste(target, ControlRecord(probe, 1, 1), frame);
    ASSERT_NE(inFrame, nullptr);
    EXPECT_EQ(inFrame->parent, frame);
    EXPECT_EQ(inFrame->containerId, frame->objectId);
    EXPECT_EQ(PlaceOf(inFrame).left, 11);
}

TEST_F(PasteTest, ATakenNameStaysGeneratedAndTheTabOrderGrows) {
    UINT target = NewForm();
    HCTL own = Add(target, "KVTestButton");
    ASSERT_STREQ(IOBJGetName(own), IOBJGetName(button));
    HCTL pasted = Paste(target, ControlRecord(button, 0, 0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_STRNE(IOBJGetName(pasted), IOBJGetName(button));
    EXPECT_GT(IOBJGetTabIndex(pasted), IOBJGetTabIndex(own));
    // No offset: the rectangle is the stored one.
    EXPECT_EQ(PlaceOf(pasted).left, 10);
    EXPECT_EQ(PlaceOf(pasted).top, 60);
}

TEST_F(PasteTest, ABrokenRecordLeavesNothingBehind) {
    UINT target = NewForm();
    int objectsBefore = Record(target)->objectCount;
    Bytes whole = ControlRecord(probe, 0, 0);
    for (size_t cut : {size_t(2), size_t(10), whole.size() / 2, whole.size() - 3}) {
        Bytes part(whole.begin(), whole.begin() + long(cut));
        EXPECT_EQ(Paste(target, part), nullptr) << cut;
        EXPECT_EQ(Record(target)->objectCount, objectsBefore) << cut;
    }
    // A paste record of a form object is refused: the form has its own.
    TRPasteContext paste = {1, 0, 0, Record(target)->objects[0], nullptr, 0, 0};
    Bytes header;
    PutHeader(header, 0x0100);
    MemoryStream formHeader(header);
    EXPECT_EQ(IDSGNPasteRecord(formHeader.stream, Record(target), &paste), 0);
    Bytes end;
    PutHeader(end, 0x0200);
    MemoryStream endHeader(end);
    EXPECT_EQ(IDSGNPasteRecord(endHeader.stream, Record(target), &paste), 1);
    EXPECT_EQ(paste.count, 0);
}

TEST_F(PasteTest, ClassInformationOfVersion0102DropsTheModulePrefix) {
    std::string path = TempPath("classinfo0102.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(source), path.c_str(), 1), 0);
    Bytes saved = ReadAll(path.c_str());
    // The class-information record follows the 22-byte title string and the 12-byte header.
    const size_t start = 2 + 22 + 12;
    ASSERT_GT(saved.size(), start + 10);
    size_t at = start + 8;
    uint16_t classes = uint16_t(saved[at] | saved[at + 1] << 8);
    at += 2;
    for (int i = 0; i < classes * 2; ++i) at += 2 + size_t(saved[at] | saved[at + 1] << 8);
    Bytes rest(saved.begin() + long(at), saved.end());

    // The same classes as the older writer named them: the base class unchanged, the
    // module's class behind two letters.
    auto withClassInfo = [&](uint16_t version, const char* probeClass) {
        Bytes b(saved.begin(), saved.begin() + long(start));
        Put16(b, 6), Put16(b, 0x0400), Put16(b, version), Put16(b, 0xCCCC);
        Put16(b, 2), PutString(b, "KVForm"), PutString(b, ""), PutString(b, probeClass), PutString(b, "");
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    UINT target = NewForm();
    WriteAll(path, withClassInfo(0x0102, "XXKVProbe"));
    EXPECT_EQ(Load(target, path), 0);
    EXPECT_EQ(Record(target)->objectCount, Record(source)->objectCount);
    // Only version 0x0102 is trimmed: the same name in a current record is unknown.
    WriteAll(path, withClassInfo(0x0103, "XXKVProbe"));
    EXPECT_NE(Load(target, path), 0);
    EXPECT_STREQ(Record(target)->reloadFile, "BADFILE1");
    // In version 0x0102 the base class (KVForm) kept its name, which the successful load
    // above shows; a module class written without the prefix loses two letters of its own.
    WriteAll(path, withClassInfo(0x0102, "KVProbe"));
    EXPECT_NE(Load(target, path), 0);
    DeleteFileA(path.c_str());
}
