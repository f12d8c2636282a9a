// The OleDataObject as the form components and OLE containers use it: the formats it
// offers, the objects it hands out, and data taken back from foreign data objects.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "DataObjectFixture.h"

namespace {
using namespace kvdataobtest;

// Reads from the enumerator's current position to its end, so a caller has to Reset it before
// reading again. Next may be given a null count only when one entry is asked for, which is why the
// entries are taken singly.
std::vector<CLIPFORMAT> Listed(IEnumFORMATETC* formats) {
    std::vector<CLIPFORMAT> listed;
    FORMATETC one{};
    while (formats->Next(1, &one, nullptr) == S_OK) listed.push_back(one.cfFormat);
    return listed;
}

TEST(OleDataObject, OffersTheFormatsOfItsKindsInOrderAndListsOnlyThoseItRenders) {
    Offer offer("AddressBook|Contacts", {1, 3});
    ASSERT_NE(offer.data, nullptr);
    // Adding kind 1 a second time reports success without doubling its entries; the exact list
    // compared below would show a second Embed Source.
    EXPECT_EQ(offer.object->AddFormat(1), 0) << "an offered kind stays as it is";
    EXPECT_EQ(offer.object->AddFormat(9), -1);
    EXPECT_EQ(offer.object->SetComponent(4, nullptr), -1) << "kind 4 is not offered";
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(offer.data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // The vectors are compared element by element, so a changed order fails as surely as a missing
    // or an extra format.
    const std::vector<CLIPFORMAT> expected = {CF_METAFILEPICT, Format("Embed Source"), Format("Object Descriptor")};
    EXPECT_EQ(Listed(formats), expected) << "the link formats have no renderer and are not advertised";

    FORMATETC two[2]{};
    ULONG fetched = 9;
    // Listed left the enumerator at its end, yet the answer is E_UNEXPECTED and not S_FALSE:
    // asking for two entries without a place for the count is refused before the position matters.
    EXPECT_EQ(formats->Next(2, two, nullptr), E_UNEXPECTED);
    formats->Reset();
    EXPECT_EQ(formats->Skip(2), S_OK);
    // The clone starts where the original stands. After Skip(2) of three entries one is left, so
    // the clone's Next(2) gives S_FALSE with a count of 1. The original has not moved with it:
    // Skip(5) runs it past its last entry, and Next then fetches 0.
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(2, two, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(two[0].cfFormat, Format("Object Descriptor"));
    EXPECT_EQ(formats->Skip(5), S_FALSE);
    EXPECT_EQ(formats->Next(1, two, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    clone->Release();
    formats->Release();

    // QueryGetData and GetData have to agree with the enumeration: the link format missing from
    // the list is refused by both, while Embed Source is accepted.
    FORMATETC link = Entry(Format("Link Source"), TYMED_ISTREAM);
    FORMATETC embed = Entry(Format("Embed Source"), TYMED_ISTORAGE);
    FORMATETC canonical{};
    EXPECT_EQ(offer.data->QueryGetData(&link), DV_E_FORMATETC);
    EXPECT_EQ(offer.data->QueryGetData(&embed), S_OK);
    EXPECT_EQ(offer.data->GetCanonicalFormatEtc(&embed, &canonical), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(canonical.cfFormat, embed.cfFormat);
    EXPECT_EQ(offer.data->GetCanonicalFormatEtc(&embed, nullptr), E_INVALIDARG);
    STGMEDIUM medium{};
    EXPECT_EQ(offer.data->GetData(&link, &medium), DV_E_FORMATETC);
    EXPECT_EQ(offer.data->SetData(&embed, &medium, FALSE), E_FAIL);
    DWORD connection = 0;
    EXPECT_EQ(offer.data->DAdvise(&embed, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);

    // The starting 9 is neither answer, so a call that left the variable alone would be noticed.
    // The return value tells whether the kind is offered, and the flag whether its data can be
    // had: kinds 1 and 3 both return 0, but only kind 1 sets the flag to 1.
    int16_t yes = 9;
    EXPECT_EQ(offer.object->QueryData(1, nullptr, &yes), 0);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(offer.object->QueryData(3, nullptr, &yes), 0);
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(offer.object->QueryData(0, nullptr, &yes), -1) << "kind 0 is not offered";
    // Removing a kind takes effect on the data object already handed out: Embed Source answered
    // S_OK above and is refused from here on.
    EXPECT_EQ(offer.object->RemoveFormat(1), 0);
    EXPECT_EQ(offer.data->QueryGetData(&embed), DV_E_FORMATETC);
}

// The data object and the drop source lead to each other; a drag that ends with the left
// button up is a drop, with Ctrl held a link.
TEST(OleDataObject, DropSourceEndsTheDragAndRemembersTheKeys) {
    Offer offer("AddressBook|Contacts", {1});
    ASSERT_NE(offer.data, nullptr);
    IDropSource* source = nullptr;
    ASSERT_EQ(offer.data->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&source)), S_OK);
    IDataObject* back = nullptr;
    // Each successful QueryInterface adds a reference, so both pointers are released separately;
    // the offer keeps its own.
    ASSERT_EQ(source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&back)), S_OK);
    back->Release();
    // Escape cancels even while the left button is down. The order of these calls matters, since
    // the last one, button up with Ctrl held, leaves the key state that makes the Embed Source
    // rendered below a link.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_CONTROL), DRAGDROP_S_DROP);
    source->Release();

    FORMATETC embed = Entry(Format("Embed Source"), TYMED_ISTORAGE);
    STGMEDIUM medium{};
    ASSERT_EQ(offer.data->GetData(&embed, &medium), S_OK);
    IStream* link = nullptr;
    ASSERT_EQ(medium.pstg->OpenStream(L"Elvane Link", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &link), S_OK);
    char bytes[512] = "";
    ULONG read = 0;
    link->Read(bytes, sizeof bytes, &read);
    link->Release();
    ReleaseStgMedium(&medium);
    // The stream holds a 16-bit length, low byte first, then the path without a terminator, hence
    // the size plus 2. A path of 300 characters would start with the bytes 2C 01.
    const std::string path = "{" + Environment::Get().SampleProject() + "}AddressBook|Contacts";
    ASSERT_EQ(read, path.size() + 2);
    EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8, int(path.size()));
    EXPECT_EQ(std::string(bytes + 2, read - 2), path);
    CompDesc* linked = Environment::Get().Find(path.c_str());
    EXPECT_NE(linked, nullptr) << "the environment resolves the link's path";
    if (linked) linked->Release();
}

// A form copied before anything drew its picture: a container's first questions are the
// object's size (the descriptor) and its METAFILEPICT, and both carry the form's size.
TEST(OleDataObject, AFormCopiedBeforeAnyDrawGivesItsSizeInTheDescriptorAndTheMetafile) {
    Offer offer("AddressBook|Main", {1});
    ASSERT_NE(offer.data, nullptr);
    IDataObject* data = offer.data;
    FORMATETC descriptor = Entry(Format("Object Descriptor"), TYMED_HGLOBAL);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&descriptor, &medium), S_OK) << Environment::Get().LastError();
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
    // Reads four bytes, low byte first: 10 27 00 00 gives 10000. The top byte is widened to
    // unsigned before its shift, because a value of 80 hex or more would otherwise run into the
    // sign bit of an int.
    auto longAt = [bytes](int at) { return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24); };
    // Both values are copied out while the block is locked; the pointer behind longAt must not be
    // used after GlobalUnlock.
    const int32_t width = longAt(24), height = longAt(28);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    FORMATETC picture = Entry(CF_METAFILEPICT, TYMED_MFPICT);
    ASSERT_EQ(data->GetData(&picture, &medium), S_OK) << Environment::Get().LastError();
    const auto* record = static_cast<const METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    EXPECT_EQ(record->mm, MM_ANISOTROPIC);
    EXPECT_EQ(record->xExt, width) << "the metafile's extents are the descriptor's size";
    EXPECT_EQ(record->yExt, height);
    EXPECT_NE(record->hMF, nullptr);
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
}

