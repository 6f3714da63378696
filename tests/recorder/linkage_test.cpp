// demo-record runs where no display exists: nothing it loads, directly or
// through another library, is a window, graphics or window-system library.
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// What the dynamic loader would load for program, one library a line.
std::string loaded_libraries(const std::string& program)
{
    std::string text;
    std::FILE* pipe = popen(("ldd '" + program + "' 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return text;
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        text += buffer.data();
    pclose(pipe);
    return text;
}

TEST(RecorderLinkage, LoadsNoWindowGraphicsOrWindowSystemLibrary)
{
    std::string libraries = loaded_libraries(built_program("demo-record"));
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    // "libGL" also stands for libGLU, libGLEW, libGLX and libGLdispatch.
    for (const char* name : {"libglut", "libGL", "libX11"})
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " in:\n" << libraries;
}

}  // namespace
