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

bool Compiler::BindNamedArguments(const Procedure& p, std::vector<Argument>& list, bool report) {
    if (!HasNames(list)) return true;
    auto refuse = [this, report](int32_t code, const std::string& name = std::string()) {
        if (report) ReportFirst(code, name);
        return false;
    };
    size_t positional = 0;
    while (list[positional].name.empty()) ++positional;
    for (size_t i = positional; i < list.size(); ++i)
        if (list[i].name.empty()) return refuse(-2513);
    if (p.paramNames.empty()) return refuse(-2517);
    if (list.size() > kMaxArguments || positional > p.paramTypes.size()) return refuse(-2507);
    // The list stays as written until every name is placed: a refused form leaves it for the next.
    std::vector<Argument> slots(p.paramTypes.size());
    std::vector<bool> given(p.paramTypes.size(), false);
    for (size_t i = 0; i < positional; ++i) {
        slots[i] = list[i];
        given[i] = true;
    }
    for (size_t i = positional; i < list.size(); ++i) {
        int at = FindParameter(p, list[i].name);
        if (at < 0) return refuse(-2514, list[i].name);
        if (given[at]) return refuse(-2515, list[i].name);
        slots[at] = list[i];
        slots[at].name.clear();
        given[at] = true;
    }
    size_t used = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (given[i]) {
            used = i + 1;
            continue;
        }
        if (!(p.paramTypes[i] & kDtOptional)) return refuse(-2518, i < p.paramNames.size() ? p.paramNames[i] : std::string());
        slots[i].omitted = true;
    }
    slots.resize(used);
    list = std::move(slots);
    return true;
}

}  // namespace compiler