// The boxes of this process that show while a watch runs: each is answered with Yes (a
// question a form's script asks) and its texts kept.
class BoxWatch {
public:
    BoxWatch() : thread_([this] { Watch(); }) {}
    ~BoxWatch() { Stop(); }
    // Can be called more than once: after the first join the thread is no longer joinable, so the
    // destructor does nothing further when a test has already stopped the watch to read a final
    // count.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Seen() const { return seen_; }

private:
    void Watch() {
        while (!stop_) {
            // Walks the top-level windows of the system's dialog class, each search starting after
            // the box found last. Boxes of other processes, and hidden ones, are passed over
            // without an answer.
            for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", nullptr); box;
                 box = FindWindowExA(nullptr, box, "#32770", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(box, &owner);
                if (owner != GetCurrentProcessId() || !IsWindowVisible(box)) continue;
                ++seen_;
                // A box is counted once and then answered until it is gone, since a message posted
                // too early may have no effect. Posting keeps this thread from waiting on the one
                // that runs the box. OK is sent as well as Yes, for boxes that have no Yes button.
                while (!stop_ && IsWindow(box)) {
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    Sleep(20);
                }
            }
            Sleep(10);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0};
    // Declared last on purpose: members are initialised in this order, and the thread reads the
    // flag and the counter as soon as it starts.
    std::thread thread_;
};

// Drawing a copied form's picture builds the form and draws it, and runs none of its
// procedures: the sample's Main opens its book (AddressBook.db beside the project, after
// the user's leave) when it loads, and closes it when it unloads; neither may happen for
// a picture, nor may a question come up.
TEST(OleDataObject, DrawingACopiedFormRunsNoneOfItsProcedures) {
    const std::string book = Environment::Get().SampleFolder() + "\\AddressBook.db";
    // A database left by an earlier run would look like the work of the Load procedure, so it goes
    // first; that there may be none to delete does not matter.
    DeleteFileA(book.c_str());
    BoxWatch boxes;
    {
        // The data object goes before the wait: an Unload procedure would run then.
        Offer offer("AddressBook|Main", {1});
        ASSERT_NE(offer.data, nullptr);
        FORMATETC picture = Entry(CF_METAFILEPICT, TYMED_MFPICT);
        STGMEDIUM medium{};
        ASSERT_EQ(offer.data->GetData(&picture, &medium), S_OK) << Environment::Get().LastError();
        const auto* record = static_cast<const METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
        ASSERT_NE(record, nullptr);
        // Called without a buffer, GetMetaFileBitsEx returns the size in bytes. An empty metafile
        // takes 24, an 18-byte header and a 6-byte end record, so more than 64 means that drawing
        // was recorded.
        EXPECT_GT(GetMetaFileBitsEx(record->hMF, 0, nullptr), 64u) << "the form was drawn";
        GlobalUnlock(medium.hMetaFilePict);
        ReleaseStgMedium(&medium);
    }
    // Whatever a procedure would have done, it would have done by now.
    MSG message;
    // Messages are dispatched for 300 ms, because a procedure started by a posted message would
    // not run without a message loop on this thread.
    for (DWORD until = GetTickCount() + 300; GetTickCount() < until;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
    }
    // Stopping joins the thread, so the count read next can no longer change.
    boxes.Stop();
    EXPECT_EQ(boxes.Seen(), 0) << "a procedure of the form asked a question";
    EXPECT_EQ(GetFileAttributesA(book.c_str()), INVALID_FILE_ATTRIBUTES) << "the form's Load procedure ran";
}

// With no file name the compound file is a temporary one that disappears at its last release. The
// caller owns the returned reference; null means the storage could not be created, while a stream
// that fails to open leaves the storage without it.
IStorage* StorageWithStream(const wchar_t* name, const std::string& bytes) {
    IStorage* storage = nullptr;
    StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0, &storage);
    IStream* stream = nullptr;
    if (storage && SUCCEEDED(storage->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream))) {
        stream->Write(bytes.data(), ULONG(bytes.size()), nullptr);
        stream->Release();
    }
    return storage;
}

