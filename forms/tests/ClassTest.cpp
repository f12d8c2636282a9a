// Control classes: the built-in classes, registration of a module's MODEL records and
// the queries on classes, properties and events.
#include "EngineFixture.h"

namespace {
// The class name serves as the cursor: each step hands the current class's name back to
// TRGetNextModel, and a null answer ends the walk. The result therefore shows the engine's own
// order, which the tests below compare exactly.
std::vector<std::string> ClassNames(UINT instance) {
    std::vector<std::string> names;
    for (TRClass* cls = TRGetFirstModel(instance); cls; cls = TRGetNextModel(instance, cls->model.className))
        names.push_back(cls->model.className);
    return names;
}
}  // namespace

// Runs before any control module is loaded, so the engine holds just its own three classes. The
// numbers in each row are exact, so adding a property or an event to one of these classes means
// changing its row.
TEST_F(EngineTest, BuiltInClassesComeFirst) {
    struct Row {
        const char* name;
        UINT index, properties, events, help;
        const char* script;
        uint32_t flags;
    } rows[] = {
        {"KVForm", 1, 35, 19, 501, "Form", 0x000A},
        {"TRMenuBar", 2, 12, 2, 513, "Menu", 0x0002},
        {"TRMenuItem", 3, 12, 2, 513, "Menu", 0x0002},
    };
    for (const Row& row : rows) {
        TRClass* cls = TRGetModel(instance, row.name);
        ASSERT_NE(cls, nullptr) << row.name;
        // The index found by name and the one stored in the class must agree. Built-in indexes
        // start at 1, since TRIndexFromClass answers 0 for an unknown name.
        EXPECT_EQ(TRIndexFromClass(instance, row.name), row.index);
        EXPECT_EQ(cls->classIndex, row.index);
        EXPECT_EQ(TRGetPropertyCount(cls), row.properties);
        EXPECT_EQ(TRGetEventCount(cls), row.events);
        EXPECT_EQ(cls->helpContext, row.help);
        EXPECT_STREQ(cls->scriptClassName, row.script);
        EXPECT_EQ(cls->model.flags, row.flags);
        EXPECT_EQ(cls->moduleMark, 0);
        // An assertion and not an expectation, because the checks after the loop index into the
        // method table.
        ASSERT_NE(cls->methods, nullptr);
    }
    TRClass* form = TRGetModel(instance, "kvform");  // names compare without case
    ASSERT_NE(form, nullptr);
    // Property and event indexes count from zero: with 35 properties the last is 34, and with 19
    // events the last is 18.
    EXPECT_STREQ(TRGetProperty(form, 14)->name, "Caption");
    EXPECT_STREQ(TRGetProperty(form, 34)->name, "SuppressMessages");
    EXPECT_STREQ(TRGetEvent(form, 0)->name, "GotFocus");
    EXPECT_STREQ(TRGetEvent(form, 18)->name, "KeyUp");
    EXPECT_STREQ(form->methods[2].name, "Show");
    EXPECT_STREQ(TRGetModel(instance, "TRMenuItem")->methods[2].exportName, "IMENUGetItemCount");
    EXPECT_EQ(ClassNames(instance), (std::vector<std::string>{"KVForm", "TRMenuBar", "TRMenuItem"}));
    // An unknown name gives the same null as the end of the list, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(TRGetNextModel(instance, "NoSuchClass"), nullptr);
    EXPECT_EQ(TRGetVersion(), 768);
}

