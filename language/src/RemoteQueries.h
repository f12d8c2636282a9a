// What a script asks the server about a "Reference": the connection of the component it
// refers to, and the description of a component a remote method's parameter takes.
#pragma once
#include <string>

class CompDesc;
class ProjectCache;

namespace kvlang {

// The Reference's connection description, asked of its server and kept as the
// Reference's second link; null (and no link) when the server gives none. One
// reference for the caller.
CompDesc* AskConnectionOfReference(ProjectCache* cache, CompDesc* reference);

// The description the server gives of a parameter of a method of the Reference's
// component. The description is the caller's even when the server gave none: it then
// stays empty. One reference, or null when not even an empty one could be made.
CompDesc* AskParameterOfReference(ProjectCache* cache, CompDesc* reference, const std::string& method,
                                  const std::string& parameter);

}  // namespace kvlang
