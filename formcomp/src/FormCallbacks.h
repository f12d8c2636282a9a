// The three callbacks through which the forms engine reaches the form library: the
// instance callback for host messages and the per-class property and event callbacks.
#pragma once
#include "kv.h"

namespace formcomp {
LPARAM CALLBACK FormSystemCallback(UINT instance, UINT form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3);
LRESULT CALLBACK FormPropertyCallback(HCTL control, UINT message, WPARAM index, LPARAM value);
LRESULT CALLBACK FormEventCallback(HCTL control, UINT eventIndex, void** parameters);
}
