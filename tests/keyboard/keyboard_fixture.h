// The keyboard as start-up leaves it: an empty ring and status bytes in fresh
// low memory, no key held, the lock keys taken over from the (headless)
// system, and no wake-up from that take-over pending.
#pragma once

#include "runtime/core/core_state.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/text_string.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/headless/headless.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

class KeyboardTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        core.key_wake = 0;
    }
};
