// The keyboard as start-up leaves it: an empty ring and status bytes in fresh
// low memory, no key held, the lock keys taken over from the (headless)
// system, and no wake-up from that take-over pending.
#pragma once

#include "runtime/core/core_state.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/text_string.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/headless/headless.h"

#include <gtest/gtest.h>

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.reset();
        low_memory.reset();
        keyboard.reset();
        headless.reset();
        take_keyboard_state();
        core.key_wake = 0;
    }

    void TearDown() override { release_temporaries(); }
};
