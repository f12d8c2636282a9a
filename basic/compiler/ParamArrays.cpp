// ParamArray: the last parameter of a Basic procedure may gather every argument given
// after the fixed ones. It is a Variant array parameter; the caller fills an array of its
// own (0 to count - 1; 0 to -1 when no extra argument is given, so UBound is -1), passes
// it by reference and empties it once the call is back, releasing the values it held.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Arrays.h"
#include "Compiler.h"

namespace compiler {

namespace {

constexpr int32_t kErrInvalidProcedure = -2390;
constexpr uint32_t kParamArrayType = kDtVariant | kDtArray;

}  // namespace

// A ParamArray must be the last parameter, a Variant array, and not Optional; a Declare of
// a DLL procedure has none. A misplaced one is reported and becomes a plain array parameter.
bool Compiler::CheckParamArray(const std::vector<Parameter>& params, bool library) {
    bool gathers = false;
    for (size_t i = 0; i < params.size(); ++i) {
        const Parameter& param = params[i];
        if (!param.paramArray) continue;
        bool fits = i + 1 == params.size() && (param.type & ~kDtDynamicArray) == kParamArrayType &&
                    !param.declaredObject && !library;
        if (!fits) {
            Report(kErrInvalidProcedure);
            continue;
        }
        gathers = true;
    }
    return gathers;
}

// Takes the arguments beyond the fixed parameters out of the list, to be gathered.
std::vector<Argument> Compiler::TakeGatheredArguments(const Procedure& p, std::vector<Argument>& list) {
    std::vector<Argument> gathered;
    size_t fixed = p.paramTypes.size() - 1;
    if (!p.paramArray || list.size() <= fixed) return gathered;
    gathered.assign(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(fixed)),
                    std::make_move_iterator(list.end()));
    list.resize(fixed);
    return gathered;
}

// Fills a hidden array of the caller with the gathered arguments and pushes its address;
// the hidden array is returned so that the call's end can empty it.
Symbol* Compiler::PassGatheredArguments(std::vector<Argument>& gathered) {
    auto symbol = std::make_unique<Symbol>();
    Symbol* held = symbol.get();
    hiddenSymbols_.push_back(std::move(symbol));
    held->name = "_";
    held->type = kParamArrayType | kDtDynamicArray;
    held->storage = inProcedure ? kStorageLocal : kStorageModule;
    held->array = std::make_shared<ArrayShape>();
    held->array->elementType = kDtVariant;
    held->array->dynamic = true;
    held->array->dimensions = 1;
    AllocateVariable(held, false);
    EmitPushInteger(0);
    EmitPushInteger(static_cast<int16_t>(static_cast<int>(gathered.size()) - 1));
    EmitPushAddress(*held);
    Emit(OPC_REDIM);
    EmitWord(static_cast<uint16_t>(1 | kRedimEmptyDimensionBit));
    for (size_t i = 0; i < gathered.size(); ++i) {
        Argument& arg = gathered[i];
        if (arg.omitted) continue;   // an empty place stays Empty
        Operand& op = arg.operand;
        if (!arg.code.empty()) op.codeStart = PasteCode(arg.code);
        PushAsVariant(&op);
        std::vector<Argument> index(1);
        memset(&index[0].operand, 0, sizeof index[0].operand);
        index[0].operand.flags = kOperandConstant;
        index[0].operand.type = kDtInteger;
        index[0].operand.constant.type = kVtInteger;
        index[0].operand.constant.value.i2 = static_cast<int16_t>(i);
        if (EmitElementAddress(held, index)) EmitStore(kDtVariant);
    }
    EmitPushAddress(*held);
    return held;
}

void Compiler::EmptyGatheredArguments(Symbol* held) {
    EmitPushAddress(*held);
    Emit(OPC_ERASE);
}

}  // namespace compiler
