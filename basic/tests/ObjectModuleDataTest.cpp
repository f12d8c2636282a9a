// Module-level variables of a class module per object: a class that keeps blocks through
// `_getInstanceData` / `_putInstanceData` gives each object its own variables (Strings
// included), made the first time a procedure runs on the object, seen by the variable
// inspection through the object and released by ZelFreeObjectVars.
#include <gtest/gtest.h>
#include "CompileFixture.h"
#include "ObjectTestHost.h"

namespace {

// A host object that stores one number for the engine, the block holding its module variables, and
// counts how often that number is set. The fixture registers the class with five callbacks,
// compiles sheet.bas as that class's module and loads it. Bump then runs the Basic procedure on a
// given Sheet, and State reads the variables back through the same Sheet. A block of 0 means the
// object has no variables yet.
struct Sheet {
    int refs = 1;
    uint32_t block = 0;   // the engine's block for this object
    int puts = 0;
};

void* SheetNew(ZEL_CONTEXT) { return new Sheet; }
void SheetAddRef(Sheet* s) { ++s->refs; }
// The tests also pass Sheets from their own stack. Those start with one reference that the tests
// never give up, so balanced calls from the engine cannot bring them to the delete.
void SheetDecRef(Sheet* s) {
    if (--s->refs == 0) delete s;
}
uint32_t SheetGetData(Sheet* s, ZEL_CONTEXT) { return s->block; }
// Clearing counts as well: after one creation and one release puts is 2 and block is 0.
void SheetPutData(Sheet* s, uint32_t block, ZEL_CONTEXT) {
    s->block = block;
    ++s->puts;
}

struct ObjectModuleData : CompileFixture {
    void* thread = nullptr;
    uint32_t module = 0;
    uint16_t bump = 0;

    void SetUp() override {
        // The base goes first, since the thread and the class below need its instance.
        CompileFixture::SetUp();
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        ZEL_METHOD_DESC members[] = {
            objecthost::Reserved("_new", reinterpret_cast<void*>(&SheetNew)),
            objecthost::Reserved("_addRef", reinterpret_cast<void*>(&SheetAddRef)),
            objecthost::Reserved("_decRef", reinterpret_cast<void*>(&SheetDecRef)),
            objecthost::Reserved("_getInstanceData", reinterpret_cast<void*>(&SheetGetData)),
            objecthost::Reserved("_putInstanceData", reinterpret_cast<void*>(&SheetPutData)),
        };
        uint16_t failed = 0;
        int16_t status = 0;
        // The count 5 must match the members array. The type code returned is what ties the
        // compiled module to this class in ZelCompileClass.
        uint32_t type = ZelRegisterClass(instance, "Sheet", 1, 0, 0, nullptr, 5, members, nullptr, nullptr, 0, &failed, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(type & 0xFFFF, 0x2008u);
        // Each call adds 1 to the Long and one letter to the String, so both show how many calls
        // reached the object's own variables.
        std::string source = Write("sheet.bas", "Dim count As Long\r\nDim label As String\r\n"
                                                "Sub Bump\r\n    count = count + 1\r\n    label = label & \"x\"\r\nEnd Sub\r\n");
        output = folder + "sheet.zex";
        ASSERT_EQ(ZelCompileClass(instance, source.c_str(), output.c_str(), reinterpret_cast<void*>(&Collect), nullptr,
                                  nullptr, nullptr, type),
                  0)
            << MessagesText();
        ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        // The procedure is written Bump in the source but looked up in upper case, like the
        // variables in State.
        ASSERT_EQ(ZelFindProc(instance, module, "BUMP", &bump), 0);
    }

    int16_t Bump(Sheet* sheet) { return ZelCallProcObject(thread, module, bump, nullptr, sheet); }

    // The object's count and label as the inspection finds them.
    std::string State(Sheet* sheet) {
        // The inspection gives engine addresses, which must be converted to pointers before use;
        // if either converts to null the result is "missing". Two calls of Bump on one object read
        // as "2 xx".
        ZEL_VAR_INFO count{}, label{};
        EXPECT_EQ(ZelGetVarInfoObject(thread, module, "COUNT", ZEL_SCOPE_MODULE, 0, &count, sizeof count, sheet), 0);
        EXPECT_EQ(ZelGetVarInfoObject(thread, module, "LABEL", ZEL_SCOPE_MODULE, 0, &label, sizeof label, sheet), 0);
        auto* value = static_cast<int32_t*>(ZelEngineAddressToPointer(count.address));
        auto* text = static_cast<ZEL_STRING_DESCR*>(ZelEngineAddressToPointer(label.address));
        if (!value || !text) return "missing";
        // An empty String is answered without asking for its text.
        return std::to_string(*value) + " " + std::string(text->length ? ZelDescrText(*text) : "", text->length);
    }
};

TEST_F(ObjectModuleData, EachObjectKeepsItsOwnModuleVariables) {
    Sheet a, b;
    ASSERT_EQ(Bump(&a), 0);
    // The second call finds the block through SheetGetData, so puts stays at 1.
    ASSERT_EQ(Bump(&a), 0);
    ASSERT_EQ(Bump(&b), 0);
    EXPECT_EQ(State(&a), "2 xx");
    EXPECT_EQ(State(&b), "1 x");
    EXPECT_EQ(a.puts, 1) << "the block is made once and handed to the object";
    EXPECT_NE(a.block, b.block);
    ZelFreeObjectVars(instance, module, &b);
}

TEST_F(ObjectModuleData, FreeingAnObjectsVariablesTellsItsClassAndStartsAfresh) {
    Sheet a;
    ASSERT_EQ(Bump(&a), 0);
    EXPECT_EQ(ZelFreeObjectVars(instance, module, &a), 0);
    EXPECT_EQ(a.block, 0u);
    EXPECT_EQ(a.puts, 2);
    // With block already 0 the call succeeds without calling SheetPutData, so puts stays at 2.
    EXPECT_EQ(ZelFreeObjectVars(instance, module, &a), 0) << "no block: nothing to do";
    EXPECT_EQ(a.puts, 2);
    ASSERT_EQ(Bump(&a), 0);
    // The new block starts from zero and an empty label; variables that survived the release would
    // give "2 xx".
    EXPECT_EQ(State(&a), "1 x");
    ZelFreeObjectVars(instance, module, &a);
    // An ordinary module has no per-object variables.
    ASSERT_EQ(Compile("Dim n As Long\r\nSub S\r\nEnd Sub\r\n"), 0);
    uint32_t plain = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &plain), 0);
    // Freeing an object without a block succeeded on the class module above, so this error comes
    // from the kind of module.
    EXPECT_EQ(ZelFreeObjectVars(instance, plain, &a), -2455);
}

}  // namespace
