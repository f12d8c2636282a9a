// kvcommui as the project cache meets it: one factory for every name, and the string
// table whose ids other code relies on.
#include "CommonUITestSupport.h"

// Loads the library and checks what its users see from outside: the factory it hands out for a
// name, the component that factory creates, and the numbered texts in its string table.
TEST(CommonUILibraryTest, OneFactoryAnswersEveryNameAndCreatesCommonUI) {
    CommonUILibrary library;
    ASSERT_NE(library.module, nullptr);
    KvFactory* factory = library.Factory("CommonUI");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(library.Factory("Anything"), factory);
    EXPECT_EQ(library.Factory(nullptr), factory);
    const char* name = nullptr;
    factory->GetName(&name, 0);
    EXPECT_STREQ(name, "CommonUI");
    // Starts as a junk pointer, so the null checked below can only come from the failing call.
    CompDesc* description = reinterpret_cast<CompDesc*>(0x1);
    EXPECT_EQ(factory->GetClassDescription(&description), -1);
    EXPECT_EQ(description, nullptr);

    CommonUI* ui = library.Create();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetFactory(), factory);
    EXPECT_EQ(ui->GetRefCount(), 1);
    EXPECT_EQ(ui->Release(), 0);
}

TEST(CommonUILibraryTest, StringTableHoldsTheTextsUnderTheirIds) {
    CommonUILibrary library;
    ASSERT_NE(library.module, nullptr);
    const std::pair<UINT, const char*> texts[] = {
        {1, "Elvane Error"},
        {2, "Elvane Validate Action"},
        {3, "Insert Elvane Component"},
        {4, "Error building relation information"},
    };
    for (const auto& [id, expected] : texts) {
        // The buffer is new for each id, so a missing string compares as empty and not as the text
        // before it.
        char text[128] = "";
        LoadStringA(library.module, id, text, sizeof text);
        EXPECT_STREQ(text, expected) << "id " << id;
    }
}
