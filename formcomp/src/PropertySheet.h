// The PropertySheet component: the development host's owner of the engine's property
// window, built on the tool-window pattern.
#pragma once
#include "kv/PropertySheet.h"
#include "ToolWindowPattern.h"

namespace formcomp {

class PropertySheetImpl : public ToolWindowComponent<PropertySheet> {
public:
    PropertySheetImpl();

    KvStatus Update(int16_t show, Form* form, const char* controlName) override {
        return tool_.Update(show, form, controlName);
    }
};

}  // namespace formcomp
