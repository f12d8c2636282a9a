// The translation unit that builds the test code's precompiled header (GoogleTest, the
// platform headers and the standard library parts most tests use); every test executable
// reuses it.
