// The FormManager made by class name: its engine instance, the shown-forms bookkeeping
// it does as sink of its forms, and the end of a run.
#include "FormTestSupport.h"
#include "ModalWatcher.h"

namespace {
struct FormManagerComponent : FormEnvironmentTest {
    FormManager* manager = nullptr;
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
        manager = Hold(static_cast<FormManager*>(object));
        ASSERT_EQ(manager->Init(nullptr, HostViewer), 0);
    }
    UINT Engine() {
        UINT* engine = nullptr;
        manager->GetEngineInstance(&engine);
        return engine ? *engine : 0;
    }
};
}  // namespace

TEST_F(FormManagerComponent, InitMakesOneEngineInstanceWithoutDesignTools) {
    const UINT engine = Engine();
    ASSERT_NE(engine, 0u);
    EXPECT_EQ(manager->Init(nullptr, HostViewer), 0);   // a second Init changes nothing
    EXPECT_EQ(Engine(), engine);
    LPARAM self = 0;
    ASSERT_EQ(TRAttrGet(engine, 112, &self), 0);
    EXPECT_EQ(reinterpret_cast<FormManager*>(self), manager);
    HWND frame = reinterpret_cast<HWND>(1);
    manager->GetDesignFrame(&frame);
    EXPECT_EQ(frame, nullptr);
    KvComponent* tool = nullptr;
    EXPECT_EQ(manager->GetToolWindow(0, &tool), -1);
    EXPECT_EQ(manager->ToolWindowOpening(1), -1);       // no tool windows outside the workbench
    KvComponent* language = nullptr;
    EXPECT_EQ(manager->GetLanguage(&language), -1);     // no Language class in this environment
    int32_t runKind = 0;
    manager->GetRunKind(&runKind);
    EXPECT_EQ(runKind, 1);
    EXPECT_EQ(manager->EndRun(), 0);                     // no run to end
    int16_t count = -1;
    manager->CountForms(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(FormManagerComponent, HidingTheLastShownFormWithUnloadIsRefused) {
    int shownForm = 0, otherForm = 0;
    KvPtrList shown;
    shown.Add(&shownForm);
    int32_t answer = 0;
    EXPECT_EQ(manager->Invoke(EventFormShown, 0, &shown, &answer), 0);
    EXPECT_EQ(answer, 65535);
    EXPECT_EQ(manager->Invoke(EventFormShown, 0, &shown, &answer), 0);   // listed once only

    KvPtrList hideOther;
    hideOther.Add(&otherForm);
    hideOther.Add(reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_EQ(manager->Invoke(EventFormHidden, 0, &hideOther, &answer), 0);   // never shown
    KvPtrList plainHide;
    plainHide.Add(&shownForm);
    plainHide.Add(nullptr);
    EXPECT_EQ(manager->Invoke(EventFormHidden, 0, &plainHide, &answer), 0);
    EXPECT_EQ(manager->Invoke(EventFormShown, 0, &shown, &answer), 0);
    KvPtrList unload;
    unload.Add(&shownForm);
    unload.Add(reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_EQ(manager->Invoke(EventFormHidden, 0, &unload, &answer), -1);
    EXPECT_EQ(manager->Invoke(EventFormHidden, 1, &unload, &answer), 0);     // not a method
}

TEST_F(FormManagerComponent, RunOfAFormEndsWithSuccessAndClosesWhatTheRunOpened) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->Activate(HostViewer, 0), 0);
    Form* form = FormOf(instance);
    KvObject* shared = nullptr;
    EXPECT_NE(environment.cache->GetSharedObject(ServiceFormManager, &shared), 0);   // viewers share none
    UINT* engine = nullptr;
    form->GetEngineInstanceRef(&engine);
    LPARAM managerValue = 0;
    ASSERT_EQ(TRAttrGet(*engine, 112, &managerValue), 0);
    auto* own = reinterpret_cast<FormManager*>(managerValue);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->RunForm(form), 0);
    int32_t runKind = 0;
    own->GetRunKind(&runKind);
    EXPECT_EQ(runKind, 3);
    // A form opened while the run goes on, in the run's engine.
    Instance* opened = NewInstance(Member(project, "Second"));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->Activate(HostFormInForm, reinterpret_cast<intptr_t>(form)), 0);
    UINT* openedHandle = nullptr;
    FormOf(opened)->GetFormHandleRef(&openedHandle);
    const UINT openedForm = *openedHandle;
    auto engineHas = [&](UINT wanted) {
        for (UINT each = TRGetFirstForm(*engine); each; each = TRGetNextForm(*engine, each))
            if (each == wanted) return true;
        return false;
    };
    ASSERT_NE(openedForm, 0u);
    ASSERT_TRUE(engineHas(openedForm));
    EXPECT_EQ(own->EndRun(), 0);
    EXPECT_FALSE(engineHas(openedForm)) << "the run's own form outlived the run";
    EXPECT_EQ(own->EndRun(), 0);
    LPARAM mode = 0;
    UINT* handle = nullptr;
    form->GetFormHandleRef(&handle);
    ASSERT_TRUE(engineHas(*handle)) << "the form the run started with stays";
    ASSERT_EQ(TRFormAttrGet(*engine, *handle, 3, &mode), 0);
    EXPECT_EQ(mode, 2);
}

// A control module the engine cannot take (a library without the module entry) is
// reported to the user once, in a task-modal box captioned with the engine's error text
// and naming the file; the module is not registered.
TEST_F(FormManagerComponent, AControlModuleThatWillNotLoadIsReportedInOneBox) {
    char caption[1024] = "";
    ASSERT_GT(TRErrorString(5004, caption, sizeof caption), 0);
    ModalWatcher box(caption, IDOK);
    EXPECT_NE(TRRegisterModelFile(Engine(), "KvForm.dll"), 0);
    EXPECT_TRUE(box.Seen());
    EXPECT_EQ(box.Text(), "KvForm.dll");
}

