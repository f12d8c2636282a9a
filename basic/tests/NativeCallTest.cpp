// The native-call routine against C functions of every shape, and BUILTIN instructions
// calling a small test table through it.
#include <gtest/gtest.h>
#include <cstring>
#include <stdexcept>
#include "NativeCall.h"
#include "PcodeAssembler.h"
#include "kvvb.h"

namespace {

// Puts the bit pattern of a value into a 64-bit argument slot, without converting the number. A
// float fills the low 32 bits and leaves the upper half zero.
uint64_t Bits(double d) { uint64_t v; memcpy(&v, &d, 8); return v; }
uint64_t Bits(float f) { uint32_t v; memcpy(&v, &f, 4); return v; }
double AsDouble(uint64_t v) { double d; memcpy(&d, &v, 8); return d; }

// Needs more than 32 bits, so a result cut to 32 bits would show.
int64_t NoArguments() { return 0x123456789LL; }
// The weights make the order of arguments visible: 7 and -3 give 697, swapped they would give
// -293. Doubles subtracts for the same reason.
int32_t TwoInts(int32_t a, int32_t b) { return a * 100 + b; }
double Doubles(double a, double b) { return a - b; }
float Floats(float a, float b) { return a * b; }
// Integer, floating and pointer arguments share the list, so each has to arrive in the kind of
// register its position and type call for. With -1, 0.5, 2 and "abcd" the sum is -1 + 0.5 + 2 + 4
// = 5.5.
double Mixed(int32_t a, double b, float c, const char* d) { return a + b + c + double(strlen(d)); }
// Each argument has its own decimal digit, so 1 to 7 give 7654321 and a misplaced one shows by its
// position. The Windows x64 convention passes four arguments in registers, so the last three go
// over the stack.
int64_t Many(int32_t a, int64_t b, int32_t c, int32_t d, int32_t e, int64_t f, int32_t g) {
    return a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000 + g * 1000000;
}
double ManyDoubles(double a, double b, double c, double d, double e, float f, double g) {
    return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7;
}

// A callee that faults a few frames down, with arguments on the machine stack.
__attribute__((noinline)) int32_t FaultDeep(int32_t depth, int32_t a, int32_t b, int32_t c, int32_t d,
                                            volatile int32_t* p) {
    // The volatile buffer gives each level a real stack frame, and its byte is added after the
    // inner call returns, which keeps the recursion from becoming a jump.
    volatile char frame[64];
    frame[0] = static_cast<char>(depth);
    // With depth 3, *p = 10 and 1, 2, 3, 4 the innermost call gives 20, and the frames add 1 + 2 +
    // 3 on the way out: 26. With a null p the innermost read faults while four frames are active.
    return depth ? FaultDeep(depth - 1, a, b, c, d, p) + frame[0] : *p + a + b + c + d;
}
// A C++ exception, which CallNative has to let through to its caller, unlike a fault.
void Throwing() { throw std::runtime_error("passes through"); }

TEST(NativeCallTest, AFaultingCalleeIsAbandonedWhileOtherExceptionsPassOn) {
    uint64_t faulting[] = {3, 1, 2, 3, 4, 0};
    NativeResult r = CallNative(reinterpret_cast<const void*>(FaultDeep), faulting, 6);
    // The Windows code for an access violation. The result fields must not carry leftovers of the
    // abandoned call, hence the zero below.
    EXPECT_EQ(r.fault, 0xC0000005u);
    EXPECT_EQ(r.integer, 0u);
    int32_t value = 10;
    uint64_t working[] = {3, 1, 2, 3, 4, reinterpret_cast<uintptr_t>(&value)};
    r = CallNative(reinterpret_cast<const void*>(FaultDeep), working, 6);
    EXPECT_EQ(r.fault, 0u);
    EXPECT_EQ(int32_t(r.integer), 26);
    // A full call with stack arguments after the fault shows that the stack and registers were
    // left in order.
    uint64_t many[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(int64_t(CallNative(reinterpret_cast<const void*>(Many), many, 7).integer), 7654321);
    EXPECT_THROW(CallNative(reinterpret_cast<const void*>(Throwing), nullptr, 0), std::runtime_error);
}

TEST(NativeCallTest, ServesIntegerPointerSingleAndDoubleArgumentsInAnyMix) {
    EXPECT_EQ(CallNative(reinterpret_cast<const void*>(NoArguments), nullptr, 0).integer, 0x123456789u);
    uint64_t two[] = {7, uint64_t(-3)};
    EXPECT_EQ(int32_t(CallNative(reinterpret_cast<const void*>(TwoInts), two, 2).integer), 697);
    uint64_t doubles[] = {Bits(2.5), Bits(0.25)};
    EXPECT_EQ(CallNative(reinterpret_cast<const void*>(Doubles), doubles, 2).floating, 2.25);
    uint64_t floats[] = {Bits(1.5f), Bits(4.0f)};
    NativeResult f = CallNative(reinterpret_cast<const void*>(Floats), floats, 2);
    // A float result occupies only the low 4 bytes of the floating result register. They are
    // copied out as bits, since converting the double would give another number.
    float product;
    memcpy(&product, &f.floating, 4);
    EXPECT_EQ(product, 6.0f);
    const char* text = "abcd";
    uint64_t mixed[] = {uint64_t(-1), Bits(0.5), Bits(2.0f), reinterpret_cast<uintptr_t>(text)};
    EXPECT_EQ(CallNative(reinterpret_cast<const void*>(Mixed), mixed, 4).floating, 5.5);
    uint64_t many[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(int64_t(CallNative(reinterpret_cast<const void*>(Many), many, 7).integer), 7654321);
    // All arguments are 1, so the result is the sum of the weights, 1 + 2 + ... + 7 = 28; a lost
    // argument lowers it by its weight.
    uint64_t manyDoubles[] = {Bits(1.0), Bits(1.0), Bits(1.0), Bits(1.0), Bits(1.0), Bits(1.0f), Bits(1.0)};
    EXPECT_EQ(CallNative(reinterpret_cast<const void*>(ManyDoubles), manyDoubles, 7).floating, 28.0);
    EXPECT_EQ(AsDouble(Bits(28.0)), 28.0);
}

// A small built-in table standing in for the engine's own.
int32_t AddLongs(ZEL_CONTEXT, int32_t a, int32_t b) { return a + b; }
// Mixes sizes on purpose: on the evaluation stack the context, small, single and big take 4 bytes
// each and the two doubles 8, together the 32 bytes TestTable states.
double Scale(ZEL_CONTEXT, int32_t small, double factor, float single, int32_t big, double offset) {
    return small * factor + single + big + offset;
}
float Half(ZEL_CONTEXT, float v) { return v / 2; }
// Stores error 5 through item 2 of the context and returns normally. The error is raised only once
// the call is back in the engine.
int32_t Fails(ZEL_CONTEXT context) {
    uint16_t code = 5;
    ZelContext(context, 2, &code);
    return 0;
}
ZEL_STRING_DESCR Doubled(ZEL_CONTEXT context, ZEL_STRING_DESCR* s) {
    // Takes the length from the descriptor rather than relying on a terminator.
    std::string text(ZelDescrText(*s), s->length);
    text += text;
    void* thread = nullptr;
    ZelContext(context, 1, &thread);
    // Item 1 of the context is the thread as an engine address of 32 bits, which has to be turned
    // into a native pointer before it is passed to an exported function.
    return ZelCreateStringDescr(ZelEngineAddressToPointer(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thread))),
                                text.c_str(), uint16_t(text.size()));
}

// Receives the place for its result as the first native argument, before the context. The table
// does not count it among the argument bytes, which are 4 for the context alone.
ZEL_VARIANT* LongVariant(ZEL_VARIANT* result, ZEL_CONTEXT) {
    result->type = 3;
    result->value.i4 = 42;
    return result;
}

bool TestTable(uint16_t id, BuiltinCall* out) {
    // One kind for each native argument after the result place, the context first: 4 is a 32-bit
    // word, 2 a 16-bit Integer, 0x87 a double and 0x88 a float. The arrays are static because the
    // filled entry points to them after this function returns.
    static const uint8_t addArgs[] = {4, 4, 4}, scaleArgs[] = {4, 2, 0x87, 0x88, 4, 0x87}, halfArgs[] = {4, 0x88},
                         contextOnly[] = {4}, stringArgs[] = {4, 4};
    static const uint32_t byValue[] = {0x181, 0x181, 0x181, 0x181, 0x181};
    static const uint32_t byReference[] = {4};
    // An entry holds the routine, its result type, the bytes of arguments on the evaluation stack,
    // the argument kinds with their count, and the declared parameters with theirs, which leave
    // out the context. AddLongs thus has 12 bytes, 3 kinds and 2 parameters. An unknown id returns
    // false, which running code sees as error 911.
    switch (id) {
    case 1: *out = {reinterpret_cast<const void*>(AddLongs), 0x81, 12, addArgs, 3, byValue, 2, 0}; return true;
    case 2: *out = {reinterpret_cast<const void*>(Scale), 0x83, 32, scaleArgs, 6, byValue, 5, 0}; return true;
    case 3: *out = {reinterpret_cast<const void*>(Half), 0x82, 8, halfArgs, 2, byValue, 1, 0}; return true;
    case 4: *out = {reinterpret_cast<const void*>(Fails), 0x81, 4, contextOnly, 1, nullptr, 0, 0}; return true;
    case 5: *out = {reinterpret_cast<const void*>(Doubled), 4, 8, stringArgs, 2, byReference, 1, 0}; return true;
    case 6: *out = {reinterpret_cast<const void*>(LongVariant), 7, 4, contextOnly, 1, nullptr, 0, 0}; return true;
    default: return false;
    }
}

class BuiltinCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resolver belongs to the whole process, not to an instance, so the earlier one is
        // kept and put back in TearDown; otherwise later tests would run on this small table.
        previous_ = GetBuiltinResolver();
        SetBuiltinResolver(TestTable);
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
        ASSERT_EQ(ZelCreateThread(instance_, &thread_), 0);
    }
    void TearDown() override {
        // The instance and its thread end before the resolver changes, so no code of this test can
        // meet the other table.
        ZelTerminate(instance_);
        SetBuiltinResolver(previous_);
    }
    BuiltinResolver previous_ = nullptr;
    pasm::ModuleFolder folder_;
    ZEL_INSTANCE instance_ = nullptr;
    void* thread_ = nullptr;
};

