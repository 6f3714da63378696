#!/usr/bin/env python3
"""The browser build's page in headless Chromium (SwiftShader), as a visitor
sees it: the time from navigation to the first frame on the canvas, with the
files fetched anew and then from the browser's cache, and the frames the
compositor presents per second at 1280 x 960 during the animation, with the
processor time spent meanwhile: by the demo's own threads (the page's
workers), by the page's main thread (the presenter, the page) and by
Chromium's GPU process (SwiftShader, the compositor), in cores.

    bench/web_page.py PAGE_DIR [--rounds N]

PAGE_DIR is the packed page (out/web). Figures are medians of the rounds,
with their minimum and maximum; the machine is shared, so compare figures
taken in one run.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, os.path.join(root, "tests", "e2e", "web"))
sys.dont_write_bytecode = True
import cdp  # noqa: E402

FIRST_FRAME = ("(performance.getEntriesByName('demo-first-frame')[0] || {}).startTime")


def serve(folder):
    server = subprocess.Popen(
        [sys.executable, os.path.join(root, "tools", "web", "serve.py"), folder, "--port", "0"],
        stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().strip()


def first_frame_ms(browser, url):
    browser.navigate(url)
    return browser.wait_until(FIRST_FRAME, timeout=60)


def thread_times(browser):
    """Processor seconds so far of the browser's threads, by kind: the
    renderer's workers, the renderer's main thread, the GPU process, and
    everything else it started."""
    ticks = os.sysconf("SC_CLK_TCK")
    times = {"workers": 0.0, "page main thread": 0.0, "gpu process": 0.0, "other": 0.0}
    for pid, pgid, _, cmdline in cdp.processes():
        if pgid != browser.pid:
            continue
        renderer = b"--type=renderer" in cmdline
        gpu = b"--type=gpu-process" in cmdline
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/stat" % (pid, task), "rb") as f:
                    stat = f.read()
            except OSError:
                continue
            name = stat[stat.index(b"(") + 1:stat.rindex(b")")]
            fields = stat[stat.rindex(b")") + 2:].split()
            seconds = (int(fields[11]) + int(fields[12])) / ticks
            if renderer and name.startswith(b"DedicatedWorker"):
                times["workers"] += seconds
            elif renderer and task == str(pid):
                times["page main thread"] += seconds
            elif gpu:
                times["gpu process"] += seconds
            else:
                times["other"] += seconds
    return times


def describe(name, values, unit):
    print(f"{name}: median {statistics.median(values):.1f} {unit} "
          f"(min {min(values):.1f}, max {max(values):.1f}, {len(values)} rounds)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    options = parser.parse_args()

    server, url = serve(os.path.abspath(options.page))
    try:
        uncached, cached, rates = [], [], []
        cores = {}
        for _ in range(options.rounds):
            with cdp.Browser() as browser:
                uncached.append(first_frame_ms(browser, url))
                cached.append(first_frame_ms(browser, url))
                # Phase 1 begins after the caption's two seconds; the swaps
                # are counted once the animation runs.
                browser.wait_until(FIRST_FRAME, timeout=60)
                time.sleep(4)
                before, started = thread_times(browser), time.monotonic()
                swaps = browser.count_draw_and_swap(options.seconds)
                after, elapsed = thread_times(browser), time.monotonic() - started
                rates.append(swaps / options.seconds)
                for kind in before:
                    cores.setdefault(kind, []).append((after[kind] - before[kind]) / elapsed)
        describe("first frame after navigation, files fetched", uncached, "ms")
        describe("first frame after navigation, files cached", cached, "ms")
        describe("presented frames per second at 1280x960", rates, "frames/s")
        for kind, values in cores.items():
            describe("processor use meanwhile, " + kind, values, "cores")
        sizes = {name: os.path.getsize(os.path.join(options.page, name))
                 for name in os.listdir(options.page)
                 if os.path.isfile(os.path.join(options.page, name))}
        print(f"page transfer: {sum(sizes.values()) / 1e6:.2f} MB "
              f"(demo.wasm {sizes.get('demo.wasm', 0) / 1e6:.2f} MB, "
              f"media {sum(sizes.get(n, 0) for n in ('zqhoh.png', 'zqvari.png', 'vornak2.mp3')) / 1e6:.2f} MB)")
    finally:
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
