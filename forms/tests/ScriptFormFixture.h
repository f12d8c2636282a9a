// A shown form with a test button whose events get Basic procedures; what the scripts
// Print (host message 54) is kept in `shown`. The form goes back to design mode before it
// is deleted.
#pragma once
#include <string>
#include <vector>
#include "EngineFixture.h"

class ScriptFormFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        host.answer = [this](const HostMessage& m) -> LPARAM {
            if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
            return 0;
        };
        form = ShownForm(320, 240);
        button = Add(form, "KVTestButton");
        Place(button, 200, 150, 80, 30);
    }
    void TearDown() override {
        TRFormAttrSet(instance, form, 3, 2);
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }

    UINT form = 0;
    HCTL button = nullptr;
    std::vector<std::string> shown;
};
