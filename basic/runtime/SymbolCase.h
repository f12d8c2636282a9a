// The case folding of symbol names: CharLowerA's mapping of each byte of the ANSI code
// page, read from the kernel's own case tables (no window library needed to compile).
#pragma once

const unsigned char* SymbolLowerTable();
// CharUpperA's mapping of each byte, read the same way.
const unsigned char* SymbolUpperTable();
