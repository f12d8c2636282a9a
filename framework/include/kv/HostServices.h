// The host services a host that shows forms inside a browser registers as the
// environment's shared object 15: showing a URL in the browser and fetching one into a
// local file, on behalf of the form whose description is given.
#pragma once
#include "kv/KvComponent.h"

class HostServices : public KvObject {
public:
    // target: a frame name, null or empty when the script gave none. 0 sent, -1 not.
    virtual int16_t NavigateURL(KvComponent* requester, const char* url, const char* target) = 0;   // 10
    // 0 once the transfer ended, -1 when none was started.
    virtual int16_t FetchURL(KvComponent* requester, const char* url, const char* localFile) = 0;   // 11
};
