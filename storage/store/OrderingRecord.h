// "ComponentOrdering": the names of a component's children and relations and the
// counts of its attributes, methods, events and links, in a StorageStream image:
//   uint32 marker 0xFF0105FF, int16 child count, child names, int16 relation count,
//   relation names, int16 attribute, method, event and link counts.
// Names are StorageStream texts (uint16 count, one 16-bit unit per character).
// Readers take the marker first or last; without it the record is the older layout:
// child count and names, then attribute, method and event counts each followed by the
// names of that kind's element streams.
#pragma once
#include <string>
#include <vector>
#include "StorageStream.h"

namespace kvp {
inline constexpr uint32_t OrderingMarker = 0xFF0105FF;

// The three element kinds the older layout kept as storages of one stream each.
enum ElementKind { KindAttribute, KindMethod, KindEvent, KindLink, KindCount };

struct OrderingRecord {
    bool hasMarker = true;
    std::vector<std::string> children;
    std::vector<std::string> relations;
    int16_t counts[KindCount] = {};
    // Older layout only: the element names of attributes, methods and events.
    std::vector<std::string> elementNames[KindLink];
};

// False for a damaged record (a count below 0 or a name that is not all there).
bool ReadOrdering(StorageStream& bytes, OrderingRecord& out);
KvStatus WriteOrdering(const OrderingRecord& record, StorageStream& out);
}
