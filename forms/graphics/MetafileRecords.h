// The record walk of a Windows metafile before it goes to the platform's player, which
// trusts every size and count it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <windows.h>

// True when `bits` (`size` bytes, no placeable header) is a metafile header followed by
// records that each lie inside the bytes, name a function this walk knows and carry
// the parameters that function reads (counts and embedded bitmaps included) and object
// indexes inside the header's object table, ending
// with the end record. *length becomes the bytes through the end record: the only
// bytes to hand to the player.
bool WalkMetafileRecords(const uint8_t* bits, size_t size, size_t* length);

// A metafile made from `bits` once the walk passed, from the walked bytes only (the
// header's size field set to them); null when the walk refuses them.
HMETAFILE MetafileFromCheckedBits(uint8_t* bits, size_t size);