TEST_F(BuiltinCallTest, BuiltinsTakeTheirArgumentsAndLeaveTheirResult) {
    using pasm::Code;
    image::ModuleImage m;
    Code add;   // AddLongs(40, 2)
    // PUSHZ4 first makes room for the result. The arguments follow from last to first, 2 and then
    // 40, with the context on top; the call takes them off and leaves the sum in the room below.
    add.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSHI_2).Op(OPC_CVT_I_L).Op(OPC_PUSHI4).L(40);
    add.Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(1).Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "Add", add, {0x81});
    Code scale;  // Scale(3, 0.5, 0.25!, 100000, 0.125): arguments pushed last to first
    scale.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ8).Op(OPC_PUSHI8).D(0.125).Op(OPC_PUSHI4).L(100000);
    // 0.25 is pushed as a Double and narrowed, because the parameter is a Single of 4 bytes;
    // leaving the conversion out would shift the arguments behind it. POP8 removes the 8-byte
    // result.
    scale.Op(OPC_PUSHI8).D(0.25).Op(OPC_CVT_D_F).Op(OPC_PUSHI8).D(0.5).Op(OPC_PUSHI_3);
    scale.Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_W).W(2).Op(OPC_POP8).Leave();
    pasm::AddProcedure(&m, "Scale", scale);
    Code scaled;  // the same, result kept
    scaled.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ8).Op(OPC_PUSHI8).D(0.125).Op(OPC_PUSHI4).L(100000);
    scaled.Op(OPC_PUSHI8).D(0.25).Op(OPC_CVT_D_F).Op(OPC_PUSHI8).D(0.5).Op(OPC_PUSHI_3);
    // STORE8 wants the address above the value, so the address of the result slot is pushed after
    // the call has left its 8 bytes.
    scaled.Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_W).W(2).Op(OPC_PUSHA_LOC_B).SB(-56).Op(OPC_STORE8).Leave();
    pasm::AddProcedure(&m, "Scaled", scaled, {0x83});
    Code half;
    half.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSHI_5).Op(OPC_CVT_I_F).Op(OPC_PUSH_CONTEXT);
    half.Op(OPC_BUILTIN_B).B(3).Op(OPC_PUSHA_LOC_B).SB(-52).Op(OPC_STORE4).Leave();
    pasm::AddProcedure(&m, "Half", half, {0x82});
    Code fails;
    // The value 0 that Fails returns still has room and a POP; the stored error keeps the run from
    // completing.
    fails.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(4).Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "Fails", fails);
    Code doubled;  // Doubled(s) into the host's result descriptor
    // The slot at -56 holds the address of the result descriptor and the one at -52 the address of
    // the argument. The result place is pushed first and so lies beneath the arguments.
    doubled.Enter(0, 0, 4, 0).Statement(0).Op(OPC_PUSH_LOC4_B).SB(-56).Op(OPC_PUSH_LOC4_B).SB(-52);
    doubled.Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(5).Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "Doubled", doubled, {4, 4});
    Code unknown;
    // TestTable has no id 99, so the call fails before any native routine is entered.
    unknown.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(99).Leave();
    pasm::AddProcedure(&m, "Unknown", unknown);
    std::string path = folder_.Save("builtins.zex", m);
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance_, path.c_str(), &module), 0);

    int32_t sum = 0;
    // The array holds addresses, not values: the first receives the function's result, and the
    // parameters' addresses follow.
    uintptr_t sumArgs[] = {reinterpret_cast<uintptr_t>(&sum)};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, sumArgs), 0);
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(ZelCallProc(thread_, module, 1, nullptr), 0);
    double scaledValue = 0;
    uintptr_t scaleArgs[] = {reinterpret_cast<uintptr_t>(&scaledValue)};
    EXPECT_EQ(ZelCallProc(thread_, module, 2, scaleArgs), 0);
    // The sum is 100001.875. Its terms and partial sums are exact in binary, so the comparison
    // needs no tolerance.
    EXPECT_EQ(scaledValue, 3 * 0.5 + 0.25 + 100000 + 0.125);
    float halfValue = 0;
    uintptr_t halfArgs[] = {reinterpret_cast<uintptr_t>(&halfValue)};
    EXPECT_EQ(ZelCallProc(thread_, module, 3, halfArgs), 0);
    EXPECT_EQ(halfValue, 2.5f);

    EXPECT_EQ(ZelCallProc(thread_, module, 4, nullptr), -1003);
    ZEL_ERROR_INFO info{};
    EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
    EXPECT_EQ(info.code, 5) << "an error the built-in stored is raised after the call";
    // Ends the failed run, so that the same thread can be used for the next calls.
    EXPECT_EQ(ZelThreadHalt(thread_), 0);

    // Order as in the procedure's frame: the result descriptor first, then the argument. The
    // caller frees both texts afterwards.
    ZEL_STRING_DESCR in = ZelCreateStringDescr(thread_, "ab", 2), out{};
    uintptr_t stringArgs[] = {reinterpret_cast<uintptr_t>(&out), reinterpret_cast<uintptr_t>(&in)};
    EXPECT_EQ(ZelCallProc(thread_, module, 5, stringArgs), 0);
    ASSERT_EQ(out.length, 4);
    EXPECT_EQ(std::string(ZelDescrText(out), 4), "abab");
    ZelFreeDescr(&in);
    ZelFreeDescr(&out);

    EXPECT_EQ(ZelCallProc(thread_, module, 6, nullptr), -1003);
    EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
    EXPECT_EQ(info.code, 911) << "a built-in id the table does not have";
}

