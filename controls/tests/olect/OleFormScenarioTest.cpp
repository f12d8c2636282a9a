// A form as its user builds it: an embedded document and an OLE control inserted through
// the Insert Object dialog, their properties set and read, the control's event handled by
// a Basic procedure of the running form, and the form saved to its file and opened again
// with the document's data, the control's properties and the procedure intact.
#include "OleContainerFixture.h"

namespace {

enum : UINT { kServerType = 5, kBorderStyle = 10, kClassId = 12, kClassName = 13 };
constexpr COLORREF kDocumentData = RGB(10, 120, 230);
const char kClickedProcedure[] = "Print Str(X) & \" \" & Text\r\nText = \"from Basic\"";

std::string StringProperty(HCTL control, const char* name) {
    LPARAM value = 0;
    int index = -1;
    if (!IOBJFindPropertyByName(control, name, &index) || TRGetControlProperty(control, UINT(index), &value) || !value)
        return "<unreadable>";
    std::string text = TRDerefZeroTermHlstr(HLSTR(value));
    TRDestroyHlstr(HLSTR(value));
    return text;
}

bool SetString(HCTL control, const char* name, const char* text) {
    int index = -1;
    if (!IOBJFindPropertyByName(control, name, &index)) return false;
    HLSTR value = TRCreateHlstr(text, USHORT(strlen(text)));
    int result = TRSetControlProperty(control, UINT(index), LPARAM(value));
    TRDestroyHlstr(value);
    return result == 0;
}

LPARAM NumberProperty(HCTL control, const char* name) {
    int index = -1;
    return IOBJFindPropertyByName(control, name, &index) ? Get(control, UINT(index)) : -1;
}

// The control fires Clicked(X, Text) on the running form; what Basic printed and what it
// left in the by-reference Text.
struct Clicked {
    HRESULT answer;
    std::vector<std::string> printed;
    std::wstring text;
};

class OleFormScenario : public OleContainerTest {
protected:
    Clicked Click(UINT target, LONG x) {
        SetMode(target, kRunInPlace);
        Clicked clicked{E_FAIL, {}, L"hello"};
        clicked.answer = FireClicked(x, &clicked.text);
        clicked.printed = printed;
        SetMode(target, kDesign);
        return clicked;
    }
};

TEST_F(OleFormScenario, AFormWithADocumentAndAControlComesBackFromItsFile) {
    ListenToForms();
    Servers().documentColour = kDocumentData;
    HCTL document = Insert(kCreateNew, kDocumentName);
    HCTL control = Insert(kCreateControl, kControlName);
    ASSERT_TRUE(document && control);
    Place(control, 100, 10, 60, 40);

    // The container's properties of the document, and the document drawn with its data.
    EXPECT_EQ(Text(document, kClassName), kDocumentProgId);
    EXPECT_EQ(Get(document, kServerType), 2) << "embedded";
    ASSERT_EQ(TRSetControlProperty(document, kBorderStyle, 1), 0);
    EXPECT_EQ(Get(document, kBorderStyle), 1);
    EXPECT_EQ(DrawnColour(document), kDocumentData);

    // The control's own properties, written and read through the engine by name.
    EXPECT_EQ(Text(control, kClassName), kControlProgId);
    ASSERT_TRUE(SetString(control, "Caption", "Saved caption"));
    EXPECT_EQ(Servers().caption, L"Saved caption");
    int count = -1;
    ASSERT_TRUE(IOBJFindPropertyByName(control, "Count", &count));
    ASSERT_EQ(TRSetControlProperty(control, UINT(count), 42), 0);
    EXPECT_EQ(StringProperty(control, "Caption"), "Saved caption");
    EXPECT_EQ(NumberProperty(control, "Count"), 42);

    // The control's event runs the form's Basic procedure, which answers by reference.
    ASSERT_EQ(IOBJSetScript(control, "Clicked", kClickedProcedure, FALSE), 0);
    Clicked clicked = Click(form, 12);
    EXPECT_EQ(clicked.answer, S_OK);
    EXPECT_EQ(clicked.printed, (std::vector<std::string>{" 12 hello"}));
    EXPECT_EQ(clicked.text, L"from Basic");

    // Saved, forgotten by the servers, and opened again as a new form.
    std::string path = Path("kv_olect_scenario.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    Servers().documentColour = RGB(0, 0, 0);
    Servers().caption.clear();
    Servers().count = 0;
    UINT loaded = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), TRE_OK) << Record(loaded)->reloadFile;
    HCTL documentCopy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(document));
    HCTL controlCopy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(control));
    ASSERT_TRUE(documentCopy && controlCopy);
    for (HCTL copy : {documentCopy, controlCopy}) EXPECT_EQ(TRSendControlMsg(copy, kLoadStatus, 0, 0), 0);

    EXPECT_EQ(Text(documentCopy, kClassId), ClassText(kDocumentClass));
    EXPECT_EQ(Get(documentCopy, kBorderStyle), 1);
    EXPECT_EQ(DrawnColour(documentCopy), kDocumentData) << "the document's data came back from the file";
    EXPECT_EQ(StringProperty(controlCopy, "Caption"), "Saved caption");
    EXPECT_EQ(NumberProperty(controlCopy, "Count"), 42);

    clicked = Click(loaded, 5);
    EXPECT_EQ(clicked.answer, S_OK);
    EXPECT_EQ(clicked.printed, (std::vector<std::string>{" 5 hello"})) << "the procedure came back with the form";
    EXPECT_EQ(clicked.text, L"from Basic");
    TRDeleteForm(instance, loaded);
}

}  // namespace
