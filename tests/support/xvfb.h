// A private X server for one test program: Xvfb on a free display number,
// started on first use and stopped at exit.
#pragma once

#include <string>

struct XvfbOptions {
    int width = 1280;
    int height = 960;
    // false: the server offers no OpenGL (GLX) at all.
    bool glx = true;
};

// Starts (once per process and size) an Xvfb and returns its DISPLAY name,
// such as ":57". Fails the calling test when no server can be started.
std::string private_display(const XvfbOptions& options = {});

// Ends the server private_display started with these options, breaking
// every client's connection; the next private_display starts a new one.
void stop_private_display(const XvfbOptions& options = {});

// A display name that no server answers: no socket and no lock file.
std::string missing_display();
