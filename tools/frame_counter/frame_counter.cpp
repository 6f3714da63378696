// frame_counter: how many distinct pictures reach an X screen per second.
//
//   frame_counter [--display NAME] [--seconds S] [--pid PID] [--list]
//
// Watches the screen for S seconds (0: until interrupted by SIGINT or
// SIGTERM) and counts every update after which the screen differs from the
// picture before it, so a picture drawn again unchanged is not counted.
// With --pid it also reports the processor time of that process over the
// same interval, in percent of one core. Standard error gets "watching"
// once the counting begins; the figures come as one line on standard
// output:
//   pictures N seconds S fps F median_gap_ms M p95_gap_ms P max_gap_ms X
//   updates U cpu_percent C counter_cpu_percent K load L
// (cpu_percent is -1 without --pid; updates counts every report, repeated
// pictures included). --list writes each counted picture's time and hash
// first.
#include "tools/frame_counter/gap_stats.h"
#include "tools/frame_counter/process_cpu.h"
#include "tools/frame_counter/screen_watch.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::atomic<bool> interrupted{false};

void on_signal(int)
{
    interrupted = true;
}

struct Options {
    std::string display;
    double seconds = 10;
    pid_t pid = -1;
    bool list = false;
};

bool parse_options(int argc, char** argv, Options* options)
{
    if (const char* display = std::getenv("DISPLAY"))
        options->display = display;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--list") {
            options->list = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (name == "--display")
            options->display = value;
        else if (name == "--seconds")
            options->seconds = std::atof(value);
        else if (name == "--pid")
            options->pid = static_cast<pid_t>(std::atoi(value));
        else
            return false;
    }
    return !options->display.empty() && options->seconds >= 0;
}

double own_cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait for the screen ends at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse_options(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: frame_counter [--display NAME] [--seconds S] [--pid PID] [--list]\n");
        return 2;
    }
    catch_interrupts();
    ScreenWatch watch;
    std::string error;
    if (!watch.open(options.display, &error)) {
        std::fprintf(stderr, "frame_counter: %s\n", error.c_str());
        return 1;
    }

    uint64_t last_hash = watch.grab_hash();
    double start_ms = monotonic_now_ms();
    double start_cpu_ms = options.pid > 0 ? process_cpu_ms(options.pid) : -1;
    double start_own_ms = own_cpu_ms();
    std::fprintf(stderr, "watching %s %dx%d\n", options.display.c_str(), watch.width(),
                 watch.height());

    std::vector<double> times_ms;
    std::vector<uint64_t> hashes;
    long updates = 0;
    double end_ms = start_ms + options.seconds * 1000.0;
    while (!interrupted) {
        int timeout_ms = 100;
        if (options.seconds > 0) {
            double left = end_ms - monotonic_now_ms();
            if (left <= 0)
                break;
            timeout_ms = left < timeout_ms ? static_cast<int>(left) + 1 : timeout_ms;
        }
        ScreenUpdate update;
        if (!watch.wait_for_update(timeout_ms, &update))
            continue;
        ++updates;
        if (update.hash == last_hash)
            continue;
        last_hash = update.hash;
        times_ms.push_back(update.time_ms - start_ms);
        hashes.push_back(update.hash);
    }
    double stop_ms = monotonic_now_ms();
    double duration_ms = stop_ms - start_ms;
    double cpu_percent = -1;
    if (options.pid > 0 && start_cpu_ms >= 0) {
        double stop_cpu_ms = process_cpu_ms(options.pid);
        if (stop_cpu_ms >= 0)
            cpu_percent = (stop_cpu_ms - start_cpu_ms) * 100.0 / duration_ms;
    }
    double counter_cpu_percent = (own_cpu_ms() - start_own_ms) * 100.0 / duration_ms;

    if (options.list) {
        for (size_t i = 0; i < times_ms.size(); ++i)
            std::printf("picture %.1f %016" PRIx64 "\n", times_ms[i], hashes[i]);
    }
    GapFigures figures = gap_figures(times_ms, duration_ms);
    std::printf(
        "pictures %zu seconds %.2f fps %.2f median_gap_ms %.2f p95_gap_ms %.2f max_gap_ms %.2f "
        "updates %ld cpu_percent %.1f counter_cpu_percent %.1f load %.2f\n",
        times_ms.size(), duration_ms / 1000.0, figures.frames_per_second, figures.median_gap_ms,
        figures.p95_gap_ms, figures.max_gap_ms, updates, cpu_percent, counter_cpu_percent,
        load_average());
    return 0;
}
