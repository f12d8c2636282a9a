// `s = s & a & b ...` where s is a long String: the joins after the first go into the
// statement's join temporary without s's text, and the store appends that temporary to s
// in place, so s's text is not copied once more at every turn of a loop that builds it.
// That gives s the value the plain joins would only where nothing between the first join
// and the store can change s, read the temporary or leave the statement's straight run:
// the instructions there may only push values, compute with Integers and Longs, turn them
// into text in temporaries of their own and join into the same temporary.
#pragma once
#include <cstdint>

// The code position just past the operand of the statement's last join into the
// temporary at descriptor offset `slotOffset`, when the instructions from `pc` (just past
// the first join) are such a run and end in that join followed by the push of a String
// variable's address and its store; null otherwise. `code` and `size` are the running
// procedure's loaded code; `descr` the frame's descriptor slots and `target` the String
// the statement stores into, which no conversion in the run may write.
const uint8_t* DeferredJoinEnd(const uint8_t* code, uint32_t size, const uint8_t* pc, uint32_t slotOffset,
                               const uint8_t* descr, const void* target);

// The last run found, for the next turn of its loop: the answer stands while the same
// code bytes (the first join's operand to the store) lie at the same place and the
// join's temporary, the frame's slots and the target are the same.
struct DeferredJoinMemo {
    const uint8_t* pc = nullptr;
    const uint8_t* descr = nullptr;
    const void* target = nullptr;
    uint32_t slot = 0;
    uint32_t length = 0;   // of bytes, from pc - 2
    uint8_t bytes[64];
};

// DeferredJoinEnd, answered from `memo` when it holds this run and kept there otherwise.
const uint8_t* RememberedJoinEnd(DeferredJoinMemo* memo, const uint8_t* code, uint32_t size, const uint8_t* pc,
                                 uint32_t slotOffset, const uint8_t* descr, const void* target);
