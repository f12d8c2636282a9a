// ZelRegisterAppDialogBox: a host names an application dialog and its fields. Basic code
// declares records of the type, fills them and hands them to the host's procedures
// "_Display", "_GetCurValues", "_GetDefaultValues" and "_SetValues". The registration
// serialises with compiles (the process-wide compile lock), so no compile sees a type
// half made; a refused registration leaves the dictionaries as they were.
#include <cstring>
#include <string>
#include <vector>
#include "DataTypes.h"
#include "Instance.h"
#include "NameLookup.h"
#include "ClassRegistry.h"
#include "Sema4.h"
#include "TypeIndexTable.h"
#include "TypeSymbols.h"

namespace compiler {
Sema4& CompileLock();
}

namespace {

enum : int16_t {
    kErrCooperative = -2489, kErrDialogRedefined = -2273, kErrFieldExists = -2272, kErrInvalidType = -2286,
    kErrOutOfMemory = 7, kErrIllegalCall = 5,
};

bool FieldTypeAllowed(uint32_t type) {
    switch (type) {
    case kDtInteger: case kDtLong: case kDtSingle: case kDtDouble: case kDtCurrency: case kDtDate:
    case kDtString: case kDtVariant:
        return true;
    default:
        return false;
    }
}

// Every field is checked before anything is made.
int16_t CheckFields(int16_t count, const ZEL_APPDLG_FIELD* fields) {
    std::vector<std::string> seen;
    for (int16_t i = 0; i < count; ++i) {
        const ZEL_APPDLG_FIELD& f = fields[i];
        if (!f.name || !*f.name || strlen(f.name) > 40) return kErrIllegalCall;
        if (!FieldTypeAllowed(f.type)) return kErrInvalidType;
        for (const std::string& name : seen)
            if (_stricmp(name.c_str(), f.name) == 0) return kErrFieldExists;
        seen.emplace_back(f.name);
    }
    return 0;
}

int16_t RegisterAppDialog(zelInstanceCore* instance, const char* name, int16_t count, const ZEL_APPDLG_FIELD* fields,
                          uint16_t flags) {
    if (!instance || !name || !*name || strlen(name) > 40 || count < 0 || (count > 0 && !fields)) return kErrIllegalCall;
    // A host's name resolver may not add dialog types to the compile that asked it.
    if (instance->state & kStateCompiling) return kErrCooperative;
    Sema4Scope lock(&compiler::CompileLock());
    CleanPendingUnregistrations(instance);
    if (LookupType(name, instance, 1)) return kErrDialogRedefined;
    if (int16_t status = CheckFields(count, fields)) return status;
    zelSymbolTable* types = instance->Dictionary(kPermanentTypes);
    auto* dialog = types ? new (instance, 1) zelDialogTypeSymbol(instance, 1, name) : nullptr;
    // A type that is not kept gives its index back before it goes.
    auto discard = [instance](zelDialogTypeSymbol* made) {
        if (made && made->typeIndex) ForgetType(instance, made->typeIndex);
        delete made;
        return kErrOutOfMemory;
    };
    if (!dialog || !dialog->name || dialog->typeIndex == 0) return discard(dialog);
    dialog->dialogFlags = flags;
    dialog->typeKind = static_cast<uint16_t>(count);
    for (int16_t i = 0; i < count; ++i) {
        auto* field = new (instance, 1) zelMemberSymbol(instance, 1, fields[i].name, fields[i].type);
        if (!field || !field->name || dialog->members.Insert(instance, field) != 0) {
            delete field;
            return discard(dialog);
        }
    }
    if (types->Insert(instance, dialog) != 0) return discard(dialog);
    return 0;
}

}  // namespace

extern "C" int16_t ZelRegisterAppDialogBox(ZEL_INSTANCE instance, const char* name, int16_t count,
                                           const ZEL_APPDLG_FIELD* fields, uint16_t flags) {
    return RegisterAppDialog(CoreOf(instance), name, count, fields, flags);
}
