// Named arguments (name:=value): a call's list becomes positional, in parameter order,
// before its arguments are matched. Positional arguments come first; each name must be
// a parameter's not yet given a value; parameters left out must be optional and receive
// a missing argument.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"

namespace compiler {

namespace {

constexpr size_t kMaxArguments = 32;

bool HasNames(const std::vector<Argument>& list) {
    for (const auto& a : list)
        if (!a.name.empty()) return true;
    return false;
}

int FindParameter(const Procedure& p, const std::string& name) {
    for (size_t i = 0; i < p.paramNames.size() && i < p.paramTypes.size(); ++i)
        if (_stricmp(p.paramNames[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool Compiler::RejectNamedArguments(const std::vector<Argument>* list) {
    if (!list || !HasNames(*list)) return true;
    ReportFirst(-2517);
    return false;
}

bool Compiler::BindNamedArguments(const Procedure& p, std::vector<Argument>& list) {
    if (!HasNames(list)) return true;
    size_t positional = 0;
    while (list[positional].name.empty()) ++positional;
    for (size_t i = positional; i < list.size(); ++i) {
        if (list[i].name.empty()) {
            ReportFirst(-2513);
            return false;
        }
    }
    if (p.paramNames.empty()) {
        ReportFirst(-2517);
        return false;
    }
    if (list.size() > kMaxArguments || positional > p.paramTypes.size()) {
        ReportFirst(-2507);
        return false;
    }
    std::vector<Argument> slots(p.paramTypes.size());
    std::vector<bool> given(p.paramTypes.size(), false);
    for (size_t i = 0; i < positional; ++i) {
        slots[i] = std::move(list[i]);
        given[i] = true;
    }
    for (size_t i = positional; i < list.size(); ++i) {
        int at = FindParameter(p, list[i].name);
        if (at < 0) {
            ReportFirst(-2514, list[i].name);
            return false;
        }
        if (given[at]) {
            ReportFirst(-2515, list[i].name);
            return false;
        }
        slots[at] = std::move(list[i]);
        slots[at].name.clear();
        given[at] = true;
    }
    size_t used = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (given[i]) {
            used = i + 1;
            continue;
        }
        if (!(p.paramTypes[i] & kDtOptional)) {
            ReportFirst(-2518, i < p.paramNames.size() ? p.paramNames[i] : std::string());
            return false;
        }
        slots[i].omitted = true;
    }
    slots.resize(used);
    list = std::move(slots);
    return true;
}

}  // namespace compiler
