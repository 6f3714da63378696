// The Debian package as a user meets it: installed with apt, the demo started
// as its command on an X server and played to its end, the recorder started
// from a folder of the user's, and a purge that leaves nothing behind. Each
// test installs the package and purges it again, so none depends on another.
// Installing needs root: as another user every test is skipped.
#include "tests/support/demo_program.h"
#include "tests/support/demo_screens.h"
#include "tests/support/process.h"
#include "tests/support/wave_file.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string package = "vazizuvo-rezo";
const std::string demo_command = "/usr/games/vazizuvo-rezo";
const std::string record_command = "/usr/games/vazizuvo-rezo-record";

// Generous: two cores shared with other work, llvmpipe drawing every frame,
// and apt waiting for another apt to let its lock go.
constexpr int start_timeout_ms = 60000;
constexpr int exit_timeout_ms = 20000;
const std::string apt = "DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q ";

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and error together
};

CommandResult run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        result.output = "cannot start: " + command;
        return result;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool installed()
{
    CommandResult query = run("dpkg-query -W -f='${db:Status-Status}' " + package);
    return query.status == 0 && query.output == "installed";
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Whether path names anything, a dangling link included.
bool present(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TemporaryFolder {
    std::string path;
    TemporaryFolder()
    {
        char name[] = "/tmp/deb-test-XXXXXX";
        if (mkdtemp(name) != nullptr)
            path = name;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

class DebPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "installing " << DEB_PACKAGE << " needs root; run the tests as root";
        if (installed()) {
            // A run that was stopped left it behind; the package's own
            // files are the ones the tests are about.
            std::printf("%s was installed already: purging it first\n", package.c_str());
            ASSERT_EQ(run(apt + "purge -y " + package).status, 0);
        }
    }

    void TearDown() override
    {
        if (geteuid() == 0 && installed()) {
            EXPECT_EQ(run(apt + "purge -y " + package).status, 0);
        }
    }

    static void install()
    {
        CommandResult apt_install = run(apt + "install -y " + std::string(DEB_PACKAGE));
        ASSERT_EQ(apt_install.status, 0) << apt_install.output;
        ASSERT_TRUE(installed()) << apt_install.output;
    }
};

TEST_F(DebPackage, TheDemoCommandPlaysItsScreensAndMusicAndEndsOnTheSecondKey)
{
    ASSERT_NO_FATAL_FAILURE(install());
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string wave_path = folder.path + "/out.wav";
    std::string config = folder.path + "/alsoft.conf";
    std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << wave_path << "\n";

    std::string display = private_display();
    XClient x(display);
    ASSERT_NE(x.display, nullptr);
    // Started from the root folder through its link in /usr/games: the
    // pictures and the music must be found beside the program's real file.
    ChildProcess demo = ChildProcess::start(
        demo_command, {},
        {{"DISPLAY", display}, {"ALSOFT_CONF", config}, {"ALSOFT_DRIVERS", "wave"}}, "/");
    XWindowId window = x.wait_for_window("Untitled", start_timeout_ms);
    ASSERT_NE(window, 0u) << demo.stderr_text();
    ASSERT_TRUE(x.wait_until_viewable(window, start_timeout_ms));
    x.focus(window);

    FrameArea frame;
    long long caption_at = poll_until(
        [&] {
            frame = read_frame_area(x, caption_left, caption_top, caption_width, caption_height);
            return caption_fault(frame).empty();
        },
        start_timeout_ms, 10);
    ASSERT_GE(caption_at, 0) << "caption never shown: " << caption_fault(frame);

    // The star picture: phase 1 draws its copies along the swirl.
    long long green_at = poll_until(
        [&] {
            frame = read_frame(x);
            return green_background_pixels(frame) != 0;
        },
        start_timeout_ms, 10);
    ASSERT_GE(green_at, 0) << "no phase-1 frame";
    EXPECT_EQ(phase1_fault(frame), "");

    // The owl picture: phase 2 shows it over the dark screen.
    long long phase2_at = poll_until(
        [&] {
            frame = read_frame(x);
            return green_background_pixels(frame) * 100 <= frame_width * frame_height;
        },
        120000, 20);
    ASSERT_GE(phase2_at, 0) << "phase 2 never came";
    usleep(300 * 1000);
    frame = read_frame(x);
    EXPECT_EQ(phase2_fault(frame), "");

    x.type_key("a");
    long long prompt_at = poll_until(
        [&] {
            frame = read_frame_area(x, 0, prompt_top, frame_width, prompt_height);
            return prompt_fault(frame).empty();
        },
        exit_timeout_ms, 10);
    ASSERT_GE(prompt_at, 0) << prompt_fault(frame);
    usleep(300 * 1000);
    EXPECT_TRUE(demo.running()) << "the key that ended the animation must not answer the prompt";
    x.type_key("b");
    int code = -1;
    ASSERT_TRUE(demo.wait_for_exit(exit_timeout_ms, &code));
    EXPECT_EQ(code, 0) << demo.stderr_text();

    // The music: the wave writer's file, finished as the device closed.
    WaveSound sound = read_wave_file(wave_path);
    ASSERT_TRUE(sound.ok) << sound.error;
    EXPECT_GE(first_sound_frame(sound, 0.0f), 0) << "the music never played";
}

TEST_F(DebPackage, TheRecorderCommandRecordsFromAnyFolderWhatTheBuildRecords)
{
    ASSERT_NO_FATAL_FAILURE(install());
    TemporaryFolder user_folder, build_folder;
    ASSERT_FALSE(user_folder.path.empty());
    ASSERT_FALSE(build_folder.path.empty());

    // A relative output folder, from a folder the package knows nothing of.
    ChildProcess recorder =
        ChildProcess::start(record_command, {"--frames", "2", "--out", "rec"}, {}, user_folder.path);
    int code = -1;
    ASSERT_TRUE(recorder.wait_for_exit(start_timeout_ms, &code));
    ASSERT_EQ(code, 0) << recorder.stderr_text();

    ChildProcess reference = ChildProcess::start(
        built_program("demo-record"), {"--frames", "2", "--out", build_folder.path + "/rec"}, {},
        build_folder.path);
    ASSERT_TRUE(reference.wait_for_exit(start_timeout_ms, &code));
    ASSERT_EQ(code, 0) << reference.stderr_text();

    for (const char* name : {"frame-000001.png", "frame-000002.png", "audio.wav", "frames.tsv"}) {
        std::string made = user_folder.path + "/rec/" + name;
        ASSERT_TRUE(fs::is_regular_file(made)) << made << " is missing";
        EXPECT_EQ(read_bytes(made), read_bytes(build_folder.path + "/rec/" + name))
            << name << " differs from this build's recorder's";
    }
}

TEST_F(DebPackage, APurgeLeavesNoFileBehind)
{
    // What of the package's paths was there before it came: the shared
    // folders (/usr, /usr/share/man/man6, ...) stay, everything else goes.
    CommandResult contents =
        run("dpkg-deb --fsys-tarfile " + std::string(DEB_PACKAGE) + " | tar -t");
    ASSERT_EQ(contents.status, 0) << contents.output;
    std::map<std::string, bool> there_before;
    for (std::string path : lines(contents.output)) {
        path = path.substr(1);  // "./usr/..." names "/usr/..."
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        there_before[path] = present(path);
    }
    ASSERT_FALSE(there_before["/usr/lib/vazizuvo-rezo"])
        << "/usr/lib/vazizuvo-rezo is there before the install: something left it behind";

    ASSERT_NO_FATAL_FAILURE(install());
    CommandResult listed = run("dpkg -L " + package);
    ASSERT_EQ(listed.status, 0) << listed.output;
    std::vector<std::string> paths = lines(listed.output);
    std::replace(paths.begin(), paths.end(), std::string("/."), std::string("/"));
    for (const std::string& expected : {demo_command, record_command,
                                        std::string("/usr/lib/vazizuvo-rezo/demo"),
                                        std::string("/usr/share/applications/vazizuvo-rezo.desktop")})
        EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end())
            << expected << " is not in the package's list";
    for (const std::string& path : paths)
        EXPECT_TRUE(present(path)) << path << " is listed but missing";

    CommandResult purge = run(apt + "purge -y " + package);
    ASSERT_EQ(purge.status, 0) << purge.output;
    EXPECT_FALSE(installed());
    for (const std::string& path : paths) {
        auto before = there_before.find(path);
        bool shared = before != there_before.end() && before->second;
        if (shared)
            EXPECT_TRUE(present(path)) << path << " was there before and went with the package";
        else
            EXPECT_FALSE(present(path)) << path << " is left behind";
    }
    EXPECT_FALSE(present("/usr/lib/vazizuvo-rezo"));
}

}  // namespace