TEST(OleDataObject, ForeignDataThatHoldsNoComponentIsRefusedWithAMessage) {
    OleDataObject* taker = Environment::Get().NewDataObject();
    ASSERT_NE(taker, nullptr);
    ASSERT_EQ(taker->AddFormat(0), 0);
    IStorage* damaged = StorageWithStream(L"Contents", std::string(300, '\xEE'));
    ASSERT_NE(damaged, nullptr);
    struct Case {
        CLIPFORMAT format;
        IStorage* storage;
        int16_t yes;
        std::string error;
    } cases[] = {
        {Format("KvClipBoardComponentText"), damaged, 1,
         "1 The data holds no component that can be pasted: the storage holds no readable component."},
        {CF_TEXT, damaged, 0, "1 The data holds no component that can be pasted: the format is not there."},
    };
    // The two cases separate the format from the content. In the first the format matches, so
    // QueryData says 1 although loading fails on the 300 damaged bytes; in the second the format
    // itself is absent and QueryData says 0.
    for (const Case& c : cases) {
        Foreign foreign(c.format, c.storage);
        int16_t yes = 9;
        EXPECT_EQ(taker->QueryData(0, &foreign, &yes), 0);
        EXPECT_EQ(yes, c.yes);
        Environment::Get().ClearErrors();
        // A pointer that is not null going in shows that a failed load sets the result to null
        // itself. The errors are cleared before it so that the message compared belongs to this
        // case.
        KvComponent* pasted = reinterpret_cast<KvComponent*>(1);
        EXPECT_EQ(taker->LoadFromData(0, &foreign, &pasted), -1);
        EXPECT_EQ(pasted, nullptr);
        EXPECT_EQ(Environment::Get().LastError(), c.error);
    }
    damaged->Release();
    taker->Release();
}

