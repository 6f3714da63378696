// The lock and modifier keys of the headless backend: whatever the test set
// in headless.keyboard_snapshot.
//
// Threads: any; the snapshot is read under headless.lock.
#include "runtime/platform/headless/headless.h"

bool read_keyboard_state(KeyboardSnapshot* out)
{
    std::lock_guard<std::mutex> guard(headless.lock);
    *out = headless.keyboard_snapshot;
    return true;
}
