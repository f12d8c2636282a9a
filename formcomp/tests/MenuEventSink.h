// A connection that records the menu object's events with their menu id, read while the
// event is fired. Shared by the form component's and the viewer's tests.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "kv/KvComponent.h"
#include "kv/KvPtrList.h"

class MenuEventSink : public KvComponent {
public:
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        if (member != EventControlEvent || !params || params->GetCount() < 4) return 0;
        auto* control = static_cast<const char*>(params->GetAt(0));
        auto* event = static_cast<const char*>(params->GetAt(1));
        if (!control || std::string(control) != "menubar" || !event || !params->GetAt(3)) return 0;
        int16_t id = 0;
        memcpy(&id, params->GetAt(3), sizeof id);
        events.push_back(std::string(event) + " " + std::to_string(id));
        return 0;
    }
    std::vector<std::string> events;
};
