// The storages the data object renders, copied into files of a folder the ctest entry
// names, for check_storages.py to read with python3-olefile: the component in storage
// format, the embedding of the component and the embedding of a link to it. What the
// check expects (the class id the embeddings name, the link's path) is written beside.
#include <gtest/gtest.h>
#include <fstream>
#include "DataObjectFixture.h"

namespace {
using namespace kvdataobtest;

// The rendered storage of the format copied whole into a compound file.
void SaveRendered(IDataObject* data, const char* format, const std::string& file) {
    FORMATETC wanted = Entry(Format(format), TYMED_ISTORAGE);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&wanted, &medium), S_OK) << format;
    std::wstring path(file.begin(), file.end());
    IStorage* target = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &target), S_OK);
    EXPECT_EQ(medium.pstg->CopyTo(0, nullptr, nullptr, target), S_OK);
    EXPECT_EQ(target->Commit(STGC_DEFAULT), S_OK);
    target->Release();
    ReleaseStgMedium(&medium);
}

TEST(StorageFiles, TheRenderedStoragesAreWrittenForTheOutsideReader) {
    const std::string folder = KVDATAOB_STORAGES;
    CreateDirectoryA(folder.c_str(), nullptr);
    Offer offer("AddressBook|Contacts", {0, 1});
    ASSERT_NE(offer.data, nullptr);
    SaveRendered(offer.data, "KvClipBoardComponentText", folder + "\\component.stg");
    SaveRendered(offer.data, "Embed Source", folder + "\\embed.stg");
    IDropSource* drop = nullptr;
    ASSERT_EQ(offer.data->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&drop)), S_OK);
    EXPECT_EQ(drop->QueryContinueDrag(FALSE, MK_CONTROL), DRAGDROP_S_DROP);
    drop->Release();
    SaveRendered(offer.data, "Embed Source", folder + "\\link.stg");

    CLSID component = CLSID_NULL;
    if (FAILED(CLSIDFromProgID(L"Elvane.Component", &component))) component = CLSID_NULL;
    wchar_t text[64] = L"";
    StringFromGUID2(component, text, 64);
    std::ofstream expected(folder + "\\expected.txt", std::ios::binary);
    expected << std::string(text, text + wcslen(text)) << "\n"
             << "{" << Environment::Get().SampleProject() << "}AddressBook|Contacts\n";
}

}
