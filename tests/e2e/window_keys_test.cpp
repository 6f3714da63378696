// Keys typed into the real window come back from read_key as the key table
// says; a held key repeats as presses only; Pause holds the program until the
// next key.
#include "window_program.h"

#include <algorithm>

namespace {

using namespace window_test;

// The key part of a "hh hh status ss" line.
std::string bytes_of(const std::string& key_line)
{
    return key_line.substr(0, key_line.find(" status"));
}

TEST(WindowKeys, TypedKeysComeBackFromReadKey)
{
    WindowProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({1280, 960}));
    program.focus();
    struct Typed {
        const char* keysym;
        std::vector<std::string> modifiers;
        const char* bytes;
    } typed[] = {
        {"a", {}, "61"},
        {"a", {"Shift_L"}, "41"},
        {"a", {"Control_L"}, "01"},
        {"a", {"Alt_L"}, "00 1e"},
        {"F1", {}, "00 3b"},
        {"F1", {"Shift_L"}, "00 54"},
        {"F1", {"Control_L"}, "00 5e"},
        {"F1", {"Alt_L"}, "00 68"},
        {"Up", {}, "00 48"},
        {"Return", {}, "0d"},
        {"Escape", {}, "1b"},
        {"Tab", {"Shift_L"}, "00 0f"},
        {"Delete", {}, "00 53"},
        {"F12", {}, "00 86"},
    };
    std::vector<std::string> expected;
    for (const Typed& key : typed) {
        program.x->type_key(key.keysym, key.modifiers);
        expected.push_back(key.bytes);
        // One key at a time, so a lost key shows where it was lost.
        ASSERT_TRUE(wait_until([&] { return program.keys().size() >= expected.size(); }, 3000))
            << key.keysym << "\n"
            << program.output();
    }
    std::vector<std::string> read;
    for (const std::string& line : program.keys())
        read.push_back(bytes_of(line));
    EXPECT_EQ(read, expected);
}

TEST(WindowKeys, HeldKeyRepeatsAsPressesOnly)
{
    WindowProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({1280, 960}));
    program.focus();
    // Insert toggles insert mode on its first press only; a release between
    // the repeats would toggle it again with every repeat.
    program.x->hold_key("Insert", 1200);
    ASSERT_TRUE(wait_until([&] { return program.keys().size() >= 10; }, 3000)) << program.output();
    usleep(200 * 1000);
    std::vector<std::string> keys = program.keys();
    for (const std::string& key : keys)
        EXPECT_EQ(key, "00 52 status 80");
    std::printf("Insert held for 1.2 s: %zu entries\n", keys.size());
}

TEST(WindowKeys, PauseHoldsTheProgramUntilTheNextKey)
{
    WindowProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({1280, 960}));
    program.focus();
    program.x->type_key("Pause");
    // Held at its next check: the ticks stop.
    int before = -1;
    ASSERT_TRUE(wait_until(
        [&] {
            before = program.last_tick();
            usleep(300 * 1000);
            return program.last_tick() == before;
        },
        3000))
        << program.output();
    usleep(500 * 1000);
    EXPECT_EQ(program.last_tick(), before);
    // The next key ends the pause and makes no entry.
    program.x->type_key("x");
    EXPECT_TRUE(wait_until([&] { return program.last_tick() > before + 10; }, 3000));
    EXPECT_TRUE(program.keys().empty()) << program.output();
    // Keys are read again afterwards.
    program.x->type_key("y");
    EXPECT_TRUE(wait_until([&] { return program.keys().size() == 1; }, 3000)) << program.output();
}

}  // namespace
