// A real project cache started by the stand-in Loader, serving KVCORE's own classes and
// small fakes of the classes other libraries provide: an implementation class
// "Widget", a "Remote" client and the two project storages over an in-memory disk.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "CoreLibraryFixture.h"
#include "FakeLoader.h"
#include "ImplementationAccess.h"
#include "ProjectAccess.h"
#include "kv/Attribute.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/CompDescBuilder.h"
#include "kv/ErrorList.h"
#include "kv/Instance.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/Resource.h"

namespace {
// A component without behaviour of its own, for a factory that is needed only as a factory.
class Plain : public KvComponent {};

// The user in front of the permission check: every question is counted and answered.
class AnsweringUser : public CommonUI {
public:
    // Static, because the cache creates the object itself and a test has no pointer to it. SetUp
    // leaves both values alone, so a test that relies on them sets them first.
    static inline int questions = 0;
    static inline KvStatus answer = 0;
    KvStatus ShowSecurityPreferences(HWND, int16_t) override { return -1; }
    KvStatus InsertComponent(HWND, CompDesc**, int16_t*, Project*, int16_t) override { return -1; }
    KvStatus EditRelations(HWND, CompDesc*) override { return -1; }
    KvStatus ShowLastError(int16_t) override { return -1; }
    KvStatus ErrorBox(const char*) override { return -1; }
    KvStatus MessageBoxFlags(const char*, const char*, int16_t) override { return 0; }
    KvStatus ValidateAction(const char*, const char*) override {
        ++questions;
        return answer;
    }
    KvStatus MessageBoxPlain(const char*, const char*) override { return -1; }
    KvStatus SetWaitCursor(int16_t) override { return 0; }
};

// Every module is accepted; there are no messages and no pictures.
class QuietResource : public Resource {
public:
    KvStatus SetModule(const char*) override { return 0; }
    KvStatus FormatMessage(int32_t, KvStringBase*, int16_t, va_list) override { return -1; }
    KvStatus LoadPicture(int32_t, int32_t, intptr_t*) override { return -1; }
};

// Counts its draws, which lets a test tell the class picture from one that the widget rendered
// itself.
class FakePicture : public PictureHandle {
public:
    int draws = 0;
    KvStatus TakeHandle(intptr_t) override { return 0; }
    KvStatus ShowInstancePicture(KvObject*) override { return -1; }
    KvStatus Draw(HDC, const RECT*) override { ++draws; return 0; }
    KvStatus GetRect(RECT*) override { return -1; }
    KvStatus GetMetafile(HMETAFILE*) override { return -1; }
};

// The implementation class: records what reaches it. A widget that renders draws a
// picture of its own: red over blue with a white disc, across the rectangle.
class Widget : public core::VisualImplementation {
public:
    // Copied into each widget as it is constructed. Changing it later affects new widgets only; an
    // existing one is changed through its renderStatus.
    static inline KvStatus nextRenderStatus = -1;   // what new widgets answer to Render
    std::vector<std::string> calls;
    KvStatus renderStatus = nextRenderStatus;
    KvStatus Open(int32_t mode, intptr_t) override { calls.push_back("Open " + std::to_string(mode)); return 0; }
    KvStatus Close() override { calls.push_back("Close"); return 0; }
    KvStatus ShowIn(HWND) override { calls.push_back("ShowIn"); return 0; }
    KvStatus Hide() override { calls.push_back("Hide"); return 0; }
    // The call is logged even when the widget declines, so a test can see that it was asked first.
    // With the preset -1 nothing is drawn.
    KvStatus Render(HDC dc, const RECT* bounds) override {
        calls.push_back("Render");
        if (renderStatus == 0 && dc && bounds) DrawPicture(dc, *bounds);
        return renderStatus;
    }
    static void DrawPicture(HDC dc, const RECT& bounds) {
        RECT top = bounds, bottom = bounds;
        // Both halves share the middle line: for a rectangle from 0 to 30 the red part covers rows
        // 0 to 14 and the blue part 15 to 29, as FillRect leaves out the bottom edge.
        top.bottom = bottom.top = (bounds.top + bounds.bottom) / 2;
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &top, red);
        FillRect(dc, &bottom, blue);
        HGDIOBJ previous = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        // The inset of 3 keeps the disc off the edges, so red and blue stay visible in the
        // corners.
        Ellipse(dc, bounds.left + 3, bounds.top + 3, bounds.right - 3, bounds.bottom - 3);
        // Puts the caller's brush back in the device context. The white one is a stock object and
        // is not deleted, unlike the two created above.
        SelectObject(dc, previous);
        DeleteObject(red);
        DeleteObject(blue);
    }
    KvStatus GetDesignSize(RECT* out) override { *out = {0, 0, 40, 30}; return 0; }
    KvStatus SetFrameRect(const RECT*) override { calls.push_back("SetFrameRect"); return 0; }
    // Answers with the name pointer itself, so a test can check which name arrived. It is borrowed
    // and lives only as long as the caller's string.
    KvStatus GetMember(const char* name, void** out) override { *out = const_cast<char*>(name); return 0; }
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList*, void*) override {
        calls.push_back("Invoke " + std::to_string(member) + " " + std::to_string(kind));
        return 0;
    }
};

