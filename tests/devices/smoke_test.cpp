/*
 * Checks that installing the headless platform starts with no captured frames.
 */
#include <gtest/gtest.h>
#include "devices/platform_headless.h"
TEST(Smoke, HeadlessInstalls) { headlessInstall(); EXPECT_EQ(headlessFrames().size(), 0u); }
