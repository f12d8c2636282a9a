// The fixture of the form-file tests: an engine host with a form worth saving.
#pragma once
#include <windows.h>
#include <string>
#include "EngineFixture.h"
#include "ObjectCode.h"
#include "PictureFixtures.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
}

class FormFileFixture : public EngineTest {
protected:
    // A form with nested controls, scripts on the form, a control and the menu object, a
    // two-level menu and held object code.
    UINT RichForm() {
        LoadControls();
        UINT form = NewForm();
        HCTL button = Add(form, "KVTestButton");
        HCTL frame = Add(form, "KVTestFrame");
        HCTL inner = Add(form, "TestLabel", frame);
        Add(form, "KVTestTimer");
        Place(button, 10, 20, 80, 24);
        Place(frame, 100, 10, 120, 90);
        Place(inner, 5, 5, 40, 20);
        IOBJSetText(button, "Press");
        IOBJSetTag(button, "a tag");
        EXPECT_EQ(IOBJSetScript(button, IOBJGetEventName(button, 0), "\r\n  Label1.Caption = \"x\"\r\n", FALSE), 0);
        TRForm* record = Record(form);
        IObject* formObject = record->objects[0];
        EXPECT_EQ(IOBJSetScript(formObject, "Common", "Dim counter As Integer\r\n", FALSE), 0);
        HCTL menu = record->menuBar;
        EXPECT_EQ(TRMenuAppend(menu, 1, 1, "&File", 1), 0);
        EXPECT_EQ(TRMenuAppend(menu, 1, 2, "&Open\\tCtrl+O", 2), 0);
        EXPECT_EQ(TRMenuAppend(menu, 1, 3, "E&xit", 2), 0);
        Bytes image(2500);
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
        EXPECT_EQ(IDSGNSetObjectCode(record, image.data(), UINT(image.size())), 0);
        return form;
    }

    int Load(UINT form, const std::string& path) { return TRFormLoadFile(instance, form, path.c_str()); }
};
