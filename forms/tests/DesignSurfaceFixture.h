// A shown design form that the tests drive as a person would: real mouse messages on its
// surface, with the host messages of the designer recorded.
#pragma once
#include <vector>
#include "EngineFixture.h"

// Drives a shown 400 by 300 design form through synchronous window messages, so a test can check
// the outcome as soon as a gesture helper returns. SetUp must finish before the helpers are used,
// since it fills in the form and its surface. A test then places objects, clicks or drags in
// client coordinates of the surface, and reads back selection, rectangles and recorded host
// messages.
class DesignSurface : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        form = ShownForm(400, 300);
        ASSERT_EQ(TRFormAttrSet(instance, form, 13, 17), 0);  // the current form shows its handles
        surface = Record(form)->surface;
    }

    void TearDown() override {
        // A failed assertion in SetUp still leads here, possibly before a form was made.
        if (form) TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }

    void Down(int x, int y, UINT keys = 0) { SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y)); }
    void Move(int x, int y, UINT keys = 0) { SendMessageA(surface, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(x, y)); }
    void Up(int x, int y, UINT keys = 0) { SendMessageA(surface, WM_LBUTTONUP, keys, MAKELPARAM(x, y)); }
    void Click(int x, int y, UINT keys = 0) {
        Down(x, y, keys);
        Up(x, y, keys);
    }
    void Drag(POINT from, POINT to, UINT keys = 0) {
        Down(from.x, from.y, keys);
        // The midpoint is an integer division: from 50 to 51 it stays at 50, so only the second
        // move travels.
        Move((from.x + to.x) / 2, (from.y + to.y) / 2, keys);
        Move(to.x, to.y, keys);
        Up(to.x, to.y, keys);
    }

    HCTL Placed(const char* className, int left, int top, int width, int height, HCTL parent = nullptr) {
        HCTL object = Add(form, className, parent);
        Place(object, left, top, width, height);
        return object;
    }

    std::vector<HCTL> Selected() {
        std::vector<HCTL> selected;
        TRForm* record = Record(form);
        // Entry 0 is left out, and the result follows the object table, not the order of
        // selection.
        for (int i = 1; i < record->objectCount; ++i)
            if (IOBJIsSelected(record->objects[i])) selected.push_back(record->objects[i]);
        return selected;
    }

    // The ids of the recorded host messages among `ids`, in order.
    std::vector<UINT> Sequence(std::initializer_list<UINT> ids) const {
        std::vector<UINT> sequence;
        for (const HostMessage& m : host.messages)
            for (UINT id : ids)
                if (m.id == id) sequence.push_back(id);
        return sequence;
    }

    static RECT Rect(HCTL object) {
        RECT r;
        IOBJGetPosition(object, &r);
        return r;
    }

    UINT form = 0;
    HWND surface = nullptr;
};

// Googletest compares with == and prints failures with <<, and RECT has neither of its own.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
