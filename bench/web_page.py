#!/usr/bin/env python3
"""The browser build's page in headless Chromium (SwiftShader), as a visitor
sees it: the time from navigation to the first frame on the canvas, with the
files fetched anew and then from the browser's cache, and the frames the
compositor presents per second at 1280 x 960 during the animation.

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
        for _ in range(options.rounds):
            with cdp.Browser() as browser:
                uncached.append(first_frame_ms(browser, url))
                cached.append(first_frame_ms(browser, url))
                # Phase 1 begins after the caption's two seconds; the swaps
                # are counted once the animation runs.
                browser.wait_until(FIRST_FRAME, timeout=60)
                time.sleep(4)
                swaps = browser.count_draw_and_swap(options.seconds)
                rates.append(swaps / options.seconds)
        describe("first frame after navigation, files fetched", uncached, "ms")
        describe("first frame after navigation, files cached", cached, "ms")
        describe("presented frames per second at 1280x960", rates, "frames/s")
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
