// The engine's own tool windows as the rest of the engine reaches them: the property
// window (forms/designer/PropertyWindow*.cpp). The instance keeps the window's record in
// its propertyWindow field.
#pragma once
#include "Engine.h"

struct INFOWINDOW;

extern "C" {
KV_API ATOM INFOInit(void);
KV_API INFOWINDOW* INFOCreate(UINT instance, UINT unused, const TRINFOSTYLE* style);
KV_API void INFODelete(INFOWINDOW* window);
KV_API void INFOMove(INFOWINDOW* window, int x, int y, int width, int height);
KV_API void INFOReset(INFOWINDOW* window, TRForm* form, HCTL object, BOOL commit, BOOL force);
KV_API int INFOUpdate(INFOWINDOW* window, BOOL force);
KV_API void INFORepaint(INFOWINDOW* window);
KV_API BOOL INFOIsOwnWindow(INFOWINDOW* window, HWND handle);
KV_API LRESULT INFOHandleDefaultPropPopup(HCTL object, UINT index, HWND list);
}

// The frame of the property window (null without one) and the window of a TRGetHWND id
// (1 frame, 2 list, 3 combo box, 4 edit field, 5 drop list, 6 popup).
HWND INFOFrame(INFOWINDOW* window);
HWND INFOChildWindow(INFOWINDOW* window, UINT which);
// The form the window shows, or null.
TRForm* INFOShownForm(INFOWINDOW* window);
// A property of `object` was set from outside the window: the window shows it afresh.
void INFOPropertyWasSet(INFOWINDOW* window, HCTL object);

// The script editor's windows (forms/designer/ScriptEditorHub.cpp): its find and replace
// popup, or null; and a repaint of the script editor and the variable window.
HWND ScriptFindPopup(TRInstance* instance);
void ScriptWindowsInvalidate(TRInstance* instance);
