// The interface of the "ConnectInfo" component class: the implementation behind a
// description of class "ConnectInfo". Invoke reads (kind 1) and writes (kind 2) the
// description's attributes by index, refusing what the attribute's flags forbid.
#pragma once
#include "kv/KvValue.h"

// Attribute flags a ConnectInfo honours.
enum ConnectInfoFlag : uint32_t {
    FlagNotWritable = 0x80000,
    FlagNotReadable = 0x100000,
};

// Error codes of the ConnectInfo factory's messages.
enum ConnectInfoError : int16_t {
    ErrorPropertyNotReadable = 5001,
    ErrorPropertyNotWritable = 5002,
};

class ConnectInfo : public KvValueBase {
public:
    // Replaces the description whose attributes are exposed. (The component base's
    // SetDescription owns slot 13, so this one carries another name.)
    virtual KvStatus SetInfoDescription(CompDesc* description) = 0;                         // 36
};
