// How many rounds a fuzz run makes: the short run's count in `make test`, multiplied by
// ELVANE_FUZZ_SCALE when it is set (`make fuzz` sets it for the long runs). The seeds
// stay the same, so a long run starts with the short run's mutants.
#pragma once
#include <cstdlib>

inline int FuzzRounds(int shortRun) {
    const char* scale = std::getenv("ELVANE_FUZZ_SCALE");
    long factor = scale ? std::strtol(scale, nullptr, 10) : 1;
    return factor > 1 && factor < 100000 ? static_cast<int>(shortRun * factor) : shortRun;
}
