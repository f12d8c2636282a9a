// User dialogs: a Begin Dialog block becomes a dialog type (a record whose fields hold the
// values of the controls that have one) and the calls of the hidden built-ins that build
// the dialog's record when the block runs: _BEGIN_DIALOG, one _CONTROL (or _CONTROLARRAY
// for a list given as an array) per control and for the caption, _END_DIALOG with the
// controls' identifier list. The Dialog statement and function show a variable of the type.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "BuiltinTable.h"
#include "Compiler.h"
#include "NameLookup.h"

namespace compiler {

namespace {

// Control kinds; the high half carries the variants of a kind as its style bits.
enum : uint32_t {
    kText = 1, kTextBox = 2, kOptionButton = 3, kCheckBox = 4, kGroupBox = 5, kListBox = 6, kComboBox = 7,
    kOkButton = 8, kCancelButton = 9, kPushButton = 10, kCaption = 11, kOptionGroup = 12, kButtonGroup = 13,
    kPicture = 15,
};
constexpr uint32_t kDropListBox = 0x20007;
constexpr int16_t kNotGiven = -32768;
constexpr int16_t kNoField = -32768;

enum GroupFlag : uint8_t { kHasCaption = 1, kHasButtonGroup = 2, kHasOptionGroup = 4 };

uint16_t KindOf(uint32_t kind) { return static_cast<uint16_t>(kind & 0xFFFF); }

}  // namespace

struct Compiler::DialogBlock {
    RecordType* type = nullptr;
    uint8_t groups = 0;
    uint16_t optionGroupField = 0, buttonGroupField = 0;
    std::vector<std::string> names;   // the identifier list, control order
};

void Compiler::CancelDialogType() { dialogBlock_.reset(); }

void Compiler::BeginDialogType(const std::string& name) {
    dialogBlock_.reset();
    std::string key = SymbolKey(name);
    auto found = recordTypes_.find(key);
    if (found != recordTypes_.end()) {
        if (!found->second.dialogScope || found->second.dialogScope == currentProcedure) {
            ReportFirst(-2273, name);
            return;
        }
        // Another procedure's dialog of that name keeps its record under a name no source can write.
        RecordType moved = found->second;
        recordTypes_.erase(found);
        recordTypes_["\x01" + std::to_string(moved.index)] = moved;
    }
    RecordType& r = recordTypes_[key];
    r.name = name;
    r.index = static_cast<uint16_t>(module_.typeRecords.size());
    r.dialogScope = currentProcedure;
    module_.typeRecords.emplace_back();
    // The record being built lives in a hidden local descriptor; releasing it frees the record.
    auto hidden = std::make_unique<Symbol>();
    hidden->name = "_";
    hidden->type = kDtString;
    hidden->storage = kStorageLocal;
    AllocateVariable(hidden.get(), false);
    r.dialogTemplate = hidden.get();
    hiddenSymbols_.push_back(std::move(hidden));
    dialogBlock_ = std::make_shared<DialogBlock>();
    dialogBlock_->type = &r;
}

bool Compiler::DeclareDialogField(const std::string& name, uint32_t type, uint16_t* offset) {
    RecordType& r = *dialogBlock_->type;
    for (const auto& m : r.members) {
        if (_stricmp(m.name.c_str(), name.c_str()) == 0) {
            ReportFirst(-2272, name);
            return false;
        }
    }
    RecordMember m;
    m.name = name;
    m.type = type;
    m.offset = r.size;
    if (type == kDtString) r.needsWalk = true;
    r.members.push_back(m);
    r.size = static_cast<uint16_t>(r.size + TypeSize(type));
    *offset = m.offset;
    return true;
}

// A hidden built-in as a statement (result null) or as an Integer function: the pushers
// push the arguments in the order of the built-in's parameters; they run right to left.
void Compiler::EmitDialogBuiltin(const char* name, std::vector<std::function<void()>>& pushers, Operand* result) {
    auto* symbol = static_cast<zelBuiltinSymbol*>(LookupBuiltin(name, instance_));
    if (!symbol || symbol->kind != kSymbolProcedure || !symbol->records) {
        ReportFirst(-2002, name);
        return;
    }
    uint32_t start = Here();
    if (result) EmitResultPlace(kDtInteger);
    for (size_t i = pushers.size(); i-- > 0;) pushers[i]();
    Emit(OPC_PUSH_CONTEXT);
    uint16_t id = BuiltinIdOf(symbol->records);
    if (id <= 0xFF) {
        Emit(OPC_BUILTIN_B);
        code_.push_back(static_cast<uint8_t>(id));
    } else {
        Emit(OPC_BUILTIN_W);
        EmitWord(id);
    }
    if (result) {
        memset(result, 0, sizeof *result);
        result->codeStart = start;
        result->type = kDtInteger;
        FinishResult(kDtInteger, false);
    }
}

namespace {

// Pushes a value converted to a by-value type.
std::function<void()> PushValue(Compiler* c, Argument* arg, uint32_t type) {
    return [c, arg, type] {
        Operand& op = arg->operand;
        if (!arg->code.empty()) op.codeStart = c->PasteCode(arg->code);
        c->Convert(&op, type, false);
        c->Materialize(&op);
    };
}

std::function<void()> PushInteger(Compiler* c, int16_t value) {
    return [c, value] { c->EmitPushInteger(value); };
}

}  // namespace

void Compiler::CompileBeginDialog(std::vector<Argument>* values, const std::string& function) {
    if (!dialogBlock_) return;
    size_t n = values ? values->size() : 0;
    if (n < 2 || n > 5) {
        ReportFirst(-2254);
        dialogBlock_.reset();
        return;
    }
    // Two or three values are the size (and caption): the dialog is centred.
    bool positioned = n >= 4;
    size_t sizeAt = positioned ? 2 : 0;
    Argument* caption = n == sizeAt + 3 ? &(*values)[sizeAt + 2] : nullptr;
    int16_t procedure = -1;
    if (!function.empty()) {
        Symbol* s = FindModuleSymbol(function);
        if (!s || s->kind != SymbolKind::Procedure) {
            ReportFirst(-2498, function);
            return;
        }
        if (s->procedure->external) {
            ReportFirst(-2536, function);
            return;
        }
        procedure = static_cast<int16_t>(s->procedure->index);
    }
    Symbol* hidden = dialogBlock_->type->dialogTemplate;
    std::vector<std::function<void()>> pushers = {
        PushInteger(this, procedure),
        positioned ? PushValue(this, &(*values)[0], kDtInteger) : PushInteger(this, kNotGiven),
        positioned ? PushValue(this, &(*values)[1], kDtInteger) : PushInteger(this, kNotGiven),
        PushValue(this, &(*values)[sizeAt], kDtInteger),
        PushValue(this, &(*values)[sizeAt + 1], kDtInteger),
        [this, hidden] { EmitPushAddress(*hidden); },
    };
    EmitDialogBuiltin("_BEGIN_DIALOG", pushers, nullptr);
    if (caption) {
        std::vector<Argument> text{*caption};
        CompileDialogControl(kCaption, &text, "");
    }
}

void Compiler::ReportBadDialogControl(uint32_t kind) {
    static const std::pair<uint32_t, int32_t> messages[] = {
        {kText, -2262}, {kTextBox, -2263}, {0x10002, -2263}, {kOptionButton, -2261}, {kCheckBox, -2259},
        {kGroupBox, -2258}, {kListBox, -2266}, {kComboBox, -2267}, {0x40007, -2267}, {kOkButton, -2256},
        {kCancelButton, -2257}, {kPushButton, -2265}, {kCaption, -2278}, {kOptionGroup, -2260},
        {kButtonGroup, -2264}, {kPicture, -2499}, {kDropListBox, -2500},
    };
    for (const auto& [k, code] : messages) {
        if (k == kind) {
            ReportFirst(code);
            return;
        }
    }
    ReportFirst(-2254);
}

void Compiler::CompileDialogControl(uint32_t kind, std::vector<Argument>* values, const std::string& name) {
    if (!dialogBlock_) return;
    DialogBlock& block = *dialogBlock_;
    uint16_t k = KindOf(kind);
    std::vector<Argument> none;
    std::vector<Argument>& list = values ? *values : none;
    // The shapes a control is written in: a group takes only its name, a caption only its
    // text, every other control its position, then up to two texts (a picture's second
    // is its source type).
    size_t texts = list.size() >= 4 ? list.size() - 4 : 0;
    bool fits;
    switch (k) {
    case kOptionGroup: case kButtonGroup: fits = list.empty() && !name.empty(); break;
    case kCaption: fits = list.size() == 1 && name.empty(); break;
    case kTextBox: case kCheckBox: case kListBox: case kComboBox:
        fits = list.size() >= 4 && texts <= (k == kTextBox ? 0u : 1u) && !name.empty();
        break;
    case kOkButton: case kCancelButton: fits = list.size() == 4; break;
    case kPicture: fits = list.size() == 5 || list.size() == 6; break;
    default: fits = list.size() == 4 || list.size() == 5; break;
    }
    if (!fits) {
        ReportBadDialogControl(kind);
        return;
    }
    // The identifier list: groups carry a mark, names starting with % stand for all such.
    if (k != kCaption) {
        std::string entry = name.empty() ? "_" : name[0] == '%' ? "%" : name;
        if (k == kOptionGroup) entry = "@" + entry;
        if (k == kButtonGroup) entry = "#" + entry;
        if (entry[0] != '_') {
            for (const std::string& known : block.names) {
                if (_stricmp(known.c_str(), entry.c_str()) == 0) {
                    ReportFirst(-2272, name);
                    return;
                }
            }
        }
        block.names.push_back(entry);
    }
    uint16_t offset = 0;
    switch (k) {
    case kOptionGroup:
        if (!DeclareDialogField(name, kDtInteger, &offset)) return;
        block.groups |= kHasOptionGroup;
        block.optionGroupField = offset;
        return;
    case kButtonGroup:
        if (block.groups & kHasButtonGroup) {
            ReportFirst(-2270);
            return;
        }
        if (!DeclareDialogField(name, kDtInteger, &offset)) return;
        block.groups |= kHasButtonGroup;
        block.buttonGroupField = offset;
        return;
    case kCaption:
        if (block.groups & kHasCaption) {
            ReportFirst(-2279);
            return;
        }
        block.groups |= kHasCaption;
        break;
    default: break;
    }
    int16_t field = kNoField;
    switch (k) {
    case kTextBox: case kComboBox: {
        uint32_t type = kind == kDropListBox ? kDtInteger : kDtString;
        if (!DeclareDialogField(name, type, &offset)) return;
        field = static_cast<int16_t>(offset);
        break;
    }
    case kCheckBox: case kListBox:
        if (!DeclareDialogField(name, kDtInteger, &offset)) return;
        field = static_cast<int16_t>(offset);
        break;
    case kOptionButton:
        if (!(block.groups & kHasOptionGroup)) {
            ReportFirst(-2269);
            return;
        }
        field = static_cast<int16_t>(block.optionGroupField);
        break;
    case kPushButton:
        if (block.groups & kHasButtonGroup) field = static_cast<int16_t>(block.buttonGroupField);
        break;
    default: break;
    }
    // The text: a String, or for a list a String array.
    size_t textAt = k == kCaption ? 0 : 4;
    Argument* text = list.size() > textAt ? &list[textAt] : nullptr;
    const Operand* textOp = text ? &text->operand : nullptr;
    bool isArray = textOp && (textOp->flags & kOperandReference) && textOp->symbol && !textOp->member &&
                   (textOp->symbol->type & kDtArray) &&
                   (!textOp->arguments || static_cast<std::vector<Argument>*>(textOp->arguments)->empty());
    if (isArray) {
        if (k != kListBox && k != kComboBox) {
            ReportFirst(-2453);
            return;
        }
        if ((textOp->symbol->type & ~(kDtArray | kDtDynamicArray) & 0xFFFF) != kDtString) {
            ReportFirst(-2274);
            return;
        }
    }
    Argument emptyText;
    MakeStringConstant(&emptyText.operand, "");
    Argument* textArg = text ? text : &emptyText;
    Argument* source = k == kPicture && list.size() == 6 ? &list[5] : nullptr;
    uint32_t variant = kind & 0xFFFF0000;
    Symbol* hidden = block.type->dialogTemplate;
    auto position = [&](size_t i) {
        return k == kCaption ? PushInteger(this, kNotGiven) : PushValue(this, &list[i], kDtInteger);
    };
    std::vector<std::function<void()>> pushers = {
        PushInteger(this, field),
        [this, textArg, isArray] { PassArgument(*textArg, isArray ? (kDtArray | kDtString) : kDtString); },
        source ? PushValue(this, source, kDtLong)
               : std::function<void()>([this, variant] {
                     Operand style;
                     memset(&style, 0, sizeof style);
                     style.flags = kOperandConstant;
                     style.type = kDtLong;
                     style.constant.type = kVtLong;
                     style.constant.value.i4 = static_cast<int32_t>(variant);
                     Materialize(&style);
                 }),
        position(0), position(1), position(2), position(3),
        PushInteger(this, static_cast<int16_t>(k)),
        [this, hidden] { EmitPushAddress(*hidden); },
    };
    EmitDialogBuiltin(isArray ? "_CONTROLARRAY" : "_CONTROL", pushers, nullptr);
}

void Compiler::EndDialogType() {
    if (!dialogBlock_) return;
    std::shared_ptr<DialogBlock> block = std::move(dialogBlock_);
    std::string names;
    for (const std::string& entry : block->names) {
        names += entry;
        names.push_back('\0');
    }
    names.push_back('\0');
    Argument list;
    MakeStringConstant(&list.operand, names);
    Symbol* hidden = block->type->dialogTemplate;
    std::vector<std::function<void()>> pushers = {
        [this, hidden] { EmitPushAddress(*hidden); },
        [this, &list] { PassArgument(list, kDtString); },
    };
    EmitDialogBuiltin("_END_DIALOG", pushers, nullptr);
    WriteTypeRecord(*block->type);
    block->type->ended = true;
}

// After a refused dialog call the expression still needs an operand: the Integer 1
// stands in (the compile has failed already).
void Compiler::DialogPlaceholderResult(Operand* result) {
    memset(result, 0, sizeof *result);
    result->codeStart = Here();
    EmitPushInteger(1);
    result->type = kDtInteger;
}

void Compiler::CompileDialogStatement(const std::string& name, Operand* result) {
    Symbol* s = FindSymbol(name);
    if (!s) s = AppDialogInstance(name);
    if (const RecordType* app = AppDialogOf(s)) {
        // The host shows its own dialogs.
        CallAppDialogProcedure("_Display", s, *app, result);
        return;
    }
    const RecordType* r = nullptr;
    if (!s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter)) {
        ReportFirst(-2025, name);
    } else if (!(r = (s->type & kDtArray) ? nullptr : RecordOf(s->type)) || !r->dialogScope || !r->dialogTemplate) {
        ReportFirst(-2251, name);
        r = nullptr;
    }
    if (!r) {
        if (result) DialogPlaceholderResult(result);
        return;
    }
    Symbol* hidden = r->dialogTemplate;
    std::vector<std::function<void()>> pushers = {
        [this, s] { EmitPushAddress(*s); },
        [this, hidden] { EmitPushAddress(*hidden); },
    };
    EmitDialogBuiltin(result ? "_DIALOG_FUNC" : "_DIALOG", pushers, result);
}

}  // namespace compiler
