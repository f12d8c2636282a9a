// The compile interface: ZelCompile and its variants, the process-wide compile lock, the
// option text, the host's callbacks and message delivery, and the module image written
// only by a compile without errors.
#include <windows.h>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include "ClassRegistry.h"
#include "Compiler.h"
#include "Context.h"
#include "HostFiles.h"
#include "GrammarSupport.h"
#include "Instance.h"
#include "NameLookup.h"
#include "NameList.h"
#include "OperatorTable.h"
#include "Sema4.h"
#include "TypeIndexTable.h"
#include "TypeSymbols.h"

namespace compiler {

// Made on first use, in place (a critical section must not be copied).
Sema4& CompileLock() {
    // The lock is a function-local static, so it is built on the first call and its address stays
    // the same for the life of the process.
    static Sema4 lock;
    // The comma expression runs Sema4Init for its effect and yields true. As the initialiser of a
    // static it runs once, after the lock above is constructed, and later calls skip both lines.
    static bool made = (Sema4Init(&lock), true);
    (void)made;
    return lock;
}

namespace {

constexpr uint32_t kOrdinaryModule = 5;
// Compared with the low 16 bits of classKind; the high 16 bits carry the class's type index. For
// example, 0x00122008 is a class module for type index 0x12.
constexpr uint16_t kClassModule = 0x2008;
constexpr uint16_t kFlagContextArgument = 1;
constexpr uint16_t kKindError = 30;
constexpr uint16_t kKindWarning = 20;
// Codes above this limit count as errors, the limit itself and codes below it as warnings: -2454
// is an error, -9000 and -9001 are warnings.
constexpr int32_t kWarningLimit = -9000;
constexpr int16_t kErrBadClassKind = -2454;

// The message of a code with its arguments put in: %s takes the next text (cut to the
// conversion's precision), %d the next text as written.
std::string FormatMessage(int32_t code, const std::string& first, const std::string& second,
                          const std::string& third = std::string()) {
    char format[512];
    ZelGetPlainErrorText(static_cast<int16_t>(code), format, sizeof format);
    const std::string* args[] = {&first, &second, &third};
    size_t next = 0;
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q == '-' || (*q >= '0' && *q <= '9')) ++q;
        // Without a precision the value stays npos, so the substr below takes the whole text. With
        // "%.3s" and "abcdef" it is 3 and the message gets "abc".
        size_t precision = std::string::npos;
        if (*q == '.') {
            precision = strtoul(q + 1, nullptr, 10);
            ++q;
            while (*q >= '0' && *q <= '9') ++q;
        }
        while (*q == 'l' || *q == 'h') ++q;
        // A format that ends inside a conversion ends the message here; without the test, p would
        // be set to the terminator and the loop's ++p would step past it.
        if (!*q) break;
        // There are three texts to hand out in order; a fourth or later conversion gets the first
        // one again.
        const std::string& arg = next < 3 ? *args[next] : first;
        ++next;
        out += *q == 's' ? arg.substr(0, precision) : arg;
        // Leaves p on the conversion letter, which the loop's ++p then passes.
        p = q;
    }
    return out;
}

// The compile's context: it answers for the instance; an error a host routine stores in
// it is reported as a compile message.
class CompileContext : public zelContext {
public:
    // Both pointers are borrowed. The driver builds this object on the stack around a single host
    // callback, so a host must not keep the context after its routine returns.
    CompileContext(zelInstanceCore* instance, Compiler* compiler) : instance_(instance), compiler_(compiler) {}
    zelInstanceCore* GetInstance() override { return instance_; }
    // The position, call object and class queries fail with one and the same code and leave their
    // output arguments unwritten.
    int16_t SetPosition(uint16_t) override { return -2451; }
    int16_t GetPosition(uint16_t*) override { return -2451; }
    int16_t GetCallObject(uint32_t*) override { return -2451; }
    int16_t GetCurrentClass(uint32_t*) override { return -2451; }
    int16_t GetCurrentClassData(uint32_t*) override { return -2451; }
    void RaisePendingError() override {
        uint16_t stored = ReadCode(true);
        // The stored code is unsigned, so the cast brings back its sign: 0xF66A becomes -2454.
        // Report may throw CompileAbort from here, so callers must be ready to unwind.
        if (stored) compiler_->Report(static_cast<int16_t>(stored), text);
    }
private:
    zelInstanceCore* instance_;
    Compiler* compiler_;
};

}  // namespace

