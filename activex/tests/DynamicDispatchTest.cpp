// Automation calls of a hosted OleProbe: member names and DISPIDs from its description,
// attribute gets and puts, methods with positional, named, missing and by-reference
// arguments, value conversions, and the errors a bad call gets.
#include <gtest/gtest.h>
#include <cstring>
#include "DispatchHelpers.h"

namespace {
using namespace kvoletest;

// DISPIDs in description order: the offered attributes (Hidden is not), then the methods.
enum : DISPID { Count = 1000, Title, Serial, Ratio, Small, Flag, Letter, Big, Real, Add, Join, Echo, Twice, Fail, Busy, Total, CountOf };

// Gives each test its own object hosting a new probe, so a value put in one test is not seen in
// another. Put and Get wrap the two property calls used most.
struct DynamicDispatch : ::testing::Test {
    void SetUp() override { ASSERT_NE(object = NewProbeObject(), nullptr); }
    void TearDown() override {
        if (object) object->Release();
    }
    // Hands back the bare result code, so tests can check refused puts as well as good ones.
    HRESULT Put(DISPID id, const Variant& value) {
        Call call;
        call.named.push_back({DISPID_PROPERTYPUT, value});
        return call.Run(object, id, DISPATCH_PROPERTYPUT);
    }
    // Answers VARTYPE and value as text, such as 3:41 for a Long. A failed get becomes the word
    // error, so a comparison fails readably but the code is lost.
    std::string Get(DISPID id) {
        Call call;
        HRESULT result = call.Run(object, id, DISPATCH_PROPERTYGET);
        return SUCCEEDED(result) ? call.result.Text() : "error";
    }
    IDispatch* object = nullptr;
};

// Numbers run on without a gap: nine attributes take 1000 to 1008 and Add, the first method, takes
// 1009. An attribute that is not offered uses up no number. Inserting a member in the probe's
// description therefore shifts the ones after it.
TEST_F(DynamicDispatch, NamesResolveToDispidsInDescriptionOrder) {
    EXPECT_EQ(IdOf(object, L"Link"), 1) << "the object's own interface first";
    EXPECT_EQ(IdOf(object, L"Count"), Count);
    EXPECT_EQ(IdOf(object, L"serial"), Serial);
    EXPECT_EQ(IdOf(object, L"Real"), Real);
    EXPECT_EQ(IdOf(object, L"Add"), Add);
    EXPECT_EQ(IdOf(object, L"Busy"), Busy);
    EXPECT_EQ(IdOf(object, L"Hidden"), DISPID_UNKNOWN) << "not offered to automation";

    // After the member name come parameter names, numbered from 0. The unknown one gets
    // DISPID_UNKNOWN and fails the call, but the name after it is still resolved.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Join"), const_cast<LPOLESTR>(L"third"), const_cast<LPOLESTR>(L"nope"),
                        const_cast<LPOLESTR>(L"first")};
    DISPID ids[4] = {};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 4, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], Join);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    EXPECT_EQ(ids[3], 0);
    // Add has two parameters, so three parameter names are refused for their count alone, with a
    // different code from an unknown name.
    LPOLESTR tooMany[] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"a"), const_cast<LPOLESTR>(L"b"),
                          const_cast<LPOLESTR>(L"c")};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, tooMany, 4, 0, ids), E_INVALIDARG);
    // An attribute has no parameters to name, which gives E_FAIL.
    LPOLESTR onAttribute[] = {const_cast<LPOLESTR>(L"Count"), const_cast<LPOLESTR>(L"a")};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, onAttribute, 2, 0, ids), E_FAIL);
    // Only the member name is passed this time, so the interface id is what is refused: it must be
    // IID_NULL.
    EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, onAttribute, 1, 0, ids), E_INVALIDARG);
}

