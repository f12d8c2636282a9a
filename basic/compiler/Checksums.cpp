// The module's own view of its types for the shape checksums: records by their
// declarations, classes by the registered class each local index stands for.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"
#include "EngineObjects.h"
#include "TypeSymbols.h"
#include "TypeChecksums.h"

namespace compiler {
namespace {

class ModuleTypeFacts : public checksums::TypeFacts {
public:
    explicit ModuleTypeFacts(const Compiler& c) : c_(c) {}
    std::string RecordName(uint32_t type) const override {
        const RecordType* r = c_.RecordOf(type);
        return r ? r->name : std::string();
    }
    std::vector<uint32_t> RecordFieldTypes(uint32_t type) const override {
        std::vector<uint32_t> types;
        if (const RecordType* r = c_.RecordOf(type))
            for (const auto& m : r->members) types.push_back(m.type);
        return types;
    }
    std::string ClassName(uint32_t type) const override;
private:
    const Compiler& c_;
};

}  // namespace

uint32_t Compiler::PrototypeCrc(const std::string& name, uint32_t resultType, const std::vector<uint32_t>& params) const {
    return checksums::ComputePrototypeCrc(name, resultType, params, ModuleTypeFacts(*this));
}

uint32_t Compiler::RecordCrc(uint32_t recordType) const {
    return checksums::ComputeRecordCrc(recordType, ModuleTypeFacts(*this));
}

namespace {
std::string ModuleTypeFacts::ClassName(uint32_t type) const {
    zelClassTypeSymbol* cls = c_.ClassOfLocal(type);
    return cls ? std::string(cls->name) : std::string();
}
}  // namespace

}  // namespace compiler
