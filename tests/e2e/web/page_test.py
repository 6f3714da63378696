#!/usr/bin/env python3
"""The browser build's page around the program, in headless Chromium: while
the program and its media arrive a bar counts the bytes, and each file is
fetched once; a page that cannot be cross-origin isolated says so in words,
after one reload at most, as does a browser without WebGL 2; and on a plain
static server, which sends no isolation headers, the page's service worker
isolates it after one reload and the demo's caption comes.

    tests/e2e/web/page_test.py --page out/web [unittest options]

The folders are served from this process: with tools/web/serve.py's server
(with or without its isolation headers) and with Python's own static file
server, each counting the requests it answered. Each case runs a browser of
its own, which close() ends with every process it started. The caption is
told by its row, white text on black, with no recording needed.
"""

import argparse
import functools
import http.server
import os
import re
import shutil
import signal
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402
import demo_test  # noqa: E402
from demo_test import poll, serve_module  # noqa: E402

PROGRAM_FILES = ("demo.js", "demo.wasm", "demo.worker.js")
MEDIA_FILES = ("zqhoh.png", "zqvari.png", "vornak2.mp3")
WORKER_FILE = "isolation.js"

# Slow enough that loading takes seconds (the files are a few MB), so the
# bar is seen part way; fast enough to leave the caption's bound room.
THROTTLE = 600 * 1000  # bytes/s
LOAD_TIMEOUT = 60.0  # s, the throttled load, on a busy machine
FAIL_TIMEOUT = 30.0  # s, from navigation to the page saying it cannot run
ISOLATION_TIMEOUT = 30.0  # s, from navigation to the reloaded, isolated page

PROGRESS = re.compile(r"^(\d+\.\d) MB of (\d+\.\d) MB$")

OPTIONS = None  # --page, parsed before unittest sees the rest


def log(text):
    print(text, file=sys.stderr, flush=True)


def megabytes(size):
    return "%.1f" % (size / 1e6)


