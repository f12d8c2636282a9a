// kvtable's one factory, "Table", returned for any class name. Its messages come from
// the library's own string table (ids are the error numbers).
#include "TableImpl.h"
#include "kv/CompDescBuilder.h"
#include "kv/Instance.h"

namespace table {
namespace {
const char* const zeroText = "0";

// The entry's integer field carries the address of the default text, so the text must outlive the
// table; literals and zeroText do.
#define TABLE_METHOD(name, parameters, text) \
    {name, parameters, KvKindScalar, KvTypeShort, reinterpret_cast<intptr_t>(text), 0}
const StaticMethodEntry tableMethods[] = {
    TABLE_METHOD("AddNew", 0, ""), TABLE_METHOD("CancelUpdate", 0, ""), TABLE_METHOD("Clone", 0, zeroText),
    TABLE_METHOD("Close", 0, ""), TABLE_METHOD("Delete", 0, ""), TABLE_METHOD("Edit", 0, ""),
    TABLE_METHOD("GetRows", 0, zeroText), TABLE_METHOD("Move", 1, ""), TABLE_METHOD("MoveFirst", 0, ""),
    TABLE_METHOD("MoveLast", 0, ""), TABLE_METHOD("MoveNext", 0, ""), TABLE_METHOD("MovePrevious", 0, ""),
    TABLE_METHOD("Update", 0, ""),
};
#undef TABLE_METHOD

// One parameter row per method; only Move exposes its row (GetRows' stays unexposed).
constexpr StaticParameterEntry noParameter = {"", KvKindScalar, KvTypeShort, 0, 0, 0, 0};
// Shared by GetRows and Move, so a change here alters both rows of the parameter table.
constexpr StaticParameterEntry rowsParameter = {"nRows", KvKindScalar, KvTypeLong, 0, 1, 0, 0x38};
// Matched to tableMethods by position: the seventh and eighth rows belong to GetRows and Move. A
// method inserted above needs its row at the same place here.
const StaticParameterEntry tableParameters[] = {
    noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, rowsParameter,
    rowsParameter, noParameter, noParameter, noParameter, noParameter, noParameter,
};

// The default texts agree with the initial fields of TableImpl, such as BOF and EOF 1 and RowCount
// 0; change both together.
const StaticAttributeEntry tableAttributes[] = {
    {"AbsolutePosition", KvTypeLong, "0", 0x38}, {"BOF", KvTypeBoolean, "1", 0x38},
    {"EditMode", KvTypeShort, "0", 0x38},        {"EOF", KvTypeBoolean, "1", 0x38},
    {"TableName", KvTypeString, "", 0x38},       {"RowCount", KvTypeLong, "0", 0x38},
    {"Updatable", KvTypeBoolean, "1", 0x38},     {"StructureOnly", KvTypeBoolean, "0", 0x38},
};

// 13 is the number of entries in tableMethods and 8 that in tableAttributes, so adding an entry
// means adjusting its figure.
const StaticClassDesc tableClass = {
    "Table", "Table", "kvtable", 13, 0, 8, 1, 0x20, tableMethods, nullptr, tableAttributes, tableParameters, nullptr,
};

// A table made for an Instance takes the description attached to it; any other a copy
// of the class description.
class TableFactory : public KvDescribedFactory<TableImpl> {
public:
    TableFactory() : KvDescribedFactory<TableImpl>("Table", &tableClass) { SetName("ertable", DefaultLanguage); }

    // When a source is given its attached description is the only candidate: if there is none the
    // call fails and does not fall back to the class description.
    KvStatus CreateInstance(KvObject* source, KvObject** out) override {
        *out = nullptr;
        KvComponent* description = nullptr;
        if (source) static_cast<Instance*>(source)->GetAttached(&description, 0);
        else if (classDescription_) classDescription_->Clone(&description);
        if (!description) return KvFail;
        KvObject* environment = nullptr;
        GetService(ServiceCache, &environment);
        auto* table = new (std::nothrow) TableImpl(static_cast<ProjectCache*>(environment));
        // The table's constructor took its own reference, so the one obtained from GetService is
        // given back here.
        if (environment) environment->Release();
        KvStatus status = Adopt(table, out);
        // Done only after Adopt succeeded, since table may be null when the allocation failed.
        if (status == KvOk) table->SetTableDescription(static_cast<CompDesc*>(description));
        description->Release();
        return status;
    }
};

// A single static object whose address is handed out for every request, so all callers share it.
TableFactory tableFactory;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &table::tableFactory; }
