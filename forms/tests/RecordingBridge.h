// The recording stand-in for the script bridge: every event the engine fires, with its
// arguments, in order.
#pragma once
#include <string>
#include <vector>
#include "Engine.h"

struct FiredEvent {
    std::string object, event;
    std::vector<LPARAM> arguments;  // in the event's parameter order
};

// The recording stand-in for the script bridge.
struct RecordingBridge {
    static std::vector<FiredEvent>& Events() {
        static std::vector<FiredEvent> events;
        return events;
    }
    static int& Answer() {
        static int answer = 0;
        return answer;
    }
    static int Fire(TRForm*, IObject*, const char* name, const EVENTINFO* event, UINT, void** parameters, BOOL) {
        FiredEvent fired{name, event->name, {}};
        for (int i = event->parameterCount - 1; i >= 0; --i)
            fired.arguments.push_back(*static_cast<LPARAM*>(parameters[i]));
        Events().push_back(fired);
        return Answer();
    }
    static std::vector<std::string> Names(const char* object = nullptr) {
        std::vector<std::string> names;
        for (const FiredEvent& e : Events())
            if (!object || e.object == object) names.push_back(e.event);
        return names;
    }
};
