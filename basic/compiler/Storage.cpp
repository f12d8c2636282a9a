// Storage of the scope being compiled: module data and frame data, the 8-byte descriptor
// slots of strings, and the temporaries that one statement needs.
#include "Compiler.h"

namespace compiler {

namespace {
constexpr uint32_t kAreaLimit = 32767;

uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }
}

int32_t Compiler::ReserveData(uint32_t bytes) {
    uint32_t& size = inProcedure ? localDataSize_ : moduleDataSize_;
    bytes = RoundUp4(bytes);
    if (size + bytes > kAreaLimit) {
        Report(-2417);
        size = 0;
    }
    int32_t at = static_cast<int32_t>(size);
    size += bytes;
    return at;
}

int32_t Compiler::ReserveDescriptor() {
    uint32_t& count = inProcedure ? localDescriptors_ : moduleDescriptors_;
    if ((count + 1) * 8 > kAreaLimit) {
        Report(-2417);
        count = 0;
    }
    return static_cast<int32_t>(8 * count++);
}

// String temporaries are hidden String locals; each statement reuses those made before.
int32_t Compiler::TakeStringTemp() {
    if (stringTempsUsed_ < stringTemps_.size()) return stringTemps_[stringTempsUsed_++];
    int32_t slot = ReserveDescriptor();
    stringTemps_.push_back(slot);
    ++stringTempsUsed_;
    return slot;
}

// Data temporaries of a statement come from blocks that earlier statements made. A Variant
// temporary is cleared as a Variant before each use, so its block never serves a number:
// a number's bytes there would read as a Variant's type and text the next time.
int32_t Compiler::TakeTempBlock(uint32_t bytes, bool variant) {
    for (auto& block : tempBlocks_) {
        if (!block.inUse && block.variant == variant && block.size >= bytes) {
            block.inUse = true;
            return block.offset;
        }
    }
    TempBlock block;
    block.offset = ReserveData(bytes);
    block.size = bytes;
    block.inUse = true;
    block.variant = variant;
    tempBlocks_.push_back(block);
    return block.offset;
}

int32_t Compiler::TakeDataTemp(uint32_t bytes) { return TakeTempBlock(RoundUp4(bytes), false); }

int32_t Compiler::TakeVariantTemp() { return TakeTempBlock(16, true); }

void Compiler::BeginStatementTemps() {
    if (statementTempList_ > procedureTempList_) procedureTempList_ = statementTempList_;
    statementTempList_ = 4;
    stringTempsUsed_ = 0;
    for (auto& block : tempBlocks_) block.inUse = false;
}

}  // namespace compiler
