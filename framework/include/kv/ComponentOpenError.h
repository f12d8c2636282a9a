// Why a component could not be opened, named by the project's member: the environment's
// first error (the cause a storage or an engine recorded) is put behind the component's
// name in the one wording every host shows, the core's text.
#pragma once
#include "kv/KvTypes.h"

class KvFactory;
class ProjectCache;

// Replaces the environment's errors by one naming the component and the first error's
// text as the cause (a bare "cannot be opened" when none was recorded). A component
// without a name leaves the errors as they are.
KvStatus ReportCannotOpen(ProjectCache* environment, const char* member);
// The same, in the environment the factory serves.
KvStatus ReportCannotOpen(KvFactory* factory, const char* member);
