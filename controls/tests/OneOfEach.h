// A form with one control of each kind (and a second option button in the group box), as
// a user would see it.
#pragma once
#include "BaseForm.h"

class OneOfEach : public BaseForm {
protected:
    void SetUp() override {
        BaseForm::SetUp();
        button = AddAt("KVPushButton", 10, 10, 80, 24);
        option = AddAt("KVOptionButton", 10, 40, 100, 20);
        check = AddAt("KVCheckBox", 10, 65, 100, 20);
        vscroll = AddAt("KVVScroll", 370, 10, 20, 100);
        hscroll = AddAt("KVHScroll", 10, 270, 200, 20);
        group = AddAt("KVGroupBox", 120, 10, 120, 90);
        groupOption = AddAt("KVOptionButton", 10, 30, 100, 20, group);
        list = AddAt("KVListBox", 250, 10, 110, 90);
        combo = AddAt("KVComboBox", 250, 110, 110, 24);
        edit = AddAt("KVEdit", 10, 110, 200, 24);
        label = AddAt("KVLabel", 10, 150, 100, 20);
        picture = AddAt("KVPicture", 120, 150, 100, 60);
        Pump();
    }
    // Three items in the list box and the combo box.
    void FillLists() {
        for (const char* item : {"apple", "banana", "cherry"}) {
            Call("LBOXAddString", list, item);
            Call("CBOXAddString", combo, item);
        }
    }
    // A click on an item of the list box, as a user makes it.
    void ClickListItem(int index) {
        RECT item;
        SendMessageA(list->window, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
        Click(list->window, item.left + 5, item.top + 2);
    }
    HCTL button = nullptr, option = nullptr, check = nullptr, vscroll = nullptr, hscroll = nullptr, group = nullptr,
         groupOption = nullptr, list = nullptr, combo = nullptr, edit = nullptr, label = nullptr, picture = nullptr;
};
