// The symbol classes that carry procedure records and the registered types: built-in
// and registered procedures, methods and ADT member functions, registered classes,
// abstract data types and application dialogs.
#pragma once
#include "ProcRecord.h"
#include "SymbolTable.h"

// Instance state bits used by registration.
constexpr uint32_t kStateCompiling = 0x8;
constexpr uint32_t kStateUnregisterPending = 0x100;

// A procedure: built-in function, registered function or DLL procedure.
class zelBuiltinSymbol : public zelVariableSymbol {
public:
    zelBuiltinSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelVariableSymbol(instance, permanent, name, 0, kSymbolProcedure) {}
    ~zelBuiltinSymbol() override { FreeProcRecordList(records); }
    void ForgetCompileData() override;
    int VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor) override;
    void Unregister(zelInstanceCore* instance, zelSymbolTable* dictionary) override;
    void Push(ZelProcRecord* record) { record->next = records; records = record; }
    ZelProcRecord* records = nullptr;
};

// A member of a record type.
class zelMethodSymbol : public zelMemberSymbol {
public:
    zelMethodSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelMemberSymbol(instance, permanent, name, 0) { kind = kSymbolProcedure; }
    ~zelMethodSymbol() override { FreeProcRecordList(records); }
    void ForgetCompileData() override;
    void Push(ZelProcRecord* record) { record->next = records; records = record; }
    bool UsesRetiredClass(zelInstanceCore* instance) const;
    ZelProcRecord* records = nullptr;
};

// A member of a registered ADT with its member functions.
class zelAdtMemberSymbol : public zelMethodSymbol {
public:
    zelAdtMemberSymbol(zelInstanceCore* instance, int permanent, const char* name, uint32_t memberType, uint16_t at)
        : zelMethodSymbol(instance, permanent, name), offset(at) { kind = kSymbolMember; type = memberType; }
    uint16_t offset;
    uint16_t option = 0xFFFF;   // a registered record's member: the host's option word
};

constexpr uint16_t kReservedMembers = 8;
enum ReservedSlot : uint16_t {
    kReservedNew, kReservedAddRef, kReservedDecRef, kReservedGetInstanceData, kReservedPutInstanceData,
    kReservedDynamicInvoke, kReservedTypeOf, kReservedCvtype,
};

class zelClassTypeSymbol : public zelRecordTypeSymbol {
public:
    zelClassTypeSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelRecordTypeSymbol(instance, permanent, name, 0x2008) {}
    ~zelClassTypeSymbol() override;
    int VisitReferences(zelInstanceCore* instance, SymbolVisitor visitor) override;
    // Member search; with the host's resolver unless noHost.
    zelMethodSymbol* FindMember(const char* name, bool noHost);
    int16_t InsertMember(zelMethodSymbol* member);

    uint16_t classFlags = 0;
    uint16_t ownFlags = 0;
    uint16_t useCount = 0;
    zelMethodSymbol* defaultMember = nullptr;
    uint32_t version = 0;
    uint32_t applData = 0;
    ZEL_MEMBER_RESOLVER resolver = nullptr;
    ZEL_LOAD_CHECK loadCheck = nullptr;
    zelClassTypeSymbol* base = nullptr;
    zelMethodSymbol* reserved[kReservedMembers] = {};
    void* cachedEntries[kReservedMembers] = {};
};

class zelAdtTypeSymbol : public zelRecordTypeSymbol {
public:
    zelAdtTypeSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelRecordTypeSymbol(instance, permanent, name, 0x2004) {}
    ~zelAdtTypeSymbol() override { for (ZelProcRecord* h : handlers) FreeProcRecordList(h); }
    uint32_t version = 0;
    ZelProcRecord* handlers[4] = {};
};

// A record type the host declared (ZelRegisterTypeEx): its members are zelAdtMemberSymbol
// records with their offsets, in the host's order.
constexpr uint16_t kRecordFromHost = 0x100;
class zelHostRecordTypeSymbol : public zelRecordTypeSymbol {
public:
    zelHostRecordTypeSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelRecordTypeSymbol(instance, permanent, name, 0x2000) {}
    uint16_t packing = 0xFFF;   // the host's packing, 0xFFF for a Type statement's own
    uint16_t size = 0;
    uint16_t alignment = 1;
};

// An application dialog the host registered (ZelRegisterAppDialogBox): its fields are
// member symbols with their types, in the order the host gave them; its kind-of-type word
// holds their count.
class zelDialogTypeSymbol : public zelRecordTypeSymbol {
public:
    zelDialogTypeSymbol(zelInstanceCore* instance, int permanent, const char* name)
        : zelRecordTypeSymbol(instance, permanent, name, 0x2002) {}
    uint16_t dialogFlags = 0;
};

// Reserved member slot of a name, or -1.
int ReservedMemberSlot(const char* name);