Compiler::Compiler(zelInstanceCore* instance) : instance_(instance), scanner_(new Scanner(*this)) {}

Compiler::~Compiler() = default;

uint32_t Compiler::Line() const { return scanner_->Line(); }

// Bit 2 of flags makes the error fatal once it has been reported. If the host answers the message
// with a nonzero code, Report throws first and that answer becomes the compile's result instead of
// this code.
void Compiler::RaiseError(int32_t code, uint32_t flags) {
    Report(code);
    if (flags & 2) throw CompileAbort{static_cast<int16_t>(code)};
}

void Compiler::RaiseErrorText(int32_t code, const char* text) { Report(code, text ? text : ""); }

int16_t Compiler::CallHostMessage(uint16_t kind, int32_t code, const char* text) {
    // Zero is the answer that lets the compile go on, so a compile without a message callback runs
    // on after its errors.
    if (!args_.messageCallback) return 0;
    const char* source = sourceName_.c_str();
    // The flag decides which signature the untyped callback pointer is cast to. It has to match
    // the function the host really passed, because the extended form takes the context as an
    // additional first argument.
    if (args_.flags & kFlagContextArgument) {
        CompileContext context(instance_, this);
        return reinterpret_cast<MessageCallbackEx>(args_.messageCallback)(&context, kind, code, Line(), source, text);
    }
    return reinterpret_cast<MessageCallback>(args_.messageCallback)(kind, code, Line(), source, text);
}

void Compiler::Report(int32_t code, const std::string& first, const std::string& second, const std::string& third) {
    bool error = code > kWarningLimit;
    if (error) {
        // The counters are updated before the host is called, since the call can end in a throw
        // and the error must be counted by then.
        ++errorCount_;
        lastErrorLine_ = Line();
        failed = 1;
    }
    std::string text = FormatMessage(code, first, second, third);
    int16_t answer = CallHostMessage(error ? kKindError : kKindWarning, code, text.c_str());
    // A nonzero answer stops the compile, for a warning as well as for an error, and Compile
    // returns that answer as its result.
    if (answer != 0) throw CompileAbort{answer};
    // Code 7 ends the compile even if the host asked to go on, but only after its message was
    // delivered.
    if (code == 7) throw CompileAbort{7};
}

// Reports only while failed is clear, which keeps one mistake from producing a chain of follow-up
// messages. It leaves failed set even when the code was a warning, which Report alone would not
// do.
void Compiler::ReportFirst(int32_t code, const std::string& first, const std::string& second, const std::string& third) {
    if (!failed) Report(code, first, second, third);
    failed = 1;
}

void Compiler::ReportTypeNames(int32_t code, uint32_t from, uint32_t to) {
    auto name = [](uint32_t type) -> std::string {
        uint16_t vt = DataTypeToVariantTypeEx(type);
        const VariantTypeInfo& info = VariantTypeEntry(vt);
        // The variant type's table name wins. The tests below are for types without one and look
        // at the low 16 bits, because the high half can hold an index that would make a plain
        // comparison miss.
        if (info.name) return info.name;
        if ((type & 0xFFFF) == kDtFixedString) return "string";
        if ((type & 0xFFFF) == kDtRecord) return "structure";
        return "unknown";
    };
    ReportFirst(code, name(from), name(to));
}

int16_t Compiler::CallUnknownProcedure(const char* name) {
    // With no callback the caller gets 30, the same type of status a callback would have returned.
    if (!args_.unknownProcCallback) return 30;
    if (args_.flags & kFlagContextArgument) {
        CompileContext context(instance_, this);
        return reinterpret_cast<UnknownProcCallbackEx>(args_.unknownProcCallback)(&context, name);
    }
    return reinterpret_cast<UnknownProcCallback>(args_.unknownProcCallback)(name);
}

