// The class object, the one Application object of the environment, and its members as
// an automation client calls them through IDispatch.
#include <gtest/gtest.h>
#include "ServerFixture.h"

namespace {
using namespace kvapplictest;
using kvapplic::CLSID_KV;
using kvapplic::IID__IKV;
using kvapplic::IID_KV;

// Widens each char by itself, with no code page, which suits ASCII paths.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// One member called with text arguments; the call keeps the result and the exception.
struct MemberCall {
    Call call;
    HRESULT answer;
    // Arguments keep their whole length, null characters included; members are called as
    // script clients call them, as methods or property gets.
    MemberCall(IDispatch* application, const wchar_t* member, std::vector<std::wstring> arguments) {
        for (const std::wstring& argument : arguments) {
            Variant text;
            V_VT(&text.v) = VT_BSTR;
            V_BSTR(&text.v) = SysAllocStringLen(argument.data(), UINT(argument.size()));
            call.positional.push_back(text);
        }
        answer = CallMember(call, application, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    }
    // The pointer is borrowed from the result, with no reference added. Null means either a result
    // that is no object or an object result of Nothing, so a test that must tell them apart checks
    // the variant's type as well.
    IDispatch* Object() const { return V_VT(&call.result.v) == VT_DISPATCH ? V_DISPATCH(&call.result.v) : nullptr; }
};

TEST(ServerExports, TheClassObjectIsGivenForTheServersClassAsAFactoryOnly) {
    // The class is checked before the interface: a foreign class id answers E_FAIL even when the
    // interface asked for is a supported one.
    struct Case {
        const GUID* clsid;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {&CLSID_KV, &IID_IClassFactory, S_OK},
        {&CLSID_KV, &IID_IUnknown, S_OK},
        {&CLSID_KV, &IID_IDispatch, E_NOINTERFACE},
        {&IID_KV, &IID_IClassFactory, E_FAIL},
    };
    for (const Case& c : cases) {
        // Starting from a non-null value makes the clearing visible; with a null start, a failure
        // that left the pointer alone would pass too.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(Host::Get().ClassObject(*c.clsid, *c.iid, reinterpret_cast<void**>(&object)), c.expected);
        EXPECT_EQ(object != nullptr, c.expected == S_OK) << "the out pointer is cleared on failure";
        if (c.expected == S_OK) object->Release();
    }
    IClassFactory* factory = nullptr;
    ASSERT_EQ(Host::Get().ClassObject(CLSID_KV, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IUnknown* made = nullptr;
    // The factory stands in as the outer object. CreateInstance refuses a non-null outer before
    // using it, so it needs no aggregation support.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&made)), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
    // A lock keeps the server loaded as a live object does.
    ASSERT_EQ(Host::Get().CanUnloadNow(), S_OK);
    // The factory is still held while the check above answers S_OK, so a factory alone does not
    // keep the server loaded; the lock makes the difference.
    factory->LockServer(TRUE);
    EXPECT_EQ(Host::Get().CanUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(Host::Get().CanUnloadNow(), S_OK);
    factory->Release();
}

TEST(Application, OneObjectServesTheEnvironmentAndIsItsServiceSevenWhileItLives) {
    ProjectCache* environment = Host::Get().Environment();
    ASSERT_NE(environment, nullptr);
    IDispatch* first = Host::Get().NewApplication();
    ASSERT_NE(first, nullptr);
    IDispatch* second = Host::Get().NewApplication();
    // The same pointer comes back, but each creation gave its own reference, which is why two
    // releases follow below.
    EXPECT_EQ(second, first);
    KvObject* registered = nullptr;
    ASSERT_EQ(environment->GetSharedObject(ServiceApplication, &registered), 0) << "the server joined the host's environment";
    // GetSharedObject hands out a reference. Keeping it would leave the object alive past the two
    // releases at the end and fail the last checks.
    registered->Release();
    EXPECT_EQ(Host::Get().CanUnloadNow(), S_FALSE);

    UINT count = 0;
    EXPECT_EQ(first->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    // One type info means index 0 is the only valid one.
    EXPECT_EQ(first->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    ASSERT_EQ(first->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, IID_KV));
    info->ReleaseTypeAttr(attributes);
    info->Release();
    ISupportErrorInfo* errors = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errors)), S_OK);
    // Rich errors are declared for IID__IKV and not for IID_KV, although the object itself refuses
    // a query for IID__IKV below.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID__IKV), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_KV), S_FALSE);
    errors->Release();
    IUnknown* other = nullptr;
    EXPECT_EQ(first->QueryInterface(IID__IKV, reinterpret_cast<void**>(&other)), E_NOINTERFACE);

    first->Release();
    second->Release();
    // The lookup is expected to fail, so there is no reference to give back this time.
    EXPECT_NE(environment->GetSharedObject(ServiceApplication, &registered), 0) << "unregistered with the last reference";
    EXPECT_EQ(Host::Get().CanUnloadNow(), S_OK);
}

TEST(Application, LoadsTheSampleProjectAndHandsOutItsComponentsAsAutomationObjects) {
    const std::string folder = Host::Get().SampleFolder();
    ASSERT_FALSE(folder.empty());
    IDispatch* application = Host::Get().NewApplication();
    ASSERT_NE(application, nullptr);
    const std::wstring project = Wide(folder + "\\AddressBook.kvd");
    for (int time = 0; time < 2; ++time) {   // the second time the project is loaded already
        MemberCall load(application, L"LoadProject", {project});
        EXPECT_EQ(load.answer, S_OK) << time << " " << load.call.Description();
        // Nothing is a dispatch variant holding null, not an empty variant. Object() answers null
        // for both, so the type is checked on its own.
        EXPECT_EQ(V_VT(&load.call.result.v), VT_DISPATCH);
        EXPECT_EQ(load.Object(), nullptr);
    }
    MemberCall components(application, L"Components", {});
    EXPECT_EQ(components.answer, S_OK);
    EXPECT_EQ(components.Object(), nullptr);

    // The path names the project first and the component in it after the bar, so the project has
    // to be loaded before this call.
    MemberCall table(application, L"LoadComponent", {L"AddressBook|Contacts"});
    ASSERT_EQ(table.answer, S_OK) << table.call.Description();
    ASSERT_NE(table.Object(), nullptr);
    Call name;
    ASSERT_EQ(CallMember(name, table.Object(), L"TableName", DISPATCH_PROPERTYGET), S_OK) << name.Description();
    Call rows;
    ASSERT_EQ(CallMember(rows, table.Object(), L"RowCount", DISPATCH_PROPERTYGET), S_OK);
    // The part after the colon is the row count: 0 here, and 1 once AddNew and Update have run.
    EXPECT_EQ(rows.result.Text(), "3:0");
    Call add;
    EXPECT_EQ(CallMember(add, table.Object(), L"AddNew"), S_OK) << add.Description();
    Call update;
    EXPECT_EQ(CallMember(update, table.Object(), L"Update"), S_OK) << update.Description();
    Call after;
    ASSERT_EQ(CallMember(after, table.Object(), L"RowCount", DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(after.result.Text(), "3:1");
    // Without this release the Application object would live on, and the CanUnloadNow checks of
    // other tests in the same process would answer S_FALSE.
    application->Release();
}

// Every failure is an exception of Invoke whose source is the server's and whose text is
// the environment's recorded error, or the server's own when none was recorded; the
// member answers Nothing.
TEST(Application, FailuresRaiseTheEnvironmentsTextAsExceptions) {
    IDispatch* application = Host::Get().NewApplication();
    ASSERT_NE(application, nullptr);
    // One character over MaxArgumentLength (299), the shortest length that is refused.
    const std::wstring tooLong(300, L'x');
    std::wstring withNull = L"AddressBook|Contacts";
    // "AddressBook" fills indexes 0 to 10, so index 11 is the bar. Text cut at this null would
    // still read as a plausible name, "AddressBook", which is why the argument has to be refused.
    withNull[11] = L'\0';
    // The last case pairs a component "a" that does not exist with an overlong third argument and
    // expects the argument's text: CreateParameterObject converts all three arguments before it
    // looks for the component.
    struct Case {
        const wchar_t* member;
        std::vector<std::wstring> arguments;
        // The low word of the expected scode. It goes with the member as well as the cause: an
        // overlong argument gives 3 (TextLoadProjectError) from LoadProject and 4
        // (TextCannotCreateInstance) from LoadComponent.
        WORD code;
        std::string description;
    } cases[] = {
        {L"LoadProject", {L"C:\\no such folder\\Nothing.kvd"}, 1,
         "The project file C:\\no such folder\\Nothing.kvd cannot be opened or read."},
        {L"LoadComponent", {L"NoSuchProject|Nothing"}, 4, "Can not create the Component's Instance"},
        {L"LoadComponent", {tooLong}, 4, "An argument is longer than 299 characters or holds a null character"},
        {L"LoadProject", {tooLong + tooLong}, 3, "An argument is longer than 299 characters or holds a null character"},
        {L"LoadComponent", {withNull}, 4, "An argument is longer than 299 characters or holds a null character"},
        {L"CreateConnectObject", {L"NoSuchProject|Nothing"}, 4, "Can not create the Component's Instance"},
        {L"CreateRefConnectObject", {L"NoSuchProject|Nothing"}, 4, "Can not create the Component's Instance"},
        {L"CreateParameterObject", {L"NoSuchProject|Nothing", L"Run", L"x"}, 4, "Can not create the Component's Instance"},
        {L"CreateParameterObject", {L"a", L"b", tooLong}, 4,
         "An argument is longer than 299 characters or holds a null character"},
    };
    for (const Case& c : cases) {
        MemberCall failed(application, c.member, c.arguments);
        const std::string label = std::string(c.member, c.member + wcslen(c.member)) + " " + c.description;
        // Stops at the first call that raises nothing, since the exception fields read below mean
        // something only after DISP_E_EXCEPTION.
        ASSERT_EQ(failed.answer, DISP_E_EXCEPTION) << label;
        EXPECT_EQ(SourceOf(failed.call), "Elvane.Application") << label;
        EXPECT_EQ(failed.Object(), nullptr) << label;
        // EXCEPINFO carries its error in either wCode or scode, so wCode stays 0 when scode is
        // filled.
        EXPECT_EQ(failed.call.exception.wCode, 0) << label;
        // Code 4, for example, becomes 0x800A0004: the error bit, facility 0x0A and the code in
        // the low word.
        EXPECT_EQ(failed.call.exception.scode, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, c.code)) << label;
        EXPECT_EQ(failed.call.Description(), c.description) << label;
        IErrorInfo* info = nullptr;
        // GetErrorInfo takes the error object off the thread, so each round has to find one set by
        // its own call.
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << label;
        BSTR description = nullptr;
        info->GetDescription(&description);
        // The same text must arrive both ways, through the exception record and through the
        // thread's error object.
        EXPECT_EQ(std::wstring(description), std::wstring(failed.call.exception.bstrDescription)) << label;
        SysFreeString(description);
        info->Release();
    }
    application->Release();
}

}
