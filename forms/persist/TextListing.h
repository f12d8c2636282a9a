// The pieces of a form's text listing that are written outside TextExport.cpp.
#pragma once
#include <cstdio>
#include "Engine.h"

// One property line: the name, the value text (quoted for string types) and, for an
// enumerated property, the text of enumeration entry `number` when the list has one.
void IDSGNWritePropertyLine(FILE* stream, const PROPINFO* info, const char* value, LPARAM number);
// The entries of the form's menu, each as a block with its properties, children inside
// their parent's block (forms/menus).
void IMENUWriteText(FILE* stream, TRForm* form);
