// The text a String attribute of a component description holds.
#pragma once

class CompDesc;

// The value of the description's String attribute of that name; null when the
// description has no such attribute or it is not a String. The text lives as long as
// the attribute's value in the description.
const char* DescriptionText(CompDesc* description, const char* name);
