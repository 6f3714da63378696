// demo-record's --key with a key name: the keys go down and up at their
// times, in time order across options, so that a scripted play holds
// arrows for as long as it says; a name it does not know is refused.
#include "recorder/options.h"

#include <vazizuvo/capture.h>
#include <vazizuvo/keyboard.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    bool accepted = false;
    std::string error;
    std::vector<KeyAction> actions;
};

Parsed parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "game-record");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    RecorderOptions options;
    bool help = false;
    Parsed out;
    out.accepted = parse_options(static_cast<int>(argv.size()), argv.data(), &options, &help, &out.error);
    out.actions = options.key_actions;
    return out;
}

std::string describe(const std::vector<KeyAction>& actions)
{
    std::string text;
    for (const KeyAction& a : actions)
        text += std::to_string(a.at_ms) + (a.down ? " down " : " up ") + std::to_string(a.key) + "; ";
    return text;
}

std::string expect(std::initializer_list<KeyAction> actions)
{
    return describe(std::vector<KeyAction>(actions));
}

TEST(RecorderKeys, NamedKeysAreHeldForTheirTimeAndInterleaveInTimeOrder)
{
    constexpr int32_t space = key_code_space, left = key_code_left, right = key_code_right;
    struct Case {
        std::vector<std::string> args;
        std::string actions;
    } cases[] = {
        // Without a name Space is typed: down and up at once.
        {{"--key", "1"}, expect({{1000, space, true}, {1000, space, false}})},
        // A name alone holds the key for one frame.
        {{"--key", "2.5:Left"}, expect({{2500, left, true}, {2517, left, false}})},
        {{"--key", "3:escape:0.5"}, expect({{3000, key_code_escape, true}, {3500, key_code_escape, false}})},
        {{"--key", "0.1:a:0"}, expect({{100, 'a', true}, {100, 'a', false}})},
        // A long hold and a tap inside it, given in either order.
        {{"--key", "2.5:Left", "--key", "2:Right:1"},
         expect({{2000, right, true}, {2500, left, true}, {2517, left, false}, {3000, right, false}})},
        {{"--shift", "1", "--key", "1:Up:0.25"},
         expect({{1000, capture_key_left_shift, true}, {1000, capture_key_left_shift, false},
                 {1000, key_code_up, true}, {1250, key_code_up, false}})},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.args);
        EXPECT_TRUE(parsed.accepted) << parsed.error;
        EXPECT_EQ(describe(parsed.actions), c.actions) << c.args[1];
    }
}

TEST(RecorderKeys, AKeyNameOrHoldItDoesNotKnowIsRefused)
{
    for (const char* value : {"1:Nope", "1:", "1:Left:x", "1:Left:-1", "x:Left", "1:Left:1:2"}) {
        Parsed parsed = parse({"--key", value});
        EXPECT_FALSE(parsed.accepted) << value;
        EXPECT_EQ(parsed.error, std::string("bad value for --key: ") + value);
    }
}

}  // namespace
