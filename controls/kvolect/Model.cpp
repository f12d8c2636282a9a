// The KVOleCT model: its fixed property list (positions are the contract the property
// code works by) and its method table.
#include "Module.h"

namespace {

// Each text brings its own null, and the "\0" added here is an empty string that ends the list.
// InPlaceState thus becomes "0 - DeActivated", null, "1 - Activated", null, null, so a reader
// walking from text to text stops at the empty one.
#define ENUM_TEXTS(...) __VA_ARGS__ "\0"

const PROPINFO kObject = {"Object", 0x04005820, 0, 0, 0, nullptr, 0};
const PROPINFO kServerApp = {"OLEServerApp", 0x04014c01, 0, 0, 0, nullptr, 0};
const PROPINFO kLpOleObject = {"LpOleObject", 0x04005803, 0, 0, 0, nullptr, 0};
const PROPINFO kAppIsRunning = {"AppIsRunning", 0x04005804, 0, 0, 0, nullptr, 1};
// In the entries with texts, the last number is the count of texts, 4 here for values 0 to 3.
// Adding a text means raising it too.
const PROPINFO kServerType = {"OLEServerType", 0x04015806, 0, 0, 0,
                              ENUM_TEXTS("0 - Unknown\0" "1 - Linked\0" "2 - Embedded\0" "3 - Static\0"), 4};
const PROPINFO kClientState = {"OLEClientState", 0x04005806, 0, 0, 0,
                               ENUM_TEXTS("0 - Default (static)\0" "1 - Selected\0" "2 - Opened\0"), 3};
const PROPINFO kDisconnect = {"DisconnectAtRun", 0x04014c06, 0, 0, 0,
                              ENUM_TEXTS("0 - StayConnected\0" "1 - Disconnect\0"), 2};
const PROPINFO kUpdateOptions = {"UpdateOptions", 0x04014c06, 0, 0, 0,
                                 ENUM_TEXTS("0 - Automatic\0" "1 - Frozen\0" "2 - Manual\0"), 3};
const PROPINFO kAutoActivate = {"AutoActivate", 0x04014c06, 0, 0, 0,
                                ENUM_TEXTS("0 - Manual\0" "1 - GetFocus (not yet)\0" "2 - DoubleClick\0"), 3};
const PROPINFO kBorderStyle = {"BorderStyle", 0x04014c06, 0, 2, 2,
                               ENUM_TEXTS("0 - None\0" "1 - Solid\0" "2 - OleStandard\0"), 3};
const PROPINFO kInPlaceState = {"InPlaceState", 0x04004c06, 0, 0, 0,
                                ENUM_TEXTS("0 - DeActivated\0" "1 - Activated\0"), 2};
const PROPINFO kClassId = {"ClassID", 0x04014001, 0, 0, 0, nullptr, 0};
const PROPINFO kClass = {"Class", 0x04014001, 0, 0, 0, nullptr, 0};
const PROPINFO kSizeMode = {"SizeMode", 0x04014c06, 0, 0, 0,
                            ENUM_TEXTS("0 - Clip\0" "1 - Stretch\0" "2 - Autosize\0"), 3};

// An own property goes into the list as the address of its PROPINFO, cast to the entry type that
// TR_STDENTRY also yields.
#define OWN(p) reinterpret_cast<TRLISTENTRY>(&(p))

// Counting starts at 0 with TR_STDENTRY(0), so kObject is 1, kSizeMode 14 and the last standard
// entry 26; the closing 0 ends the list. An entry put in the middle shifts the position of each
// one after it.
const TRLISTENTRY kProperties[] = {
    TR_STDENTRY(0),      OWN(kObject),        OWN(kServerApp),    OWN(kLpOleObject),  OWN(kAppIsRunning),
    OWN(kServerType),    OWN(kClientState),   OWN(kDisconnect),   OWN(kUpdateOptions), OWN(kAutoActivate),
    OWN(kBorderStyle),   OWN(kInPlaceState),  OWN(kClassId),      OWN(kClass),        OWN(kSizeMode),
    TR_STDENTRY(9),      TR_STDENTRY(8),      TR_STDENTRY(31),    TR_STDENTRY(5),     TR_STDENTRY(19),
    TR_STDENTRY(25),     TR_STDENTRY(6),      TR_STDENTRY(10),    TR_STDENTRY(7),     TR_STDENTRY(2),
    TR_STDENTRY(24),     TR_STDENTRY(1),      0,
};
// 27 properties and the terminator make 28 entries. This catches an added or dropped entry, but
// not two that changed places.
static_assert(sizeof kProperties / sizeof kProperties[0] == kFixedPropertyCount + 1);

// Just the terminator: the model declares no events of its own, and those of the OLE control are
// fired through OLEEVENTENTRY.
const TRLISTENTRY kEvents[] = {0};

const METHODINFO kMethods[] = {
    {"Reload", 0, 0, nullptr, 1, 0, "KVOLECT.KVX", nullptr, 201},
    {"QueryLoadStatus", 0, 0, nullptr, 1, 0, "KVOLECT.KVX", nullptr, 202},
    {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

// The data size is that of the native record: its pointer fields are pointer-sized.
const MODEL g_oleModel = {0x0300, 0x7a, OleControlProc, CS_DBLCLKS, 0x46000000, uint16_t(sizeof(OleControlData)),
                          1000, "Ole", "KVOleCT", nullptr, kProperties, kEvents, 0, 0, 1, 3};

// The class argument is ignored. The table is static, so the caller must not free it.
extern "C" const METHODINFO* WINAPI TRGETMETHODS(const TRClass*) { return kMethods; }
