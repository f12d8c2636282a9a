// Opening and saving project files through the storages, and finding components by
// name and path in the open projects.
#include "EnvironmentFixture.h"

namespace {
struct ProjectFilesTest : EnvironmentTest {
    Project* Open(const char* path, KvStatus expected = 0) {
        KvComponent* out = nullptr;
        EXPECT_EQ(cache->OpenProject(path, &out), expected) << path;
        return out ? Keep(static_cast<Project*>(out)) : nullptr;
    }
    int16_t ProjectCount() {
        int16_t count = -1;
        cache->GetProjectCount(&count);
        return count;
    }
    std::string Found(const char* path, int16_t flags = 0) {
        KvComponent* out = nullptr;
        KvStatus status = cache->FindByPath(path, &out, flags);
        if (status != 0 || !out) return out ? "status without null" : "none";
        std::string name = Name(out);
        out->Release();
        return name;
    }
    static bool Loaded(KvComponent* description) {
        int16_t loaded = 0;
        description->TestFlag(FlagLoaded, &loaded);
        return loaded != 0;
    }
};
}

TEST_F(ProjectFilesTest, OpenPicksTheStorageByExtension) {
    disk.readers["C:\\DATA\\DEMO.KVD"] = "DepStorage";
    disk.readers["C:\\DATA\\PACKED.KVD"] = "Storage";   // a compound file under ".kvd"
    disk.readers["C:\\DATA\\OTHER.KVP"] = "Storage";
    Project* demo = Open("C:\\Data\\Demo.kvd");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(Name(demo), "Demo");
    EXPECT_EQ(demo->Flags() & FlagNewDescription, 0u);
    KvComponent* again = nullptr;
    EXPECT_EQ(cache->OpenProject("D:\\elsewhere\\DEMO.kvd", &again), 0x5001);   // same name: the open one
    EXPECT_EQ(again, demo);
    again->Release();
    ASSERT_NE(Open("C:\\Data\\Packed.KVD"), nullptr);
    ASSERT_NE(Open("C:\\Data\\Other.KVP"), nullptr);
    EXPECT_EQ(ProjectCount(), 3);
    Open("C:\\Data\\Missing.kvd", -1);
    Open("C:\\Data\\Notes.txt", -1);
    Open("C:\\Data\\NoExtension", -1);
    Open("C:\\Data\\", -1);
    EXPECT_EQ(ProjectCount(), 3);
    KvComponent* out = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(cache->OpenProject(nullptr, &out), -1);
    EXPECT_EQ(out, nullptr);

    CompDesc* member = nullptr;
    ASSERT_EQ(demo->GetMemberDescByName("Forms", 0, &member, 1), 0);   // read through the storage
    EXPECT_TRUE(Loaded(member));
    EXPECT_EQ(disk.componentLoads, 1);
    member->Release();
}

// A project read from ".kvd" and saved under a ".kvp" name is written as ".kvd"; such a
// file opens again, as a compound file under a ".kvd" name does.
TEST_F(ProjectFilesTest, EachExtensionFallsBackToTheOtherFormat) {
    disk.readers["C:\\OUT\\COPY.KVP"] = "DepStorage";
    Project* copy = Open("C:\\Out\\Copy.kvp");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Name(copy), "Copy");
    disk.readers["C:\\OUT\\PACKED.KVD"] = "Storage";
    ASSERT_NE(Open("C:\\Out\\Packed.kvd"), nullptr);
    Open("C:\\Out\\Neither.kvp", -1);
    EXPECT_EQ(ProjectCount(), 2);
}

TEST_F(ProjectFilesTest, SaveWritesInTheProjectsOwnFormat) {
    disk.readers["C:\\DATA\\DEMO.KVD"] = "DepStorage";
    Project* demo = Open("C:\\Data\\Demo.kvd");
    ASSERT_NE(demo, nullptr);
    demo->SetLongName("Changed");                          // marks it modified
    ASSERT_EQ(cache->SaveProject("C:\\Out\\Copy.kvp", demo), 0);
    EXPECT_EQ(disk.saves, std::vector<std::string>{"DepStorage C:\\Out\\Copy.kvp"});
    EXPECT_EQ(Name(demo), "Copy");
    EXPECT_EQ(demo->Flags() & (FlagNewDescription | FlagModified), 0u);

    // A failed save leaves name and marks as they were.
    Project* fresh = Make<Project>("Project");
    fresh->SetFlag(FlagModified, 0);
    disk.saveStatus = -1;
    EXPECT_EQ(cache->SaveProject("C:\\Out\\Fresh.kvd", fresh), -1);
    EXPECT_EQ(disk.saves.back(), "Storage C:\\Out\\Fresh.kvd");   // a new project saves through Storage
    EXPECT_EQ(Name(fresh), "Project");
    EXPECT_EQ(fresh->Flags() & (FlagNewDescription | FlagModified), static_cast<uint32_t>(FlagNewDescription));
    disk.saveStatus = 0;
    ASSERT_EQ(cache->SaveProject("C:\\Out\\Fresh.kvd", fresh), 0);
    EXPECT_EQ(Name(fresh), "Fresh");
    EXPECT_EQ(fresh->Flags() & FlagNewDescription, 0u);
    EXPECT_EQ(cache->SaveProject("C:\\Out\\X.kvd", nullptr), -1);
    EXPECT_EQ(cache->SaveProject("C:\\Out\\X.kvd", Make<CompDesc>("CompDesc")), -1);   // not a project
}

