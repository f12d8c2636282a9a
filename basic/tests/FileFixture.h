// A built-in fixture with a temporary folder and helpers that open files by number the
// way compiled Open statements do.
#pragma once
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "SecurityRecorder.h"
#include "TempFolder.h"
#include "VariantArguments.h"

struct FileFixture : BuiltinFixture, SecurityRecorder {
    TempFolder folder{"files"};
    void SetUp() override {
        BuiltinFixture::SetUp();
        ResetSecurity();
    }
    void TearDown() override {
        ResetStatement(Ctx());
        BuiltinFixture::TearDown();
    }
    void RefuseChanges() {
        refused = kSecurityChangeFiles;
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