// -w digit, -Z letters, -O; anything else is skipped.
void Compiler::ParseOptions(const char* options) {
    if (!options) return;
    for (const char* p = options; *p; ++p) {
        if (*p != '-') continue;
        char letter = p[1];
        if (letter == 'w') {
            char digit = p[2];
            // "-w1" sets level 1; "-w" alone or with another digit sets 0. Reading p[2] stays
            // inside the text, as p[1] is known to be a letter and not the terminator.
            warningLevel = (digit == '1') ? 1 : 0;
            // The digit and the letter are each stepped over here, and the loop's own ++p takes
            // the last step.
            if (digit >= '0' && digit <= '9') ++p;
            ++p;
        } else if (letter == 'Z') {
            // Bit 8 is set by -Z itself and the letters add to it: "-ZR" gives 9, "-ZIS" gives 14
            // and "-ZA" gives 15. A second -Z replaces the first one's value.
            uint8_t value = 8;
            const char* q = p + 2;
            for (;; ++q) {
                if (*q == 'A') value |= 15;
                else if (*q == 'R') value |= 1;
                else if (*q == 'I') value |= 2;
                else if (*q == 'S') value |= 4;
                else break;
            }
            debugCategories = value;
            // q stands on the first character that is no category letter. Stepping back one lets
            // the loop land on it, so in "-ZR-O" the second option is still seen.
            p = q - 1;
        } else if (letter == 'O') {
            optimize = true;
            ++p;
        }
    }
}

// -ZR: every variable the host registered is entered into the module as if the module
// named it, so that a debugger shows all of them with the module's globals.
void Compiler::ImportRegisteredVariables() {
    for (InstanceDictionary which : {kPermanentSymbols, kTemporarySymbols}) {
        zelSymbolTable* table = instance_->ExistingDictionary(which);
        zelSymbol* cursor = nullptr;
        std::vector<std::string> names;
        // Next with 1 starts the walk and with 0 continues it; a dictionary that does not exist
        // gives an empty walk.
        for (zelSymbol* s = table ? table->Next(&cursor, 1) : nullptr; s; s = table->Next(&cursor, 0))
            if (s->kind == kSymbolVariable && s->name) names.push_back(s->name);
        // Importing waits until the walk is over, so the cursor need not survive whatever an
        // import does to the instance's symbols.
        for (const std::string& name : names) ImportInstanceSymbol(name);
    }
}

void Compiler::DefineModuleLock() {
    image::Variable lock;
    lock.type = kDtLock;
    // Compile calls this before it imports registered variables or parses the source, so the
    // lock's four bytes are reserved ahead of theirs.
    lock.offset = static_cast<uint16_t>(ReserveData(4));
    lock.flags = 0x200;   // never shown by the inspection
    module_.moduleVariables.push_back(lock);
    // The variables and their names are parallel lists: each entry in one needs its entry at the
    // same index in the other, even for this hidden variable.
    module_.moduleVariableNames.push_back("_");
}

void Compiler::MakeExternal(Symbol* procedure) {
    Procedure& p = *procedure->procedure;
    // Takes the procedure back out of the module when it is the newest entry. The four lists run
    // in parallel and must be popped together, or later procedures would be paired with the wrong
    // signature or name. As p is still used below, the Procedure needs an owner besides
    // procedures_.
    if (!procedures_.empty() && procedures_.back().get() == &p) {
        procedures_.pop_back();
        module_.procedures.pop_back();
        module_.signatures.pop_back();
        module_.procedureNames.pop_back();
    }
    p.external = true;
    p.defined = true;
    if (p.paramArray) {
        // Another module's procedure is called without gathering: its ParamArray is refused.
        Report(-2390);
        p.paramArray = false;
    }
}

