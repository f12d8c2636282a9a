// Aligning, sizing and spacing the selected objects of a design form (form attribute 22).
// The reference is the current object (the one that carries the selection handles), or
// for the two spacing codes the rectangle around the whole selection.
#include <algorithm>
#include <vector>
#include "Engine.h"

namespace {

enum AlignCode : UINT {
    // The values run on from 21 without a gap, up to 31 for kStackAcross. IDSGNAlign checks its
    // range by the first and last names, so inserting a code in the middle would renumber those
    // after it.
    kLefts = 21, kRights, kTops, kBottoms, kSpaceDown, kSpaceAcross, kSameWidth, kSameHeight, kSameSize, kStackDown,
    kStackAcross
};

struct Placed {
    IObject* object;
    RECT rect;
};

std::vector<Placed> Selection(TRForm* form) {
    std::vector<Placed> selected;
    // Starts at 1, so slot 0 of the table is never part of the selection.
    for (int i = 1; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (!(object->flags & OBJ_SELECTED)) continue;
        Placed p{object, {}};
        IOBJGetPosition(object, &p.rect);
        selected.push_back(p);
    }
    return selected;
}

RECT Bounds(const std::vector<Placed>& selected) {
    // Needs at least one entry; IDSGNAlign turns away fewer than two before it asks for bounds.
    RECT bounds = selected.front().rect;
    for (const Placed& p : selected) UnionRect(&bounds, &bounds, &p.rect);
    return bounds;
}

// Spacing and stacking go down or across in the order of the objects' edges; objects
// whose edges are equal keep their table order.
void Order(std::vector<Placed>& selected, UINT code) {
    bool byTop = code == kSpaceDown || code == kStackDown;
    bool byLeft = code == kSpaceAcross || code == kStackAcross;
    // For the other codes each object's result depends only on itself and the reference, so order
    // does not matter.
    if (!byTop && !byLeft) return;
    std::stable_sort(selected.begin(), selected.end(), [byTop](const Placed& a, const Placed& b) {
        return byTop ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
}

void MoveTo(RECT& r, LONG left, LONG top) { OffsetRect(&r, left - r.left, top - r.top); }

}  // namespace

// Returns 1 without moving anything when the code is out of range, there is no current object or
// too little is selected, and 0 once the objects are placed.
int IDSGNAlign(TRForm* form, UINT code) {
    if (code < kLefts || code > kStackAcross || !form->anchor) return 1;
    std::vector<Placed> selected = Selection(form);
    if (selected.empty()) return 1;
    RECT reference;
    // Copied before the loop, so the reference stays put even when the current object is itself
    // moved.
    IOBJGetPosition(form->anchor, &reference);
    int gapX = 0, gapY = 0;
    if (code == kSpaceDown || code == kSpaceAcross) {
        // With one object the divisor count - 1 below would be zero.
        if (selected.size() < 2) return 1;
        reference = Bounds(selected);
        int count = int(selected.size()), widths = 0, heights = 0;
        for (const Placed& p : selected) widths += p.rect.right - p.rect.left, heights += p.rect.bottom - p.rect.top;
        gapX = (reference.right - reference.left - widths) / (count - 1);
        // Heights 20, 30 and 10 within bounds from 0 to 100 leave 40, so the gap is 20 and the
        // tops become 0, 40 and 90. Division drops the remainder, and overlapping objects can give
        // a negative gap.
        gapY = (reference.bottom - reference.top - heights) / (count - 1);
    }
    Order(selected, code);
    int sumW = 0, sumH = 0, i = 0;
    for (Placed& p : selected) {
        RECT& r = p.rect;
        int width = r.right - r.left, height = r.bottom - r.top;
        switch (code) {
        case kLefts: MoveTo(r, reference.left, r.top); break;
        case kRights: MoveTo(r, reference.right - width, r.top); break;
        case kTops: MoveTo(r, r.left, reference.top); break;
        case kBottoms: MoveTo(r, r.left, reference.bottom - height); break;
        case kSpaceDown: MoveTo(r, r.left, reference.top + i * gapY + sumH); break;
        case kSpaceAcross: MoveTo(r, reference.left + i * gapX + sumW, r.top); break;
        case kSameWidth: r.right = r.left + (reference.right - reference.left); break;
        case kSameHeight: r.bottom = r.top + (reference.bottom - reference.top); break;
        case kSameSize:
            r.right = r.left + (reference.right - reference.left);
            r.bottom = r.top + (reference.bottom - reference.top);
            break;
        // Stacking leaves no gap and begins at the current object's edge, but the first object in
        // order takes that place, whichever it is.
        case kStackDown: MoveTo(r, r.left, reference.top + sumH); break;
        case kStackAcross: MoveTo(r, reference.left + sumW, r.top); break;
        default: break;
        }
        // The sums cover the objects already placed, so they grow only after the switch has used
        // them.
        sumW += width;
        sumH += height;
        ++i;
        IOBJSetPosition(p.object, &r);
    }
    return 0;
}
