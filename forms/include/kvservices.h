// Services of the control interface that control modules call besides properties and
// events: window and object lookups, relations, repainting, control flags, zero-terminated
// string handles and the screen-font lists.
#ifndef KVSERVICES_H
#define KVSERVICES_H

#include "kv.h"

#ifdef __cplusplus
extern "C" {
#endif

// A zero-terminated string handle; a handle a property read hands out belongs to the
// receiver. Declared as the platform's DDE headers declare theirs, so both may be included.
typedef struct HSZ__* HSZ;

// Relations of TRGetControl.
enum {
    TRCTL_TOPSIBLING = 0, TRCTL_BOTTOMSIBLING = 1, TRCTL_PREVSIBLING = 2, TRCTL_NEXTSIBLING = 3,
    TRCTL_TOPCHILD = 5, TRCTL_CONTAINER = 0x1000, TRCTL_FORM = 0x1001, TRCTL_FIRSTINFORM = 0x1002,
    TRCTL_NEXTINFORM = 0x1003, TRCTL_FIRSTSELECTED = 0x1004, TRCTL_NEXTSELECTED = 0x1005,
};

KV_API HWND TRGetControlHwnd(HCTL object);
KV_API HCTL TRGetHwndControl(HWND window);
KV_API HCTL TRGetControl(HCTL object, UINT relation);
KV_API void TRInvalidateRect(HCTL object, const RECT* rectangle, BOOL erase);
KV_API void TRUpdateControl(HCTL object);
KV_API UINT TRSetControlFlags(HCTL object, UINT mask, UINT values);
KV_API HSZ TRCreateHsz(HANDLE heap, const char* text);
KV_API int TRDestroyHsz(HSZ handle);
KV_API char* TRDerefHsz(HSZ handle);
KV_API void _TRLBFonts(HCTL object);
KV_API void _TRCBFonts(HCTL object);

#ifdef __cplusplus
}
#endif

#endif
