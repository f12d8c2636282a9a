// The out-of-line part of the check of a String descriptor's text (DescrTextSound): a text
// neither in a range the thread remembers in its place nor a shared one-character text.
#include "BasicStrings.h"
#include "Machine.h"

namespace {

// The heap chunk holding [address, address + size): one that String texts lay in lately,
// else found under the heap lock and kept in place of the one found longest ago.
const engine::HeapChunkRange* TextChunkOf(zelThread* t, uint32_t address, uint32_t size) {
    for (const engine::HeapChunkRange& seen : t->textChunksSeen)
        if (engine::InHeapChunkRange(seen, address, size)) return &seen;
    engine::HeapChunkRange found;
    if (!engine::FindHeapChunk(PtrOf(address), size, &found)) return nullptr;
    engine::HeapChunkRange& slot = t->textChunksSeen[t->nextTextChunkSeen++ % zelThread::kTextChunksSeen];
    slot = found;
    return &slot;
}

// A range this long takes a walk worth keeping apart from the texts sharing its place.
constexpr uintptr_t kLongRange = 256;

// Keeps [text, end), found clear while the heap's layout counter read `layout`, in the
// text's place with that counter, and a long one among the long ones too (those found
// under an older layout dropped first). One found under a layout that has changed since
// is not kept.
bool RememberClear(zelThread* t, uintptr_t text, uintptr_t end, uint64_t layout) {
    if (layout != engine::HeapLayoutChanges()) return true;
    t->clearTexts[ClearTextPlace(text)] = {uint32_t(text), uint32_t(end - text), layout};
    if (end - text < kLongRange) return true;
    if (t->clearTextsLayout != layout) {
        for (zelThread::ClearText& clear : t->longClearTexts) clear = {};
        t->clearTextsLayout = layout;
    }
    t->longClearTexts[t->nextLongClearText++ % zelThread::kLongClearTexts] = {uint32_t(text), uint32_t(end - text), layout};
    return true;
}

// A range kept among the long ones holding [first, last), put back in the place of the
// text at `first`: true when there is one.
bool InLongClearText(zelThread* t, uintptr_t first, uintptr_t last, uint64_t layout) {
    for (const zelThread::ClearText& clear : t->longClearTexts)
        if (clear.span && first >= clear.start && last <= uintptr_t(clear.start) + clear.span) {
            uintptr_t end = uintptr_t(clear.start) + clear.span;
            t->clearTexts[ClearTextPlace(first)] = {uint32_t(first), uint32_t(end - first), layout};
            return true;
        }
    return false;
}

// The usable size of the block in use whose data starts at `text` in the chunk `range`,
// when its header is sound and all its data lies clear of the heap's records (a header
// forged inside another block's data fails the walk: the real records lie inside); the
// data is then remembered as a text's range, found under `layout`. 0 otherwise.
uint32_t ClearOwnBlock(zelThread* t, const engine::HeapChunkRange& range, uintptr_t text, uint64_t layout) {
    uint32_t usable = engine::OwnBlockSizeIn(range, PtrOf(static_cast<uint32_t>(text)));
    if (usable == 0 || !engine::ClearOfHeapRecords(range, text, usable)) return 0;
    RememberClear(t, text, text + usable, layout);
    return usable;
}

// The shared one-character texts' range as g_oneCharacterTexts holds it, or 0.
uint64_t OneCharacterTextsRange() {
    ZEL_STRING_DESCR first{}, last{};
    if (!SharedCharacterDescr(0, &first) || !SharedCharacterDescr(255, &last)) return 0;
    return uint64_t(first.text) | uint64_t(last.text + last.length + 1u) << 32;
}

}  // namespace

std::atomic<uint64_t> g_oneCharacterTexts{0};

bool DescrTextSoundSlow(zelThread* t, const ZEL_STRING_DESCR& d) {
    if (d.length == 1 && IsSharedCharacterText(d)) {
        g_oneCharacterTexts.store(OneCharacterTextsRange(), std::memory_order_relaxed);
        return true;
    }
    uint32_t size = d.length + 1u;
    if (d.text == 0) return false;
    if (PtrOf(d.text) >= t->stackBase && PtrOf(d.text) + size <= t->stackLimit) return true;
    if (engine::IsHandle(d.text) || !engine::InEngineRange(PtrOf(d.text))) return CheckedPointer(t, d.text, size) != nullptr;
    // Read before the chunk is found and walked: a change of the heap meanwhile leaves
    // what is found here unremembered.
    uint64_t layout = engine::HeapLayoutChanges();
    // A text in a long range whose place another text took, or a part of a long text
    // read from a position on.
    uintptr_t first = d.text, last = first + size;
    if (t->clearTextsLayout == layout && InLongClearText(t, first, last, layout)) return true;
    const engine::HeapChunkRange* range = TextChunkOf(t, d.text, size);
    if (!range) return false;
    uintptr_t text = first;
    // A text at the start of a block in use: the block's whole data is walked, so the
    // text stays known while it grows in its block (`s = s & c` appends in place), and
    // the block is known when a store rewrites it. Else the text alone is walked.
    if (ClearOwnBlock(t, *range, text, layout) >= size) return true;
    return engine::ClearOfHeapRecords(*range, text, size) && RememberClear(t, text, text + size, layout);
}

uint32_t OwnTextBlockSlow(zelThread* t, uint32_t text) {
    uint64_t layout = engine::HeapLayoutChanges();
    const engine::HeapChunkRange* range = TextChunkOf(t, text, 1);
    return range ? ClearOwnBlock(t, *range, text, layout) : 0;
}
