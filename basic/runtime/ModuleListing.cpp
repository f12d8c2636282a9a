/*
 * Turns a module image, or a bare run of code, into a readable text listing. ListModule prints the
 * constant data as a hex dump and then the name lists, and after that walks the procedures in
 * source order. During that walk each statement marker pulls the source lines up to its own line
 * into the output, ahead of its instructions. One SourceCopier is shared by all procedures and
 * only moves forward, which is why they are sorted first. Disassemble uses the same instruction
 * walk without any source.
 */
#include "ModuleListing.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include "BuiltinTable.h"
#include "pcode/OpcodeTables.h"

namespace listing {
namespace {

constexpr const char* kEol = "\r\n";
constexpr const char* kMargin = "              |     ";
constexpr uint32_t kUnknownLine = 32767;

// Declared apart from its definition so that the attribute can be attached; the compiler then
// checks the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer results are cut to 63 characters. Names of unknown length are therefore appended to
    // the result by the callers and not formatted here.
    char buffer[64];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Copies whole source lines into the listing as the walk reaches them.
class SourceCopier {
public:
    // Keeps a reference, so the text must outlive the copier.
    explicit SourceCopier(const std::string& text) : text_(text) {}
    void CopyUpTo(uint32_t line, std::string& out) {
        while (copied_ < line && position_ < text_.size()) {
            size_t end = text_.find('\n', position_);
            // A last line without a line feed runs to the end of the text.
            end = end == std::string::npos ? text_.size() : end + 1;
            out.append(text_, position_, end - position_);
            position_ = end;
            ++copied_;
        }
    }
private:
    const std::string& text_;
    size_t position_ = 0;
    uint32_t copied_ = 0;
};

void HexDump(const std::vector<uint8_t>& data, std::string& out) {
    out += "--- Constant Data ---";
    out += kEol;
    for (size_t line = 0; line < data.size(); line += 16) {
        size_t count = std::min<size_t>(16, data.size() - line);
        // Only the low byte of the offset is shown, so the row at 0x110 is labelled 10.
        out += Format("%02x| ", static_cast<unsigned>(line & 0xFF));
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            uint8_t b = data[line + i];
            out += Format(" %02x", b);
            text += b >= 32 && b <= 126 ? static_cast<char>(b) : '.';
        }
        // Each missing byte takes three columns, which keeps the text column aligned: a last row
        // of 5 bytes is filled with 33 spaces.
        out.append(3 * (16 - count), ' ');
        out += "   | " + text + kEol;
    }
    out += kEol;
}

void NameSection(const char* title, const image::NameList& names, std::string& out) {
    if (names.empty()) return;   // the image holds no such list
    out += std::string("--- ") + title + " ---" + kEol;
    for (const auto& name : names) out += name + kEol;
    out += kEol;
}

// The binding section's entries as Class.Member (a global procedure by its name alone),
// numbered as the OP_CALL sites' procedure references name them.
image::NameList BoundMemberNames(const image::ModuleImage& m) {
    image::NameList names;
    for (const image::Prototype& p : m.prototypes) {
        std::string owner;
        // Exactly one name is added per prototype, with or without an owner, so that positions in
        // the list match the prototypes. Class index 0 marks a procedure without a class; if
        // several entries share an index, the last one gives the name.
        for (const image::ClassUse& use : m.classUse)
            if (p.classIndex != 0 && use.typeIndex == p.classIndex) owner = use.name + ".";
        names.push_back(owner + (p.name.empty() ? "<defaultMember>" : p.name));
    }
    return names;
}

uint16_t Word(const uint8_t* code, uint32_t at) { return static_cast<uint16_t>(code[at] | code[at + 1] << 8); }

// Jumps are relative to the byte behind the operand. An operand of -4 that ends at 14 is shown as
// target 10.
std::string Jump(uint32_t after, int32_t operand) { return Format(" [%d ]", static_cast<int32_t>(after) + operand); }

// A built-in call: its id and the built-in's name.
std::string BuiltinOperand(uint16_t id) { return Format(" [%u ] ", id) + GetBuiltinName(id); }

std::string VariableOperands(uint16_t opcode, const uint8_t* code, uint32_t at, uint32_t length) {
    uint16_t count = Word(code, at + 2);
    std::string text = Format(" %u", count);
    // The targets are bounded by the measured instruction length, not by the count. Each is
    // relative to the end of its own word.
    for (uint32_t p = at + 4; opcode == OPC_ON_GOTO && p + 2 <= at + length; p += 2)
        text += Jump(p + 2, static_cast<int16_t>(Word(code, p)));
    return text;
}

std::string Operands(uint16_t opcode, const uint8_t* code, uint32_t at, uint32_t length) {
    uint32_t p = at + 2;
    std::string text;
    switch (GetOperandLayout(opcode)) {
    // The byte is unsigned, so the short form only reaches forward, while the word form below is
    // signed and can go back.
    case OperandLayout::JB: return Jump(p + 1, code[p]);
    case OperandLayout::JW: return Jump(p + 2, static_cast<int16_t>(Word(code, p)));
    case OperandLayout::BUILTIN_B: return BuiltinOperand(code[p]);
    case OperandLayout::BUILTIN_W: return BuiltinOperand(Word(code, p));
    case OperandLayout::L: return Format(" %d", static_cast<int32_t>(Word(code, p) | Word(code, p + 2) << 16));
    case OperandLayout::R8: {
        double value;
        // Copied bytewise because the operand need not be aligned for a double within the code.
        std::memcpy(&value, code + p, sizeof value);
        return Format(" %.15g", value);
    }
    case OperandLayout::ON_GOTO: case OperandLayout::LOCKLIST: return VariableOperands(opcode, code, at, length);
    case OperandLayout::BBWW:
        return Format(" %u %u %u %u", code[p], code[p + 1], Word(code, p + 2), Word(code, p + 4));
    default: break;
    }
    // The rest are plain bytes or plain words.
    OperandLayout layout = GetOperandLayout(opcode);
    // Decides both the step and the width of each operand. An instruction of just the 2-byte
    // opcode never enters the loop and gives an empty text.
    bool bytes = layout == OperandLayout::B || layout == OperandLayout::BB || layout == OperandLayout::BBB ||
                 layout == OperandLayout::BBBB;
    for (uint32_t q = p; q < at + length; q += bytes ? 1 : 2) text += Format(" %u", bytes ? code[q] : Word(code, q));
    return text;
}

// Walks one procedure; a statement marker first copies the source up to its line.
void ListCode(const uint8_t* code, uint32_t size, uint32_t firstLine, SourceCopier* source, std::string& out) {
    for (uint32_t at = 0; at < size;) {
        uint32_t length = MeasureInstruction(code, size, at);
        // A single byte left at the end cannot be an opcode; 0xFFFF stands in so that nothing is
        // read past the code.
        uint16_t opcode = size - at >= 2 ? Word(code, at) : 0xFFFF;
        if (length == 0) {   // unknown opcode or an instruction cut off by the end of the code
            out += kMargin + Format("%u  ", at) + GetOpcodeName(opcode) + Format(" (%u)", opcode) + kEol;
            // Without a length there is no way to find the next instruction, so the walk ends
            // here.
            return;
        }
        if (source && (opcode == OPC_STATEMENT_B || opcode == OPC_STATEMENT_W))
            source->CopyUpTo(firstLine + (opcode == OPC_STATEMENT_B ? code[at + 2] : Word(code, at + 2)), out);
        out += kMargin + Format("%u  ", at) + GetOpcodeName(opcode) + Format(" (%u)", opcode);
        if (opcode >= 4) out += Operands(opcode, code, at, length);
        out += kEol;
        at += length;
    }
}

// Procedure numbers in the order of their first source lines (Shell sort by line).
std::vector<uint32_t> ProcedureOrder(const image::ModuleImage& m) {
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < m.procedures.size(); ++i) keys.push_back(i << 16 | m.procedures[i].firstLine);
    for (size_t gap = keys.size() / 2; gap > 0; gap /= 2)
        for (size_t i = gap; i < keys.size(); ++i)
            for (size_t j = i; j >= gap && (keys[j - gap] & 0xFFFF) > (keys[j] & 0xFFFF); j -= gap)
                std::swap(keys[j - gap], keys[j]);
    return keys;
}

}  // namespace

