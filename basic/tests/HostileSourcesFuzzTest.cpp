// Short fuzz runs of the compiler and of the module loader with the code verifier.
// Compiler: mutants of the test programs are compiled; each compile must end, and a
// compile that answers success must have written an image that reads back and whose
// every procedure passes the verifier (the machine runs nothing else). Loader: mutants
// of compiled images, and of images built to attack the machine, are read and every
// procedure is verified: each is taken or refused, never a crash or an overread.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include "CodeVerifier.h"
#include "CompileFixture.h"
#include "FuzzRounds.h"
#include "GuardedBuffer.h"
#include "Mutator.h"
#include "PcodeAssembler.h"

namespace {

std::string ReadSource(const char* name) {
    std::ifstream in(std::string(KVVB_TEST_PROGRAMS) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The programs the compiler's corpus starts from: small ones covering procedures,
// records, loops, strings, objects and error handling.
const char* const kSourceSeeds[] = {"calls.bas", "loops.bas", "records.bas", "strings.bas", "statements.bas",
                                    "error_texts.bas", "arrays.bas", "objects_with.bas"};

bool EveryProcedureVerifies(const image::ModuleImage& m) {
    for (const image::Procedure& p : m.procedures)
        if (!p.code.empty() && VerifyProcedureCode(p.code.data(), static_cast<uint32_t>(p.code.size())) != 0)
            return false;
    return true;
}

using CompilerFuzz = CompileFixture;

// Among its mutants are sources that end inside a procedure or a type block: they must
// fail with a message, never answer success without an image.
TEST_F(CompilerFuzz, MutatedSourcesCompileToVerifiedCodeOrFail) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* name : kSourceSeeds) seeds.push_back(Bytes(ReadSource(name)));
    for (const auto& seed : seeds) ASSERT_FALSE(seed.empty());
    Mutator mutator(0xC0417);
    int compiled = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(150); round < rounds; ++round) {
        std::vector<uint8_t> mutant = mutator.Mutate(seeds[mutator.Below(seeds.size())]);
        DeleteFileA((folder + "m.zex").c_str());
        std::string source(mutant.begin(), mutant.end());
        int16_t status = Compile(source);
        if (status != 0) {
            ++refused;
            continue;
        }
        ++compiled;
        ASSERT_TRUE(ImageWritten()) << "round " << round << ": success without an image, source:\n" << source;
        std::ifstream in(output, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        image::ModuleImage m;
        ASSERT_EQ(image::ReadModuleImage(bytes.data(), bytes.size(), &m), 0) << "round " << round << ", source:\n" << source;
        EXPECT_TRUE(EveryProcedureVerifies(m)) << "round " << round << ": the compiler wrote code the machine refuses, source:\n"
                                               << source;
    }
    EXPECT_GT(compiled, 0);
    EXPECT_GT(refused, 0);
}

// Images built to attack the machine: a frame record reached through a computed address,
// a built-in call short of its arguments, a forged context word.
std::vector<image::ModuleImage> HostileImages() {
    using pasm::Code;
    std::vector<image::ModuleImage> images(1);
    Code caller;
    caller.Enter(0, 0, 0, 0).Statement(0).Op(OPC_CALL_B).B(1).Statement(1).Leave();
    pasm::AddProcedure(&images[0], "Caller", caller);
    Code callee;
    callee.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI4).L(3).Op(OPC_PUSHA_LOC_B).SB(0);
    callee.Op(OPC_PUSHI4).L(-38).Op(OPC_ADD_L).Op(OPC_STORE4).Leave();
    pasm::AddProcedure(&images[0], "Callee", callee);
    Code shortOfArguments;
    shortOfArguments.Enter(0, 16, 0, 0).Statement(0).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(1).Op(OPC_POP).Leave();
    pasm::AddProcedure(&images[0], "ShortOfArguments", shortOfArguments);
    Code forged;
    forged.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSHI4).L(0x41414141).Op(OPC_BUILTIN_B).B(4);
    forged.Op(OPC_POP).Leave();
    pasm::AddProcedure(&images[0], "Forged", forged);
    return images;
}

TEST_F(CompilerFuzz, MutatedImagesAreLoadedAndVerifiedOrRefused) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* name : {"calls.bas", "records.bas", "strings.bas"}) {
        ASSERT_EQ(Compile(ReadSource(name)), 0) << name << "\n" << MessagesText();
        std::ifstream in(output, std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    for (const image::ModuleImage& m : HostileImages()) {
        seeds.emplace_back();
        ASSERT_EQ(image::WriteModuleImage(m, &seeds.back()), 0);
    }
    Mutator mutator(0x1A6E);
    int taken = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(3000); round < rounds; ++round) {
        std::vector<uint8_t> mutant = mutator.Mutate(seeds[mutator.Below(seeds.size())]);
        GuardedBuffer bytes(mutant);
        ASSERT_NE(bytes.Data(), nullptr);
        image::ModuleImage m;
        bool sound = image::ReadModuleImage(bytes.Data(), bytes.Size(), &m) == 0 && EveryProcedureVerifies(m);
        (sound ? taken : refused)++;
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
