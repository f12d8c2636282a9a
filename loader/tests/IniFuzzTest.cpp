// A short fuzz run of the kv.ini readers: mutants of a sample kv.ini are read by a new
// loader (the class map), then searched, listed and rewritten by key deletion. Each must
// work or fail cleanly, never crash or hang, and a deletion never leaves its temporary
// file behind.
#include <string>
#include "LoaderFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "kv/Collection.h"

TEST(IniFuzz, MutatedIniFilesReadOrFailCleanly) {
    const std::string sample =
        "[builtins]\r\nSample=KvSample\r\nStream=kvsample\r\nGhost=NoSuchLib\r\n\r\n"
        "[prefs]\r\nsec-OLE=\r\nsec-OLEX=\r\n\r\n"
        "[sec-OLE]\r\nAccess Files=1\r\n\r\nModify Files=0\r\n[Other]\r\nAccess Files=1\r\n";
    const std::vector<uint8_t> seed(sample.begin(), sample.end());
    LoaderFolder folder;
    Mutator mutator(0x1E1);
    int succeeded = 0, failed = 0;
    for (int round = 0, rounds = FuzzRounds(1500); round < rounds; ++round) {
        std::vector<uint8_t> mutant = mutator.Mutate(seed);
        folder.WriteIni(std::string(mutant.begin(), mutant.end()));
        Loader* loader = folder.NewLoader();
        ASSERT_NE(loader, nullptr);
        loader->Init(0, 0);   // there is no project cache library here: the class map is read all the same
        KvFactory* factory = nullptr;
        if (loader->GetClassFactory("Ghost", &factory) == KvOk && factory) loader->ReleaseClassFactory("Ghost");
        char value[16];
        (loader->ReadProfileString("sec-OLE", "Access Files", value, sizeof value) == KvOk ? succeeded : failed)++;
        Collection* keys = nullptr;
        if (loader->GetSectionKeys("prefs", &keys) == KvOk && keys) keys->Release();
        const char* sections[] = {"sec-OLE", "prefs", "builtins", "Other"};
        (loader->DeleteProfileKey(sections[mutator.Below(4)], mutator.Below(2) ? nullptr : "sec-OLE") == KvOk
             ? succeeded : failed)++;
        ASSERT_EQ(folder.CountFiles("kv.ini*"), 1) << "round " << round;
        loader->Release();
    }
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
}
