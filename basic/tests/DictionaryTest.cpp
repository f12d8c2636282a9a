/*
 * Exercises the engine's name lists, string comparison modes, type index table and symbol tables
 * directly, without running any module code. The fixture supplies `instance`, whose heaps hold the
 * lists and symbols. Symbols are made with an instance-aware `new`, inserted into a table, then
 * looked up, walked, removed or retired. The table links symbols rather than copying them, so a
 * test that deletes one removes it from its table first. Status values are compared as literal
 * numbers, with 0 meaning success.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "EngineFixture.h"
#include "EngineHeap.h"
#include "NameList.h"
#include "ProcRecord.h"
#include "SymbolTable.h"
#include "TypeIndexTable.h"

namespace {

using NameListTest = EngineFixture;
using TypeIndexTest = EngineFixture;
using SymbolTableTest = EngineFixture;

// Reads a packed buffer by rising index until `GetNameAt` returns a non-zero status, which is how
// it reports an index past the last name. An empty buffer therefore gives an empty vector.
std::vector<std::string> Names(const char* buffer) {
    std::vector<std::string> names;
    const char* name = nullptr;
    for (uint16_t i = 0; GetNameAt(buffer, i, &name) == 0; ++i) names.push_back(name);
    return names;
}

// Write callback for `WriteNameList`: `file` is really a `std::string`, and returning the full
// count reports a complete write.
uint32_t CollectWrites(void* file, const void* bytes, uint32_t count) {
    auto* out = static_cast<std::string*>(file);
    out->append(static_cast<const char*>(bytes), count);
    return count;
}
// Claims one byte fewer than was asked for, so that `WriteNameList` takes its failure path and
// returns -160.
uint32_t ShortWrite(void*, const void*, uint32_t count) { return count - 1; }

// The same 1 goes to `new` and to the constructor, because the first picks the heap of the object
// and the second that of its name. Passing 0 to both would place them in the compile heap, as the
// temporary symbol test shows.
zelSymbol* Variable(zelInstanceCore* instance, const char* name) {
    return new (instance, 1) zelVariableSymbol(instance, 1, name, 0x81);
}

// `Next` starts over when its second argument is 1 and continues from `cursor` when it is 0. The
// result is the order of insertion, not of hash slots.
std::vector<std::string> InOrder(const zelSymbolTable& table) {
    std::vector<std::string> names;
    zelSymbol* cursor = nullptr;
    for (zelSymbol* s = table.Next(&cursor, 1); s; s = table.Next(&cursor, 0)) names.push_back(s->name);
    return names;
}

}  // namespace

TEST_F(NameListTest, DuplicateRulesByFlags) {
    // Each row tells what adding "a" after "A" does. With no flags the add succeeds but returns
    // the existing index 0 and the count stays 1. With both flags the name is appended at index 1
    // and -120 is returned as well, so that status does not mean the list is unchanged.
    struct { uint16_t flags; int16_t secondStatus; uint16_t secondIndex; uint16_t count; } cases[] = {
        {0, 0, 0, 1}, {kNameListUniqueNames, -120, 0, 1}, {kNameListAlwaysAppend, 0, 1, 2},
        {kNameListAlwaysAppend | kNameListUniqueNames, -120, 1, 2}};
    for (auto c : cases) {
        NameList* list = nullptr;
        ASSERT_EQ(CreateNameList(8, c.flags, instance->GetHeap(), 0, &list), 0);
        // Starts at a value no add here can return, so an add that fails to store its index is
        // noticed.
        uint16_t index = 99;
        EXPECT_EQ(AddName(list, "A", &index), 0);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(AddName(list, "a", &index), c.secondStatus) << c.flags;
        EXPECT_EQ(index, c.secondIndex) << c.flags;
        uint16_t count = 0;
        GetNameCount(list, &count);
        EXPECT_EQ(count, c.count) << c.flags;
        FreeNameList(list);
    }
}

TEST_F(NameListTest, LookupSizesAndGrowth) {
    NameList* list = nullptr;
    // Asks for a growth step of 4, which is raised to 16. The initial size of 2 is too small even
    // for the first name, so the buffer has to grow at once.
    ASSERT_EQ(CreateNameList(2, 0, instance->GetHeap(), 4, &list), 0);
    EXPECT_EQ(list->growth, 16);
    for (const char* name : {"alpha", "Beta", "gamma", "a-very-long-name-beyond-the-growth-step"}) AddName(list, name, nullptr);
    EXPECT_EQ(Names(list->buffer), (std::vector<std::string>{"alpha", "Beta", "gamma", "a-very-long-name-beyond-the-growth-step"}));
    uint16_t index = 0, size = 0, used = 0, count = 0;
    EXPECT_EQ(FindNameIndex(list->buffer, "BETA", &index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindNameIndex(list->buffer, "delta", &index), -130);
    // An empty name has its own status, -131, apart from -130 for a name that is not found. In
    // this layout a lone zero byte marks the end of the list, so it cannot also stand for a name.
    EXPECT_EQ(FindNameIndex(list->buffer, "", &index), -131);
    EXPECT_EQ(FindNameIndex("", "x", &index), -130);
    GetNameListSize(list->buffer, &size);
    GetNameListUsed(list, &used);
    EXPECT_EQ(size, used);
    // Each name takes its length plus a zero byte, and one more zero byte ends the list: 6 + 5 + 6
    // + 40 + 1 = 58. The last name needs 40 bytes, more than one growth step of 16.
    EXPECT_EQ(size, 6 + 5 + 6 + strlen("a-very-long-name-beyond-the-growth-step") + 1 + 1);
    CountNames(list->buffer, &count);
    EXPECT_EQ(count, 4);
    // A null buffer has size 0, while an empty list still has its terminator and so has size 1.
    GetNameListSize(nullptr, &size);
    EXPECT_EQ(size, 0);
    GetNameListSize("", &size);
    EXPECT_EQ(size, 1);
    const char* name = nullptr;
    EXPECT_EQ(GetNameAt(list->buffer, 4, &name), -130);
    // Detaching hands the buffer to the caller, who frees it with `ZelFreeMem`; the names stay
    // readable until then.
    char* buffer = DetachNameListBuffer(list);
    EXPECT_EQ(Names(buffer).size(), 4u);
    ZelFreeMem(buffer);
    EXPECT_EQ(CreateNameList(10, 0, nullptr, 0, &list), -102);
}

TEST_F(NameListTest, CapacityLimitAndWritePadding) {
    NameList* list = nullptr;
    ASSERT_EQ(CreateNameList(65512, 0, instance->GetHeap(), 16, &list), 0);
    // 65512 is the largest size accepted. The failing call gets the same `list` variable that the
    // loop below goes on using, so the test relies on a failed create leaving it alone.
    EXPECT_EQ(CreateNameList(65513, 0, instance->GetHeap(), 16, &list), -106);
    std::string name(99, 'n');
    int16_t status = 0;
    int added = 0;
    for (; status == 0; ++added) {
        // Counts in base 26 through the first three letters, so number 27 begins with "BBA". Every
        // name must differ, since a list without flags returns the existing index for a repeated
        // name and would never fill up.
        name[0] = static_cast<char>('A' + added % 26);
        name[1] = static_cast<char>('A' + added / 26 % 26);
        name[2] = static_cast<char>('A' + added / 676);
        status = AddName(list, name.c_str(), nullptr);
    }
    EXPECT_EQ(status, -106);
    // `added` also counts the call that failed, hence the minus one. 655 names take 65500 bytes
    // plus the terminator; one more would need 65601, over the limit of 65512.
    EXPECT_EQ(added - 1, 655) << "655 names of 100 bytes fit in 65512";
    FreeNameList(list);

    // The written bytes are padded with zeros to a multiple of 4. "ab" needs 3 + 1 = 4 bytes and
    // gets no padding, "abc" needs 4 + 1 = 5 and grows to 8, and an empty list grows from 1 to 4.
    struct { std::vector<const char*> names; std::string bytes; } cases[] = {
        {{"ab"}, std::string("ab\0\0", 4)}, {{"abc"}, std::string("abc\0\0\0\0\0", 8)}, {{}, std::string("\0\0\0\0", 4)}};
    for (auto& c : cases) {
        NameList* small = nullptr;
        CreateNameList(4, 0, instance->GetHeap(), 16, &small);
        for (const char* n : c.names) AddName(small, n, nullptr);
        std::string written;
        EXPECT_EQ(WriteNameList(small, &written, CollectWrites), 0);
        EXPECT_EQ(written, c.bytes);
        EXPECT_EQ(WriteNameList(small, &written, ShortWrite), -160);
        FreeNameList(small);
    }
}

// A fold returns -1 for true and 0 for false. Comparing "abc" with "ABC" is true in mode 2 and
// false in mode 1. The mode is set without an instance, so it outlasts this test, which ends in
// mode 1.
TEST(StringCompareModeTest, SwitchesTheSixRows) {
    SetStringCompareMode(2);
    EXPECT_EQ(GetStringCompareRow(kCompareEQ).opcode, 134);
    EXPECT_EQ(GetStringCompareRow(kCompareEQ).fold("abc", "ABC"), -1);
    SetStringCompareMode(3);
    EXPECT_EQ(GetStringCompareRow(kCompareLT).opcode, 114) << "other modes change nothing";
    SetStringCompareMode(1);
    uint16_t binary[] = {433, 434, 1, 436, 400, 435};
    for (int i = 0; i < kStringComparisons; ++i)
        EXPECT_EQ(GetStringCompareRow(static_cast<StringComparison>(i)).opcode, binary[i]);
    EXPECT_EQ(GetStringCompareRow(kCompareEQ).fold("abc", "ABC"), 0);
    EXPECT_EQ(GetStringCompareRow(kCompareGT).fold("b", "a"), -1);
}

TEST_F(TypeIndexTest, IndexesStartAtOneAndTemporariesComeBack) {
    // Only the addresses of these elements are used; their contents are never set or read here.
    int records[200];
    EXPECT_EQ(LookupTypeByIndex(instance, 1), nullptr);
    EXPECT_EQ(AddType(instance, &records[0], 1), 1);
    EXPECT_EQ(LookupTypeByIndex(instance, 1), &records[0]);
    EXPECT_EQ(LookupTypeByIndex(instance, 2), nullptr) << "index equal to the count";
    uint16_t temps[3];
    // A last argument of 0 adds a temporary type, whose index is freed by `ReleaseTemporaryTypes`.
    // Such an index must not be kept, because a later type may be given it.
    for (int i = 0; i < 3; ++i) temps[i] = AddType(instance, &records[1 + i], 0);
    ReleaseTemporaryTypes(instance->typeIndexTable);
    for (uint16_t t : temps) EXPECT_EQ(LookupTypeByIndex(instance, t), nullptr);
    uint16_t reused = AddType(instance, &records[10], 1);
    EXPECT_EQ(reused, temps[2]) << "most recently added temporary first";
    // Adds 129 types to the two permanent ones, making 131 live entries, more than 128 slots can
    // hold. The lookups after it check that growth kept the old indexes valid.
    for (int i = 11; i < 140; ++i) AddType(instance, &records[i], 1);
    EXPECT_GE(instance->typeIndexTable->capacity, 256) << "grown past 128 entries";
    EXPECT_EQ(LookupTypeByIndex(instance, 1), &records[0]);
    EXPECT_EQ(LookupTypeByIndex(instance, reused), &records[10]);
}

TEST(SymbolHash, NamesPrimesAndCase) {
    EXPECT_EQ(HashSymbolName("", 0), 0);
    EXPECT_EQ(HashSymbolName("a", 0), (('a' << 5) ^ 'a'));
    // The first letter gives (97 << 5) ^ 97 = 3137. Each further letter multiplies by 257 and is
    // xored in: 3137 * 257 ^ 98 = 806179, cut to 16 bits as 19747.
    EXPECT_EQ(HashSymbolName("ab", 0), static_cast<uint16_t>(((('a' << 5) ^ 'a') * 257) ^ 'b'));
    EXPECT_EQ(HashSymbolName("MyName", 0), HashSymbolName("myname", 0));
    EXPECT_NE(HashSymbolName("MyName", 1), HashSymbolName("myname", 1));
    // The names differ only after 39 characters yet hash alike, so equal hashes do not prove equal
    // names.
    std::string long1(39, 'x'), long2(39, 'x');
    long1 += "first";
    long2 += "second";
    EXPECT_EQ(HashSymbolName(long1.c_str(), 0), HashSymbolName(long2.c_str(), 0));
    // `NextPrime` returns the target itself when it is prime, otherwise the next prime above it.
    struct { uint32_t target; uint16_t prime; } primes[] = {{13, 13}, {14, 17}, {9, 11}, {26, 29}, {100, 101}};
    for (auto p : primes) EXPECT_EQ(NextPrime(p.target), p.prime) << p.target;
}

TEST_F(SymbolTableTest, CaseInsensitiveOrExactNames) {
    zelSymbolTable symbols(1);
    zelSymbol* s = Variable(instance, "Counter");
    ASSERT_EQ(symbols.Insert(instance, s), 0);
    EXPECT_EQ(symbols.Find("COUNTER"), s);
    EXPECT_EQ(symbols.Find("counter2"), nullptr);
    // The second constructor argument makes names exact, so "User32" and "USER32" are two entries.
    zelSymbolTable dlls(1, 1);
    dlls.Insert(instance, new (instance, 1) zelDllSymbol(instance, 1, "User32"));
    dlls.Insert(instance, new (instance, 1) zelDllSymbol(instance, 1, "USER32"));
    EXPECT_EQ(dlls.Count(), 2u) << "exact names hash differently";
    // Both names share one hash, so `Find` can tell them apart only by comparing them in full.
    std::string long1 = std::string(39, 'v') + "one", long2 = std::string(39, 'v') + "two";
    zelSymbol* a = Variable(instance, long1.c_str());
    zelSymbol* b = Variable(instance, long2.c_str());
    symbols.Insert(instance, a);
    symbols.Insert(instance, b);
    EXPECT_EQ(symbols.Find(long1.c_str()), a);
    EXPECT_EQ(symbols.Find(long2.c_str()), b);
}

TEST_F(SymbolTableTest, GrowthKeepsInsertionOrderAndFindsEverything) {
    zelSymbolTable symbols(1);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("sym" + std::to_string(i));
        ASSERT_EQ(symbols.Insert(instance, Variable(instance, names.back().c_str())), 0);
        // `i` starts at 0, so 13 is the 14th insert, one symbol more than 13 slots can hold.
        if (i == 13) {
            EXPECT_GT(symbols.Size(), 13u) << "the 14th symbol grows the table";
        }
    }
    EXPECT_EQ(symbols.Count(), 300u);
    EXPECT_EQ(InOrder(symbols), names);
    for (const std::string& n : names) EXPECT_NE(symbols.Find(n.c_str()), nullptr) << n;
    // Holds only if the table size is prime, since `NextPrime` returns a prime unchanged.
    EXPECT_EQ(NextPrime(symbols.Size()), symbols.Size());
}

TEST_F(SymbolTableTest, RemovalKeepsProbeChains) {
    zelSymbolTable symbols(1);
    std::vector<zelSymbol*> all;
    for (int i = 0; i < 12; ++i) {
        all.push_back(Variable(instance, ("n" + std::to_string(i)).c_str()));
        symbols.Insert(instance, all.back());
    }
    for (int i = 0; i < 12; i += 2) {
        // `Remove` only unlinks the symbol; the caller deletes it afterwards. The other order
        // would leave the table pointing at freed memory.
        symbols.Remove(all[i]);
        delete all[i];
    }
    for (int i = 1; i < 12; i += 2) EXPECT_EQ(symbols.Find(("n" + std::to_string(i)).c_str()), all[i]) << i;
    EXPECT_EQ(symbols.Count(), 6u);
    EXPECT_EQ(InOrder(symbols), (std::vector<std::string>{"n1", "n3", "n5", "n7", "n9", "n11"}));
    // "n11" is the last symbol in insertion order. Unless removal moves the tail back to "n9", the
    // next insert would be linked behind a deleted symbol.
    symbols.Remove(all[11]);
    delete all[11];
    zelSymbol* last = Variable(instance, "after");
    symbols.Insert(instance, last);
    EXPECT_EQ(InOrder(symbols).back(), "after") << "the tail moved back on removal";
}

TEST_F(SymbolTableTest, SearchCrossesARemovedSlotOnTheChain) {
    // Two names whose probe sequences start in the same slot of 13.
    std::string first, second;
    // Takes "c0" as the first name and tries "c1", "c2" and so on until one starts in the same
    // slot.
    for (int i = 0; second.empty(); ++i) {
        std::string name = "c" + std::to_string(i);
        if (first.empty()) first = name;
        else if (HashSymbolName(name.c_str(), 0) % 13 == HashSymbolName(first.c_str(), 0) % 13) second = name;
    }
    zelSymbolTable symbols(1);
    zelSymbol* a = Variable(instance, first.c_str());
    zelSymbol* b = Variable(instance, second.c_str());
    symbols.Insert(instance, a);
    symbols.Insert(instance, b);
    // `b` was inserted second and had to move past `a`. If the freed slot looked never used, the
    // search for `b` would stop there.
    symbols.Remove(a);
    delete a;
    EXPECT_EQ(symbols.Find(second.c_str()), b);
    EXPECT_EQ(symbols.Find(first.c_str()), nullptr);
}

TEST_F(SymbolTableTest, RealSymbolReplacesADeletedMarker) {
    zelSymbolTable symbols(0);
    symbols.Insert(instance, new (instance, 0) zelDeletedMarker(instance, 0, "Unknown"));
    ASSERT_NE(symbols.Find("unknown"), nullptr);
    // `Find` returns the marker like any other symbol, so a caller has to check `kind` before
    // using the result.
    EXPECT_EQ(symbols.Find("unknown")->kind, kSymbolDeleted);
    zelSymbol* real = Variable(instance, "UNKNOWN");
    symbols.Insert(instance, real);
    EXPECT_EQ(symbols.Find("Unknown"), real);
    EXPECT_EQ(symbols.Count(), 1u);
}

TEST_F(SymbolTableTest, CompileDataHooksAndRetiredTypes) {
    zelSymbolTable symbols(1);
    auto* v = new (instance, 1) zelVariableSymbol(instance, 1, "v", 0x81);
    symbols.Insert(instance, v);
    v->compileIndex = 5;
    v->MarkReferenced();
    symbols.ForgetCompileData();
    symbols.ClearUsedMarks();
    EXPECT_EQ(v->compileIndex, -1);
    EXPECT_EQ(v->flags & 1, 0);
    ZEL_VARIANT text{};
    text.type = 8;
    // The variant stores a string as an engine address, not as a native pointer, so the allocated
    // pointer is converted first.
    text.value.bstr = ZelPointerToEngineAddress(ZelAllocString("constant text"));
    auto* c = new (instance, 1) zelConstantSymbol(instance, 1, "k", text);
    symbols.Insert(instance, c);
    symbols.ForEachHook();
    EXPECT_EQ(c->value.type, 0) << "the hook frees the constant's value";

    zelSymbolTable& types = *instance->Dictionary(kPermanentTypes);
    zelSymbolTable& globals = *instance->Dictionary(kPermanentSymbols);
    auto* retired = new (instance, 1) zelRecordTypeSymbol(instance, 1, "OldClass", 0x2008);
    auto* user = new (instance, 1) zelRecordTypeSymbol(instance, 1, "Holder", 0x2000);
    types.Insert(instance, retired);
    types.Insert(instance, user);
    EXPECT_EQ(LookupTypeByIndex(instance, retired->typeIndex), retired);
    user->members.Insert(instance, new (instance, 1) zelMemberSymbol(instance, 1, "field", retired->type));
    globals.Insert(instance, new (instance, 1) zelVariableSymbol(instance, 1, "obj", retired->type));
    // With nothing retired yet, both visits return 0; this is the baseline for the same calls
    // further down.
    EXPECT_EQ(types.VisitReferences(instance, nullptr), 0);
    EXPECT_EQ(globals.VisitReferences(instance, nullptr), 0);
    // Moves the type from `types` to the instance's retired dictionary. The symbol stays alive
    // there, so the member and the variable that use its type can still be matched to it.
    retired->Unregister(instance, &types);
    EXPECT_EQ(retired->state, kTypeRetired);
    EXPECT_EQ(types.Find("OldClass"), nullptr);
    zelSymbolTable* retiredTypes = instance->ExistingDictionary(kRetiredTypes);
    ASSERT_NE(retiredTypes, nullptr);
    EXPECT_EQ(retiredTypes->Find("oldclass"), retired);
    // The visitor lambda captures nothing, and can reach this vector only because it is static.
    // Clearing it drops entries from an earlier run in the same process.
    static std::vector<std::string> seen;
    seen.clear();
    SymbolVisitor record = [](zelInstanceCore*, int isType, const char* name, const char* member) {
        seen.push_back(std::to_string(isType) + ":" + name + (member ? std::string(".") + member : ""));
    };
    // Visiting is not read-only: it reports each user of a retired class and then retires or drops
    // that user. Types go first, which fixes the order expected in `seen`. A variable is reported
    // with a null member name.
    EXPECT_EQ(types.VisitReferences(instance, record), 1);
    EXPECT_EQ(globals.VisitReferences(instance, record), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Holder.field", "0:obj"}));
    EXPECT_EQ(types.Find("Holder"), nullptr) << "a type using a retired class is retired too";
    EXPECT_EQ(retiredTypes->Find("Holder"), user);
    EXPECT_EQ(globals.Find("obj"), nullptr) << "a variable of a retired class is dropped";
}

TEST_F(SymbolTableTest, TemporarySymbolsUseTheCompileHeap) {
    ZEL_HEAP compileHeap = ZelCreateHeapEx(0, 0, "compile");
    instance->compileHeap = compileHeap;
    zelSymbol* temp = new (instance, 0) zelVariableSymbol(instance, 0, "temp", 0x80);
    zelSymbol* perm = new (instance, 1) zelVariableSymbol(instance, 1, "perm", 0x80);
    ZEL_HEAP owner = nullptr;
    ZelQueryHeap(temp, &owner);
    EXPECT_EQ(owner, compileHeap);
    ZelQueryHeap(temp->name, &owner);
    EXPECT_EQ(owner, compileHeap);
    ZelQueryHeap(perm, &owner);
    EXPECT_EQ(owner, instance->RecordHeap());
    // Both symbols are deleted while their heaps still exist, and the instance lets go of the
    // compile heap before it is destroyed.
    delete temp;
    delete perm;
    instance->compileHeap = nullptr;
    ZelDestroyHeap(compileHeap);
}

// Symbols and procedure records hold native pointers (a table, a routine's address, the
// next record): module code, which addresses whatever the address check accepts, must
// reach neither.
TEST_F(SymbolTableTest, EngineRecordsLieWhereModuleCodeCannotReachThem) {
    ProcRecordSpec shape;
    int16_t status = -1;
    ZelProcRecord* record = CreateProcedureRecord(instance, shape, &status);
    ASSERT_NE(record, nullptr);
    zelSymbol* symbol = new (instance, 1) zelVariableSymbol(instance, 1, "perm", 0x80);
    for (void* own : {static_cast<void*>(record), static_cast<void*>(symbol), static_cast<void*>(symbol->name)}) {
        EXPECT_FALSE(engine::LiesInHeapChunk(own, 8)) << "the address check would accept it";
        EXPECT_FALSE(engine::IsLiveBlock(own, nullptr)) << "an array or text check would take it for a block";
    }
    FreeProcRecordList(record);
    delete symbol;
    // A host cannot make such a heap: its blocks are ordinary engine memory.
    ZEL_HEAP host = ZelCreateHeapEx(kHeapEngineRecords, 0, "host");
    void* block = ZelAllocMem(host, 16);
    EXPECT_TRUE(engine::IsLiveBlock(block, nullptr));
    // Destroying the heap also releases `block`, so it is not freed on its own.
    ZelDestroyHeap(host);
}
