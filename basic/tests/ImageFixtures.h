// Small module images built by hand for the writer, reader, loader and listing tests.
#pragma once
#include <string>
#include <vector>
#include "ModuleImage.h"

namespace fixtures {

// Spaces and newlines may stand between bytes but not inside one: the two digits of a byte must be
// adjacent, so "0A 1b" gives 0x0A, 0x1B. The loop needs two characters left, so a lone last digit
// is dropped; a pair that is not hex makes std::stoi throw.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ' || text[i] == '\n') { ++i; continue; }
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// One constant, MAIN (STATEMENT_B 0; HALT), the module's hidden variable "_".
inline image::ModuleImage SmallModule() {
    image::ModuleImage m;
    m.moduleStorageSize = 8;
    m.constantData = {'H', 'i'};
    image::Procedure main;
    main.prototypeCrc = 0x11223344;
    main.firstLine = 1;
    // A two-byte opcode 06 00, its one-byte operand 00, then the two-byte HALT 00 00.
    main.code = {0x06, 0x00, 0x00, 0x00, 0x00};
    m.procedures.push_back(main);
    m.procedureNames = {"MAIN"};
    m.moduleVariables = {{14, 0, 0}};
    m.moduleVariableNames = {"_"};
    return m;
}

inline std::vector<uint8_t> TypeRecord(const std::string& name) {
    // kind 0, one Integer field "A" at offset 0, then the record's name.
    std::vector<uint8_t> r(28, 0);
    r[14] = 1;
    r[12] = 2;
    r[20] = 2; r[26] = 2;
    r.push_back('A'); r.push_back(0);
    for (char c : name) r.push_back(static_cast<uint8_t>(c));
    r.push_back(0); r.push_back(0);
    // Set last, because the size is known only once both names are in: "Point" gives 28 + 2 + 5 +
    // 2 = 37. Just one byte is stored, so the name may have at most 223 characters.
    r[2] = static_cast<uint8_t>(r.size());
    return r;
}

// Every piece of the format present at least once.
inline image::ModuleImage FullModule() {
    // MAIN stays procedure 0 and "Second" becomes 1; its name is pushed along with it so that both
    // lists keep the same order.
    image::ModuleImage m = SmallModule();
    m.descriptorSlots = 1;
    m.classIndex = 1;
    // Replaces the inherited "Hi": a two-byte length, low byte first, then the five characters.
    m.constantData = {5, 0, 'H', 'e', 'l', 'l', 'o'};
    image::Procedure second;
    second.firstLine = 10; second.lineWord = 3; second.kind = 2; second.compilerWord = 7;
    second.code = {0x0B, 0x00, 0x78, 0x56, 0x34, 0x12, 0x3B, 0x00};   // PUSHI4 0x12345678; POP
    second.hasLocals = true;
    second.locals = {{2, 0xFFF8, 4}, {8, 0xFFF0, 0x20}};
    second.localNames = {"i", "s"};
    m.procedures.push_back(second);
    m.procedureNames.push_back("Second");
    m.externalProcedures = {{0xCAFEBABE, 0}};
    m.externalModuleNames = {"OTHER"};
    m.externalProcedureNames = {"Helper"};
    m.references = {{1, 2, 3, 4, 5, 6, 7}};
    // One entry of each form: the first carries 12 and is declared as "Ord12", the second is
    // declared as "Beep".
    m.dllProcedures = {{0, true, 12}, {0, false, 0}};
    m.dllLibraries = {"USER32.DLL"};
    m.dllEntryNames = {"MessageBeep"};
    m.globals = {{3, 0, 0x20, 0xABCDEF01, 4}};
    m.globalNames = {"Counter"};
    m.typeRecords = {TypeRecord("Point")};
    image::Signature sig;
    sig.present = true;
    sig.types = {2, 8};
    sig.parameterNames = {"text"};
    // One signature per procedure, in order: MAIN's is left default, Second's is filled in.
    m.signatures = {image::Signature{}, sig};
    m.dllDeclaredNames = {"Ord12", "Beep"};
    m.hasClassUse = true;
    m.highestClassIndex = 1;
    m.classUse = {{"Widget", 1, 0x00010002}};
    m.prototypes = {{"Show", 1, {1, 2, 3, 4}}, {"", 0, {9}}};
    return m;
}

}  // namespace fixtures