// Each value is given in another type than the attribute's own, or in a wider one, and must read
// back in the declared type. The string "41" becomes the Long 3:41, the number 5 becomes the
// string 8:5, and 1 becomes the Boolean 11:True.
TEST_F(DynamicDispatch, AttributesConvertEveryScalarTypeBothWays) {
    struct Case {
        DISPID id;
        Variant given;
        std::string read;   // VARTYPE and value as text
    } cases[] = {
        {Count, Variant(L"41"), "3:41"},         {Title, Variant(5), "8:5"},
        {Ratio, Variant(3), "5:3"},              {Small, Variant(12.0), "2:12"},
        {Flag, Variant(1), "11:True"},           {Letter, Variant(200), "17:200"},
        {Big, Variant(70000), "3:70000"},        {Real, Variant(1.5), "4:1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Put(c.id, c.given), S_OK) << c.id;
        EXPECT_EQ(Get(c.id), c.read) << c.id;
    }
    Call both;
    ASSERT_EQ(both.Run(object, Count, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(both.result.Text(), "3:41") << "a get sent as method and get is a get";
    // Serial is missing from the table because it can only be read; the probe starts with 7 in it.
    EXPECT_EQ(Get(Serial), "3:7");
}

TEST_F(DynamicDispatch, BadPutsAreRefusedWithoutReachingTheComponent) {
    // A known value to return to: after the refusals that follow, Count must still read 5.
    ASSERT_EQ(Put(Count, Variant(5)), S_OK);
    EXPECT_EQ(Put(Serial, Variant(1)), E_INVALIDARG) << "read-only";
    Call bad;
    bad.named.push_back({DISPID_PROPERTYPUT, Variant(L"many")});
    EXPECT_EQ(bad.Run(object, Count, DISPATCH_PROPERTYPUT), DISP_E_TYPEMISMATCH);
    // The index of the offending argument is reported too; the value being put is argument 0.
    EXPECT_EQ(bad.argError, 0u);
    // Reading an attribute takes no arguments, so even one is too many.
    Call extra;
    extra.positional.push_back(Variant(1));
    EXPECT_EQ(extra.Run(object, Count, DISPATCH_PROPERTYGET), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Get(Count), "3:5");
    Call outside;
    // CountOf is the last member, so the next number is the first one that belongs to nothing.
    EXPECT_EQ(outside.Run(object, CountOf + 1, DISPATCH_METHOD), E_INVALIDARG);
    EXPECT_EQ(outside.Run(object, 999, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND) << "999 goes to the type library";
    // Invoke is called directly in order to pass what the helper does not: a wrong interface id
    // and no parameter block.
    EXPECT_EQ(object->Invoke(Count, IID_IDispatch, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    // 0x10 is none of the method, get, put and put-by-reference flags, and it spoils an otherwise
    // valid get.
    EXPECT_EQ(outside.Run(object, Count, 0x10 | DISPATCH_PROPERTYGET), E_INVALIDARG);
}

TEST_F(DynamicDispatch, MethodsTakePositionalNamedAndMissingArguments) {
    Call add;
    // The string "2" is converted to the declared Long before the component adds, so the result is
    // the Long 42.
    add.positional = {Variant(40), Variant(L"2")};
    ASSERT_EQ(add.Run(object, Add, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(add.result.Text(), "3:42");

    Call twoOfThree;
    twoOfThree.positional = {Variant(L"a"), Variant(L"b")};
    ASSERT_EQ(twoOfThree.Run(object, Join, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(twoOfThree.result.Text(), "8:a|b|<none>");

    Call secondOnly;
    // Parameters count from 0, so 1 names the second. The first stays missing although a later one
    // is given.
    secondOnly.named.push_back({1, Variant(L"x")});
    ASSERT_EQ(secondOnly.Run(object, Join, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(secondOnly.result.Text(), "8:<none>|x|<none>");

    Call mixed;
    mixed.positional = {Variant(L"p")};
    mixed.named.push_back({2, Variant(3)});
    ASSERT_EQ(mixed.Run(object, Join, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(mixed.result.Text(), "8:p|<none>|3");

    // Join has positions 0 to 2, so 3 is the first beyond the end and -5 lies before the start.
    for (DISPID wrong : {3, -5}) {
        Call unknown;
        unknown.named.push_back({wrong, Variant(1)});
        EXPECT_EQ(unknown.Run(object, Join, DISPATCH_METHOD), DISP_E_PARAMNOTFOUND) << wrong;
    }
    Call tooMany;
    tooMany.positional = {Variant(1), Variant(2), Variant(3)};
    // Two parameters and three arguments: the surplus one is refused, not dropped.
    EXPECT_EQ(tooMany.Run(object, Add, DISPATCH_METHOD), DISP_E_BADPARAMCOUNT);
}

TEST_F(DynamicDispatch, VariantsPassThroughAndByReferenceArgumentsComeBackChanged) {
    // The compared text includes the VARTYPE, so string, Long and Double must each come back in
    // their own type.
    for (const Variant& given : {Variant(L"hello"), Variant(7), Variant(2.25)}) {
        Call echo;
        echo.positional = {given};
        ASSERT_EQ(echo.Run(object, Echo, DISPATCH_METHOD), S_OK);
        EXPECT_EQ(echo.result.Text(), given.Text());
    }
    LONG n = 21;
    Call twice;
    twice.positional.emplace_back();
    // The argument refers to the local Long, so the doubled value, 42, appears in n itself. Twice
    // returns nothing, which reads as an empty variant, 0:.
    V_VT(&twice.positional[0].v) = VT_BYREF | VT_I4;
    V_I4REF(&twice.positional[0].v) = &n;
    ASSERT_EQ(twice.Run(object, Twice, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(twice.result.Text(), "0:");

    // A script variable arrives as a reference to a variant; it takes the declared type.
    VARIANT variable;
    VariantInit(&variable);
    V_VT(&variable) = VT_BSTR;
    V_BSTR(&variable) = SysAllocString(L"5");
    Call fromScript;
    fromScript.positional.emplace_back();
    V_VT(&fromScript.positional[0].v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&fromScript.positional[0].v) = &variable;
    // The string "5" is converted to the declared Long, doubled, and written back into the
    // caller's variable, which changes its type from BSTR to VT_I4 with the value 10.
    ASSERT_EQ(fromScript.Run(object, Twice, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(V_VT(&variable), VT_I4);
    EXPECT_EQ(V_I4(&variable), 10);
    VariantClear(&variable);
}

// A SAFEARRAY of Longs, one dimension from 0, or two dimensions of two.
SAFEARRAY* LongArray(std::vector<LONG> values, bool twoDimensions = false) {
    // The second bound is read only when two dimensions are asked for; otherwise the first alone
    // describes the array.
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(twoDimensions ? 2 : values.size()), 0}, {2, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_I4, twoDimensions ? 2 : 1, bounds);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // Copies the values in storage order without checking the size. For two dimensions the caller
    // must pass exactly four values, for 2 by 2 elements.
    std::memcpy(data, values.data(), values.size() * sizeof(LONG));
    SafeArrayUnaccessData(array);
    return array;
}

// Total adds up the Longs of a one-dimensional array, so 3 + 4 + 5 gives 12 and 10 + 20 gives 30.
// By value and by reference must both work, while an array of another shape or a plain number is
// refused with the index of the argument.
TEST_F(DynamicDispatch, ArraysArriveAsArrayComponentsOfTheirDeclaredShape) {
    Call byValue;
    byValue.positional.emplace_back();
    V_VT(&byValue.positional[0].v) = VT_ARRAY | VT_I4;
    V_ARRAY(&byValue.positional[0].v) = LongArray({3, 4, 5});
    ASSERT_EQ(byValue.Run(object, Total, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(byValue.result.Text(), "3:12");

    SAFEARRAY* held = LongArray({10, 20});
    Call byReference;
    byReference.positional.emplace_back();
    V_VT(&byReference.positional[0].v) = VT_BYREF | VT_ARRAY | VT_I4;
    V_ARRAYREF(&byReference.positional[0].v) = &held;
    ASSERT_EQ(byReference.Run(object, Total, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(byReference.result.Text(), "3:30");
    // A by-reference argument does not own its array, so the test destroys it once the call is
    // over.
    SafeArrayDestroy(held);

    Call wrongShape;
    wrongShape.positional.emplace_back();
    V_VT(&wrongShape.positional[0].v) = VT_ARRAY | VT_I4;
    // The element type is right and only the number of dimensions is wrong, so the refusal comes
    // from the shape alone.
    V_ARRAY(&wrongShape.positional[0].v) = LongArray({1, 2, 3, 4}, true);
    EXPECT_EQ(wrongShape.Run(object, Total, DISPATCH_METHOD), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(wrongShape.argError, 0u);

    Call notAnArray;
    notAnArray.positional = {Variant(5)};
    // The exact code is left open; what is fixed is that the call fails and names argument 0.
    EXPECT_NE(notAnArray.Run(object, Total, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(notAnArray.argError, 0u);
}

// An automation object of someone else's, which even claims the library's interface.
struct ForeignDispatch : IDispatch {
    // Says yes to every interface id and hands out itself. Code that took a successful query as
    // proof that the object is the library's own would then treat this stranger as one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    // The counts are fixed because the one instance is static. Release never returns 0, so no
    // caller can believe it has destroyed the object.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// An object of this library passed back in stands for the component it hosts; any other
// object is no component (null for the by-reference parameter).
TEST_F(DynamicDispatch, ObjectArgumentsAreTheComponentsTheirObjectsHost) {
    IDispatch* other = NewProbeObject();
    ASSERT_NE(other, nullptr);
    Call put;
    put.named.push_back({DISPID_PROPERTYPUT, Variant(17)});
    // 17 is put into the other object's probe and not into the one that is called. Getting it back
    // from CountOf shows that the component behind the argument was used.
    ASSERT_EQ(put.Run(other, Count, DISPATCH_PROPERTYPUT), S_OK);
    Call ours;
    ours.positional.emplace_back();
    V_VT(&ours.positional[0].v) = VT_DISPATCH;
    V_DISPATCH(&ours.positional[0].v) = other;
    // The variant gets a reference of its own, so the test's reference stays valid until the
    // Release at the end.
    other->AddRef();
    ASSERT_EQ(ours.Run(object, CountOf, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(ours.result.Text(), "3:17");

    static ForeignDispatch stranger;
    Call foreign;
    foreign.positional.emplace_back();
    V_VT(&foreign.positional[0].v) = VT_DISPATCH;
    V_DISPATCH(&foreign.positional[0].v) = &stranger;
    ASSERT_EQ(foreign.Run(object, CountOf, DISPATCH_METHOD), S_OK);
    // The call itself succeeds; -1 is what CountOf answers when its parameter holds no component.
    EXPECT_EQ(foreign.result.Text(), "3:-1") << "by reference: no component";
    other->Release();
}

// A failure reaches the caller twice: in the exception record of the call and in the thread's
// error object. Both must carry the same text.
TEST_F(DynamicDispatch, AFailingComponentCallReportsTheEnvironmentsText) {
    Call fail;
    ASSERT_EQ(fail.Run(object, Fail, DISPATCH_METHOD), DISP_E_EXCEPTION);
    // The low word holds the environment's number: 0x4D2 is 1234. The upper part marks a failure
    // of the control facility.
    EXPECT_EQ(fail.exception.scode, static_cast<SCODE>(0x800A04D2)) << "the environment's error number, 1234";
    EXPECT_EQ(fail.Description(), "The probe refuses this call");
    IErrorInfo* error = nullptr;
    // Fetching the error object also takes it off the thread, so nothing of it remains for the
    // calls below.
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    BSTR text = nullptr;
    error->GetDescription(&text);
    EXPECT_STREQ(text, L"The probe refuses this call");
    SysFreeString(text);
    error->Release();

    Call busy;
    // This failure is reported as a rejected call and not as an exception, so the caller can tell
    // a busy component from one that failed.
    EXPECT_EQ(busy.Run(object, Busy, DISPATCH_METHOD), RPC_E_CALL_REJECTED);
    Call after;
    EXPECT_EQ(after.Run(object, Count, DISPATCH_PROPERTYGET), S_OK) << "the error is not left for the next call";
    EXPECT_EQ(after.exception.bstrDescription, nullptr);
}

// Reads the link of a hosting object, then follows an object without one through a failed attempt
// to link it. An unlinked object still answers its own members.
TEST_F(DynamicDispatch, TheLinkNamesTheHostedComponent) {
    Call link;
    ASSERT_EQ(link.Run(object, 1, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(link.result.Text(), "8:OleProbe");
    IDispatch* fresh = nullptr;
    ASSERT_EQ(NewObject(kvole::CLSID_Autoobject, IID_IDispatch, reinterpret_cast<void**>(&fresh)), S_OK);
    Call unlinked;
    // Reading the link of an object that hosts nothing is no error: it succeeds with a fixed text.
    ASSERT_EQ(unlinked.Run(fresh, 1, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(unlinked.result.Text(), "8:Not Linked");
    EXPECT_EQ(IdOf(fresh, L"Count"), DISPID_UNKNOWN) << "no component, no members";
    Call missing;
    missing.named.push_back({DISPID_PROPERTYPUT, Variant(L"NoSuchProject\\Nothing")});
    // A name that cannot be found is reported as an exception whose text repeats the name as it
    // was given.
    EXPECT_EQ(missing.Run(fresh, 1, DISPATCH_PROPERTYPUT), DISP_E_EXCEPTION);
    EXPECT_EQ(missing.Description(), "No component named \"NoSuchProject\\Nothing\" can be found.");
    Call still;
    ASSERT_EQ(still.Run(fresh, 1, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(still.result.Text(), "8:Not Linked") << "a failed link changes nothing";
    fresh->Release();
}

}
