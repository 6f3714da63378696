// The process lifecycle on a real X server: the error dialog answered with the
// keyboard, and the program's folder as its current directory.
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

std::vector<std::pair<std::string, std::string>> program_env()
{
    return {{"DISPLAY", private_display()}, {"ALSOFT_DRIVERS", "null"}};
}

struct DialogAnswer {
    const char* key;
    bool continues;
};

void PrintTo(const DialogAnswer& answer, std::ostream* out)
{
    *out << answer.key;
}

class ErrorDialog : public ::testing::TestWithParam<DialogAnswer> {};

TEST_P(ErrorDialog, AnswerFromTheKeyboard)
{
    XClient x(private_display());
    ASSERT_NE(x.display, nullptr);
    ChildProcess program = ChildProcess::start(built_program("e2e_spine_error"), {}, program_env());
    // The box waits for the window's set-up (a loaded machine under the
    // sanitizers can take long to start the graphics driver), then maps.
    XWindowId dialog = x.wait_for_window("Unhandled Error #258", 60000);
    ASSERT_NE(dialog, 0u) << program.stderr_text();
    // The box takes keys from the moment it is viewable: it asked for them
    // when it made its window.
    ASSERT_TRUE(x.wait_until_viewable(dialog, 30000));
    x.focus(dialog);
    long long sent = monotonic_ms();
    x.type_key(GetParam().key);
    int code = -1;
    // Yes lets the program run on to its end; a busy machine needs room.
    ASSERT_TRUE(program.wait_for_exit(30000, &code)) << program.stderr_text();
    long long took = monotonic_ms() - sent;
    EXPECT_EQ(code, 0);
    std::string output = program.stderr_text();
    EXPECT_EQ(output.find("continued") != std::string::npos, GetParam().continues) << output;
    if (!GetParam().continues) {
        // Promptly: no second dialog, no wait for the script; the bound
        // leaves a busy machine its room.
        EXPECT_LT(took, 10000) << "No must end the process promptly";
    }
    std::printf("answer %s: process ended %lld ms after the key\n", GetParam().key, took);
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, ErrorDialog,
                         ::testing::Values(DialogAnswer{"Escape", false},
                                           DialogAnswer{"Return", true}),
                         [](const auto& info) {
                             return std::string(info.param.continues ? "ReturnContinues"
                                                                     : "EscapeEnds");
                         });

TEST(ProgramFolder, IsTheCurrentDirectoryFromAnywhere)
{
    namespace fs = std::filesystem;
    std::string program = built_program("e2e_spine_error");
    std::string folder = fs::canonical(fs::path(program).parent_path()).string();
    std::string elsewhere = fs::temp_directory_path().string();
    std::string relative = fs::relative(program, elsewhere).string();
    for (const std::string& path : {program, relative}) {
        ChildProcess child = ChildProcess::start(path, {"cwd"}, program_env(), elsewhere);
        int code = -1;
        ASSERT_TRUE(child.wait_for_exit(15000, &code)) << path;
        EXPECT_EQ(code, 0) << child.stderr_text();
        EXPECT_NE(child.stderr_text().find("cwd=" + folder + "\n"), std::string::npos)
            << path << ": " << child.stderr_text();
    }
}

// The lock keys are the system's from the start: Caps Lock on when the
// program starts has its bit set in the keyboard status byte at the first
// key, though the lock key itself was never pressed while the program ran.
TEST(LockKeys, CapsLockAtStartIsTakenOver)
{
    XClient x(private_display());
    ASSERT_NE(x.display, nullptr);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "Caps Lock on" : "Caps Lock off");
        CapsLockSet caps_lock(x, on);
        ASSERT_EQ(x.caps_lock_on(), on);
        ChildProcess program =
            ChildProcess::start(built_program("e2e_spine_error"), {"locks"}, program_env());
        // The user's first key, typed into the program's window.
        XWindowId window = x.wait_for_window("Untitled", 15000);
        ASSERT_NE(window, 0u) << program.stderr_text();
        ASSERT_TRUE(x.wait_until_viewable(window, 10000));
        x.focus(window);
        x.type_key("space");
        int code = -1;
        ASSERT_TRUE(program.wait_for_exit(15000, &code)) << program.stderr_text();
        EXPECT_EQ(code, 0);
        unsigned status = 0x100;
        size_t at = program.stderr_text().find("keyboard status ");
        ASSERT_NE(at, std::string::npos) << program.stderr_text();
        std::sscanf(program.stderr_text().c_str() + at, "keyboard status %x", &status);
        EXPECT_EQ(status & 0x40u, on ? 0x40u : 0u) << program.stderr_text();
    }
}

}  // namespace
