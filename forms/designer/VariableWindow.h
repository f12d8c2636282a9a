// The variable window: the variables of a form's stopped script procedure, one line per
// variable ("name" + type mark, a tab, the value) under header lines ("*GLOBALS"), where
// the user types a new value into the selected line.
#pragma once
#include "Engine.h"

struct VARWINDOW {
    HWND frame, list, edit;
    UINT_PTR heap;
    UINT instance, paintInstance;
    void* context;         // the stopped form's script module
    TRVARSTYLE* style;
};

extern "C" {
KV_API ATOM VARWINInit();
KV_API VARWINDOW* VARWINCreate(UINT instance, UINT paintInstance, TRVARSTYLE* style);
KV_API void VARWINDelete(VARWINDOW* record);
KV_API int VARWINReset(VARWINDOW* record, void* context);
KV_API void VARWINInvalidate(VARWINDOW* record);
KV_API LRESULT CALLBACK VariableEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API ATOM MessagePopupInit();
KV_API LRESULT CALLBACK MessagePopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

// The instance's variable window: shown (created when missing) for a stopped form, and closed.
void VARWINShow(TRInstance* instance, TRForm* form);
void VARWINClose(TRInstance* instance);
void VARWINStorePlace(TRInstance* instance);