TEST_F(BuiltinCallTest, AHostileCallReachesNeitherItsFrameNorAContextOfItsChoosing) {
    image::ModuleImage m;
    // AddLongs takes 12 bytes and leaves 4 below them; its caller pushed only the context
    // onto an empty evaluation stack above 16 bytes of locals.
    pasm::Code shortOfArguments;
    // The call needs 12 bytes of arguments and 4 for the result but finds 4. Taking the rest
    // anyway would read 12 bytes into the procedure's locals, so the call must end with error 51.
    shortOfArguments.Enter(0, 16, 0, 0).Statement(0).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(1).Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "ShortOfArguments", shortOfArguments);
    // Fails stores its error through the context: a forged context word is not followed.
    pasm::Code forged;
    // A constant stands where PUSH_CONTEXT would put the context. Error 5 must still arrive, which
    // shows that Fails was given the thread's real context and not the constant.
    forged.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSHI4).L(0x41414141).Op(OPC_BUILTIN_B).B(4);
    forged.Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "Forged", forged);
    std::string path = folder_.Save("hostile_builtins.zex", m);
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance_, path.c_str(), &module), 0);

    struct Case { const char* what; uint16_t proc; int16_t code; };
    const Case cases[] = {
        {"a call short of its arguments", 0, 51},
        {"a forged context word", 1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZelCallProc(thread_, module, c.proc, nullptr), -1003) << c.what;
        ZEL_ERROR_INFO info{};
        EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
        EXPECT_EQ(info.code, c.code) << c.what;
        // Both cases share one thread, so the failed run is ended before the next one starts.
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
    }
}

