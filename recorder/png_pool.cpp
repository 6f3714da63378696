// The PNG workers and their queue.
#include "recorder/png_pool.h"

#include "recorder/output_file.h"
#include "recorder/png_writer.h"

#include <algorithm>
#include <thread>

namespace {

void work(PngPool* pool)
{
    for (;;) {
        PngJob job;
        {
            std::unique_lock<std::mutex> guard(pool->lock);
            pool->wake.wait(guard, [pool] { return !pool->queue.empty(); });
            job = std::move(pool->queue.front());
            pool->queue.pop_front();
            ++pool->busy;
        }
        int error = 0;
        bool written = write_png(job.path, job.screen, &error);
        {
            std::lock_guard<std::mutex> guard(pool->lock);
            --pool->busy;
            if (!written && !pool->failed)
                pool->failure = write_failure(job.path, error);
            pool->failed = pool->failed || !written;
            pool->spare.push_back(std::move(job.screen));
        }
        pool->done.notify_all();
    }
}

}  // namespace

void png_pool_start(PngPool& pool)
{
    // More workers than this only add memory: the script draws a frame in a
    // fraction of the time one worker needs to write it, but not in a
    // quarter.
    constexpr int32_t most_workers = 4;
    int32_t processors = static_cast<int32_t>(std::thread::hardware_concurrency());
    pool.workers = std::clamp(processors, 1, most_workers);
    // Two frames in hand per worker keep each busy without holding many
    // frames' memory.
    pool.capacity = static_cast<size_t>(pool.workers) * 2;
    for (int32_t i = 0; i < pool.workers; ++i)
        std::thread(work, &pool).detach();
}

void png_pool_submit(PngPool& pool, const std::string& path, const CapturedFrame& screen)
{
    std::unique_lock<std::mutex> guard(pool.lock);
    pool.done.wait(guard, [&pool] {
        return pool.queue.size() + static_cast<size_t>(pool.busy) < pool.capacity;
    });
    PngJob job;
    job.path = path;
    if (!pool.spare.empty()) {
        job.screen = std::move(pool.spare.back());
        pool.spare.pop_back();
    }
    guard.unlock();
    // The copy into a reused buffer needs no lock and, once the pool is
    // warm, no allocation.
    copy_screen(screen, &job.screen);
    guard.lock();
    pool.queue.push_back(std::move(job));
    guard.unlock();
    pool.wake.notify_one();
}

std::string png_pool_failure(PngPool& pool)
{
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.failure;
}

bool png_pool_finish(PngPool& pool)
{
    std::unique_lock<std::mutex> guard(pool.lock);
    pool.done.wait(guard, [&pool] { return pool.queue.empty() && pool.busy == 0; });
    return !pool.failed;
}
