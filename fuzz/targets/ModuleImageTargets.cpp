/*
 * Feeds raw input to the module image reader and to the procedure code verifier, and checks that
 * their answers are consistent. Input the reader refuses ends the run quietly.
 */
#include <vector>
#include "CodeVerifier.h"
#include "FuzzTargets.h"
#include "ModuleImage.h"

namespace fuzz {
int ModuleImage(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);   // exactly as long as the input
    image::ModuleImage module;
    if (image::ReadModuleImage(bytes.data(), bytes.size(), &module) != 0) return 0;
    // The verifier's answer is ignored here, because an image that reads well may still hold code
    // it refuses.
    for (const image::Procedure& procedure : module.procedures)
        if (!procedure.code.empty()) VerifyProcedureCode(procedure.code.data(), static_cast<uint32_t>(procedure.code.size()));
    // What was read can be written, and what is written reads back with the same parts.
    std::vector<uint8_t> written;
    if (image::WriteModuleImage(module, &written) != 0) return 0;
    image::ModuleImage again;
    FuzzCheck(image::ReadModuleImage(written.data(), written.size(), &again) == 0);
    FuzzCheck(again.procedures.size() == module.procedures.size());
    for (size_t i = 0; i < module.procedures.size(); ++i) FuzzCheck(again.procedures[i].code == module.procedures[i].code);
    return 0;
}

int CodeVerifier(const uint8_t* data, size_t size) {
    std::vector<uint8_t> code(data, data + size);
    CodeFault fault = CodeFault::None;
    int16_t answer = VerifyProcedureCode(code.data(), static_cast<uint32_t>(code.size()), &fault);
    // Two outcomes pass: 0 with no fault set, or -1013 with one set. A different status, or a
    // status and fault that disagree, fails the check.
    FuzzCheck(answer == 0 ? fault == CodeFault::None : answer == -1013 && fault != CodeFault::None);
    return 0;
}
}  // namespace fuzz