// A plain TEST without the engine fixture: these lookups take no instance.
TEST(StandardEntries, ResolveThroughTheStandardTables) {
    EXPECT_STREQ(IOBJPropInfoFromEntry(TR_STDENTRY(12))->name, "Caption");
    // The value texts share one buffer, so this one is reached by its character offset, 26, and
    // not by an index. Changing the length of an earlier text would move it.
    EXPECT_STREQ(IOBJPropInfoFromEntry(TR_STDENTRY(43))->enumTexts + 26, "2 - Indented");
    EXPECT_EQ(IOBJPropInfoFromEntry(TR_NOENTRY), nullptr);
    EXPECT_EQ(IOBJPropInfoFromEntry(TR_STDENTRY(5000)), nullptr);
    EXPECT_TRUE(IOBJIsStdPropEntry(TR_STDENTRY(0)));
    EXPECT_FALSE(IOBJIsStdPropEntry(0x10000));
    EXPECT_EQ(IOBJFindStdEventByName("mousedown"), 9u);
    // A miss is 0 here, whereas IOBJGetEventNumber answers -1.
    EXPECT_EQ(IOBJFindStdEventByName("NoSuchEvent"), 0u);
}

TEST_F(EngineTest, ModuleClassesAreCopiedWithTheirListsAndNames) {
    LoadControls();
    // The module adds eleven classes after the three built-in ones, fourteen in all. The
    // comparison covers their order as well as their names.
    EXPECT_EQ(ClassNames(instance), (std::vector<std::string>{"KVForm", "TRMenuBar", "TRMenuItem", "KVTestButton",
                                                              "KVTestFrame", "KVTestShape", "KVTestTimer", "TestLabel",
                                                              "TRPushButton", "TROptionButton", "KVAccessLabel",
                                                              "KVProbe", "KVTestMemo", "KVTestCombo"}));
    TRClass* button = TRGetModel(instance, "KVTestButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->moduleMark, 123);
    EXPECT_STREQ(button->fileTitle, "TESTCTL.KVX");
    EXPECT_STREQ(button->scriptClassName, "TestButton");
    EXPECT_EQ(button->engineFlags, 0x102u);
    EXPECT_TRUE(button->model.windowStyle & WS_CHILD);
    EXPECT_NE(button->parentProc, nullptr);  // superclasses the system button
    ASSERT_NE(button->methods, nullptr);
    EXPECT_STREQ(button->methods[0].name, "Flash");
    EXPECT_EQ(button->defaultBorder, 1);  // standard BorderStyle 28
    EXPECT_EQ(button->hasBorderStyle, 1);
    EXPECT_EQ(button->listsVisible, 1);
    EXPECT_EQ(button->listsCaption, 1);
    // The count includes the empty entry at 5, so valid indexes run from 0 to 6. A null property
    // is thus no sign of the end of the list; a loop has to go by the count.
    EXPECT_EQ(TRGetPropertyCount(button), 7);
    EXPECT_EQ(TRGetProperty(button, 5), nullptr);  // the no-property entry
    const PROPINFO* obsolete = TRGetProperty(button, 6);
    ASSERT_NE(obsolete, nullptr);
    EXPECT_STREQ(obsolete->name, "<obsolete>");
    EXPECT_EQ(obsolete->flags, 0x800u);
    const PROPINFO* value = TRGetProperty(button, 4);
    EXPECT_STREQ(value->name, "Value");
    EXPECT_EQ(value->defaultValue, 5);
    // Load (~19) is no event of a module class: the entry stays, empty.
    EXPECT_EQ(TRGetEventCount(button), 6);
    EXPECT_EQ(TRGetEvent(button, 5), nullptr);

    TRClass* label = TRGetModel(instance, "TestLabel");
    EXPECT_EQ(label->methods, nullptr);  // only "TR"/"KV" classes ask for methods
    EXPECT_EQ(label->engineFlags, 0x002u);
    // The default script name drops the first two characters whatever they are: "KVTestButton"
    // becomes "TestButton", and "TestLabel" becomes "stLabel".
    EXPECT_STREQ(label->scriptClassName, "stLabel");
    EXPECT_EQ(IOBJGetClassWndStyle(instance, label->classIndex), DWORD(WS_CHILD));
    EXPECT_EQ(IOBJGetClassExtraBytes(instance, TRIndexFromClass(instance, "KVTestFrame")), 8u);
    WNDCLASSA wc;
    // The window class carries a prefix before the control class's name and is registered under
    // the instance from GUIGetInstance, so a lookup needs both.
    EXPECT_TRUE(GetClassInfoA(GUIGetInstance(), "ZiduvudKVTestButton", &wc));
    EXPECT_EQ(wc.lpfnWndProc, &TRControlWindowProc);
}

TEST_F(EngineTest, HostNamesScriptClassesAndLearnsOfRegistrations) {
    // Set before LoadControls because the host is asked for script names while classes register.
    // It fills in p3 for one class; the others keep their default name, as KVTestShape shows.
    host.answer = [](const HostMessage& m) -> LPARAM {
        if (m.id == 88 && strcmp(reinterpret_cast<const char*>(m.p2), "KVTestFrame") == 0)
            *reinterpret_cast<const char**>(m.p3) = "Panel";
        return 0;
    };
    LoadControls();
    EXPECT_STREQ(TRGetModel(instance, "KVTestFrame")->scriptClassName, "Panel");
    EXPECT_STREQ(TRGetModel(instance, "KVTestShape")->scriptClassName, "TestShape");
    const HostMessage* last = host.Last(40);
    ASSERT_NE(last, nullptr);
    // Three built-in classes and eleven from the module make 14, and the last one registered is
    // KVTestCombo.
    EXPECT_EQ(last->p2, 14);
    EXPECT_STREQ(reinterpret_cast<TRClass*>(last->p1)->model.className, "KVTestCombo");
}

TEST_F(EngineTest, ADuplicateClassIsRefusedAndReported) {
    LoadControls();
    MODEL duplicate = TRGetModel(instance, "KVTestButton")->model;
    // Differs from the registered name in case alone, which shows that the duplicate check ignores
    // case.
    duplicate.className = "kvtestbutton";
    duplicate.properties = nullptr;
    duplicate.events = nullptr;
    std::string reported;
    host.answer = [&reported](const HostMessage& m) -> LPARAM {
        if (m.id == 19) reported = reinterpret_cast<const char*>(m.p2);  // valid during the call
        return 0;
    };
    // Here 0 means refused, while TRRegisterModelFile below returns 0 for success.
    EXPECT_EQ(TRRegisterModel32(instance, &duplicate), 0);
    // The lambda refers to the local string above, so it is removed before that string goes out of
    // scope.
    host.answer = nullptr;
    const HostMessage* error = host.Last(19);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->p1, 5001);
    EXPECT_EQ(reported, "kvtestbutton");

    // A second instance registers the same module again and shares the window class.
    UINT other = 0;
    ASSERT_EQ(TRCreate(&other, nullptr, EngineModuleHandle(), TRF_DESIGN), 0);
    EXPECT_EQ(TRRegisterModelFile(other, "TESTCTL.KVX"), 0);
    // Each instance keeps class records of its own, even for the same module.
    EXPECT_NE(TRGetModel(other, "KVTestButton"), TRGetModel(instance, "KVTestButton"));
    EXPECT_EQ(TRDestroy(other), 0);
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(GUIGetInstance(), "ZiduvudKVTestButton", &wc));  // still ours
}