TEST_F(BuiltinCallTest, AVariantResultIsNotEnteredThroughAFrameHeaderTheCodeWrote) {
    // The code points its frame's end of data at the module's data, then calls a built-in
    // with a Variant result: the result is not entered in a list found there, the run ends
    // with error 51 and the module's data stays as it was.
    image::ModuleImage m;
    // Room for a 12-byte list entry at the start, with 4 bytes to spare; the list would be looked
    // for there if the changed frame word were followed.
    m.moduleStorageSize = 16;
    pasm::Code written;   // a Variant at 0, the temporaries list at 16
    // The 28 bytes of locals are 16 for the Variant and 12 for the list. The code computes the
    // address of module data + 12 and stores it 24 bytes below local 0, in the frame's header. A
    // 12-byte list ending at that address would begin at module data 0.
    written.Enter(0, 28, 0, 12).Statement(0).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_PUSHI4).L(12).Op(OPC_ADD_L);
    written.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSHI4).L(-24).Op(OPC_ADD_L).Op(OPC_STORE4);
    // Pushes the Variant's address as the place for the result, then calls LongVariant.
    written.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(6).Op(OPC_POP).Statement(1).Leave();
    pasm::AddProcedure(&m, "Written", written);
    pasm::Code peek;   // r = the module data's three first Longs, or-ed
    // Or-ing the Longs at 0, 4 and 8 covers the 12 bytes where the list would lie; one changed bit
    // makes the result nonzero.
    peek.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSH_MD4_B).B(0).Op(OPC_PUSH_MD4_B).B(4).Op(OPC_OR_L);
    peek.Op(OPC_PUSH_MD4_B).B(8).Op(OPC_OR_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "Peek", peek, {0x81});
    std::string path = folder_.Save("written_builtin.zex", m);
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance_, path.c_str(), &module), 0);

    EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), -1003);
    ZEL_ERROR_INFO info{};
    EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
    EXPECT_EQ(info.code, 51);
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    // Starts at -1, so that a 0 can come only from Peek having run and stored its result.
    int32_t data = -1;
    uintptr_t peekArgs[] = {reinterpret_cast<uintptr_t>(&data)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, peekArgs), 0);
    EXPECT_EQ(data, 0) << "no list entry reached the module data";
}

}  // namespace