const StaticAttributeEntry widgetAttributes[] = {{"Caption", KvTypeString, "Widget", 0}};
const StaticClassDesc widgetTable = {"Widget", "Widget", "", 0, 0, 1, 0, 0, nullptr, nullptr, widgetAttributes, nullptr, nullptr};

class WidgetFactory : public KvDescribedFactory<Widget> {
public:
    WidgetFactory() : KvDescribedFactory<Widget>("Widget", &widgetTable) {}
    // Kept for comparison only: no reference is taken, so the object may be gone when a test looks
    // at it.
    KvObject* lastOuter = nullptr;
    int pictureLoads = 0;
    FakePicture* picture = nullptr;
    KvStatus CreateInstance(KvObject* outer, KvObject** out) override {
        lastOuter = outer;
        return KvDescribedFactory<Widget>::CreateInstance(outer, out);
    }
    KvStatus LoadPicture(int32_t, int32_t, KvObject** out) override {
        ++pictureLoads;
        // A new picture for each load. Its one reference goes to the caller through `out`, so
        // `picture` shows the latest one and is valid only while somebody still holds that
        // reference.
        picture = new FakePicture;
        picture->AddRef();
        *out = picture;
        return 0;
    }
};

// The Remote client: answers a create request (kind 3) or a describe request (kind 9)
// by filling the description the instance put in the parameter list, trust mark set.
class FakeRemote : public core::RemoteClient {
public:
    // Static for the same reason as the user's answers, but SetUp resets these three before each
    // test.
    static inline KvStatus initStatus = 0;
    static inline KvStatus invokeStatus = 0;
    static inline std::vector<std::string> requests;
    KvStatus Init(int32_t mode) override { requests.push_back("Init " + std::to_string(mode)); return initStatus; }
    // The list holds two texts first. For kind 3 a plain number follows, stored in the pointer
    // itself, and then the description at index 3; otherwise the description is at index 4. Texts
    // "a" and "b" with the number 1 in a list of 4 are logged as "Invoke 3 a b 1 params 4".
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void*) override {
        std::string request = "Invoke " + std::to_string(kind);
        char* text = nullptr;
        for (int16_t i = 0; i < 2; ++i) {
            static_cast<KvStringBase*>(params->GetAt(i))->GetText(&text);
            request += std::string(" ") + text;
        }
        int16_t at = kind == 3 ? 3 : 4;
        if (kind == 3) request += " " + std::to_string(reinterpret_cast<intptr_t>(params->GetAt(2)));
        request += " params " + std::to_string(params->GetCount());
        requests.push_back(request);
        auto* received = static_cast<CompDesc*>(params->GetAt(at));
        received->SetName(kind == 3 ? "OnServer" : "Fetched", 0);
        received->SetClassText("Widget");
        received->SetFlag(FlagTrustedRequester, 1);   // as a server's bytes may: it must not stick
        // The request is logged and the description filled even when this is a failure, so a test
        // can check that a caller ignores what a failed call left behind.
        return invokeStatus;
    }
};

// Project files as the storages see them: which storage class reads each path, and
// what the saves did.
struct Disk {
    // The value has to equal the name of the storage factory, "DepStorage" or "Storage". A path
    // entered in other than upper case is never found.
    std::map<std::string, std::string> readers;   // upper-cased path -> storage class
    std::vector<std::string> saves;               // "class path"
    KvStatus saveStatus = 0;
    int componentLoads = 0;
};

