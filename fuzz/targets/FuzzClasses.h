// The component classes the targets that read descriptions and projects make their
// objects from: the test environment's stand-in cache, its factories those of the
// libraries the target was built with (natively, linked in; under Wine, the loaded
// component libraries).
#pragma once
#include "FakeEnvironment.h"
#include "FuzzTargets.h"

namespace fuzz {
FakeCache& Classes();
}
