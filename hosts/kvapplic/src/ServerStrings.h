// Ids of the server's string table (KvApplic.rc).
#pragma once

namespace kvapplic {
// Numbers the texts that ServerText loads by id, so each value has to match its entry in the
// resource script.
enum ServerString : unsigned {
    TextCaption = 1,
    TextLoadProjectError = 3,
    TextCannotCreateInstance = 4,
    TextCannotCreateProxy = 5,
    TextLoadComponentError = 6,
    TextSourceName = 7,
    TextLoaderMissing = 9,
    TextLoaderCorrupted = 10,
    TextLoaderNotCreated = 11,
    TextLoaderInitError = 12,
    TextArgumentRefused = 13,
    TextNoClassDescription = 14,
};
}