TEST_F(EngineTest, ReplacingAPropertyListTakesOverItsBorderBytes) {
    LoadControls();
    TRClass* label = TRGetModel(instance, "TestLabel");
    // The closing 0 ends the list and is not counted.
    const TRLISTENTRY list[] = {TR_STDENTRY(0), TR_STDENTRY(43), TR_STDENTRY(12), 0};
    EXPECT_EQ(TRModelSetPropertyList32(label, list), 0);
    EXPECT_EQ(TRGetPropertyCount(label), 3);
    // This count is 2 although the new list has three entries, so it cannot stand in for
    // TRGetPropertyCount.
    EXPECT_EQ(label->registeredPropertyCount, 2);
    EXPECT_EQ(label->hasBorderStyle, 1);
    EXPECT_EQ(label->defaultBorder, 1);
    // The copy has equal contents but another address, and is refused: the engine accepts its own
    // record, not a lookalike.
    TRClass stranger = *label;
    EXPECT_EQ(TRModelSetPropertyList32(&stranger, list), -1);
}

TEST_F(EngineTest, ObjectQueriesOnClassesPropertiesAndEvents) {
    LoadControls();
    UINT form = NewForm();
    HCTL button = Add(form, "KVTestButton");
    HCTL formObject = TRGetFormControl(instance, form);
    EXPECT_STREQ(IOBJGetClassName(button), "KVTestButton");
    EXPECT_STREQ(IOBJGetParentClassName(button), "button");
    EXPECT_STREQ(IOBJGetDefName(button), "button");
    EXPECT_STREQ(IOBJGetType(button), "TestButton");
    EXPECT_STREQ(IOBJGetVBXFileName(button), "TESTCTL.KVX");
    EXPECT_EQ(IOBJIsParent(button), 0);
    EXPECT_EQ(IOBJIsParent(formObject), 1);
    // An unknown class is -1 here but 0 from TRIndexFromClass.
    EXPECT_EQ(IOBJGetTypeFromClassName(Record(form), "NoSuchClass"), -1);
    EXPECT_EQ(TRIndexFromClass(instance, "NoSuchClass"), 0u);
    EXPECT_EQ(IOBJNumProps(nullptr), 0u);
    EXPECT_EQ(IOBJGetProperty(button, 7), nullptr);
    int index = -1;
    EXPECT_STREQ(IOBJFindPropertyByName(button, "value", &index)->name, "Value");
    EXPECT_EQ(index, 4);
    EXPECT_EQ(IOBJFindPropertyByName(button, "Nothing", &index), nullptr);
    // A miss writes 0, which is also a valid index, so the returned pointer has to be tested
    // first.
    EXPECT_EQ(index, 0);
    // Maps the class's own index to the standard number: entry 1 is standard property 12, Caption.
    // Value at index 4 is the module's own property and gives -1. IOBJFindStdProp goes the other
    // way.
    EXPECT_EQ(IOBJGetStdPropNumber(button, 1), 12);
    EXPECT_EQ(IOBJGetStdPropNumber(button, 4), -1);
    EXPECT_EQ(IOBJFindStdProp(button, 10), 2);
    EXPECT_EQ(IOBJGetEventNumber(button, "MouseUp"), 2);
    EXPECT_EQ(IOBJGetEventNumber(button, "Nothing"), -1);
    // The empty event entry answers an empty name, not null.
    EXPECT_STREQ(IOBJGetEventName(button, 5), "");
    EXPECT_STREQ(IOBJGetEventParms(button, 1),
                 "MouseButton As Integer, KeyShift As Integer, xPos As Integer, yPos As Integer");
    EXPECT_EQ(IOBJGetStdEventIndex(button, 8), 4);
    EXPECT_EQ(IOBJGetStdEventIndex(button, 5000), -1);
    EXPECT_EQ(IOBJHasStdEvent(button, 9), 1);
    EXPECT_EQ(IOBJHasStdEvent(button, 10), 0);
    EXPECT_EQ(IOBJGetStdEventIndex(formObject, 20), 9);
    // A built-in class answers its static model, unlike the module class checked next.
    EXPECT_EQ(TRGetControlModel(formObject), TRGetModel(instance, "KVForm")->staticModel);
    // A module's class answers its model as the engine keeps it, with the module's names.
    const MODEL* model = TRGetControlModel(button);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model, &TRGetModel(instance, "KVTestButton")->model);
    EXPECT_STREQ(model->className, "KVTestButton");
    EXPECT_EQ(TRGetControlModel32(button), TRGetModel(instance, "KVTestButton"));
    TRDeleteForm(instance, form);
}
