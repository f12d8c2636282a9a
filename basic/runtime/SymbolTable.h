// Symbol dictionaries: open addressing with double hashing over a prime number of slots,
// with the symbols also kept in insertion order; and the symbol classes they hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include "EngineObjects.h"
#include "kvvb.h"

// The kind does not map one to one onto the C++ class: a zelMethodSymbol derives from
// zelMemberSymbol but rewrites its kind to kSymbolProcedure, and labels and DLL symbols both carry
// kSymbolOther. Casting on kind alone therefore also needs knowledge of which dictionary the
// symbol came from.
enum SymbolKind : uint16_t {
    kSymbolOther = 0,
    kSymbolProcedure = 1,
    kSymbolType = 6,
    kSymbolMember = 7,
    kSymbolConstant = 8,
    kSymbolVariable = 9,
    // A symbol of this kind sits in a dictionary under its name without defining anything, so code
    // that gets a symbol from a lookup has to test the kind before it uses it.
    kSymbolDeleted = 10,
};
enum SymbolState : uint16_t { kTypeRegistered = 1, kTypeRetired = 8 };

class zelSymbolTable;
using SymbolVisitor = void (*)(zelInstanceCore* instance, int isType, const char* name, const char* member);

// True when the type is a class whose type symbol has been retired.
bool IsRetiredClass(zelInstanceCore* instance, uint32_t type);
void* AllocSymbolMemory(size_t size, zelInstanceCore* instance, int permanent);
void FreeSymbolMemory(void* p);
uint16_t HashSymbolName(const char* name, int exact);
uint16_t NextPrime(uint32_t target);

class zelSymbol {
public:
    zelSymbol(zelInstanceCore* instance, int permanent, const char* name, uint16_t kind, uint32_t type = 0);
    // Virtual because dictionaries hold plain zelSymbol pointers, while derived classes own
    // further memory such as procedure records, constant values or member tables.
    virtual ~zelSymbol();
    // The empty defaults let a dictionary call the same operation on each symbol it holds without
    // asking for its kind; a derived class overrides just those that concern its own data.
    virtual void MarkReferenced() {}
    virtual void ForgetCompileData() {}
    virtual void ClearUsedMark() {}
    virtual void Hook() {}
    virtual int VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor) { return 0; }
    virtual void Unregister(zelInstanceCore* instance, zelSymbolTable* dictionary);

    // Symbols are created as new (instance, permanent) Type(instance, permanent, ...). The two
    // values are given twice because the allocation runs before the constructor and cannot see its
    // arguments.
    static void* operator new(size_t size, zelInstanceCore* instance, int permanent) {
        return AllocSymbolMemory(size, instance, permanent);
    }
    static void operator delete(void* p) { FreeSymbolMemory(p); }
    // Matches the placement form of new; the language calls it when a constructor throws. An
    // ordinary delete takes the one-argument form, and both return the memory the same way.
    static void operator delete(void* p, zelInstanceCore*, int) { FreeSymbolMemory(p); }

    char* name = nullptr;
    uint16_t hash = 0;
    // There is one link per symbol, so a symbol can stand in the insertion chain of one dictionary
    // at a time.
    zelSymbol* next = nullptr;
    uint32_t type = 0;
    uint16_t kind = kSymbolOther;
    uint16_t state = 0;
    zelInstanceCore* instance = nullptr;
};

class zelSymbolTable {
public:
    explicit zelSymbolTable(uint8_t permanent, uint8_t exactNames = 0)
        : permanent_(permanent), exactNames_(exactNames) {}
    ~zelSymbolTable();
    // A copy would share the slot array and the symbol chain with its source, so copying is ruled
    // out.
    zelSymbolTable(const zelSymbolTable&) = delete;
    zelSymbolTable& operator=(const zelSymbolTable&) = delete;

    zelSymbol* Find(const char* name) const;
    zelSymbol* Probe(const char* name, uint16_t hash) const;
    // 0, or 7 (out of memory, also raised through the running compile's sink).
    int16_t Insert(zelInstanceCore* instance, zelSymbol* symbol);
    void Remove(zelSymbol* symbol);
    zelSymbol* Next(zelSymbol** cursor, int first) const;
    int Rehash(zelInstanceCore* instance, uint16_t n, int exactSize);
    void ForgetCompileData();
    void ClearUsedMarks();
    void ForEachHook();
    int VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor);

    uint16_t Size() const { return size_; }
    uint16_t Count() const { return count_; }
    uint8_t ExactNames() const { return exactNames_; }
