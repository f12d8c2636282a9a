// What the import of enumerations and modules shares with the import of an interface's
// members: type attributes held for one step, member names, the failure log and the
// import of a referenced interface.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <string>
#include "OleText.h"

class zelInstance;

namespace ole {

// Holds a type's attributes for the life of the import step.
class TypeAttributes {
public:
    explicit TypeAttributes(ITypeInfo* info) : info_(info) {
        if (FAILED(info->GetTypeAttr(&attributes_))) attributes_ = nullptr;
    }
    ~TypeAttributes() {
        if (attributes_) info_->ReleaseTypeAttr(attributes_);
    }
    TypeAttributes(const TypeAttributes&) = delete;
    TypeAttributes& operator=(const TypeAttributes&) = delete;
    const TYPEATTR* operator->() const { return attributes_; }
    explicit operator bool() const { return attributes_ != nullptr; }

private:
    ITypeInfo* info_;
    TYPEATTR* attributes_ = nullptr;
};

inline std::string NameOf(ITypeInfo* info, MEMBERID member) {
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(member, &name, nullptr, nullptr, nullptr))) return std::string();
    std::string out = AnsiFromBstr(name);
    SysFreeString(name);
    return out;
}

// A failure of the import, appended to the log when the flags ask for error messages;
// `number` fills the texts that name a member id, kind or position. Answers `code`.
int16_t ImportFailure(uint16_t flags, int16_t code, int32_t number = 0);

// Imports an interface or dispatch interface as a class (members on demand, or all with
// flags bit 0); 0 and its class type, or the failure.
int16_t ImportInterface(zelInstance* instance, ITypeInfo* info, uint16_t flags, uint32_t* classType);

}  // namespace ole
