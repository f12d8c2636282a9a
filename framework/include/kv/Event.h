// The interface of the "Event" component class: one event of a component class or
// component, with its ordered parameters and a comment. An event's index in its
// description is the event id that components connect to.
#pragma once
#include "kv/KvComponent.h"

class Event : public KvComponent {
public:
    virtual KvStatus GetParameterCount(int16_t* out) = 0;                         // 27
    virtual KvStatus GetParameter(int16_t index, KvComponent** out) = 0;          // 28
    virtual KvStatus InsertParameter(int16_t index, KvComponent* parameter) = 0;  // 29
    virtual KvStatus AddParameter(KvComponent* parameter) = 0;                    // 30
    virtual KvStatus RemoveParameterAt(int16_t index) = 0;                        // 31
    virtual KvStatus SetComment(const char* text, int32_t id) = 0;                // 32
};
