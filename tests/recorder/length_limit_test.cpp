// demo-record's longest recording: audio.wav keeps its sizes in 32-bit
// fields, so a length whose sound would not fit is refused before anything
// starts, naming the longest one allowed in the unit given.
#include "recorder/options.h"
#include "tests/support/recording_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// parse_options on args; empty when they are accepted, else the error.
std::string refusal(std::vector<std::string> args)
{
    args.insert(args.begin(), "demo-record");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    RecorderOptions options;
    bool help = false;
    std::string error;
    bool accepted = parse_options(static_cast<int>(argv.size()), argv.data(), &options, &help, &error);
    return accepted ? "" : error.empty() ? "(refused without a message)" : error;
}

TEST(RecorderLength, TheLongestRecordingTheWaveFileHoldsIsAcceptedAndOneMoreIsRefused)
{
    // The file holds 1,073,741,814 sample frames of 4 bytes (its RIFF size,
    // the data plus 36, must fit in 32 bits): 24,347,886 ms of sound at
    // 44.1 sample frames a millisecond, wherever the recording starts on the
    // clock. --frames N lasts until frame N + 1 would be shown: 2 s of
    // caption, then 16 or 17 ms a frame; with a key typed, up to 32 ms a
    // frame under the end prompt.
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the message; empty when accepted
    };
    const std::string too_long = " is longer than audio.wav can hold: at most ";
    const Case cases[] = {
        {{"--seconds", "24347.886"}, ""},
        {{"--seconds", "24347.887"}, "--seconds 24347.887" + too_long + "24347.886 seconds"},
        {{"--seconds", "86400"}, "--seconds 86400" + too_long + "24347.886 seconds"},
        {{"--frames", "1460755"}, ""},
        {{"--frames", "1460756"}, "--frames 1460756" + too_long + "1460755 frames"},
        {{"--frames", "10000000"}, "--frames 10000000" + too_long + "1460755 frames"},
        {{"--frames", "760809", "--key", "5"}, ""},
        {{"--key", "5", "--frames", "760810"}, "--frames 760810" + too_long + "760809 frames with --key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::string error = refusal(c.args);
        if (c.refused.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_EQ(error.rfind(c.refused, 0), 0u) << error;
        // The program says so at once, before making any file.
        Recording recording;
        ASSERT_TRUE(recording.run(c.args, 30000));
        EXPECT_EQ(recording.exit_code, 2) << recording.errors;
        EXPECT_EQ(recording.errors.rfind("demo-record: " + c.refused, 0), 0u) << recording.errors;
        EXPECT_FALSE(std::filesystem::exists(recording.path("audio.wav")));
    }
}

}  // namespace
