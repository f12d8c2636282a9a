// The tab order of a form: every control holds one tab index, 0 to n-1, each used once;
// the next object in tab order for Tab, Shift+Tab and the arrow keys.
#include <cstring>
#include "Engine.h"

namespace {

// Option buttons are known by either spelling of their class name.
bool IsOptionButton(HCTL object) {
    const char* name = IOBJGetClassName(object);
    return lstrcmpA(name, "KVOptionButton") == 0 || lstrcmpA(name, "TROptionButton") == 0;
}

int OptionValue(HCTL object) {
    LPARAM value = 0;
    TRGetControlProperty(object, object->cls->model.valueProperty, &value);
    return int16_t(value);
}

// Only the chosen option button of a group is a Tab stop.
bool UnchosenOption(HCTL object) {
    if (!IsOptionButton(object) || OptionValue(object) != 0) return false;
    TRForm* form = object->form;
    for (int i = 1; i < form->objectCount; ++i) {
        IObject* other = form->objects[i];
        if (other != object && other->parent == object->parent && IsOptionButton(other) && OptionValue(other) > 0)
            return true;
    }
    return false;
}

int Step(int index, bool forward, int count) { return forward ? (index + 1) % count : (index + count - 1) % count; }

}  // namespace

BOOL IOBJAllowTab(HCTL object) { return object && ObjectClassIndex(object) > kClassMenuItem; }

int IOBJGetMaxTabObjects(TRForm* form) {
    int count = 0;
    for (int i = 0; i < form->objectCount; ++i) count += IOBJAllowTab(form->objects[i]) ? 1 : 0;
    return count;
}

void IOBJSetNewTabIndex(TRForm* form, HCTL object) { object->tabIndex = uint16_t(IOBJGetMaxTabObjects(form) - 1); }

void IOBJAdjustTabList(TRForm* form, int removedIndex) {
    for (int i = 0; i < form->objectCount; ++i)
        if (IOBJAllowTab(form->objects[i]) && form->objects[i]->tabIndex > removedIndex) --form->objects[i]->tabIndex;
}

extern "C" {

BOOL IOBJIsTabStopAvailable(HCTL object) {
    return object && (object->cls->model.flags & MODEL_FOCUS) && object->window && IOBJAllowTab(object) &&
           IOBJGetTabStop(object) && IsWindowEnabled(object->window) && IsWindowVisible(object->window);
}

HCTL IOBJGetTabObject(void* formArgument, int index) {
    auto* form = static_cast<TRForm*>(formArgument);
    for (int i = 0; i < form->objectCount; ++i)
        if (IOBJAllowTab(form->objects[i]) && form->objects[i]->tabIndex == index) return form->objects[i];
    return nullptr;
}

int IOBJChangeTabIndex(void* formArgument, HCTL object, int newIndex) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (uint16_t(newIndex) >= IOBJGetMaxTabObjects(form)) return 0;
    if (HCTL holder = IOBJGetTabObject(form, uint16_t(newIndex))) holder->tabIndex = object->tabIndex;
    object->tabIndex = uint16_t(newIndex);
    return 1;
}

// At run time an object that cannot take the focus now, another container's object for
// the arrow keys, or an unchosen option button for Tab is passed over; the search visits
// every index at most once.
HCTL IOBJGetNextTabObject(void* formArgument, HCTL object, BOOL forward, BOOL anyContainer, HCTL container) {
    auto* form = static_cast<TRForm*>(formArgument);
    int count = IOBJGetMaxTabObjects(form);
    if (!count || (!anyContainer && (object->cls->model.flags & MODEL_ARROWS))) return nullptr;
    bool design = form->mode != kModeRun;
    int candidates = 0;
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* other = form->objects[i];
        candidates += IOBJIsTabStopAvailable(other) && (anyContainer || other->parent == container) ? 1 : 0;
    }
    if (!candidates && !design) return nullptr;
    int index = IOBJAllowTab(object) ? Step(object->tabIndex, forward, count) : forward ? 0 : count - 1;
    for (int steps = 0; steps < count; ++steps, index = Step(index, forward, count)) {
        HCTL holder = IOBJGetTabObject(form, index);
        if (design) return holder;
        if (!holder || !IOBJIsTabStopAvailable(holder)) continue;
        if (!anyContainer && holder->parent != container) continue;
        if (anyContainer && UnchosenOption(holder)) continue;
        return holder;
    }
    return nullptr;
}

}  // extern "C"
