// The readers' fuzz targets, each a function of one input. The native build makes a
// libFuzzer program of each (coverage-guided, with AddressSanitizer and
// UndefinedBehaviorSanitizer); the test programs run every file of each target's
// corpus through the same function under Wine, so an input that once failed stays a
// regression case. A target answers 0 and reports a wrong result by FuzzCheck, which
// aborts: a crash is what both the fuzzer and the test run catch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FuzzCheck(condition)                                                              \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace fuzz {
// The -lh4- decoder: the first four bytes claim the unpacked size (below 64 KB), the
// rest is the coded stream. Decodes or fails cleanly, never writes past the size.
int Lh4Expand(const uint8_t* data, size_t size);
// The -lh4- encoder: any input coded then decoded comes back unchanged.
int Lh4RoundTrip(const uint8_t* data, size_t size);
// The module image reader and the code verifier: an image read, its procedures
// verified, and a read image written and read again.
int ModuleImage(const uint8_t* data, size_t size);
// The code verifier alone, on one procedure's code.
int CodeVerifier(const uint8_t* data, size_t size);
// The Basic compiler, on the input as a module's source (compiled plain and optimised,
// with the debugger's names): a compile with errors writes nothing, and what compiles has
// written an image that reads, verifies, and writes and reads back alike.
int Compiler(const uint8_t* data, size_t size);
// A module image run: one the reader and the verifier take is loaded into an engine
// instance of its own, and each of its procedures is called under a statement limit,
// with every guarded action refused, once without arguments and once with zeroed host
// variables. Each call ends, stops with an error the thread reports or is refused, and
// a halt after a stop leaves the thread idle.
int RunImage(const uint8_t* data, size_t size);
// The connection's frame reader, the bytes fed in chunks whose sizes the input picks.
int Frames(const uint8_t* data, size_t size);
// A description or component record (the first byte picks the class and the flags):
// loaded, saved, loaded again and saved to the same bytes.
int Description(const uint8_t* data, size_t size);
// A .kvd project image handed over as an OLE stream: opened with every member, saved as
// an image again, and that image opened.
int Kvd(const uint8_t* data, size_t size);
// The stream classes' readers (the framework's Stream and the storages' stream): typed
// reads, seeks and copies over an image, in an order the input picks.
int Streams(const uint8_t* data, size_t size);
// The Marshaller's readers (the first byte picks the side): a server reads a request and
// answers it, or a client reads the reply to a call it sent.
int Marshal(const uint8_t* data, size_t size);
}  // namespace fuzz
