// Services of the control interface that kv.h does not declare: the relations that
// TRGetControl takes and the screen-font lists of list and combo boxes.
#ifndef KVSERVICES_H
#define KVSERVICES_H

#include "kv.h"

#ifdef __cplusplus
extern "C" {
#endif

// Relations of TRGetControl.
enum {
    TRCTL_TOPSIBLING = 0, TRCTL_BOTTOMSIBLING = 1, TRCTL_PREVSIBLING = 2, TRCTL_NEXTSIBLING = 3,
    TRCTL_TOPCHILD = 5, TRCTL_CONTAINER = 0x1000, TRCTL_FORM = 0x1001, TRCTL_FIRSTINFORM = 0x1002,
    TRCTL_NEXTINFORM = 0x1003, TRCTL_FIRSTSELECTED = 0x1004, TRCTL_NEXTSELECTED = 0x1005,
};

KV_API void _TRLBFonts(HCTL object);
KV_API void _TRCBFonts(HCTL object);

#ifdef __cplusplus
}
#endif

#endif
