// Reads and verifies a compiled module image. Nothing in the file is trusted: every
// offset, count and length is checked against the block it must lie in before it is
// used, and the first inconsistency ends the read with one error for the whole file.
// Pieces are found by their offsets alone, so their order, the padding between them,
// words the format leaves unused and bytes behind the last block do not matter.
#include "ImageBytes.h"
#include "ModuleImage.h"

namespace image {
namespace {

// Longest accepted prototype name in characters; ReadPrototypes turns a longer one into a format
// error.
constexpr size_t kMaxPrototypeName = 43;

// One parser serves one image. Parse checks the header and sets loadEnd_, then runs the section
// readers in turn. They report through status_, which keeps the first error, and the later
// sections are skipped once it is set.
class ImageParser {
public:
    ImageParser(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int16_t Parse(ModuleImage* m);

private:
    // Little-endian and without a bounds check: the bytes 13 04 give 0x0413. Callers must already
    // have proved that the position lies in the data, through the header size test in Parse, a
    // table's Has check or Block.
    uint16_t WordAt(size_t at) const { return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8); }
    uint32_t LongAt(size_t at) const { return WordAt(at) | static_cast<uint32_t>(WordAt(at + 2)) << 16; }
    // A reader over [offset, offset + length) of the load part; fails for offset 0.
    ByteReader LoadPart(uint16_t offset) const {
        // The lower bound keeps a piece from overlapping the header. The reader ends at loadEnd_,
        // so a piece that starts inside the load part cannot run out of it.
        bool inside = offset >= kHeaderSize && offset < loadEnd_;
        return inside ? ByteReader(data_, offset, loadEnd_) : Broken();
    }
    // A reader that has already failed. Passing it to Check is how the section readers report a
    // count or offset that is out of range.
    ByteReader Broken() const { ByteReader r(data_, 0, 0); r.failed = true; return r; }
    // A file block; a block running past the end of the file is a short read.
    bool Block(uint32_t offset, uint32_t length, int16_t* status) const {
        // Comparing with what is left avoids an overflowing sum, and the first test keeps the
        // subtraction from wrapping. With 100 bytes, offset 90 and length 20, only 10 are left and
        // the read fails.
        if (offset <= size_ && length <= size_ - offset) return true;
        *status = kErrIoError;
        return false;
    }
    // Only the first error is recorded, so a later failure cannot replace it. The result tells
    // about this reader alone, not about status_.
    bool Check(const ByteReader& r) { if (r.failed && status_ == 0) status_ = kErrBadFormat; return !r.failed; }

    bool ReadNameList(ByteReader& r, NameList* out);
    bool ReadVariableTable(ByteReader& r, std::vector<Variable>* out);
    void ReadHeaderFields(ModuleImage* m);
    void ReadProcedures(ModuleImage* m);
    void ReadOptionalNames(uint16_t offset, NameList* out);
    void ReadExternalProcedures(ModuleImage* m);
    void ReadReferences(ModuleImage* m);
    void ReadDllProcedures(ModuleImage* m);
    void ReadLoadData(ModuleImage* m);
    void ReadCode(ModuleImage* m);
    void ReadSharedData(ModuleImage* m);
    void ReadTypeRecords(ByteReader& r, size_t base, size_t end, ModuleImage* m);
    void ReadSignatures(ByteReader& r, size_t base, size_t end, ModuleImage* m);
    void ReadDebugData(ModuleImage* m);
    void ReadClassUse(ModuleImage* m);
    void ReadPrototypes(ModuleImage* m);

