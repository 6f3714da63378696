// raise_error, check_statement and the error dialog on the headless backend.
#include "runtime/core/errors.h"
#include "runtime/program/lifecycle.h"
#include "runtime/core/script_support.h"
#include "runtime/platform/headless/headless.h"

#include "tests/support/death_test.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

namespace {

class ErrorsTest : public RuntimeTest {};

TEST_F(ErrorsTest, OnlyTheFirstErrorOfAStatementIsKept)
{
    // The first raise stores 258 and counts one pending event; the second raise, 5, finds an error
    // already pending and changes neither the code nor the event count.
    raise_error(258);
    raise_error(5);
    EXPECT_EQ(core.pending_error.load(), 258);
    EXPECT_EQ(core.event_pending.load(), 1u);
}

TEST_F(ErrorsTest, ZeroAndNegativeCodesRecordIllegalFunctionCall)
{
    // Both codes become 5, "Illegal function call"; core.reset() before each raise clears the
    // previous code, which would otherwise be kept as the first error.
    for (ErrorCode code : {0, -7}) {
        core.reset();
        raise_error(code);
        EXPECT_EQ(core.pending_error.load(), 5) << code;
    }
}

TEST_F(ErrorsTest, ErrorTableTexts)
{
    struct Case {
        ErrorCode code;
        const char* text;
    } cases[] = {
        {3, "RETURN without GOSUB"}, {5, "Illegal function call"}, {76, "Path not found"},
        {258, "Invalid handle"},     {301, "Invalid size"},
        {315, "_ASSERT failed (check console for description)"},
        {0, "Unprintable error"},    {11, "Unprintable error"},     {77, "Unprintable error"},
        {257, "Unprintable error"},  {316, "Unprintable error"},    {999, "Unprintable error"},
    };
    // Codes missing from the table, such as 0, 77, 316 and 999, give "Unprintable error". So do 11
    // and 257, even though the fatal path below shows its own text for them.
    for (const Case& c : cases)
        EXPECT_STREQ(error_text(c.code), c.text) << c.code;
}

TEST_F(ErrorsTest, DialogNamesTheLineAndYesContinues)
{
    // One scripted answer. The headless backend records each box it is asked to show in
    // headless.shown.
    headless.answers = {MessageBoxAnswer::yes};
    raise_error(258);
    check_statement(67);
    ASSERT_EQ(headless.shown.size(), 1u);
    EXPECT_EQ(headless.shown[0].title, "Unhandled Error #258");
    EXPECT_EQ(headless.shown[0].text, "Line: 67 (in main module)\nInvalid handle\nContinue?");
    EXPECT_EQ(headless.shown[0].buttons, MessageBoxButtons::yes_no);
    EXPECT_EQ(headless.shown[0].owner, MessageBoxOwner::program_window_system_modal);
    EXPECT_EQ(core.pending_error.load(), 0);
    EXPECT_EQ(core.event_pending.load(), 0u);
    EXPECT_EQ(core.stop_requested.load(), 0);
    // Kept for a look back after the program has stopped.
    EXPECT_EQ(core.last_reported_error, 258);
    EXPECT_EQ(core.last_reported_line, 67u);
}

TEST_F(ErrorsTest, UnknownCodeAndFailedDialogContinue)
{
    // An empty answer list is the failure case. The box is still recorded, and the error is still
    // cleared as after "yes".
    raise_error(999);
    check_statement(12);  // no scripted answer: the box "fails to show"
    ASSERT_EQ(headless.shown.size(), 1u);
    EXPECT_EQ(headless.shown[0].title, "Unhandled Error #999");
    EXPECT_EQ(headless.shown[0].text, "Line: 12 (in main module)\nUnprintable error\nContinue?");
    EXPECT_EQ(core.pending_error.load(), 0);
}

TEST_F(ErrorsTest, ErrorInAConditionRunsTheBranchAfterYes)
{
    headless.answers = {MessageBoxAnswer::yes};
    raise_error(5);
    EXPECT_TRUE(take_branch(false, 75));
    ASSERT_EQ(headless.shown.size(), 1u);
    EXPECT_EQ(headless.shown[0].text, "Line: 75 (in main module)\nIllegal function call\nContinue?");
    EXPECT_FALSE(take_branch(false, 75));
    EXPECT_TRUE(take_branch(true, 75));
    EXPECT_EQ(headless.shown.size(), 1u);
}

TEST_F(ErrorsTest, StatementEndReleasesTemporariesBeforeItsCheck)
{
    // make_temporary and borrow_literal both register an entry in temporary_strings.live.
    // end_statement empties the list, and with nothing pending it shows no box.
    make_temporary("abc");
    borrow_literal("literal");
    EXPECT_EQ(temporary_strings.live.size(), 2u);
    end_statement(40);
    EXPECT_TRUE(temporary_strings.live.empty());
    EXPECT_TRUE(headless.shown.empty());
}

TEST_F(ErrorsTest, PauseHoldsTheCheckUntilCleared)
{
    // While suspend_flags is nonzero, check_statement keeps sleeping. The sleep hook clears the
    // flag once the test clock reaches 50 ms, so the check returns at 50 ms or later.
    core.suspend_flags = 1;
    headless.on_sleep = [](int32_t now) {
        if (now >= 50)
            core.suspend_flags = 0;
    };
    check_statement(10);
    EXPECT_GE(headless.now_ms.load(), 50);
    EXPECT_EQ(core.suspend_flags.load(), 0);
}

using ErrorsDeathTest = ErrorsTest;

TEST_F(ErrorsDeathTest, CriticalErrorShowsOkOnlyAndExitsZero)
{
    // Code 301 is critical: an OK-only box titled "Critical Error #301", then exit code 0. The
    // pattern matches the box as the headless backend writes it, with the button in brackets.
    EXPECT_EXIT_OR_SKIP(
        {
            raise_error(301);
            check_statement(5);
        },
        ::testing::ExitedWithCode(0),
        "\\[OK\\] Critical Error #301\nLine: 5 \\(in main module\\)\nInvalid size\n$");
}

TEST_F(ErrorsDeathTest, FatalCodesShowTheirBoxAndExitZero)
{
    // These codes end the process from raise_error itself, with no statement check. 257 and 503
    // show #1 and #3 in their titles instead of their own codes, and 11 and 256 show no number.
    EXPECT_EXIT_OR_SKIP(raise_error(257), ::testing::ExitedWithCode(0),
                        "\\[OK\\] Critical Error #1\nOut of memory");
    EXPECT_EXIT_OR_SKIP(raise_error(503), ::testing::ExitedWithCode(0),
                        "\\[OK\\] Critical Error #3\nOut of memory");
    EXPECT_EXIT_OR_SKIP(raise_error(11), ::testing::ExitedWithCode(0),
                        "\\[OK\\] Critical Error\nDivision by zero");
    EXPECT_EXIT_OR_SKIP(raise_error(256), ::testing::ExitedWithCode(0),
                        "\\[OK\\] Critical Error\nOut of stack space");
}

TEST_F(ErrorsDeathTest, FloatingPointExceptionSignalIsFatal)
{
    // The handler turns SIGFPE into raise_error(11), so the signal takes the same fatal path as a
    // direct raise of 11.
    EXPECT_EXIT_OR_SKIP(
        {
            install_fpe_handler([](int) { raise_error(11); });
            raise(SIGFPE);
        },
        ::testing::ExitedWithCode(0), "Division by zero");
}

TEST_F(ErrorsDeathTest, NoEndsTheProcessThroughTheExitSequence)
{
    // After "no", check_statement must not return. The process has to leave through the exit
    // sequence, which runs with the event timer and housekeeping threads and real sleeps. If the
    // check returned, _Exit(3) would fail the expected code 0.
    EXPECT_EXIT_OR_SKIP(
        {
            headless.real_sleep = true;
            headless.answers = {MessageBoxAnswer::no};
            start_thread(event_timer_loop);
            start_thread(housekeeping_loop);
            raise_error(258);
            check_statement(67);
            std::fprintf(stderr, "check returned\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "Unhandled Error #258");
}

}  // namespace
