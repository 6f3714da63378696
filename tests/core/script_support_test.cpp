// Subroutine calls and returns through the ReturnStack.
#include "runtime/core/script_support.h"
#include "runtime/platform/headless/headless.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

namespace {

class ReturnStackTest : public RuntimeTest {};

TEST_F(ReturnStackTest, StartsEmptyWithRoomFor16384)
{
    // The fixture's fresh runtime has an empty stack that already has room for 16384 return
    // points.
    EXPECT_EQ(return_stack.return_count, 0u);
    EXPECT_EQ(return_stack.return_capacity, 16384);
    EXPECT_NE(return_stack.return_points, nullptr);
}

TEST_F(ReturnStackTest, CallsReturnInReverseOrder)
{
    // Returns come back last-in-first-out. The argument 5 bounds the accepted points, and 1 and 4
    // are both within it.
    call_subroutine(1);
    call_subroutine(4);
    EXPECT_EQ(return_from_subroutine(5), 4u);
    EXPECT_EQ(return_from_subroutine(5), 1u);
    EXPECT_EQ(core.pending_error.load(), 0);
}

TEST_F(ReturnStackTest, ReturnWithEmptyStackRaisesThree)
{
    // On an empty stack the return gives 0 and raises 3, "RETURN without GOSUB".
    EXPECT_EQ(return_from_subroutine(5), 0u);
    EXPECT_EQ(core.pending_error.load(), 3);
}

TEST_F(ReturnStackTest, UnknownReturnPointRaisesThree)
{
    // Point 9 is above the bound 5. The return gives 0 and raises 3, yet the entry is still
    // popped, since the count is 0 afterwards.
    call_subroutine(9);
    EXPECT_EQ(return_from_subroutine(5), 0u);
    EXPECT_EQ(core.pending_error.load(), 3);
    EXPECT_EQ(return_stack.return_count, 0u);
}

TEST_F(ReturnStackTest, GrowsByDoublingAndKeepsItsEntries)
{
    // Filling exactly the first 16384 entries already leaves the capacity doubled to 32768. Every
    // point cycles through 1 to 5.
    for (uint32_t i = 0; i < 16384; ++i)
        call_subroutine(1 + i % 5);
    EXPECT_EQ(return_stack.return_capacity, 32768);
    EXPECT_EQ(return_stack.return_count, 16384u);
    // Popping from the last index down checks that each entry survived the reallocation in order.
    for (uint32_t i = 16384; i-- > 0;)
        ASSERT_EQ(return_from_subroutine(5), 1 + i % 5);
    EXPECT_EQ(core.pending_error.load(), 0);
}

}  // namespace
