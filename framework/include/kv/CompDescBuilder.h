// CompDescBuilder turns a class's static description table into a complete CompDesc,
// creating every member by class name through the factory it is built on.
// KvDescribedFactory is the factory of a class that publishes such a description.
#pragma once
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/StaticClassDesc.h"

class KvComponent;

class CompDescBuilder {
public:
    explicit CompDescBuilder(KvFactory* factory) : factory_(factory) {}

    // A new description from the table; null when no description can be created or
    // the table is null. The caller owns one reference.
    CompDesc* Build(const StaticClassDesc* table);
    // A clone of an existing description with the table applied; the bare clone for a
    // null table; null when the clone fails.
    CompDesc* Build(CompDesc* existing, const StaticClassDesc* table);

private:
    void Apply(const StaticClassDesc& table);
    void AddMethods(const StaticClassDesc& table);
    void AddEvents(const StaticClassDesc& table);
    void AddAttributes(const StaticClassDesc& table);
    void AddParameters(KvComponent* member, bool isMethod, const StaticParameterEntry* grid,
                       int16_t row, int32_t count, int16_t rowWidth);
    KvComponent* CreateNamed(const char* className, const char* name);

    KvFactory* factory_;
    CompDesc* result_ = nullptr;
};

// The factory of a class that publishes a class description: Initialize builds the
// description once from the table, later Initialize calls add a reference to it, and
// each Terminate releases one.
template <class Class>
class KvDescribedFactory : public KvSimpleFactory<Class> {
public:
    KvDescribedFactory(const char* className, const StaticClassDesc* table)
        : KvSimpleFactory<Class>(className), table_(table) {}

    KvStatus Initialize() override {
        KvStatus status = KvFactory::Initialize();
        if (this->classDescription_) {
            this->classDescription_->AddRef();
            return status;
        }
        this->classDescription_ = CompDescBuilder(this).Build(table_);
        return this->classDescription_ ? status : KvFail;
    }

    KvStatus Terminate() override {
        KvStatus status = KvFactory::Terminate();
        if (this->classDescription_ && this->classDescription_->Release() == 0)
            this->classDescription_ = nullptr;
        return status;
    }

private:
    const StaticClassDesc* table_;
};