class FakeStorage : public ProjectStorage {
public:
    FakeStorage(const char* kind, Disk* disk) : kind_(kind), disk_(disk) {}
    KvStatus LoadFromSource(ProjectStorageSource*, CompDesc**) override { return -1; }
    // Both storages share one disk, and each accepts only the paths listed under its own kind. A
    // refusal leaves the root null and the remembered path unchanged.
    KvStatus Load(const char* path, CompDesc** root) override {
        *root = nullptr;
        auto it = disk_->readers.find(FakeLoader::Upper(path));
        if (it == disk_->readers.end() || it->second != kind_) return -1;
        path_ = path;
        *root = Tree();
        return 0;
    }
    KvStatus SaveToSource(ProjectStorageSource*, CompDesc*) override { return -1; }
    KvStatus SaveAs(const char* path, CompDesc*) override {
        // Logged before the status is returned, so a save that is told to fail appears in the list
        // too.
        disk_->saves.push_back(kind_ + " " + path);
        return disk_->saveStatus;
    }
    KvStatus LoadComponent(KvComponent* component) override {
        // Reads nothing: it counts the request and marks the component as loaded, which is enough
        // to show when an unread description gets fetched.
        ++disk_->componentLoads;
        return component->SetFlag(FlagLoaded, 1);
    }
    // Null until a load has succeeded. Otherwise the text belongs to this storage, and the next
    // successful load may move it.
    KvStatus GetFileName(char** out) override {
        *out = path_.empty() ? nullptr : path_.data();
        return 0;
    }

private:
    // The caller owns the returned reference and has to release it or pass it on through Add.
    CompDesc* Desc(const char* name) {
        CompDesc* made = nullptr;
        GetFactory()->Create("CompDesc", &made);
        made->SetName(name, 0);
        return made;
    }
    // Hands the child over: the parent keeps it alive from here on, and the creator's reference is
    // dropped.
    void Add(CompDesc* parent, CompDesc* child) { parent->AddComponent(child); child->Release(); }
    // A root with the group Forms {Main (unread), About}; Main holds a child Button, a
    // relation Peer and a method Run whose parameter "target" holds the description Target.
    CompDesc* Tree() {
        CompDesc* root = Desc("Root");
        CompDesc* forms = Desc("Forms");
        CompDesc* main = Desc("Main");
        main->SetClassText("Widget");
        Add(main, Desc("Button"));
        CompDesc* peer = Desc("Peer");
        main->AddRelation(peer);
        peer->Release();
        Method* run = nullptr;
        GetFactory()->Create("Method", &run);
        run->SetName("Run", 0);
        Parameter* target = nullptr;
        GetFactory()->Create("Parameter", &target);
        target->SetName("target", 0);
        CompDesc* held = Desc("Target");
        // The integer holds the address of the KvComponent part, taken by an explicit cast first,
        // since an integer can no longer be adjusted to a base class.
        TypeDesc type{KvKindLocalComponent, reinterpret_cast<intptr_t>(static_cast<KvComponent*>(held))};
        target->SetType(&type);
        // Released only after SetType, when the parameter holds the description; the parameter and
        // the method below follow the same pattern.
        held->Release();
        run->AddParameter(target);
        target->Release();
        main->AddMethod(run);
        run->Release();
        // Leaves Main marked as unread although its members are already in place; LoadComponent
        // sets the mark again.
        main->SetFlag(FlagLoaded, 0);
        Add(forms, main);
        Add(forms, Desc("About"));
        Add(root, forms);
        // The creator's reference to the root is not dropped, so it passes through Load to the
        // caller.
        return root;
    }
    std::string kind_;
    Disk* disk_;
    std::string path_;   // the file it read
};

// One class serves both storage names: the name given to the constructor comes back from GetName
// and becomes the kind that the new storage compares with the disk's entries.
class StorageFactory : public KvFactory {
public:
    StorageFactory(const char* name, Disk* disk) : KvFactory(name), disk_(disk) {}
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        const char* name = nullptr;
        GetName(&name, 0);
        return Adopt(new FakeStorage(name, disk_), out);
    }

private:
    Disk* disk_;
};

