// The PNG workers and their queue.
#include "recorder/png_pool.h"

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
        bool written = write_png(job.path, job.picture);
        {
            std::lock_guard<std::mutex> guard(pool->lock);
            --pool->busy;
            pool->failed = pool->failed || !written;
            pool->spare.push_back(std::move(job.picture));
        }
        pool->done.notify_all();
    }
}

}  // namespace

void png_pool_start(PngPool& pool)
{
    int32_t processors = static_cast<int32_t>(std::thread::hardware_concurrency());
    pool.workers = std::max(1, processors);
    // Two frames in hand per worker keep each busy without holding many
    // frames' memory.
    pool.capacity = static_cast<size_t>(pool.workers) * 2;
    for (int32_t i = 0; i < pool.workers; ++i)
        std::thread(work, &pool).detach();
}

void png_pool_submit(PngPool& pool, const std::string& path, const Picture& picture)
{
    std::unique_lock<std::mutex> guard(pool.lock);
    pool.done.wait(guard, [&pool] {
        return pool.queue.size() + static_cast<size_t>(pool.busy) < pool.capacity;
    });
    PngJob job;
    job.path = path;
    if (!pool.spare.empty()) {
        job.picture = std::move(pool.spare.back());
        pool.spare.pop_back();
    }
    // A copy into a reused buffer: no allocation once the pool is warm.
    job.picture.width = picture.width;
    job.picture.height = picture.height;
    job.picture.rgb.assign(picture.rgb.begin(), picture.rgb.end());
    pool.queue.push_back(std::move(job));
    guard.unlock();
    pool.wake.notify_one();
}

bool png_pool_finish(PngPool& pool)
{
    std::unique_lock<std::mutex> guard(pool.lock);
    pool.done.wait(guard, [&pool] { return pool.queue.empty() && pool.busy == 0; });
    return !pool.failed;
}
