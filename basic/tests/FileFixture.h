// A built-in fixture with a temporary folder and helpers that open files by number the
// way compiled Open statements do.
#pragma once
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "TempFolder.h"
#include "VariantArguments.h"

struct FileFixture : BuiltinFixture {
    TempFolder folder{"files"};
    static inline std::vector<int32_t> securityAsked;
    static inline int32_t refusedCode = -1;
    static int16_t Security(ZEL_CONTEXT, int32_t code) {
        securityAsked.push_back(code);
        return code == refusedCode ? 0 : 1;
    }
    void SetUp() override {
        BuiltinFixture::SetUp();
        securityAsked.clear();
        refusedCode = -1;
    }
    void TearDown() override {
        ResetStatement(Ctx());
        BuiltinFixture::TearDown();
    }
    void RefuseChanges() {
        refusedCode = kSecurityChangeFiles;
        ZelSetSecurityCallBack(handle, Security);
    }
    // Opens a file of the folder; the error raised, or 0.
    int16_t Open(const std::string& name, int mode, int number, int recordLength = 0) {
        ZEL_STRING_DESCR d = Descr(folder / name);
        OpenStatement(Ctx(), &d, mode, number, recordLength);
        ZelFreeDescr(&d);
        return Raised();
    }
    OpenFileRecord* File(int16_t n) { return FileTableOf(Ctx()).slots[n].file; }
};
