// Automation calls of a component that resolves names itself (its link carries "DII"):
// the names go to the component, every argument reaches it as given (a variant, the count
// as the caller gave it), and its failures come back as EXCEPINFO with its text.
#include <gtest/gtest.h>
#include "DispatchHelpers.h"

namespace {
using namespace kvoletest;

// The component's own member numbers start at 1000, so Sum is 1001 and Describe 1002. Smaller
// numbers, such as 1 for Link, belong to the object that hosts it.
enum : DISPID { Value = 1000, Sum, Describe };

// Each test gets a new object linked to OleDiiProbe. A failed assertion in SetUp keeps the test
// body from running, and TearDown then releases only what was made.
struct DiiDispatch : ::testing::Test {
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(NewObject(kvole::CLSID_Autoobject, IID_IDispatch, reinterpret_cast<void**>(&object)));
        ASSERT_HRESULT_SUCCEEDED(PutLink(object, L"OleDiiProbe"));
    }
    void TearDown() override {
        if (object) object->Release();
    }
    IDispatch* object = nullptr;
};

TEST_F(DiiDispatch, TheComponentResolvesMemberAndParameterNames) {
    EXPECT_EQ(IdOf(object, L"Link"), 1) << "the object's own interface first";
    // Case does not matter: the lower-case name finds the member Value.
    EXPECT_EQ(IdOf(object, L"value"), Value);
    EXPECT_EQ(IdOf(object, L"Describe"), Describe);

    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Nothing")};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    // The id is written on failure too, so a caller never reads a stale number.
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // The first name is the member and the rest are its parameters, numbered from 0: third gives 2
    // and first gives 0. The unknown name between them makes the whole call fail but does not stop
    // the lookup of the one after it.
    LPOLESTR withParameters[] = {const_cast<LPOLESTR>(L"Describe"), const_cast<LPOLESTR>(L"third"),
                                 const_cast<LPOLESTR>(L"nope"), const_cast<LPOLESTR>(L"first")};
    DISPID ids[4] = {};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, withParameters, 4, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], Describe);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    EXPECT_EQ(ids[3], 0);
}

// Results read as VARTYPE, colon, value. Sum answers its total as a Double: 1 + "2" + 3.5 gives
// 5:6.5. Describe answers a string with the argument count and the arguments. A named argument
// goes to the position its DISPID gives, so b for 1 and a for 0 arrive as a|b although they were
// passed in the other order.
TEST_F(DiiDispatch, ArgumentsArriveAsVariantsInTheCountGiven) {
    struct Case {
        DISPID id;
        std::vector<Variant> positional;
        std::vector<std::pair<DISPID, Variant>> named;
        std::string result;
    } cases[] = {
        {Sum, {Variant(1), Variant(L"2"), Variant(3.5)}, {}, "5:6.5"},
        {Sum, {Variant(4), Variant(1), Variant(1), Variant(1), Variant(1)}, {}, "5:8"},
        {Describe, {}, {}, "8:0:"},
        {Describe, {Variant(L"a"), Variant(7)}, {}, "8:2: a|7"},
        {Describe, {Variant(L"a")}, {{1, Variant(L"b")}}, "8:2: a|b"},
        {Describe, {}, {{1, Variant(L"b")}, {0, Variant(L"a")}}, "8:2: a|b"},
    };
    for (Case& c : cases) {
        Call call;
        call.positional = c.positional;
        call.named = c.named;
        ASSERT_EQ(call.Run(object, c.id, DISPATCH_METHOD), S_OK) << c.result;
        EXPECT_EQ(call.result.Text(), c.result);
    }

    // A script variable passed by reference reaches the component as the variable's value.
    VARIANT variable;
    VariantInit(&variable);
    V_VT(&variable) = VT_I4;
    V_I4(&variable) = 9;
    Call byReference;
    byReference.positional.emplace_back();
    V_VT(&byReference.positional[0].v) = VT_BYREF | VT_VARIANT;
    // The argument only points at the local variable, which must stay alive until Run returns.
    V_VARIANTREF(&byReference.positional[0].v) = &variable;
    ASSERT_EQ(byReference.Run(object, Describe, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(byReference.result.Text(), "8:1: 9");
}

// A number and a string are kept in turn, and the text compared includes the VARTYPE, so a value
// that came back converted would fail. The get is sent both alone and combined with the method
// flag, as script callers do.
TEST_F(DiiDispatch, PropertiesAreGetAndPutThroughTheComponent) {
    for (const Variant& kept : {Variant(42), Variant(L"text")}) {
        Call put;
        // Automation passes the new value of a property as an argument named DISPID_PROPERTYPUT.
        put.named.push_back({DISPID_PROPERTYPUT, kept});
        ASSERT_EQ(put.Run(object, Value, DISPATCH_PROPERTYPUT), S_OK);
        for (WORD flags : {WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET)}) {
            Call get;
            ASSERT_EQ(get.Run(object, Value, flags), S_OK);
            EXPECT_EQ(get.result.Text(), kept.Text()) << flags;
        }
    }
}

// Two kinds of failure meet here. The component's own errors come back as DISP_E_EXCEPTION with
// text and number; the others give a plain code and an empty description. With one positional and
// one named argument the list has positions 0 and 1, so position 2 is not found. 40000 is beyond
// the signed 16-bit limit of 32767, and 999 lies below the first member number.
TEST_F(DiiDispatch, FailuresComeBackAsExceptionsWithTheComponentsText) {
    struct Case {
        DISPID id;
        std::vector<Variant> positional;
        std::vector<std::pair<DISPID, Variant>> named;
        HRESULT result;
        std::string text;
        int number;   // the component's error number, carried in the exception's code
    } cases[] = {
        {Sum, {}, {}, DISP_E_EXCEPTION, "Sum needs at least one number", 1001},
        {Sum, {Variant(1), Variant(L"many")}, {}, DISP_E_EXCEPTION, "Sum takes numbers only", 1002},
        {Value, {Variant(1)}, {}, DISP_E_EXCEPTION, "Value takes no arguments", 1000},
        {1500, {}, {}, DISP_E_EXCEPTION, "No such member", 1099},
        // The argument list holds as many items as arguments were given.
        {Describe, {Variant(L"a")}, {{2, Variant(L"c")}}, DISP_E_PARAMNOTFOUND, "", 0},
        {Describe, {}, {{-7, Variant(L"c")}}, DISP_E_PARAMNOTFOUND, "", 0},
        // Its DISPIDs go back to it as a 16-bit member word.
        {40000, {}, {}, DISP_E_MEMBERNOTFOUND, "", 0},
        {999, {}, {}, DISP_E_MEMBERNOTFOUND, "", 0},
    };
    for (Case& c : cases) {
        Call call;
        call.positional = c.positional;
        call.named = c.named;
        EXPECT_EQ(call.Run(object, c.id, DISPATCH_METHOD), c.result) << c.id << " " << c.text;
        EXPECT_EQ(call.Description(), c.text);
        // The number sits in the low word of the code: 1001 is 0x3E9, which gives 0x800A03E9.
        // Cases with number 0 have no component error to compare.
        if (c.number) EXPECT_EQ(call.exception.scode, MAKE_HRESULT(1, FACILITY_CONTROL, c.number)) << c.text;
    }
}

}
