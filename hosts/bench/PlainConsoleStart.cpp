// The yardstick of a Basic program's start-up: a plain console program, built the way
// our hosts are, that prints one line and ends.
#include <cstdio>

int main() {
    std::printf("Hello from a plain console program\n");
    return 0;
}
