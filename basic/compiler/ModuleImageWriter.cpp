// Lays out and writes a compiled module image. The pieces go in file order; every
// u16 offset is patched into the header once its piece has been placed, and every
// limit of the format is checked before a byte leaves for the file.
#include <cstddef>
#include "ImageBytes.h"
#include "ModuleImage.h"

namespace image {
namespace {

constexpr uint32_t kNoLocals = 0xFFFFFFFF;

// Writes the names in order, then one zero byte that ends the list. An empty list therefore still
// takes up space, which callers with a fixed layout rely on.
void PutNameList(ByteWriter& w, const NameList& names) {
    for (const auto& name : names) w.Text(name);
    w.U8(0);
    w.PadTo4();
}

// A list without names is left out; its offset stays 0.
uint16_t PutOptionalNameList(ByteWriter& w, const NameList& names, size_t base = 0) {
    // 0 can stand for "no list" because a real list never starts at 0: the header room or a
    // directory has been written before it.
    if (names.empty()) return 0;
    // The cast may cut the offset here. The callers check the size of the whole part afterwards,
    // and an offset inside a part of at most 0xFFFF bytes fits.
    uint16_t at = static_cast<uint16_t>(w.Size() - base);
    PutNameList(w, names);
    return at;
}

// Writes a 4-byte head, then 8 bytes per variable. The head's second word is the union of all the
// flags: variables with flags 1 and 4 give 5.
void PutVariableTable(ByteWriter& w, const std::vector<Variable>& table) {
    uint16_t flags = 0;
    for (const auto& v : table) flags |= v.flags;
    w.U16(static_cast<uint16_t>(table.size()));
    w.U16(flags);
    for (const auto& v : table) { w.U32(v.type); w.U16(v.offset); w.U16(v.flags); }
}

// Checks what can be known before layout and returns the first error found, or 0. Sizes that
// depend on layout are checked by the function that places the part.
int16_t CheckLimits(const ModuleImage& m) {
    if (m.constantData.size() > kMaxConstantData) return kErrTooMuchConstant;
    // Names and procedures are matched by index, so lists of different length are refused with the
    // same code as too many procedures.
    if (m.procedures.size() > kMaxProcedures || m.procedureNames.size() != m.procedures.size())
        return kErrTooManyProcedures;
    if (m.externalProcedures.size() > kMaxExternalProcedures) return kErrTooManyExternalProcs;
    if (m.externalModuleNames.size() > kMaxExternalModules) return kErrTooManyExternalModules;
    if (m.references.size() > kMaxReferences || m.dllProcedures.size() > kMaxDllProcedures) return kErrTooManyDllProcs;
    if (m.dllLibraries.size() > kMaxDllLibraries) return kErrTooManyDlls;
    if (m.globals.size() > kMaxVariables) return kErrTooManyGlobals;
    if (m.moduleVariables.size() > kMaxVariables) return kErrTooManyModuleVars;
    if (m.typeRecords.size() > kMaxTypeRecords) return kErrTooManyRecords;
    for (const auto& p : m.procedures) {
        if (p.locals.size() > kMaxVariables) return kErrTooManyLocals;
        // The code length goes into a u16 of the procedure table: 65535 bytes pass, 65536 are
        // refused.
        if (p.code.size() > 0xFFFF) return kErrProcedureTooLarge;
    }
    return 0;
}

// Collects offsets and sizes while the parts are placed, for PutHeader to write at the end. A
// field that is never set stays 0, meaning the piece is absent.
struct HeaderFields {
    uint32_t sharedAt = 0, debugAt = 0, classUseAt = 0, prototypesAt = 0;
    uint16_t words[19] = {};   // header +28 .. +64, by (offset - 28) / 2
    // Takes the byte offset in the header, which must be even and from 28 to 64, as nothing checks
    // it: 52 gives index 12, 64 the last one, 18. The value is cut to 16 bits, so its range must
    // be checked elsewhere.
    void Set(uint32_t headerOffset, size_t value) { words[(headerOffset - 28) / 2] = static_cast<uint16_t>(value); }
};

// Writes all the 28-byte entries first and the local variable tables after them, so entry i can be
// found by its index alone. codeSlots receives the place of each entry's code offset, in procedure
// order, for WriteModuleImage to patch.
void PutProcedureTable(ByteWriter& w, const ModuleImage& m, std::vector<size_t>* codeSlots) {
    w.U16(static_cast<uint16_t>(m.procedures.size()));
    w.U16(0);
    for (const auto& p : m.procedures) {
        codeSlots->push_back(w.Size());
        w.U32(0);                                  // code offset, patched when the load part ends
        w.U32(p.prototypeCrc);
        w.U32(p.hasLocals ? kNoLocals : 0);
        w.U32(0);
        w.U16(p.compilerWord);
        w.U16(p.firstLine);
        w.U16(p.lineWord);
        w.U16(static_cast<uint16_t>(p.code.size()));
        w.U16(p.kind);
        w.U16(0);
    }
    for (const auto& p : m.procedures) {
        // No offset to these tables is stored. They follow in procedure order, with procedures
        // that have no locals skipped.
        if (!p.hasLocals) continue;
        PutVariableTable(w, p.locals);
        PutNameList(w, p.localNames);              // always written with its table
    }
}

// Each reference takes 24 bytes; word8, word12 and word20 are named after their byte offsets in
// the entry.
void PutReferences(ByteWriter& w, const std::vector<ProcedureReference>& refs) {
    w.U16(static_cast<uint16_t>(refs.size()));
    w.U16(0);
    for (const auto& r : refs) {
        w.U32(r.entryWord); w.U16(r.resultType); w.U16(r.locator);
        w.U32(r.word8); w.U32(r.word12); w.U32(r.flags); w.U32(r.word20);
    }
}

void PutDllProcedures(ByteWriter& w, const std::vector<DllProcedure>& procs) {
    w.U16(static_cast<uint16_t>(procs.size()));
    w.U16(0);
    for (const auto& d : procs) {
        w.U16(d.library); w.U16(0);
        w.U8(d.byOrdinal ? 1 : 0); w.U8(0);
        w.U16(d.ordinalOrName);
    }
}

// Has the same head as a variable table, and the first 8 bytes of an entry match too, but each
// entry is 16 bytes long.
void PutGlobals(ByteWriter& w, const std::vector<GlobalVariable>& globals) {
    uint16_t flags = 0;
    for (const auto& g : globals) flags |= g.flags;
    w.U16(static_cast<uint16_t>(globals.size()));
    w.U16(flags);
    for (const auto& g : globals) {
        w.U32(g.type); w.U16(g.offset); w.U16(g.flags); w.U32(g.typeCrc); w.U16(g.size); w.U16(0);
    }
}

// Load data: an 8-byte directory of offsets relative to its own start, then its pieces.
int16_t PutLoadData(ByteWriter& w, const ModuleImage& m, HeaderFields* h) {
    size_t base = w.Size();
    for (int i = 0; i < 4; ++i) w.U16(0);
    uint16_t libraries = PutOptionalNameList(w, m.dllLibraries, base);
    uint16_t entries = PutOptionalNameList(w, m.dllEntryNames, base);
    uint16_t table = 0, names = 0;
    // The names are written only along with the table, so names without globals are dropped.
    if (!m.globals.empty()) {
        table = static_cast<uint16_t>(w.Size() - base);
        PutGlobals(w, m.globals);
        names = PutOptionalNameList(w, m.globalNames, base);
    }
    size_t size = w.Size() - base;
    // One check covers the four offsets, since each lies below the size. The directory is patched
    // only after it passes.
    if (size > 0xFFFF) return kErrLoadDataTooLarge;
    w.PatchU16(base, libraries);
    w.PatchU16(base + 2, entries);
    w.PatchU16(base + 4, table);
    w.PatchU16(base + 6, names);
    h->Set(52, size);
    // The base fits in 16 bits because PutLoadPart has checked the writer's size just before the
    // call.
    h->Set(54, base);
    return 0;
}

// The load part: header room, constants, tables and name lists, load data.
int16_t PutLoadPart(ByteWriter& w, const ModuleImage& m, HeaderFields* h, std::vector<size_t>* codeSlots) {
    // Zeros hold the header's place, so every later w.Size() is already the final file offset.
    // PutHeader overwrites them at the end.
    w.Bytes(std::vector<uint8_t>(kHeaderSize).data(), kHeaderSize);
    if (!m.constantData.empty()) {
        h->Set(30, w.Size());
        // The stored length leaves out the padding that follows the constants.
        h->Set(32, m.constantData.size());
        w.Bytes(m.constantData.data(), m.constantData.size());
        w.PadTo4();
    }
    if (!m.procedures.empty()) { h->Set(38, w.Size()); PutProcedureTable(w, m, codeSlots); }
    if (!m.externalProcedures.empty()) {
        h->Set(42, w.Size());
        w.U16(static_cast<uint16_t>(m.externalProcedures.size()));
        w.U16(0);
        for (const auto& e : m.externalProcedures) { w.U32(e.prototypeCrc); w.U16(e.moduleIndex); w.U16(0); }
    }
    h->Set(40, PutOptionalNameList(w, m.procedureNames));
    h->Set(44, PutOptionalNameList(w, m.externalModuleNames));
    h->Set(46, PutOptionalNameList(w, m.externalProcedureNames));
    if (!m.references.empty()) { h->Set(48, w.Size()); PutReferences(w, m.references); }
    if (!m.dllProcedures.empty()) { h->Set(50, w.Size()); PutDllProcedures(w, m.dllProcedures); }
    // Covers every u16 offset set above, and must come before PutLoadData, which stores its own
    // start as a u16.
    if (w.Size() > 0xFFFF) return kErrLoadDataTooLarge;
    return PutLoadData(w, m, h);
}

void PutSignature(ByteWriter& w, const Signature& s) {
    w.U16(static_cast<uint16_t>(s.types.size()));
    w.U16(0);
    for (uint32_t type : s.types) w.U32(type);
    PutNameList(w, s.parameterNames);
}

// An index of u32 offsets relative to `base`, one per item, then the items that
// `place` writes; an item that `place` leaves out keeps offset 0.
template <typename Items, typename Place>
void PutIndexed(ByteWriter& w, size_t base, const Items& items, Place place) {
    // The whole index is reserved before the first item, so entry i sits at index + 4 * i whatever
    // the items' sizes.
    size_t index = w.Size();
    for (size_t i = 0; i < items.size(); ++i) w.U32(0);
    for (size_t i = 0; i < items.size(); ++i) {
        // The offset is taken before `place` runs, because `place` moves the end of the data. An
        // item reported as left out must not have written anything.
        uint32_t at = static_cast<uint32_t>(w.Size() - base);
        if (place(items[i])) w.PatchU32(index + 4 * i, at);
    }
}

// Shared data: a 12-byte directory relative to its own start, module variables, type
// records (counted index of offsets), procedure signatures (one offset per procedure).
int16_t PutSharedData(ByteWriter& w, const ModuleImage& m, HeaderFields* h) {
    size_t base = w.Size();
    w.SetOrigin(base);
    for (int i = 0; i < 6; ++i) w.U16(0);
    if (!m.moduleVariables.empty()) {
        // The module variables come straight after the six directory words, so this offset is 12.
        w.PatchU16(base, static_cast<uint16_t>(w.Size() - base));
        PutVariableTable(w, m.moduleVariables);
        w.PatchU16(base + 2, PutOptionalNameList(w, m.moduleVariableNames, base));
    }
    if (!m.typeRecords.empty()) {
        // Directory order is not data order: the type records use the last word, at 10, but are
        // placed before the signatures, whose word is at 8.
        w.PatchU16(base + 10, static_cast<uint16_t>(w.Size() - base));
        w.U16(static_cast<uint16_t>(m.typeRecords.size()));
        w.U16(0);
        PutIndexed(w, base, m.typeRecords, [&](const std::vector<uint8_t>& r) {
            w.Bytes(r.data(), r.size()); w.PadTo4(); return true; });
    }
    if (!m.procedures.empty()) {
        // Unlike the type records, this index has no count in front of it; its length is the
        // number of procedures.
        w.PatchU16(base + 8, static_cast<uint16_t>(w.Size() - base));
        std::vector<Signature> signatures = m.signatures;
        // Makes the index match the procedures exactly: 2 signatures for 5 procedures still give
        // five offsets, and surplus signatures are cut off. The copy is needed because the module
        // is const.
        signatures.resize(m.procedures.size());
        PutIndexed(w, base, signatures, [&](const Signature& s) {
            if (s.present) PutSignature(w, s);
            return s.present; });
    }
    size_t size = w.Size() - base;
    if (size > 0xFFFF) return kErrSharedDataTooLarge;
    // The shared data lies behind all the code, so its start can exceed 0xFFFF and is kept as a
    // u32, while its size must fit a u16.
    h->sharedAt = static_cast<uint32_t>(base);
    h->Set(56, size);
    return 0;
}

int16_t PutDebugData(ByteWriter& w, const ModuleImage& m, HeaderFields* h) {
    size_t base = w.Size();
    w.SetOrigin(base);
    w.U16(0);
    // The names follow this 4-byte head directly, hence the offset 4. Without names the head is
    // still written and the size is 4.
    w.U16(m.dllDeclaredNames.empty() ? 0 : 4);
    if (!m.dllDeclaredNames.empty()) PutNameList(w, m.dllDeclaredNames);
    size_t size = w.Size() - base;
    if (size > 0xFFFF) return kErrDebugDataTooLarge;
    h->debugAt = static_cast<uint32_t>(base);
    h->Set(58, size);
    return 0;
}

int16_t PutClassUse(ByteWriter& w, const ModuleImage& m, HeaderFields* h) {
    // Without class use nothing is written, and both the offset and the size in the header stay 0.
    if (!m.hasClassUse) return 0;
    size_t base = w.Size();
    w.U16(m.highestClassIndex);
    for (const auto& c : m.classUse) { w.Text(c.name); w.U16(c.typeIndex); w.U32(c.version); }
    w.U8(0);
    size_t size = w.Size() - base;
    if (size > 0xFFFF) return kErrClassUseTooLarge;
    h->classUseAt = static_cast<uint32_t>(base);
    h->Set(60, size);
    return 0;
}

int16_t PutPrototypes(ByteWriter& w, const ModuleImage& m, HeaderFields* h) {
    if (m.prototypes.empty()) return 0;
    size_t base = w.Size();
    // The word written is one more than the number of prototypes: 3 prototypes give 4. A count too
    // large for it, or a record too long for its own length word, also pushes the part over the
    // size check below.
    w.U16(static_cast<uint16_t>(m.prototypes.size() + 1));
    for (const auto& p : m.prototypes) {
        w.Text(p.name);
        w.U16(p.classIndex);
        w.U16(static_cast<uint16_t>(p.record.size()));
        w.Bytes(p.record.data(), p.record.size());
    }
    size_t size = w.Size() - base;
    if (size > 0xFFFF) return kErrTooManyDllProcs;   // a prototype is written for each bound reference
    h->prototypesAt = static_cast<uint32_t>(base);
    h->Set(62, size);
    return 0;
}

// Builds the header separately and copies it over the reserved room; inserting it would shift
// every stored offset. It comes to 68 bytes: 8 + 16 + 4 before the words, 38 for the 19 words and
// 2 at the end. kHeaderSize must not be smaller, or the copy would run into the data behind it.
void PutHeader(std::vector<uint8_t>& out, const ModuleImage& m, HeaderFields& h) {
    std::vector<uint8_t> header;
    ByteWriter w(header);
    w.U8(kFormatMark);
    w.U8(m.textCompare ? kOptionTextCompare : 0);
    for (int i = 0; i < 6; ++i) w.U8(0);
    w.U32(h.sharedAt); w.U32(h.debugAt); w.U32(h.classUseAt); w.U32(h.prototypesAt);
    w.U16(kMagic); w.U16(kVersion);
    // These three words come from the module itself and not from a placed piece, so they are
    // filled in just before the words are written.
    h.Set(34, m.moduleStorageSize);
    h.Set(36, m.descriptorSlots);
    h.Set(64, m.classIndex);
    for (uint16_t word : h.words) w.U16(word);
    w.U16(0);
    std::copy(header.begin(), header.end(), out.begin());
}

}  // namespace

// Returns 0 or the first error. The image is built in a local buffer and moved to *out only on
// success, so a failure leaves *out as it was.
int16_t WriteModuleImage(const ModuleImage& m, std::vector<uint8_t>* out) {
    int16_t status = CheckLimits(m);
    if (status != 0) return status;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    HeaderFields h;
    std::vector<size_t> codeSlots;
    if ((status = PutLoadPart(w, m, &h, &codeSlots)) != 0) return status;
    // The load part and the kRunTimeArea bytes reserved beyond it must together stay within 16
    // bits, which also makes the offset stored next fit.
    if (w.Size() + kRunTimeArea > 0xFFFF) return kErrModuleBaseTooLarge;
    h.Set(28, w.Size());
    for (size_t i = 0; i < m.procedures.size(); ++i) {
        uint32_t at = static_cast<uint32_t>(w.Size());
        // Code offsets are u32 because only each single procedure is limited to 64K: with two
        // procedures of 40000 bytes, the second starts 40000 past the load part and the data after
        // it 80000 past. Slot i belongs to procedure i, as both loops walk the same list.
        w.PatchU32(codeSlots[i], at);
        w.Bytes(m.procedures[i].code.data(), m.procedures[i].code.size());
    }
    if ((status = PutSharedData(w, m, &h)) != 0) return status;
    if ((status = PutDebugData(w, m, &h)) != 0) return status;
    if ((status = PutClassUse(w, m, &h)) != 0) return status;
    if ((status = PutPrototypes(w, m, &h)) != 0) return status;
    // Must come last: only now are the offsets and sizes of all the parts known.
    PutHeader(bytes, m, h);
    *out = std::move(bytes);
    return 0;
}

}  // namespace image
