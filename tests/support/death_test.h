// Death tests run their statement in a child process, which GoogleTest makes
// only where the system lets it (GTEST_HAS_DEATH_TEST): not in a wasm program
// under node. There such a case skips, saying why.
#pragma once

#include <gtest/gtest.h>

#if GTEST_HAS_DEATH_TEST
#define EXPECT_EXIT_OR_SKIP(statement, predicate, regex) EXPECT_EXIT(statement, predicate, regex)
#else
#define EXPECT_EXIT_OR_SKIP(statement, predicate, regex) \
    GTEST_SKIP() << "GoogleTest has no death tests here: this system cannot start a child process"
#endif
