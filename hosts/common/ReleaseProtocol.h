// How a host lets go of a shown instance: not while a call waits in a nested message
// loop (an object stands in the project cache's register), since the call runs code the
// release would take away. The waiting call is asked to end, and the host tries again.
#pragma once
#include "kv/Instance.h"
#include "kv/Loader.h"

// True when the host may go on: the instance (if any) was deactivated and released, or
// there is no environment to ask. False when a call waits: the instance is untouched.
bool ReleaseWhenNoCallWaits(Loader* loader, Instance* instance);
// Whether a call waits in a nested message loop now.
bool CallWaiting(Loader* loader);
