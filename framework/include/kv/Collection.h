// The interface of the "Collection" component class: an ordered, reference-holding set
// of components whose names are unique without regard to case.
#pragma once
#include "kv/KvComponent.h"

class Collection : public KvComponent {
public:
    virtual KvStatus IsEmpty(int16_t* out) = 0;                                   // 27
    virtual KvStatus GetCount(int16_t* out) = 0;                                  // 28
    virtual KvStatus GetItemByName(const char* name, KvComponent** out) = 0;      // 29
    virtual KvStatus GetItem(int16_t index, KvComponent** out) = 0;               // 30
    virtual KvStatus InsertAt(KvComponent* component, int16_t index) = 0;         // 31
    virtual KvStatus Add(KvComponent* component) = 0;                             // 32
    virtual KvStatus Remove(const char* name) = 0;                                // 33
    virtual KvStatus RemoveAt(int16_t index) = 0;                                 // 34
    virtual KvStatus IndexOf(const char* name, int16_t* out) = 0;                 // 35
};
