// Drawing the progress bar: one line, redrawn in place.
#include "recorder/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int bar_width = 40;

}  // namespace

// Resets every field, so a bar left shown by an earlier recording starts hidden again; the
// one-second delay counts from here.
void progress_start(ProgressBar& bar)
{
    bar = ProgressBar{};
    bar.started = std::chrono::steady_clock::now();
    bar.terminal = isatty(STDERR_FILENO) != 0;
}

void progress_update(ProgressBar& bar, double fraction)
{
    if (!bar.terminal)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - bar.started < std::chrono::seconds(1))
        return;
    // The first draw is not throttled; later ones wait at least 100 ms since the last.
    if (bar.shown && now - bar.last_drawn < std::chrono::milliseconds(100))
        return;
    bar.shown = true;
    bar.last_drawn = now;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Truncated, so 0.37 gives 14 '#' and 26 '.' and prints 37%.
    int filled = static_cast<int>(fraction * bar_width);
    std::string line(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(bar_width - filled), '.');
    // The carriage return overwrites the previous line in place, with no newline until
    // progress_finish.
    std::fprintf(stderr, "\rrecording [%s] %3d%%", line.c_str(), static_cast<int>(fraction * 100));
    std::fflush(stderr);
}

void progress_finish(ProgressBar& bar)
{
    if (!bar.shown)
        return;
    // Always drawn full at 100%, whatever fraction was last shown, and ends the line.
    std::string line(static_cast<size_t>(bar_width), '#');
    std::fprintf(stderr, "\rrecording [%s] 100%%\n", line.c_str());
    bar.shown = false;
}
