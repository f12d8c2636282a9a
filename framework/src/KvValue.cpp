#include "kv/KvValue.h"

KvStatus KvStringBase::TransferValue(KvComponent* source) {
    if (!source) return KvFail;
    char* text = nullptr;
    // Every text value of every library shares this slot layout.
    if (static_cast<KvStringBase*>(source)->GetText(&text) != KvOk) return KvFail;
    return SetText(text);
}
