// The one-of-each form rendered into a 32-bit bitmap that is read back pixel by pixel,
// and where a control lies on its form.
#pragma once
#include "OneOfEach.h"
#include "PixelImage.h"

using Image = PixelImage;

inline COLORREF System(int index) { return GetSysColor(index) & 0xFFFFFF; }

// A control's rectangle on the form.
inline RECT On(HCTL control) {
    RECT r;
    IOBJMapObjectToForm(control, &r);
    return r;
}


class Rendered : public OneOfEach {
protected:
    void Render() {
        RECT target = {0, 0, 400, 300};
        ASSERT_EQ(TRFormRender(instance, form, image.dc, 0, &target), 0);
    }
    Image image{400, 300};
};