// Member order matters, as destruction runs backwards: `core` comes first so that the library is
// let go of last, and `disk` precedes the two factories that keep its address.
struct EnvironmentTest : ::testing::Test {
    CoreLibrary core;
    FakeLoader loader;
    Disk disk;
    KvSimpleFactory<QuietResource> resourceFactory{"Resource"};
    KvSimpleFactory<AnsweringUser> commonUIFactory{"CommonUI"};
    WidgetFactory widgetFactory;
    KvSimpleFactory<FakeRemote> remoteFactory{"Remote"};
    StorageFactory depStorageFactory{"DepStorage", &disk};
    StorageFactory storageFactory{"Storage", &disk};
    KvSimpleFactory<Plain> loaderOwnFactory{"Loader"};   // serves the loader's GetSectionKeys
    ProjectCache* cache = nullptr;
    std::vector<KvObject*> owned;

    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        // Static values outlive a test, so what the previous one set is cleared here.
        FakeRemote::initStatus = FakeRemote::invokeStatus = 0;
        Widget::nextRenderStatus = -1;
        FakeRemote::requests.clear();
        // The loader is a member, not a heap object; this reference keeps its count from reaching
        // zero while the cache uses it.
        loader.AddRef();
        for (const char* name : {"Collection", "ProjectCache", "Stream", "Error", "String", "CompDesc", "Attribute",
                                 "Method", "Event", "Parameter", "Project", "Instance", "InvokeCmp", "ConnectInfo"})
            loader.classes[FakeLoader::Upper(name)] = core.Factory(name);
        for (KvFactory* factory : std::initializer_list<KvFactory*>{&resourceFactory, &commonUIFactory, &widgetFactory,
                                                                    &remoteFactory, &depStorageFactory, &storageFactory}) {
            const char* name = nullptr;
            factory->GetName(&name, 0);
            loader.classes[FakeLoader::Upper(name)] = factory;
        }
        // Has to be in place before LoadSecurityPreferences at the end of this method, or the
        // trusted entry would come too late.
        loader.profile["Trusted Hosts"] = {{"C:\\Trusted", ""}};
        KvObject* object = nullptr;
        // Created directly from its factory, since there is no cache yet to create it through.
        ASSERT_EQ(core.Factory("ProjectCache")->CreateInstance(nullptr, &object), 0);
        cache = static_cast<ProjectCache*>(object);
        ASSERT_EQ(cache->Init(&loader), 0);
        // Can only follow the creation of the cache, and has to precede the loading of the
        // preferences, which uses the loader's sections.
        loaderOwnFactory.SetService(ServiceCache, cache);
        loader.loaderFactory = &loaderOwnFactory;
        ASSERT_EQ(cache->LoadSecurityPreferences(), 0);
    }
    void TearDown() override {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        // Released after the objects made by the test. A result other than 0 means that something
        // still holds the cache, so a leaked reference fails the test. The check for null covers a
        // SetUp that stopped early.
        if (cache) EXPECT_EQ(cache->Release(), 0);
    }
    // A new component of a class, released by the fixture.
    template <class T> T* Make(const char* className, const char* name = nullptr) {
        KvObject* object = nullptr;
        if (cache->CreateComponent(className, &object) != 0 || !object) return nullptr;
        owned.push_back(object);
        if (name) object->SetName(name, 0);
        return static_cast<T*>(object);
    }
    // For a reference the test obtained some other way, for example from a call's out parameter.
    // It must not be null, because TearDown releases each entry unchecked.
    template <class T> T* Keep(T* object) { owned.push_back(object); return object; }
    // A null object, a failed call and a missing name all give "", so a test can compare the
    // result directly.
    static std::string Name(KvObject* object) {
        const char* name = nullptr;
        if (!object || object->GetName(&name, 0) != 0 || !name) return "";
        return name;
    }
    static std::string ClassText(CompDesc* description) {
        const char* text = nullptr;
        description->GetClassText(&text);
        return text ? text : "";
    }
    // An attribute of a type with a value (a text for type 11, else the value's address).
    Attribute* MakeAttribute(const char* name, int32_t type, const void* value) {
        Attribute* attribute = Make<Attribute>("Attribute", name);
        // The type comes first because it decides how the value pointer is read: as a text, or as
        // the address of a number.
        attribute->SetType(type);
        attribute->SetValue(value);
        return attribute;
    }
    // Returns 0 both when there is no error list and when the list reports no code. The list, the
    // message and the source each arrive with a reference, which is given back here.
    int32_t LastErrorCode() {
        KvObject* object = nullptr;
        if (cache->GetSharedObject(ServiceErrorInfo, &object) != 0) return 0;
        int32_t code = 0;
        KvStringBase* message = nullptr;
        KvStringBase* source = nullptr;
        static_cast<ErrorList*>(object)->GetLastError(&code, &message, &source);
        if (message) message->Release();
        if (source) source->Release();
        object->Release();
        return code;
    }
};
}