private:
    uint16_t ProbeLimit() const { return ProbeLimitFor(size_); }
    // Integer division: 59 slots give 5 probes, 60 give 6 and 1009 give 100. A table without slots
    // also yields 5, so the limit does not tell whether slots exist.
    static uint16_t ProbeLimitFor(uint16_t size) { return size >= 60 ? size / 10 : 5; }
    // Being const, it fills the array passed in and cannot replace slots_, so a new layout can be
    // tried while the current one stays in place.
    bool PlaceAll(zelSymbol** slots, uint16_t size) const;

    zelSymbol** slots_ = nullptr;
    uint16_t size_ = 0;
    uint16_t count_ = 0;
    uint8_t permanent_;
    uint8_t exactNames_;
    uint8_t removed_ = 0;
    zelSymbol* head_ = nullptr;
    zelSymbol* tail_ = nullptr;
};

class zelVariableSymbol : public zelSymbol {
public:
    zelVariableSymbol(zelInstanceCore* instance, int permanent, const char* name, uint32_t type,
                      uint16_t kind = kSymbolVariable)
        : zelSymbol(instance, permanent, name, kind, type) {}
    // The block is released with the symbol allocator, so whatever is stored in extra has to come
    // from AllocSymbolMemory. It is passed on even while still null.
    ~zelVariableSymbol() override { FreeSymbolMemory(extra); }
    void MarkReferenced() override { flags |= 1; }
    void ForgetCompileData() override { compileIndex = -1; }
    // Bit 0 alone is the used mark; the other flag bits survive both setting and clearing it.
    void ClearUsedMark() override { flags &= ~1u; }
    // A variable of a retired class is reported, taken out of the permanent symbols and destroyed.
    int VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor) override;
    uint16_t flags = 0;
    int32_t compileIndex = -1;
    void* extra = nullptr;
};

class zelConstantSymbol : public zelVariableSymbol {
public:
    zelConstantSymbol(zelInstanceCore* instance, int permanent, const char* name, const ZEL_VARIANT& value);
    ~zelConstantSymbol() override { ClearValue(); }
    // The value can be cleared here and again by the destructor, so ClearValue has to leave a
    // state that can be cleared twice.
    void Hook() override { ClearValue(); }
    ZEL_VARIANT value;
private:
    void ClearValue();
};

class zelMemberSymbol : public zelSymbol {
public:
    zelMemberSymbol(zelInstanceCore* instance, int permanent, const char* name, uint32_t type)
        : zelSymbol(instance, permanent, name, kSymbolMember, type) {}
};

class zelRecordTypeSymbol : public zelSymbol {
public:
    // The derived type symbols pass 0x2000 for host records, 0x2002 for dialogs, 0x2004 for
    // abstract data types and 0x2008 for classes.
    zelRecordTypeSymbol(zelInstanceCore* instance, int permanent, const char* name, uint32_t group);
    void ForgetCompileData() override;
    int VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor) override;
    void Unregister(zelInstanceCore* instance, zelSymbolTable* dictionary) override;
    void RetireFromTypeDictionaries(zelInstanceCore* instance);
    // Held by value, so the member dictionary is destroyed along with its type symbol.
    zelSymbolTable members;
    uint16_t typeIndex = 0;
    uint16_t typeKind = 0;
    int32_t compileIndex = -1;
    uint16_t recordFlags = 0;
};

class zelLabelSymbol : public zelSymbol {
public:
    zelLabelSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelSymbol(instance, permanent, name, kSymbolOther) {}
    ~zelLabelSymbol() override { FreeSymbolMemory(pendingReferences); }
    uint16_t codeOffset = 0;
    void* pendingReferences = nullptr;
};

class zelDllSymbol : public zelSymbol {
public:
    zelDllSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelSymbol(instance, permanent, name, kSymbolOther) {}
    ~zelDllSymbol() override;
    bool Acquire();
    void Release();
    uint32_t users = 0;
    void* module = nullptr;
};

// A name the host's resolvers did not define, remembered so it is not asked again.
class zelDeletedMarker : public zelSymbol {
public:
    zelDeletedMarker(zelInstanceCore* instance, int permanent, const char* name)
        : zelSymbol(instance, permanent, name, kSymbolDeleted) {}
};