// Writes the image to a new file beside the output and moves it over the output only
// when the whole image was written; a compile with errors writes nothing.
void Compiler::FinishModule() {
    // Warnings do not raise errorCount_, so a module that only drew warnings is still written.
    if (errorCount_ != 0) return;
    WriteClassUses();
    // Module storage is the plain data plus 8 bytes for each descriptor: 100 bytes of data and 3
    // descriptors give 124.
    module_.moduleStorageSize = static_cast<uint16_t>(moduleDataSize_ + 8 * moduleDescriptors_);
    module_.descriptorSlots = static_cast<uint16_t>(moduleDescriptors_);
    module_.classIndex = args_.classKind == kOrdinaryModule ? 0 : static_cast<uint16_t>(args_.classKind >> 16);
    module_.textCompare = compareMode == 1;
    std::vector<uint8_t> bytes;
    int16_t status = image::WriteModuleImage(module_, &bytes);
    if (status) {
        Report(status);
        return;
    }
    // The image is kept in memory before the output is looked at, so a compile without an output
    // path still leaves its result here.
    image_ = bytes;
    if (!args_.output) return;
    // A host's table that can write files receives the image (memory files); one that
    // only serves sources leaves the image to the disk.
    ZEL_INSTANCE host = HostFileSystemOf(instance_);
    if (host && filesystem::CanCreateFiles(static_cast<zelInstance*>(instance_))) {
        if (!WriteHostImage(host, args_.output, bytes)) Report(-2245, args_.output);
        return;
    }
    std::string target = args_.output;
    std::string folder = target;
    size_t slash = folder.find_last_of("\\/");
    // The temporary file goes into the output's own folder: "out\mod.bin" gives "out\", and a bare
    // "mod.bin" gives ".". Staying on the same volume lets the final move be a rename and not a
    // copy.
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    char temp[MAX_PATH];
    // With 0 as its number, GetTempFileNameA creates the file as well as naming it, so each
    // failure path below has to delete it.
    if (!GetTempFileNameA(folder.c_str(), "zex", 0, temp)) {
        Report(-2244, target);
        return;
    }
    FILE* file = fopen(temp, "wb");
    if (!file) {
        DeleteFileA(temp);
        Report(-2244, target);
        return;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may fail to reach the disk only at this point.
    written = (fclose(file) == 0) && written;
    if (!written || !MoveFileExA(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        DeleteFileA(temp);
        // The message tells the two failures apart: -2244 when the file was written but could not
        // be moved, -2245 when writing it failed. After a failed write the move is not tried, so
        // an earlier output stays as it was.
        Report(written ? -2244 : -2245, target);
    }
}

int16_t Compiler::Compile(const CompileArguments& args) {
    // This copies the structure but not the texts and callbacks it points to, which must stay
    // valid until the compile is over.
    args_ = args;
    // A bad class kind returns before the instance is touched, so this early exit has nothing to
    // restore.
    if (args.classKind != kOrdinaryModule) {
        uint16_t index = static_cast<uint16_t>(args.classKind >> 16);
        if ((args.classKind & 0xFFFF) != kClassModule || !LookupTypeByIndex(instance_, index)) return kErrBadClassKind;
    }
    int16_t result = 0;
    // The previous sink is remembered and put back at the end; meanwhile errors raised through the
    // instance reach this compiler.
    zelErrorSink* savedSink = instance_->compileSink;
    instance_->compileSink = this;
    // Types unregistered while a program ran go first, with what refers to them, so the
    // compile never binds a name to a retired type.
    CleanPendingUnregistrations(instance_);
    instance_->state |= kStateCompiling;
    SetStringCompareMode(1);
    try {
        // Set before the source is opened, so that messages from then on can name it.
        sourceName_ = args.source ? args.source : "";
        int16_t status = scanner_->OpenSource(args.source);
        if (status) {
            result = status;
        } else {
            // Options come before the registered variables are imported, because -Z decides
            // whether that happens.
            ParseOptions(args.options);
            if (args.preCompileCallback) {
                if (args.flags & kFlagContextArgument) {
                    CompileContext context(instance_, this);
                    reinterpret_cast<PreCompileCallbackEx>(args.preCompileCallback)(&context);
                    // An error the host's routine left in the context becomes a message here,
                    // while the context still exists. It may abort the compile, which the catch
                    // below handles.
                    context.RaisePendingError();
                } else {
                    reinterpret_cast<PreCompileCallback>(args.preCompileCallback)();
                }
            }
            DefineModuleLock();
            if (debugCategories & kDebugRegisteredNames) ImportRegisteredVariables();
            ParseModule(this);
            // The count is the status: it stays positive however many errors there were.
            result = static_cast<int16_t>(errorCount_ > 0x7FFF ? 0x7FFF : errorCount_);
        }
    } catch (const CompileAbort& abort) {
        // The abort's code takes the place of the error count: the host's own answer, 7, or the
        // code of a fatal RaiseError.
        result = abort.code;
    }
    // A finished parse, a source that did not open and a CompileAbort all arrive here, so the
    // compiling bit and the sink are put back in each of these cases.
    SetStringCompareMode(1);
    instance_->state &= ~kStateCompiling;
    instance_->compileSink = savedSink;
    ResetCompileState(instance_);
    return result;
}

}  // namespace compiler

extern "C" {

KVVB_API ZEL_STATUS ZelCompileClassEx(ZEL_INSTANCE instance, const char* source, const char* output,
                                      void* messageCallback, void* unknownProcCallback, const char* options,
                                      void* preCompileCallback, uint32_t classKind, uint16_t flags) {
    if (!instance) return -1;
    compiler::CompileArguments args;
    args.instance = static_cast<zelInstanceCore*>(instance);
    args.source = source;
    args.output = output;
    args.messageCallback = messageCallback;
    args.unknownProcCallback = unknownProcCallback;
    args.options = options;
    args.preCompileCallback = preCompileCallback;
    args.classKind = classKind;
    args.flags = flags;
    // A mask of 0 changes nothing and just reads the current floating-point control word, to be
    // restored at the end.
    unsigned int savedControl = _controlfp(0, 0);
    // Held until the function returns, so compiles in the process run one after another, whatever
    // instance they belong to.
    Sema4Scope lock(&compiler::CompileLock());
    int16_t result;
    {
        // The inner block destroys the compiler while the lock is still held and before the
        // floating-point state is restored.
        compiler::Compiler driver(args.instance);
        result = driver.Compile(args);
    }
    // Exception flags left by the compile are cleared first; restoring a control word that unmasks
    // an exception with its flag still set could raise it in the caller's next floating-point
    // operation.
    _clearfp();
    _controlfp(savedControl, 0xFFFFFFFF);
    return result;
}

KVVB_API ZEL_STATUS ZelCompile(ZEL_INSTANCE instance, const char* source, const char* output, void* messageCallback,
                               void* unknownProcCallback, const char* options, void* preCompileCallback) {
    // Kind 5 is an ordinary module, and flags of 0 select the callback signatures without a
    // context argument.
    return ZelCompileClassEx(instance, source, output, messageCallback, unknownProcCallback, options,
                             preCompileCallback, 5, 0);
}

KVVB_API ZEL_STATUS ZelCompileEx(ZEL_INSTANCE instance, const char* source, const char* output, void* messageCallback,
                                 void* unknownProcCallback, const char* options, void* preCompileCallback,
                                 uint16_t flags) {
    return ZelCompileClassEx(instance, source, output, messageCallback, unknownProcCallback, options,
                             preCompileCallback, 5, flags);
}

KVVB_API ZEL_STATUS ZelCompileClass(ZEL_INSTANCE instance, const char* source, const char* output,
                                    void* messageCallback, void* unknownProcCallback, const char* options,
                                    void* preCompileCallback, uint32_t classKind) {
    // The class kind is passed on unchecked; Compile tests it and returns -2454 if it names no
    // registered type. Callbacks get no context argument here.
    return ZelCompileClassEx(instance, source, output, messageCallback, unknownProcCallback, options,
                             preCompileCallback, classKind, 0);
}

}  // extern "C"
