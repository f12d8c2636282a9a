// Holding a module's application-dialog layouts against the host's registrations.
#include "AppDialogLayouts.h"
#include <cstring>
#include <string>
#include <vector>
#include "DataTypes.h"
#include "ErrorText.h"
#include "Instance.h"
#include "NameLookup.h"
#include "TypeSymbols.h"

namespace appdialogs {
namespace {

constexpr size_t kMembersAt = 20;   // kind-0 record: u16 member count at +14, members of 8 bytes from +20
constexpr size_t kMemberSize = 8;

uint32_t U32At(const std::vector<uint8_t>& r, size_t at) {
    return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<uint32_t>(r[at + 3]) << 24;
}

// The registered field types of the dialog type of that name; false when none is registered.
bool RegisteredFields(zelInstance* instance, const char* name, std::vector<uint32_t>* types) {
    zelSymbol* symbol = LookupType(name, instance, 1);
    if (!symbol || symbol->kind != kSymbolType || (symbol->type & 0xFFFF) != kDtAppDialog) return false;
    auto* dialog = static_cast<zelRecordTypeSymbol*>(symbol);
    zelSymbol* cursor = nullptr;
    for (zelSymbol* m = dialog->members.Next(&cursor, 1); m; m = dialog->members.Next(&cursor, 0))
        types->push_back(m->type);
    return true;
}

}  // namespace

int16_t CheckAppDialogLayouts(zelInstance* instance, const image::ModuleImage& m) {
    for (const std::vector<uint8_t>& r : m.typeRecords) {
        if (r.size() < kMembersAt || r[0] != 0 || r[1] != kRecordIsAppDialog) continue;
        // The reader checked that the members and a NUL-ended name lie inside the record.
        uint16_t count = static_cast<uint16_t>(r[14] | r[15] << 8);
        const char* name = reinterpret_cast<const char*>(r.data() + kMembersAt + kMemberSize * count);
        std::vector<uint32_t> registered;
        if (!RegisteredFields(instance, name, &registered)) {
            ReportMessage(instance, kErrNotRegistered, name);
            return kErrNotRegistered;
        }
        bool same = registered.size() == count;
        for (uint16_t i = 0; same && i < count; ++i) same = U32At(r, kMembersAt + kMemberSize * i) == registered[i];
        if (!same) {
            ReportMessage(instance, kErrLayoutMismatch, name);
            return kErrLayoutMismatch;
        }
    }
    return 0;
}

}  // namespace appdialogs