std::string Disassemble(const uint8_t* code, uint32_t size) {
    std::string out;
    // With no source given, statement markers are listed like any other instruction.
    ListCode(code, size, 0, nullptr, out);
    return out;
}

std::string ListModule(const image::ModuleImage& m, const std::string& text) {
    std::string out;
    HexDump(m.constantData, out);
    NameSection("DLLs", m.dllLibraries, out);
    NameSection("DLL Functions", m.dllDeclaredNames, out);
    NameSection("DLL Functions w/o Ordinals", m.dllEntryNames, out);
    NameSection("Module Vars", m.moduleVariableNames, out);
    NameSection("Procedures", m.procedureNames, out);   // the module has no resources of its own
    NameSection("Global Vars", m.globalNames, out);
    NameSection("External Modules", m.externalModuleNames, out);
    NameSection("External ZEL Functions", m.externalProcedureNames, out);
    NameSection("Bound Members", BoundMemberNames(m), out);
    SourceCopier source(text);
    for (uint32_t key : ProcedureOrder(m)) {
        const image::Procedure& p = m.procedures[key >> 16];
        // Brings in the source up to the procedure's first line before its code, even if the code
        // has no statement marker.
        source.CopyUpTo(key & 0xFFFF, out);
        ListCode(p.code.data(), static_cast<uint32_t>(p.code.size()), p.firstLine, &source, out);
    }
    return out;
}

}  // namespace listing
