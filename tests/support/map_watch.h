// Watching top-level windows appear on an X server, one mapping at a time:
// a dialog shown again and again comes back under a recycled window id, so
// only the server's map notifications tell each showing apart.
// Single-threaded.
#pragma once

#include <string>

struct _XDisplay;
using XWindowId = unsigned long;

struct MapWatch {
    // Starts listening; only mappings after this count.
    explicit MapWatch(const std::string& display_name);
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // The next top-level window titled title to be mapped since the last
    // call, or 0 when none is mapped within timeout_ms.
    XWindowId next_mapped(const std::string& title, int timeout_ms);

    _XDisplay* display = nullptr;
};
