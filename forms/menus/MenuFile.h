// The menu's entry records in form files and on the clipboard.
#pragma once
#include "Menu.h"
#include <vector>
#include "FileLayer.h"

// Why a menu part was refused.
struct MenuReadError {
    char text[96] = "";
};

// One entry and its subtree as 'dmp' records with their strings.
bool WriteMenuEntry(TRFILEARG file, const TRMenuEntry* e);
// A detached subtree read from its records, checked (kind fits the place, ids at least 1,
// strings fit, depth and count bounded); null with the reason in `error`.
enum MenuPlace { kPlacePopup, kPlaceBar, kPlaceAny };
TRMenuEntry* ReadMenuEntry(TRFILEARG file, TRForm* form, MenuPlace place, int depth, int* budget, MenuReadError* error);
// False when an id repeats among the lists' entries or in `seen`.
bool CheckMenuIds(TRMenuEntry** list, uint16_t count, std::vector<int>& seen, MenuReadError* error);

// The menu part: 1 the current layout was read (or the form has no menu), 0 the older
// layout was read, -1 the part was refused (the form is left without a menu).
int IMenuReadPart(TRFILEARG file, TRForm* form, int version, MenuReadError* error);
