// A small p-code assembler for the machine's tests: instructions by their generated
// opcode names, operands by size, and labels for jumps, handlers and loops. Modules are
// laid out with the engine's own image writer and loaded through ZelLoad.
#pragma once
#include <windows.h>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include "ModuleImage.h"
#include "kvvb.h"
#include "pcode/OpcodeTables.h"

namespace pasm {

class Code {
public:
    Code& Op(uint16_t opcode) { return W(opcode); }
    Code& B(uint8_t v) { bytes_.push_back(v); return *this; }
    Code& SB(int8_t v) { return B(static_cast<uint8_t>(v)); }
    Code& W(uint16_t v) { B(uint8_t(v)); return B(uint8_t(v >> 8)); }
    Code& SW(int16_t v) { return W(static_cast<uint16_t>(v)); }
    Code& L(int32_t v) { for (int i = 0; i < 4; ++i) B(uint8_t(uint32_t(v) >> (8 * i))); return *this; }
    Code& D(double v) { uint8_t raw[8]; memcpy(raw, &v, 8); for (uint8_t b : raw) B(b); return *this; }
    Code& Label(const std::string& name) { labels_[name] = bytes_.size(); return *this; }

    // Common shapes.
    Code& Enter(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return Op(OPC_ENTER_B).B(a).B(b).B(c).B(d); }
    Code& Statement(uint8_t line) { return Op(OPC_STATEMENT_B).B(line); }
    Code& Leave() { return Op(OPC_LEAVE).W(0); }
    // A word jump (JUMP_W, JUMPIF_*_W) to a label, relative to the end of the operand.
    Code& JumpW(uint16_t opcode, const std::string& target) {
        Op(opcode);
        fixups_.push_back({bytes_.size(), bytes_.size() + 2, target});
        return W(0);
    }
    // A word operand at the end of an instruction of `length` bytes that starts `back`
    // bytes before the operand (ON_ERROR, FOR loops): relative to the instruction's end.
    Code& TargetW(const std::string& target, size_t restOfInstruction) {
        fixups_.push_back({bytes_.size(), bytes_.size() + 2 + restOfInstruction, target});
        return W(0);
    }
    std::vector<uint8_t> Finish() const {
        std::vector<uint8_t> out = bytes_;
        for (const Fixup& f : fixups_) {
            int32_t delta = int32_t(labels_.at(f.target)) - int32_t(f.base);
            out[f.at] = uint8_t(delta);
            out[f.at + 1] = uint8_t(uint32_t(delta) >> 8);
        }
        return out;
    }
private:
    struct Fixup { size_t at; size_t base; std::string target; };
    std::vector<uint8_t> bytes_;
    std::map<std::string, size_t> labels_;
    std::vector<Fixup> fixups_;
};

// Adds a procedure with a signature (types[0] is the result type).
inline uint16_t AddProcedure(image::ModuleImage* m, const std::string& name, const Code& code,
                             std::vector<uint32_t> types = {5}, uint16_t firstLine = 1) {
    image::Procedure p;
    p.firstLine = firstLine;
    p.code = code.Finish();
    m->procedures.push_back(p);
    m->procedureNames.push_back(name);
    image::Signature s;
    s.present = true;
    s.types = std::move(types);
    for (size_t i = 1; i < s.types.size(); ++i) s.parameterNames.push_back("p" + std::to_string(i));
    m->signatures.push_back(s);
    return static_cast<uint16_t>(m->procedures.size() - 1);
}

// Writes modules to a private folder and removes them again.
class ModuleFolder {
public:
    ModuleFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "kvvb_pcode_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    ~ModuleFolder() {
        for (const auto& f : files_) DeleteFileA(f.c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    std::string Save(const std::string& file, const image::ModuleImage& m) {
        std::vector<uint8_t> bytes;
        if (image::WriteModuleImage(m, &bytes) != 0) return "";
        std::string path = folder_ + file;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        files_.push_back(path);
        return path;
    }
    // Writes the image into the folder and loads it: ZelLoad's status, -1 when it cannot be written.
    int16_t Load(ZEL_INSTANCE instance, const std::string& file, const image::ModuleImage& m, uint32_t* handle) {
        std::string path = Save(file, m);
        return path.empty() ? -1 : ZelLoad(instance, path.c_str(), handle);
    }
private:
    std::string folder_;
    std::vector<std::string> files_;
};

// A fixed-size array's template: element type and size, {lower, upper} per dimension.
inline std::vector<uint8_t> ArrayTemplate(uint32_t elementType, uint16_t elementSize, const std::vector<std::pair<int16_t, int16_t>>& bounds) {
    std::vector<uint8_t> r(12, 0);
    r[0] = 1;
    memcpy(&r[4], &elementType, 4);
    r[8] = uint8_t(bounds.size());
    memcpy(&r[10], &elementSize, 2);
    for (auto [lower, upper] : bounds) {
        r.push_back(uint8_t(lower)); r.push_back(uint8_t(uint16_t(lower) >> 8));
        r.push_back(uint8_t(upper)); r.push_back(uint8_t(uint16_t(upper) >> 8));
    }
    r[2] = uint8_t(r.size());
    return r;
}

// The text of the instance's last error.
inline std::string InstanceErrorText(ZEL_INSTANCE instance) {
    int16_t code = 0;
    char text[256] = "";
    ZelGetInstanceError(instance, &code, text, sizeof text);
    return text;
}

}  // namespace pasm
