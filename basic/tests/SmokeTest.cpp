/*
 * Creates one heap, which needs the library linked and callable.
 */
#include <gtest/gtest.h>
#include "kvvb.h"
TEST(Smoke, Links) { EXPECT_NE(ZelCreateHeap(0), nullptr); }