// The component goes to the machine's clipboard and comes back from it into another
// project, whole: its columns with it.
TEST(OleDataObjectClipboard, ACopiedComponentIsPastedIntoAnotherProject) {
    Offer offer("AddressBook|Contacts", {0});
    ASSERT_NE(offer.data, nullptr);
    ASSERT_EQ(OleSetClipboard(offer.data), S_OK);
    // Flushing has the data rendered onto the clipboard and lets go of the data object, so the
    // paste below reads what was rendered and not the live offer.
    ASSERT_EQ(OleFlushClipboard(), S_OK) << "the data stays after the data object is gone";

    IDataObject* clipboard = nullptr;
    ASSERT_EQ(OleGetClipboard(&clipboard), S_OK);
    OleDataObject* taker = Environment::Get().NewDataObject();
    ASSERT_EQ(taker->AddFormat(0), 0);
    int16_t yes = 0;
    EXPECT_EQ(taker->QueryData(0, clipboard, &yes), 0);
    EXPECT_EQ(yes, 1);
    KvComponent* pasted = nullptr;
    ASSERT_EQ(taker->LoadFromData(0, clipboard, &pasted), 0) << Environment::Get().LastError();
    clipboard->Release();
    taker->Release();
    OleSetClipboard(nullptr);

    const char* name = nullptr;
    pasted->GetName(&name, 0);
    EXPECT_STREQ(name, "Contacts");
    int16_t columns = 0;
    static_cast<CompDesc*>(pasted)->GetComponentCount(&columns);
    EXPECT_EQ(columns, 2);

    KvObject* made = nullptr;
    ProjectCache* cache = Environment::Get().Cache();
    ASSERT_EQ(cache->CreateComponent("Project", &made), 0);
    auto* other = static_cast<Project*>(made);
    // The project needs its name and its Tables group before the component is added, and has to be
    // in the cache for Find to resolve a path that begins with PasteBook.
    other->SetName("PasteBook", 0);
    other->NewComponent("Tables");
    ASSERT_EQ(cache->AddProject(other), 0);
    EXPECT_EQ(other->AddComponentDesc("Tables", static_cast<CompDesc*>(pasted)), 0);
    CompDesc* found = Environment::Get().Find("PasteBook|Contacts");
    ASSERT_NE(found, nullptr);
    // The project holds the pasted object itself and not a copy. Find and LoadFromData each gave a
    // reference, so both are released.
    EXPECT_EQ(found, pasted);
    found->Release();
    pasted->Release();
    // Taken out of the shared cache again, so that tests running later in this process do not find
    // PasteBook.
    cache->RemoveProject(other);
    other->Release();
}

}