TEST_F(ProjectFilesTest, FindsByNameAndByPath) {
    disk.readers["C:\\DATA\\DEMO.KVD"] = "DepStorage";
    Project* demo = Open("C:\\Data\\Demo.kvd");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(Found("About"), "About");
    EXPECT_EQ(Found("Demo|Main"), "Main");
    EXPECT_EQ(Found("Main.Button"), "Button");
    EXPECT_EQ(Found("Demo|Main!Button"), "Button");
    EXPECT_EQ(Found("Demo|Main-Peer"), "Peer");
    EXPECT_EQ(Found("Demo|Main:Run.target"), "Target");
    EXPECT_EQ(Found("Demo|Main:Run!target"), "none");      // a method step needs "."
    EXPECT_EQ(Found("Demo|Main:Run"), "none");
    EXPECT_EQ(Found("Demo|Main.Nothing"), "none");
    EXPECT_EQ(Found("Demo.Main"), "none");                 // a project, then no component
    EXPECT_EQ(Found("Nowhere|Main"), "none");
    EXPECT_EQ(Found("widget"), "Widget");                  // a class name: its class description
    EXPECT_EQ(Found(""), "none");
    KvComponent* out = nullptr;
    EXPECT_EQ(cache->FindByPath(nullptr, &out, 0), -1);

    KvComponent* main = nullptr;
    ASSERT_EQ(demo->FindByPath("Demo|Main", &main, 1), 0);  // a project resolves paths as well
    EXPECT_TRUE(Loaded(main));
    main->Release();
}

TEST_F(ProjectFilesTest, PathsWithAFilePartOpenTheProject) {
    disk.readers["C:\\DATA\\DEMO.KVD"] = "DepStorage";
    EXPECT_EQ(Found("{C:\\Data\\Demo.kvd}Demo|Main"), "Main");
    EXPECT_EQ(ProjectCount(), 1);                          // opened and left open
    EXPECT_EQ(Found("{C:\\Data\\Missing.kvd}Demo|About"), "About");   // the open project: the file is not read
    ASSERT_EQ(cache->RemoveProject(Open("C:\\Data\\Demo.kvd", 0x5001)), 0);
    EXPECT_EQ(ProjectCount(), 0);
    EXPECT_EQ(Found("{C:\\Data\\Demo.kvd}Demo|Absent"), "none");
    EXPECT_EQ(ProjectCount(), 0);                          // opened by the path, closed again
    EXPECT_EQ(Found("{C:\\Data\\Demo.kvd|Main"), "none");  // no closing brace
    EXPECT_EQ(Found("{C:\\Data\\Demo.kvd}|Main"), "Main");
    EXPECT_EQ(Found("{C:\\Data\\Missing.kvd}X|Main"), "none");
}

// A question the user answered is kept for the requester's project only in a host that
// remembers answers (the viewer says so in the session section); elsewhere every check
// of the action asks again, whatever the answer was.
TEST_F(ProjectFilesTest, AnswersAreKeptForAProjectOnlyWhereTheHostRemembersThem) {
    disk.readers["C:\\DATA\\DEMO.KVD"] = "DepStorage";
    ASSERT_NE(Open("C:\\Data\\Demo.kvd"), nullptr);
    KvComponent* main = nullptr;
    ASSERT_EQ(cache->FindByPath("Demo|Main", &main, 1), 0);
    ASSERT_EQ(cache->AddPreference("sec-Test", "Access Files", "0", 1), 0);
    ASSERT_EQ(cache->SetPromptForOverride(1), 0);
    AnsweringUser::questions = 0;
    for (KvStatus answer : {0, -1}) {
        AnsweringUser::answer = answer;
        EXPECT_EQ(cache->CheckPermission("sec-Test", "Access Files", "Read?", main), answer);
        EXPECT_EQ(cache->CheckPermission("sec-Test", "Access Files", "Read?", main), answer);
    }
    EXPECT_EQ(AnsweringUser::questions, 4) << "a host that does not remember asks every time";

    ASSERT_EQ(cache->AddPreference("Session", "RememberAnswers", "1", 0), 0);
    AnsweringUser::questions = 0;
    AnsweringUser::answer = 0;
    EXPECT_EQ(cache->CheckPermission("sec-Test", "Access Files", "Read?", main), 0);
    AnsweringUser::answer = -1;
    EXPECT_EQ(cache->CheckPermission("sec-Test", "Access Files", "Read?", main), 0) << "the kept Yes";
    EXPECT_EQ(AnsweringUser::questions, 1);
    main->Release();
}
