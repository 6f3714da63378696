// PNG frames encoded and written on worker threads, so that turning one
// frame into PNG rows and compressing them overlaps with drawing the next:
// the recorder's thread only copies the screen. The files' contents do not depend on which worker writes
// them, so recordings stay identical.
//
// Threads: png_pool_start, png_pool_submit and png_pool_finish on the
// recorder's thread; the workers touch only the jobs handed to them. The
// workers are detached: a process that ends early (a fatal error) ends them
// with it.
#pragma once

#include "recorder/picture.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct PngJob {
    std::string path;
    ScreenCopy screen;
};

struct PngPool {
    std::mutex lock;                 // guards everything below
    std::condition_variable wake;    // a job arrived, or the pool closes
    std::condition_variable done;    // a job finished
    std::deque<PngJob> queue;        // waiting jobs
    std::vector<ScreenCopy> spare;   // finished jobs' buffers, for reuse
    int32_t busy = 0;                // jobs taken by a worker, not yet done
    int32_t workers = 0;
    size_t capacity = 0;             // jobs waiting or busy at most
    bool failed = false;             // a frame could not be written
    std::string failure;             // which, and why: the first failure
};

// Starts the workers, one per processor up to four.
void png_pool_start(PngPool& pool);

// Queues a copy of what screen shows, for path, waiting while the pool is
// full.
void png_pool_submit(PngPool& pool, const std::string& path, const CapturedFrame& screen);

// The first frame that could not be written, and why; empty while none.
std::string png_pool_failure(PngPool& pool);

// Waits until every queued frame is written; false when any failed.
bool png_pool_finish(PngPool& pool);
