// How a host lets go of a shown instance: not while a call waits in a nested message
// loop (an object stands in the project cache's register), since the call runs code the
// release would take away. The waiting call is asked to end, and the host tries again.
#pragma once
#include <vector>
#include "kv/Instance.h"
#include "kv/Loader.h"
#include "kv/Project.h"

// True when the host may go on: the instance (if any) was deactivated and released, or
// there is no environment to ask. False when a call waits: the instance is untouched.
bool ReleaseWhenNoCallWaits(Loader* loader, Instance* instance);
// Whether a call waits in a nested message loop now.
bool CallWaiting(Loader* loader);

// Instance releases that wait for a call, each with the project the instance shows: the
// project goes only after its instance, since the form that outlives its host's window
// still uses it.
class DeferredReleases {
public:
    // Releases the instance (if any) when no call waits and answers true, with the project
    // to let go of now in `letGo`: the given one, else the one kept with the instance (null
    // when there is none). While a call waits, a given instance and its project are kept
    // (once) and the answer is false.
    bool Release(Loader* loader, Instance* instance, Project* project, Project** letGo);
    bool Empty() const { return waiting_.empty(); }
    // The instances whose release waits, to be tried again.
    std::vector<Instance*> Instances() const;

private:
    struct Entry {
        Instance* instance;
        Project* project;
    };
    std::vector<Entry> waiting_;
};
