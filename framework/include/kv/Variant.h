// The interface of the "Variant" component class: one scalar value of any type code,
// converted on demand. Its operations (slots 37 to 40) and its save format are those of
// KvVariantBase, which every variant class of every library shares.
#pragma once
#include "kv/KvValue.h"

class Variant : public KvVariantBase {};
