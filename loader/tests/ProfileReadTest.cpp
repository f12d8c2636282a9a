// The loader answers profile reads from kv.ini's sections read whole: every answer must be
// the platform's own reader's, and a change another writer makes to the file must be seen
// at the next read.
#include <windows.h>
#include <fstream>
#include <string>
#include "LoaderFixture.h"
#include "kv/Collection.h"
#include "kv/KvValue.h"

namespace {

// An environment's libraries, so that the key lists (collections) can be made.
const std::vector<std::string> Delivered = {"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll"};

std::string DefaultIni() {
    std::ifstream in(DEFAULT_INI_FIXTURE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) + "\r\n";
}

const char* const MixedSection =
    "[Mixed]\r\n"
    "  Spaced  =  padded value  \r\n"
    "Quoted=\"in quotes\"\r\n"
    "Single='one'\r\n"
    "Lone=\"\r\n"
    "Empty=\r\n"
    ";Comment=hidden\r\n"
    "NoEquals\r\n"
    "Twice=first\r\n"
    "twice=second\r\n"
    "Long=abcdefghijklmnopqrstuvwxyz\r\n"
    "[mixed]\r\nLater=section of the same name\r\n";

// What the platform's reader gives for the key (its return value and text).
std::pair<DWORD, std::string> PlatformRead(const std::string& path, const char* section, const char* key, DWORD size) {
    char buffer[64] = "";
    DWORD n = GetPrivateProfileStringA(section, key, "", buffer, size, path.c_str());
    return {n, buffer};
}

std::string Keys(Collection* keys) {
    std::string names;
    int16_t count = 0;
    keys->GetCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* item = nullptr;
        if (keys->GetItem(i, &item) != KvOk) continue;
        char* text = nullptr;
        static_cast<KvStringBase*>(item)->GetText(&text);
        names += std::string(text ? text : "") + "|";
        item->Release();
    }
    return names;
}

}  // namespace

TEST(ProfileRead, AnswersAsThePlatformsReader) {
    LoaderFolder folder(Delivered);
    folder.WriteIni(DefaultIni() + MixedSection);
    Loader* loader = folder.NewLoader();
    ASSERT_EQ(loader->Init(0, 0), 0);
    const std::string path = folder.Path("kv.ini");
    struct Case { const char* section; const char* key; int16_t size; };
    const Case cases[] = {
        {"Mixed", "Spaced", 32}, {"mixed", " spaced ", 32}, {"Mixed", "Quoted", 32}, {"Mixed", "Single", 32},
        {"Mixed", "Lone", 32},   {"Mixed", "Empty", 32},    {"Mixed", ";Comment", 32}, {"Mixed", "NoEquals", 32},
        {"Mixed", "TWICE", 32},  {"Mixed", "Long", 8},      {"Mixed", "Later", 32},    {"Missing", "Spaced", 32},
        {"Mixed", "Absent", 32},
    };
    for (const Case& c : cases) {
        char buffer[64] = "unchanged";
        KvStatus status = loader->ReadProfileString(c.section, c.key, buffer, c.size);
        auto [n, text] = PlatformRead(path, c.section, c.key, DWORD(c.size));
        EXPECT_EQ(status, n > 0 ? KvOk : KvFail) << c.section << "/" << c.key;
        EXPECT_EQ(std::string(buffer), text) << c.section << "/" << c.key;
    }
    // The key list is the platform's (rows with an '=', no comment, in file order), each
    // name once: a collection holds one member of a name, whatever its case.
    char list[512] = "";
    DWORD length = GetPrivateProfileStringA("Mixed", nullptr, "", list, sizeof list, path.c_str());
    std::string expected, seen;
    for (DWORD i = 0; i < length && list[i]; i += DWORD(strlen(list + i)) + 1) {
        std::string upper = "|" + std::string(CharUpperA(std::string(list + i).data())) + "|";
        if (seen.find(upper) == std::string::npos) expected += std::string(list + i) + "|";
        seen += upper;
    }
    Collection* keys = nullptr;
    ASSERT_EQ(loader->GetSectionKeys("Mixed", &keys), 0);
    EXPECT_EQ(Keys(keys), expected);
    keys->Release();
    loader->Release();
}

// A value read once and then changed by another writer (the platform's writer here, as
// another host's engine writes its settings) is read anew; so is a file replaced whole.
TEST(ProfileRead, SeesWhatAnotherWriterChanged) {
    LoaderFolder folder(Delivered);
    folder.WriteIni(DefaultIni() + "[TestWindow]\r\nLeft=1\r\n");
    Loader* loader = folder.NewLoader();
    ASSERT_EQ(loader->Init(0, 0), 0);
    const std::string path = folder.Path("kv.ini");
    char value[16];
    ASSERT_EQ(loader->ReadProfileString("TestWindow", "Left", value, sizeof value), 0);
    EXPECT_STREQ(value, "1");
    ASSERT_TRUE(WritePrivateProfileStringA("TestWindow", "Left", "22", path.c_str()));
    ASSERT_EQ(loader->ReadProfileString("TestWindow", "Left", value, sizeof value), 0);
    EXPECT_STREQ(value, "22");
    folder.WriteIni(DefaultIni() + "[TestWindow]\r\nLeft=333\r\nTop=4\r\n");
    ASSERT_EQ(loader->ReadProfileString("TestWindow", "Left", value, sizeof value), 0);
    EXPECT_STREQ(value, "333");
    Collection* keys = nullptr;
    ASSERT_EQ(loader->GetSectionKeys("TestWindow", &keys), 0);
    EXPECT_EQ(Keys(keys), "Left|Top|");
    keys->Release();
    loader->Release();
}