class Site(demo_test.Site):
    """A folder served on a free port in this process, counting the GETs
    of each path. isolation None: Python's plain static server; else
    serve.py's server with or without its isolation headers."""

    def __init__(self, folder, isolation=None):
        self.requests = {}
        lock = threading.Lock()
        requests = self.requests

        def count(handler):
            path = handler.path.split("?")[0]
            with lock:
                requests[path] = requests.get(path, 0) + 1

        if isolation is None:
            class Handler(http.server.SimpleHTTPRequestHandler):
                def log_message(self, format, *args):
                    pass

                def do_GET(self):
                    count(self)
                    super().do_GET()
            self.server = http.server.ThreadingHTTPServer(
                ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
            self.server.daemon_threads = True
        else:
            self.server = serve_module().make_server(folder, 0, isolation=isolation)
            base = self.server.RequestHandlerClass

            def do_GET(handler):
                count(handler)
                base.do_GET(handler)
            self.server.RequestHandlerClass = type("CountingHandler", (base,), {"do_GET": do_GET})
        demo_test.Site.__init__(self, server=self.server)


class Run:
    folder = None
    sites = []
    browsers = []  # open ones, for main() to close if a case could not

    @classmethod
    def site(cls, isolation, without=()):
        folder = OPTIONS.page
        if without:
            if cls.folder is None:
                cls.folder = tempfile.mkdtemp(prefix="web-page-test-")
            folder = tempfile.mkdtemp(dir=cls.folder)
            shutil.copytree(OPTIONS.page, folder, dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns(*without))
        site = Site(folder, isolation)
        site.folder = folder
        cls.sites.append(site)
        return site

    @classmethod
    def close(cls):
        for browser in cls.browsers:
            browser.close()
        for site in cls.sites:
            site.close()
        cls.sites = []
        if cls.folder is not None:
            shutil.rmtree(cls.folder, ignore_errors=True)
            cls.folder = None


class PageTest(unittest.TestCase):

    def open(self, site, extra_flags=()):
        browser = cdp.Browser(extra_flags=extra_flags)
        Run.browsers.append(browser)
        self.addCleanup(self.close_browser, browser)
        self.browser = browser
        return browser

    def close_browser(self, browser):
        browser.close()
        Run.browsers.remove(browser)
        self.assertEqual(browser.leftover_processes(), [])

    def text(self, element_id):
        return self.browser.evaluate("document.getElementById('%s').textContent" % element_id)

    def assert_running_healthy(self):
        b = self.browser
        self.assertIsNone(b.evaluate("window.demoFailed || null"))
        self.assertIsNone(b.evaluate("window.demoEnded || null"))
        self.assertTrue(b.evaluate("document.getElementById('loading').hidden"))
        errors = [m.text for m in b.console_messages() if m.level in ("error", "exception")]
        self.assertEqual(errors, [], "errors on the console")

    def test_a_bar_counts_the_bytes_then_the_caption_comes_and_each_file_is_fetched_once(self):
        site = Run.site(isolation=True)
        total = sum(os.path.getsize(os.path.join(OPTIONS.page, name)) for name in PROGRAM_FILES + MEDIA_FILES)
        b = self.open(site)
        b.send("Network.enable")
        b.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": THROTTLE, "uploadThroughput": -1})
        b.navigate(site.url)

        # The bar and its words, sampled until the bar goes; each sample
        # taken in one evaluation so its parts agree.
        samples = []

        def loaded():
            sample = b.evaluate("""(() => {
                const bar = document.getElementById('loading-bar');
                return {shown: !document.getElementById('loading').hidden,
                        height: document.getElementById('loading').getBoundingClientRect().height,
                        text: document.getElementById('loading-text').textContent,
                        value: bar.position < 0 ? null : bar.value, max: bar.max};
            })()""")
            if sample["shown"]:
                samples.append(sample)
            return not sample["shown"] and samples
        poll(lambda: "the load to end (samples: %d)" % len(samples), LOAD_TIMEOUT, loaded)
        b.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

        counted = [s for s in samples if PROGRESS.match(s["text"])]
        log("%d samples of the bar, %d with a total; from %r to %r"
            % (len(samples), len(counted), samples[0]["text"], samples[-1]["text"]))
        self.assertTrue(counted, "no byte count seen: %s" % [s["text"] for s in samples])
        for s in counted:
            done, whole = PROGRESS.match(s["text"]).groups()
            self.assertEqual(whole, megabytes(total), s)
            self.assertEqual(s["max"], total, s)
            self.assertLessEqual(s["value"], total, s)
            self.assertEqual(done, megabytes(s["value"]), s)
            self.assertGreater(s["height"], 0, "the bar is not on screen")
        values = [s["value"] for s in counted]
        self.assertEqual(values, sorted(values), "the count went backwards")
        self.assertTrue(any(v < total / 2 for v in values) and any(v > total / 2 for v in values),
                        "the bar was not seen moving: %s" % values)

        demo_test.wait_for_caption(b)
        self.assertIs(b.evaluate("crossOriginIsolated"), True)
        self.assertEqual(self.text("status"), "")
        self.assert_running_healthy()
        # The program ran from the bytes the bar counted: the server was
        # asked for each file once, and the browser fetched none again.
        for name in PROGRAM_FILES + MEDIA_FILES:
            self.assertEqual(site.requests.get("/" + name), 1, "%s requested %s times"
                             % (name, site.requests.get("/" + name)))
        self.assertEqual(b.evaluate(
            "performance.getEntriesByType('resource').filter(e => e.name.endsWith('/demo.wasm')).length"), 1)

    def test_not_isolated_without_the_service_worker_says_so(self):
        site = Run.site(isolation=False, without=(WORKER_FILE,))
        b = self.open(site)
        b.navigate(site.url)
        failed = b.wait_until("window.demoFailed", timeout=FAIL_TIMEOUT)
        status = self.text("status")
        log("#status: " + status)
        self.assertEqual(status, failed)
        self.assertIn("not cross-origin isolated", status)
        self.assertIn("Cross-Origin-Opener-Policy: same-origin", status)
        self.assertIn("Cross-Origin-Embedder-Policy: require-corp", status)
        self.assertIn(status, b.evaluate("document.body.innerText"))
        self.assertTrue(b.evaluate("document.getElementById('status').getBoundingClientRect().height > 0"))
        self.assertTrue(b.evaluate("document.getElementById('loading').hidden"))
        self.assertIs(b.evaluate("crossOriginIsolated"), False)
        # The worker was asked for, once; the page did not reload, nor
        # fetch the program it cannot run.
        self.assertEqual(site.requests.get("/" + WORKER_FILE), 1)
        self.assertEqual(site.requests.get("/"), 1)
        for name in PROGRAM_FILES:
            self.assertNotIn("/" + name, site.requests)

    def test_without_webgl_2_the_page_says_so(self):
        site = Run.site(isolation=True)
        b = self.open(site, extra_flags=("--disable-webgl2",))
        b.navigate(site.url)
        b.wait_until("window.demoFailed", timeout=FAIL_TIMEOUT)
        status = self.text("status")
        self.assertIn("no WebGL 2", status)
        self.assertNotIn("isolated", status)
        self.assertNotIn("/demo.wasm", site.requests)

    def test_a_worker_that_does_not_isolate_costs_one_reload_then_the_page_says_so(self):
        site = Run.site(isolation=False, without=(WORKER_FILE,))
        with open(os.path.join(site.folder, WORKER_FILE), "w") as f:
            f.write("self.addEventListener('install', () => self.skipWaiting());\n"
                    "self.addEventListener('activate', e => e.waitUntil(self.clients.claim()));\n"
                    "self.addEventListener('fetch', e => e.respondWith(fetch(e.request)));\n")
        b = self.open(site)
        b.navigate(site.url)
        b.wait_until("window.demoFailed", timeout=FAIL_TIMEOUT)
        self.assertIn("not cross-origin isolated", self.text("status"))
        self.assertEqual(b.evaluate("performance.getEntriesByType('navigation')[0].type"), "reload")
        self.assertTrue(b.evaluate("!!navigator.serviceWorker.controller"))
        reloads = [m for m in b.console_messages() if m.text.startswith("Reloading the page")]
        self.assertEqual(len(reloads), 1)
        self.assertEqual(site.requests.get("/"), 2)

    def test_a_plain_static_server_gets_isolation_from_the_service_worker(self):
        site = Run.site(isolation=None)
        b = self.open(site)
        b.navigate(site.url)
        b.wait_until("crossOriginIsolated && !!navigator.serviceWorker.controller", timeout=ISOLATION_TIMEOUT)
        self.assertTrue(b.evaluate("navigator.serviceWorker.controller.scriptURL.endsWith('/%s')"
                                   % WORKER_FILE))
        demo_test.wait_for_caption(b)
        self.assert_running_healthy()
        # One reload: the page twice, the program once, after isolation.
        self.assertEqual(b.evaluate("performance.getEntriesByType('navigation')[0].type"), "reload")
        reloads = [m for m in b.console_messages() if m.text.startswith("Reloading the page")]
        self.assertEqual(len(reloads), 1)
        self.assertEqual(site.requests.get("/"), 2)
        for name in PROGRAM_FILES:
            self.assertEqual(site.requests.get("/" + name), 1, name)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--page", required=True, help="the packed page folder (out/web)")
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.page = os.path.abspath(OPTIONS.page)
    for name in ("index.html", WORKER_FILE) + PROGRAM_FILES + MEDIA_FILES:
        if not os.path.isfile(os.path.join(OPTIONS.page, name)):
            parser.error("missing: %s" % os.path.join(OPTIONS.page, name))

    # A terminated run still ends its browsers and servers.
    def interrupted(signum, frame):
        raise KeyboardInterrupt("signal %d" % signum)
    signal.signal(signal.SIGTERM, interrupted)
    started = time.monotonic()
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    finally:
        Run.close()
    log("took %.0f s" % (time.monotonic() - started))
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
