// demo-record's output folder and the files in it: a folder is taken by one
// recording at a time, a folder that cannot be made is reported with the
// system's reason, and every file gets the mode the user's umask gives.
#include "tests/recorder/recorder_checks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Which file each name is (its inode), for telling a file left alone from
// one removed and made anew.
std::map<std::string, ino_t> file_identities(const Recording& recording,
                                             const std::vector<std::string>& names)
{
    // A name that lstat cannot find maps to inode 0. lstat rather than stat is used so that a link
    // is identified by itself, not by what it points to.
    std::map<std::string, ino_t> identities;
    for (const std::string& name : names) {
        struct stat status = {};
        identities[name] = lstat(recording.path(name).c_str(), &status) == 0 ? status.st_ino : 0;
    }
    return identities;
}

TEST(RecorderFolder, ASecondRecordingIntoATakenFolderIsRefusedAndTouchesNothing)
{
    Recording recording;
    // The first recording runs long enough to hold the folder while the others try it, and the
    // wait gives it up to 60 s to get going.
    ChildProcess first = start_long_recording(recording, "png");
    ASSERT_TRUE(wait_until_recording(recording, "png", 60000)) << first.stderr_text();
    const std::vector<std::string> names = {"audio.wav", "frames.tsv", Recording::frame_name(1)};
    std::map<std::string, ino_t> before = file_identities(recording, names);

    // By its own name, and by a second name for the same folder.
    Recording elsewhere;
    // The link sits in another recording's folder, so the second recorder must recognise the same
    // folder behind a different path, not just the same spelling.
    std::string link = elsewhere.path("same-folder");
    ASSERT_EQ(symlink(recording.dir.c_str(), link.c_str()), 0);
    for (const std::string& out : {recording.dir, link}) {
        SCOPED_TRACE(out);
        ChildProcess second = ChildProcess::start(built_program("demo-record"),
                                                  {"--frames", "5", "--out", out}, {});
        int code = -1;
        ASSERT_TRUE(second.wait_for_exit(30000, &code));
        // Exit code 1 and the message are expected for both paths, and each message names the path
        // as it was given.
        EXPECT_EQ(code, 1) << second.stderr_text();
        EXPECT_NE(second.stderr_text().find("demo-record: the folder " + out +
                                            " is in use by another recording\n"),
                  std::string::npos)
            << second.stderr_text();
    }
    EXPECT_TRUE(first.running()) << first.stderr_text();
    // Equal inodes show that the refused recorders neither removed nor recreated any of these
    // files while the first kept running.
    EXPECT_EQ(file_identities(recording, names), before);

    // However the first one ends, killed even, the folder is free again.
    kill(first.pid, SIGKILL);
    // SIGKILL gives the recorder no chance to clean up, so whatever marks the folder as taken must
    // lapse with the process itself for the third recording to succeed.
    ASSERT_TRUE(first.wait_for_exit(30000, nullptr));
    ChildProcess third =
        ChildProcess::start(built_program("demo-record"), {"--frames", "3", "--out", recording.dir}, {});
    int code = -1;
    ASSERT_TRUE(third.wait_for_exit(60000, &code));
    EXPECT_EQ(code, 0) << third.stderr_text();
    // Three times for --frames 3 show that the third recording completed in the folder the killed
    // one left.
    EXPECT_EQ(recording.times().size(), 3u);
}

TEST(RecorderFolder, AFolderThatCannotBeMadeIsReportedWithTheSystemsReason)
{
    Recording base;
    // One obstacle per case: a plain file where a folder is wanted, a link named loop that points
    // at itself, and a folder with no write permission.
    std::ofstream(base.path("a-file")) << "in the way";
    ASSERT_EQ(symlink("loop", base.path("loop").c_str()), 0);
    ASSERT_EQ(mkdir(base.path("read-only").c_str(), 0555), 0);
    struct Case {
        const char* name;
        std::string out;
        int reason;
    };
    // Each case pairs an --out path with the errno whose strerror text must end the message. A
    // 300-character component is beyond the usual 255-byte name limit.
    std::vector<Case> cases = {
        {"a file in its place", base.path("a-file"), EEXIST},
        {"a file in the place of a folder above it", base.path("a-file/recording"), ENOTDIR},
        {"a name too long", base.path(std::string(300, 'n')), ENAMETOOLONG},
        {"a link to itself above it", base.path("loop/recording"), ELOOP},
    };
    // The superuser writes into a read-only folder all the same.
    if (geteuid() != 0)
        cases.push_back({"a read-only folder above it", base.path("read-only/recording"), EACCES});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child = ChildProcess::start(built_program("demo-record"),
                                                 {"--frames", "3", "--out", c.out}, {});
        int code = -1;
        ASSERT_TRUE(child.wait_for_exit(30000, &code));
        EXPECT_EQ(code, 1) << child.stderr_text();
        EXPECT_NE(child.stderr_text().find("demo-record: cannot make the folder " + c.out + ": " +
                                           std::strerror(c.reason) + "\n"),
                  std::string::npos)
            << child.stderr_text();
    }
}

TEST(RecorderFiles, EveryFileGetsTheModeTheUmaskGives)
{
    struct Case {
        std::vector<std::string> args;
        mode_t umask_value;
        std::vector<std::string> names;
    };
    // Each case's names must exist after the run. The loop below then checks every entry in the
    // folder, these and any others.
    std::vector<Case> cases = {
        {{"--frames", "3"}, 027, {"frame-000003.png", "audio.wav", "frames.tsv"}},
        {{"--frames", "3", "--format", "y4m"}, 022, {"demo.y4m", "audio.wav", "frames.tsv"}},
    };
    // mp4 output needs ffmpeg, so those cases are added only where it can be found, once for each
    // mask.
    if (command_exists("ffmpeg")) {
        for (mode_t mask : {022, 027})
            cases.push_back({{"--seconds", "0.5", "--format", "mp4"},
                             mask,
                             {"demo.mp4", "audio.wav", "frames.tsv"}});
    }
    for (const Case& c : cases) {
        char trace[64];
        std::snprintf(trace, sizeof trace, "%s with umask %03o", c.args.back().c_str(),
                      static_cast<unsigned>(c.umask_value));
        SCOPED_TRACE(trace);
        Recording recording;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", recording.dir});
        mode_t mask = c.umask_value;
        // The lambda passed to start calls umask with the case's mask, and the recorder's files
        // must show that mask rather than modes of their own.
        ChildProcess child = ChildProcess::start(built_program("demo-record"), args, {}, "",
                                                 [mask] { umask(mask); });
        int code = -1;
        ASSERT_TRUE(child.wait_for_exit(90000, &code));
        ASSERT_EQ(code, 0) << child.stderr_text();
        for (const std::string& name : c.names)
            EXPECT_TRUE(std::filesystem::exists(recording.path(name))) << name;
        for (const auto& entry : std::filesystem::directory_iterator(recording.dir)) {
            struct stat status = {};
            ASSERT_EQ(lstat(entry.path().c_str(), &status), 0);
            // Permission, set-id and sticky bits are compared against 0666 with the mask cleared:
            // 027 gives 0640 and 022 gives 0644. A subfolder would fail this check, so only files
            // may be left.
            EXPECT_EQ(status.st_mode & 07777u, 0666u & ~mask) << entry.path().filename();
        }
    }
}

}  // namespace