    const uint8_t* data_;
    size_t size_;
    size_t loadEnd_ = 0;
    int16_t status_ = 0;
};

// An empty name ends the list, so a list cannot hold one. A list cut off by the end of its block
// leaves the reader failed and is reported by Check.
bool ImageParser::ReadNameList(ByteReader& r, NameList* out) {
    out->clear();
    std::string name;
    while (r.Text(&name) && !name.empty()) out->push_back(name);
    return Check(r);
}

bool ImageParser::ReadVariableTable(ByteReader& r, std::vector<Variable>* out) {
    uint16_t count = r.U16();
    r.U16();   // OR of the flags, made again when written
    // An entry takes 4 + 2 + 2 = 8 bytes. Both the limit and the room are tested before resizing,
    // so a false count cannot cause a large allocation.
    if (count > kMaxVariables || !r.Has(8u * count)) return Check(Broken());
    out->resize(count);
    for (auto& v : *out) { v.type = r.U32(); v.offset = r.U16(); v.flags = r.U16(); }
    return Check(r);
}

void ImageParser::ReadHeaderFields(ModuleImage* m) {
    m->moduleStorageSize = WordAt(34);
    m->descriptorSlots = WordAt(36);
    m->classIndex = WordAt(64);
    // The shift picks out the header's second byte; its other option bits are ignored.
    m->textCompare = (WordAt(0) >> 8) & kOptionTextCompare;
    uint16_t constantAt = WordAt(30), constantSize = WordAt(32);
    // Without constant data the offset is not looked at, whatever it holds.
    if (constantSize == 0) return;
    if (constantSize > kMaxConstantData) { Check(Broken()); return; }
    ByteReader r = LoadPart(constantAt);
    r.Copy(m->constantData, constantSize);
    Check(r);
}

// The table, then for each procedure with locals its table and local names, each
// name list padded to a multiple of 4.
void ImageParser::ReadProcedures(ModuleImage* m) {
    uint16_t at = WordAt(38);
    if (at == 0) return;
    ByteReader r = LoadPart(at);
    uint16_t count = r.U16();
    r.U16();
    // An entry is four longs and six words, 28 bytes. ReadCode later goes back to this table by
    // position and relies on this check having passed.
    if (count > kMaxProcedures || !r.Has(28u * count)) { Check(Broken()); return; }
    m->procedures.resize(count);
    for (auto& p : m->procedures) {
        r.U32();   // code offset, read with the code
        p.prototypeCrc = r.U32();
        // The long only tells whether there are locals. Their tables are not found through it but
        // read one after another behind the procedure table, in procedure order.
        p.hasLocals = r.U32() != 0;
        r.U32();
        p.compilerWord = r.U16(); p.firstLine = r.U16(); p.lineWord = r.U16();
        r.U16();   // code size, read with the code
        p.kind = r.U16();
        r.U16();
    }
    for (auto& p : m->procedures) {
        if (!p.hasLocals) continue;
        if (!ReadVariableTable(r, &p.locals) || !ReadNameList(r, &p.localNames)) return;
        // Moves on to the next multiple of 4: from position 10 it skips 2 bytes, from 12 none.
        // Without it the next procedure's variable table would be read from the padding.
        r.Skip((4 - (r.Position() % 4)) % 4);
        if (!Check(r)) return;
    }
}

// A zero offset is a list that was left out, not an error; the names stay empty. For procedure
// names Parse then compares the count with the procedures.
void ImageParser::ReadOptionalNames(uint16_t offset, NameList* out) {
    if (offset == 0) return;
    ByteReader r = LoadPart(offset);
    ReadNameList(r, out);
}

void ImageParser::ReadExternalProcedures(ModuleImage* m) {
    uint16_t at = WordAt(42);
    if (at == 0) return;
    ByteReader r = LoadPart(at);
    uint16_t count = r.U16();
    r.U16();
    // Each entry is 8 bytes: the long, the module index and a word that is read over.
    if (count > kMaxExternalProcedures || !r.Has(8u * count)) { Check(Broken()); return; }
    m->externalProcedures.resize(count);
    for (auto& e : m->externalProcedures) { e.prototypeCrc = r.U32(); e.moduleIndex = r.U16(); r.U16(); }
    Check(r);
}

void ImageParser::ReadReferences(ModuleImage* m) {
    uint16_t at = WordAt(48);
    if (at == 0) return;
    ByteReader r = LoadPart(at);
    uint16_t count = r.U16();
    r.U16();
    // Each reference is 24 bytes: five longs and two words.
    if (count > kMaxReferences || !r.Has(24u * count)) { Check(Broken()); return; }
    m->references.resize(count);
    for (auto& e : m->references) {
        e.entryWord = r.U32(); e.resultType = r.U16(); e.locator = r.U16();
        e.word8 = r.U32(); e.word12 = r.U32(); e.flags = r.U32(); e.word20 = r.U32();
    }
    Check(r);
}

void ImageParser::ReadDllProcedures(ModuleImage* m) {
    uint16_t at = WordAt(50);
    if (at == 0) return;
    ByteReader r = LoadPart(at);
    uint16_t count = r.U16();
    r.U16();
    if (count > kMaxDllProcedures || !r.Has(8u * count)) { Check(Broken()); return; }
    m->dllProcedures.resize(count);
    for (auto& d : m->dllProcedures) {
        d.library = r.U16(); r.U16();
        // Only the lowest bit decides between ordinal and name; the byte after it is read over to
        // reach the word.
        d.byOrdinal = (r.U8() & 1) != 0; r.U8();
        d.ordinalOrName = r.U16();
    }
    Check(r);
}

// The load directory's offsets are relative to itself; its pieces lie in the load part.
void ImageParser::ReadLoadData(ModuleImage* m) {
    uint16_t at = WordAt(54);
    // Unlike the optional tables this directory must exist, so an offset of 0 fails here as well.
    // The sum is made in 32 bits and cannot wrap at 65535.
    if (at < kHeaderSize || at + 8u > loadEnd_) { Check(Broken()); return; }
    ByteReader dir(data_, at, at + 8u);
    // The values in a braced list are evaluated from left to right, so the words land in file
    // order.
    uint16_t offsets[4] = {dir.U16(), dir.U16(), dir.U16(), dir.U16()};
    // An offset under 8 would point back into the directory itself.
    auto piece = [&](uint16_t o) { return o >= 8 && at + o < loadEnd_ ? ByteReader(data_, at + o, loadEnd_) : Broken(); };
    if (offsets[0]) { ByteReader r = piece(offsets[0]); ReadNameList(r, &m->dllLibraries); }
    if (offsets[1]) { ByteReader r = piece(offsets[1]); ReadNameList(r, &m->dllEntryNames); }
    if (offsets[2]) {
        ByteReader r = piece(offsets[2]);
        uint16_t count = r.U16();
        r.U16();
        // A global takes 16 bytes: type, offset, flags, CRC, size and one word that is read over.
        if (count > kMaxVariables || !r.Has(16u * count)) { Check(Broken()); return; }
        m->globals.resize(count);
        for (auto& g : m->globals) {
            g.type = r.U32(); g.offset = r.U16(); g.flags = r.U16(); g.typeCrc = r.U32(); g.size = r.U16(); r.U16();
        }
        Check(r);
    }
    if (offsets[3]) { ByteReader r = piece(offsets[3]); ReadNameList(r, &m->globalNames); }
}

// Each procedure's code block must lie inside the file.
void ImageParser::ReadCode(ModuleImage* m) {
    uint16_t at = WordAt(38);
    for (size_t i = 0; i < m->procedures.size() && status_ == 0; ++i) {
        // The 4 bytes are the table's count and the word behind it. With the table at 100,
        // procedure 2 starts at 100 + 4 + 56 = 160 and its code size lies at 182.
        size_t entry = at + 4 + 28 * i;
        uint32_t offset = LongAt(entry);
        uint16_t length = WordAt(entry + 22);
        if (length == 0) continue;
        // Code offsets count from the start of the file, not from the load part. Code that runs
        // past the end is therefore a short read, not a format error.
        if (!Block(offset, length, &status_)) return;
        m->procedures[i].code.assign(data_ + offset, data_ + offset + length);
    }
}

// Type records: a counted index of offsets relative to the shared data; each record's
// own size word must cover its fixed part and lie inside the block.
void ImageParser::ReadTypeRecords(ByteReader& r, size_t base, size_t end, ModuleImage* m) {
    uint16_t count = r.U16();
    r.U16();
    if (count > kMaxTypeRecords || !r.Has(4u * count)) { Check(Broken()); return; }
    for (uint16_t i = 0; i < count && status_ == 0; ++i) {
        uint32_t offset = r.U32();
        // Offsets under 12 would fall into the six-word directory of the shared data.
        ByteReader rec = offset >= 12 && offset < end - base ? ByteReader(data_, base + offset, end) : Broken();
        uint8_t kind = rec.U8();
        rec.U8();
        uint16_t size = rec.U16();
        // The kind decides how long the fixed part is and where in it the item count lies. Kinds
        // other than 0 and 2 share the 12-byte form.
        size_t fixed = kind == 0 ? 20 : kind == 2 ? 28 : 12;
        size_t itemsAt = kind == 0 ? 14 : kind == 2 ? 24 : 8;
        ByteReader whole(data_, base + offset, end);
        std::vector<uint8_t> bytes;
        // rec has already consumed the start of the record, so whole begins again at its first
        // byte. The order of the tests matters: whole is only read once rec has shown that the
        // offset is inside the block.
        if (!Check(rec) || size < fixed || !whole.Copy(bytes, size)) { Check(Broken()); return; }
        // For kind 1 the count is a single byte; for the others it is a word.
        uint16_t items = kind == 1 ? bytes[itemsAt] : static_cast<uint16_t>(bytes[itemsAt] | bytes[itemsAt + 1] << 8);
        size_t itemSize = kind == 1 ? 4 : 8;
        // A record of kind 0 with 3 items needs 20 + 3 * 8 = 44 bytes, so a size word below 44 is
        // refused.
        if (fixed + itemSize * items > size) { Check(Broken()); return; }
        // Behind the items there must be a zero byte within the record, so that text read from
        // there ends inside it. In the example a size of exactly 44 leaves no room for one and
        // fails.
        if (kind != 1 && !std::memchr(bytes.data() + fixed + itemSize * items, 0, size - fixed - itemSize * items)) {
            Check(Broken());
            return;
        }
        m->typeRecords.push_back(std::move(bytes));
    }
}

void ImageParser::ReadSignatures(ByteReader& r, size_t base, size_t end, ModuleImage* m) {
    // Every procedure gets an entry first. One whose offset is 0 keeps present at false, so the
    // list stays parallel to the procedures.
    m->signatures.assign(m->procedures.size(), Signature{});
    if (!r.Has(4 * m->procedures.size())) { Check(Broken()); return; }
    for (auto& s : m->signatures) {
        uint32_t offset = r.U32();
        if (offset == 0) continue;
        ByteReader sig = offset >= 12 && offset < end - base ? ByteReader(data_, base + offset, end) : Broken();
        uint16_t count = sig.U16();
        sig.U16();
        // The room is proved before the types are resized; the count has no other limit here.
        if (!sig.Has(4u * count)) { Check(Broken()); return; }
        s.present = true;
        s.types.resize(count);
        for (auto& t : s.types) t = sig.U32();
        if (!ReadNameList(sig, &s.parameterNames)) return;
    }
}

void ImageParser::ReadSharedData(ModuleImage* m) {
    uint32_t at = LongAt(8);
    uint16_t size = WordAt(56);
    if (!Block(at, size, &status_)) return;
    // The directory of six words is always needed, so an image without shared data is refused.
    if (size < 12) { Check(Broken()); return; }
    size_t end = at + size;
    ByteReader dir(data_, at, end);
    uint16_t offsets[6];
    for (auto& o : offsets) o = dir.U16();
    auto piece = [&](uint16_t o) { return o >= 12 && o < size ? ByteReader(data_, at + o, end) : Broken(); };
    if (offsets[0]) { ByteReader r = piece(offsets[0]); ReadVariableTable(r, &m->moduleVariables); }
    if (offsets[1]) { ByteReader r = piece(offsets[1]); ReadNameList(r, &m->moduleVariableNames); }
    if (offsets[5] && status_ == 0) { ByteReader r = piece(offsets[5]); ReadTypeRecords(r, at, end, m); }
    // Signatures are sized by the procedures read earlier. An image with procedures must have this
    // index; the else branch may also run after an earlier error, whose code Check keeps.
    if (offsets[4] && status_ == 0) { ByteReader r = piece(offsets[4]); ReadSignatures(r, at, end, m); }
    else if (!m->procedures.empty()) Check(Broken());
}

void ImageParser::ReadDebugData(ModuleImage* m) {
    uint32_t at = LongAt(12);
    uint16_t size = WordAt(58);
    if (!Block(at, size, &status_)) return;
    if (size < 4) { Check(Broken()); return; }
    // The offset is relative to the debug block. Zero means that no names were written.
    uint16_t names = WordAt(at + 2);
    if (names == 0) return;
    ByteReader r = names >= 4 && names < size ? ByteReader(data_, at + names, at + size) : Broken();
    ReadNameList(r, &m->dllDeclaredNames);
}

void ImageParser::ReadClassUse(ModuleImage* m) {
    uint32_t at = LongAt(16);
    uint16_t size = WordAt(60);
    // An empty section is allowed and leaves hasClassUse false, which differs from a present
    // section with no entries.
    if (size == 0) return;
    if (!Block(at, size, &status_)) return;
    ByteReader r(data_, at, at + size);
    m->hasClassUse = true;
    m->highestClassIndex = r.U16();
    ClassUse entry;
    while (r.Text(&entry.name) && !entry.name.empty()) {
        entry.typeIndex = r.U16();
        entry.version = r.U32();
        m->classUse.push_back(entry);
    }
    Check(r);
}

void ImageParser::ReadPrototypes(ModuleImage* m) {
    uint32_t at = LongAt(20);
    uint16_t size = WordAt(62);
    if (size == 0) return;
    if (!Block(at, size, &status_)) return;
    ByteReader r(data_, at, at + size);
    uint16_t count = r.U16();
    if (count == 0) { Check(Broken()); return; }
    // The stored count is one more than the number of entries, so a count of 3 is followed by 2
    // prototypes. A count of 0 was refused above.
    for (uint16_t i = 1; i < count && Check(r); ++i) {
        Prototype p;
        r.Text(&p.name);
        p.classIndex = r.U16();
        uint16_t length = r.U16();
        r.Copy(p.record, length);
        // The error stays in status_ even though the loop goes on while the reader itself is good.
        if (p.name.size() > kMaxPrototypeName) Check(Broken());
        m->prototypes.push_back(std::move(p));
    }
    Check(r);
}

int16_t ImageParser::Parse(ModuleImage* m) {
    // The header offsets are fixed and below 68, so this one test covers every header read that
    // follows.
    if (!data_ || size_ < kHeaderSize) return kErrIoError;
    if (WordAt(24) != kMagic || WordAt(26) != kVersion) return kErrBadFormat;
    loadEnd_ = WordAt(28);
    // Tested before the file length, so a load part that cannot be placed gives this code even
    // when the file is also too short.
    if (loadEnd_ > kMaxLoadPartEnd) return kErrModuleBaseTooLarge;
    if (loadEnd_ > size_) return kErrIoError;
    if (loadEnd_ < kHeaderSize) return kErrBadFormat;
    ReadHeaderFields(m);
    ReadProcedures(m);
    ReadOptionalNames(WordAt(40), &m->procedureNames);
    // Other code uses one index for both lists, so their lengths must agree.
    if (status_ == 0 && m->procedureNames.size() != m->procedures.size()) Check(Broken());
    ReadExternalProcedures(m);
    ReadOptionalNames(WordAt(44), &m->externalModuleNames);
    ReadOptionalNames(WordAt(46), &m->externalProcedureNames);
    ReadReferences(m);
    ReadDllProcedures(m);
    ReadLoadData(m);
    // ReadCode walks the procedure table by position without checking it again, so it may run only
    // when that table was read without error.
    if (status_ == 0) ReadCode(m);
    if (status_ == 0) ReadSharedData(m);
    if (status_ == 0) ReadDebugData(m);
    if (status_ == 0) ReadClassUse(m);
    if (status_ == 0) ReadPrototypes(m);
    return status_;
}

}  // namespace

int16_t ReadModuleImage(const uint8_t* bytes, size_t size, ModuleImage* out) {
    ModuleImage module;
    int16_t status = ImageParser(bytes, size).Parse(&module);
    // The image is parsed into a local one and moved out only on success, so a failed read leaves
    // the caller's image unchanged.
    if (status == 0) *out = std::move(module);
    return status;
}

}  // namespace image
