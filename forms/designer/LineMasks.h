// Line masks of event scripts: one byte of mark bits per script line (1 breakpoint,
// 2 compile error, 4 debugger stop line, 8 run-time error), kept in a block that a script
// entry refers to. A block lives in its form's heap, so it goes with the form. Rows beyond
// the row count read 0.
#pragma once
#include <cstdint>

enum MarkBit : uint8_t { kMarkBreakpoint = 1, kMarkError = 2, kMarkStop = 4, kMarkRunError = 8 };

#include <basetsd.h>

// A new block of row + 1 zero rows with room for row + 512.
void* MASKCreate(UINT_PTR heap, int row);
// Frees the block; the caller empties its field.
void MASKDelete(void* mask);
int MASKRows(const void* mask);
uint8_t MASKOrRows(const void* mask);
uint8_t MASKGet(const void* mask, int row);
// Stores the row's byte, creating or growing the block in *mask; false when out of memory.
bool MASKSet(UINT_PTR heap, void** mask, int row, uint8_t bits);
void MASKClearMarks(void* mask, uint8_t bits);
// Keeps the marks with their lines after the line count changed from `before` to `after`
// with the caret on line `caret`: minus the rows removed, the rows added when the block
// had to be remade, else 0.
int MASKRealloc(UINT_PTR heap, void** mask, int caret, int before, int after);
