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
import base64
import functools
import gzip
import http.server
import os
import re
import shutil
import sys
import tempfile
import threading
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
PROGRAM_SCRIPT = "program.js"  # made by the build: which program the page runs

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
    serve.py's server with or without its isolation headers. types maps a
    path to the Content-Type sent for it instead of the server's own;
    stall maps a path to the bytes of it sent before the answer stops
    coming (until the site closes)."""

    def __init__(self, folder, isolation=None, types=None, stall=None):
        self.requests = {}
        lock = threading.Lock()
        requests = self.requests
        types = types or {}
        stall = stall or {}
        closing = self.closing = threading.Event()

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

            def send_header(handler, name, value):
                path = handler.path.split("?")[0]
                if name.lower() == "content-type" and path in types:
                    value = types[path]
                base.send_header(handler, name, value)

            def copy_body(handler, f, size):
                path = handler.path.split("?")[0]
                if path not in stall:
                    return base.copy_body(handler, f, size)
                handler.wfile.write(f.read(stall[path]))
                handler.wfile.flush()
                closing.wait()
            self.server.RequestHandlerClass = type("CountingHandler", (base,), {
                "do_GET": do_GET, "send_header": send_header, "copy_body": copy_body})
        demo_test.Site.__init__(self, server=self.server)


# An isolated page of another origin that embeds the demo, as game portals
# do: taller than the window, so that a key that scrolls it shows.
EMBEDDING_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Portal</title>
<style>body { margin: 0; height: 5000px; background: #333; } iframe { display: block; border: 0; }</style>
</head><body>
<iframe id="demo" src="%(src)s" width="640" height="480" allow="%(allow)s"></iframe>
</body></html>
"""
EMBEDDED_CAPTION_TOP = 224  # the caption's row, the frame shown 1:1 in a 640x480 frame
EMBED_ALLOW = "cross-origin-isolated; fullscreen"


class Frame:
    """The page's one iframe, as a script of the embedding page's own
    process sees it: a world of its own beside the frame's scripts, with
    its DOM and what the browser grants it (crossOriginIsolated, full
    screen), but not the page script's variables."""

    def __init__(self, browser, timeout=FAIL_TIMEOUT):
        self.browser = browser

        def child():
            tree = browser.send("Page.getFrameTree")["frameTree"]
            frames = tree.get("childFrames", [])
            return frames[0]["frame"] if frames and frames[0]["frame"].get("url", "").startswith("http") else None
        self.frame = poll("the iframe", timeout, child)
        self.context = browser.send("Page.createIsolatedWorld", {
            "frameId": self.frame["id"], "worldName": "page-test"})["executionContextId"]

    def evaluate(self, js):
        result = self.browser.send("Runtime.evaluate", {
            "expression": js, "returnByValue": True, "contextId": self.context})
        if "exceptionDetails" in result:
            raise cdp.JsError("%s: %s" % (js, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_until(self, js, timeout):
        seen = []
        return poll(lambda: "%s in the iframe (last: %r)" % (js, seen[-1] if seen else None), timeout,
                    lambda: seen.append(self.evaluate(js)) or seen[-1])

    def status(self):
        return self.evaluate("document.getElementById('status').textContent")


def row_colours(browser, top, height, width=640):
    """The colours of the page's pixel rows top to top + height, left width pixels."""
    png = base64.b64decode(browser.send("Page.captureScreenshot", {
        "format": "png", "fromSurface": True,
        "clip": {"x": 0, "y": top, "width": width, "height": height, "scale": 1}})["data"])
    return {tuple(p[:3]) for p in cdp.decode_png(png).colours()}


def mouse(browser, kind, x, y):
    pressing = kind != "mouseMoved"
    browser.send("Input.dispatchMouseEvent", {
        "type": kind, "x": x, "y": y, "button": "left" if pressing else "none",
        "clickCount": 1 if pressing else 0})


def click(browser, x, y):
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        mouse(browser, kind, x, y)


class Run:
    folder = None
    sites = []
    browsers = []  # open ones, for main() to close if a case could not

    @classmethod
    def new_folder(cls):
        if cls.folder is None:
            cls.folder = tempfile.mkdtemp(prefix="web-page-test-")
        return tempfile.mkdtemp(dir=cls.folder)

    @classmethod
    def site(cls, isolation, without=(), copy=False, folder=None, **options):
        """The packed page served (a copy of it when files are left out or
        copy is true, for a case to change), or the folder given."""
        if folder is None:
            folder = OPTIONS.page
            if without or copy:
                folder = cls.new_folder()
                shutil.copytree(OPTIONS.page, folder, dirs_exist_ok=True,
                                ignore=shutil.ignore_patterns(*without))
        site = Site(folder, isolation, **options)
        site.folder = folder
        cls.sites.append(site)
        return site

    @classmethod
    def close(cls):
        for browser in cls.browsers:
            browser.close()
        for site in cls.sites:
            site.closing.set()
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
        self.assertIsNone(b.evaluate("window.programFailed || null"))
        self.assertIsNone(b.evaluate("window.programEnded || null"))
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
        failed = b.wait_until("window.programFailed", timeout=FAIL_TIMEOUT)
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
        b.wait_until("window.programFailed", timeout=FAIL_TIMEOUT)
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
        b.wait_until("window.programFailed", timeout=FAIL_TIMEOUT)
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

    # -- Published as others publish it ---------------------------------------

    def embed(self, allow=EMBED_ALLOW, isolated_portal=True):
        """The demo, served with its headers, embedded in a page of another
        origin; returns the browser and the Frame."""
        demo = Run.site(isolation=True)
        folder = Run.new_folder()
        with open(os.path.join(folder, "portal.html"), "w") as f:
            f.write(EMBEDDING_PAGE % {"src": demo.url + "index.html", "allow": allow})
        portal = Run.site(isolation=isolated_portal, folder=folder)
        self.assertNotEqual(portal.url, demo.url)  # another port: another origin
        b = self.open(portal)
        b.navigate(portal.url + "portal.html")
        return b, Frame(b)

    def wait_for_embedded_caption(self, frame):
        seen = []

        def caption():
            seen.append(row_colours(self.browser, EMBEDDED_CAPTION_TOP, 16))
            return seen[-1] == {(255, 255, 255), (0, 0, 0)}
        poll(lambda: "the caption in the iframe (status %r, colours %s)"
             % (frame.status(), sorted(seen[-1])[:4]), ISOLATION_TIMEOUT, caption)

    def test_embedded_in_an_isolated_page_of_another_origin_the_demo_runs_and_keeps_its_keys(self):
        b, frame = self.embed()
        self.assertIs(b.evaluate("crossOriginIsolated"), True)
        frame.wait_until("crossOriginIsolated", ISOLATION_TIMEOUT)
        self.wait_for_embedded_caption(frame)
        # A click gives the demo the keyboard.
        click(b, 320, 240)
        frame.wait_until("document.hasFocus()", FAIL_TIMEOUT)
        # Its full-screen button shows with the mouse, and works in the frame.
        mouse(b, "mouseMoved", 600, 100)
        frame.wait_until("getComputedStyle(document.getElementById('full-screen')).visibility"
                         " === 'visible'", FAIL_TIMEOUT)
        x, y = frame.evaluate("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                              "(document.getElementById('full-screen').getBoundingClientRect())")
        click(b, x, y)
        frame.wait_until("!!document.fullscreenElement", FAIL_TIMEOUT)
        frame.evaluate("document.exitFullscreen()")
        frame.wait_until("!document.fullscreenElement", FAIL_TIMEOUT)
        # Its keys are the demo's: the first brings the prompt, the next
        # ends it, and keys after the end do nothing either; none scrolls
        # the page around it.
        b.press("ArrowDown")
        poll("the prompt in the iframe", FAIL_TIMEOUT,
             lambda: (255, 255, 255) in row_colours(b, 464, 16))
        self.assertEqual(b.evaluate("scrollY"), 0)
        b.press("Space")
        frame.wait_until("document.title === 'The demo has ended.'", FAIL_TIMEOUT)
        for name in ("PageDown", "Space", "ArrowDown", "End"):
            b.press(name)
        self.assertEqual(b.evaluate("scrollY"), 0, "a key scrolled the embedding page")

    def test_where_full_screen_is_not_allowed_no_button_offers_it(self):
        b, frame = self.embed(allow="cross-origin-isolated")
        self.wait_for_embedded_caption(frame)
        self.assertIs(frame.evaluate("document.fullscreenEnabled"), False)
        mouse(b, "mouseMoved", 600, 100)
        mouse(b, "mouseMoved", 300, 300)
        self.assertIs(frame.evaluate("document.getElementById('full-screen').hidden"), True)
        self.assertEqual(frame.evaluate("getComputedStyle(document.getElementById('full-screen')).display"),
                         "none")

    def test_each_reason_not_to_run_is_named_for_itself(self):
        file_page = "file://" + os.path.join(OPTIONS.page, "index.html")
        plain = Run.site(isolation=False, types={"/" + WORKER_FILE: "text/plain"})
        unnamed = Run.site(isolation=True, without=(PROGRAM_SCRIPT,))
        cases = (
            # how the page is opened, words its message must hold
            ("embedded in a page without isolation", None,
             ("embedded in another page", 'allow="cross-origin-isolated"',
              "Cross-Origin-Embedder-Policy: require-corp")),
            ("opened as a file", file_page, ("opened as a file", "python3 serve.py")),
            ("its service worker sent as text", plain.url,
             ("isolation.js", '"text/plain"', "text/javascript")),
            ("published without the file naming its program", unnamed.url,
             (PROGRAM_SCRIPT, "did not arrive", "Publish the whole folder")),
        )
        for name, url, words in cases:
            with self.subTest(name):
                if url is None:
                    b, frame = self.embed(isolated_portal=False)
                    status = frame.wait_until(
                        "document.getElementById('status').textContent.includes('cannot run')", FAIL_TIMEOUT) \
                        and frame.status()
                else:
                    b = self.open(None)
                    b.navigate(url)
                    b.wait_until("window.programFailed", timeout=FAIL_TIMEOUT)
                    status = self.text("status")
                log("%s: %s" % (name, status))
                for word in words:
                    self.assertIn(word, status)
                # Nothing named that the published folder does not hold.
                self.assertNotIn("tools/", status)
                self.doCleanups()  # this case's browser

    def test_the_program_sent_with_a_wrong_type_still_runs(self):
        # The page runs the program from the bytes it fetched, so a server's
        # type for them cannot stop it (a type only matters for isolation.js).
        site = Run.site(isolation=True, types={"/" + name: "text/plain" for name in PROGRAM_FILES})
        b = self.open(site)
        b.navigate(site.url)
        demo_test.wait_for_caption(b)
        self.assert_running_healthy()

    def test_the_service_worker_keeps_to_the_demo_and_leaves_with_it(self):
        site = Run.site(isolation=None, copy=True)
        # Another page of the host, with a picture from another site, which
        # sends no headers allowing it to be embedded in an isolated page.
        pictures = Run.site(isolation=None, folder=Run.new_folder())
        shutil.copy(os.path.join(OPTIONS.page, "zqvari.png"), pictures.folder)
        with open(os.path.join(site.folder, "other.html"), "w") as f:
            f.write('<!doctype html><title>Other</title><img id="picture" src="%szqvari.png">\n'
                    % pictures.url.replace("127.0.0.1", "localhost"))
        b = self.open(site)
        b.navigate(site.url)
        b.wait_until("crossOriginIsolated && !!navigator.serviceWorker.controller", timeout=ISOLATION_TIMEOUT)
        demo_test.wait_for_caption(b)

        b.navigate(site.url + "other.html")
        b.wait_until("document.getElementById('picture').complete", timeout=FAIL_TIMEOUT)
        self.assertIs(b.evaluate("crossOriginIsolated"), False, "the worker isolated another page")
        self.assertGreater(b.evaluate("document.getElementById('picture').naturalWidth"), 0,
                           "the other site's picture was blocked")

        # The demo taken off the host: the worker goes at the next visit.
        for name in ("index.html", WORKER_FILE) + PROGRAM_FILES:
            os.remove(os.path.join(site.folder, name))
        b.navigate(site.url + "other.html")
        poll("the service worker to unregister", FAIL_TIMEOUT, lambda: b.evaluate(
            "navigator.serviceWorker.getRegistrations().then(r => r.length === 0)", await_promise=True))
        b.wait_for_console(lambda m: m.source == "service_worker" and "unregistering" in m.text,
                           timeout=FAIL_TIMEOUT)

    def test_a_stray_script_error_leaves_the_demo_running_but_the_programs_own_trap_ends_it(self):
        site = Run.site(isolation=True)
        b = self.open(site)
        b.navigate(site.url)
        demo_test.wait_for_caption(b)
        # As a browser extension's script or an embedding page's would.
        b.evaluate("setTimeout(() => { throw new Error('stray one'); })")
        b.evaluate("""(() => {
            const s = document.createElement('script');
            s.src = URL.createObjectURL(new Blob(["throw new Error('stray two')"], {type: 'text/javascript'}));
            document.body.appendChild(s);
        })()""")
        for word in ("stray one", "stray two"):
            b.wait_for_console(lambda m, w=word: m.level == "exception" and w in m.text, timeout=FAIL_TIMEOUT)
        self.assertIsNone(b.evaluate("window.programFailed || null"))
        self.assertEqual(self.text("status"), "")
        # The animation goes on after them.
        poll("the animation after the stray errors", FAIL_TIMEOUT,
             lambda: demo_test.phase1_background(demo_test.strip_of(b, 0, demo_test.TOP_STRIP)))
        # A trap in the program's own code: memory read out of bounds.
        b.evaluate("setTimeout(() => Module.__emscripten_thread_free_data(0xfffffff0))")
        failed = b.wait_until("window.programFailed", timeout=FAIL_TIMEOUT)
        self.assertIn("The demo stopped on an error", failed)
        self.assertIn("memory access out of bounds", failed)

    def test_without_its_script_the_page_says_it_needs_javascript(self):
        site = Run.site(isolation=True, without=("page.js",))
        cases = (("scripts turned off", site, True, "turned off for this page"),
                 ("page.js never arrives", site, False, "has not run"))
        for name, served, disable, words in cases:
            with self.subTest(name):
                b = self.open(served)
                if disable:
                    b.send("Emulation.setScriptExecutionDisabled", {"value": True})
                b.navigate(served.url)
                seen = []
                poll(lambda: "%r on the page (it shows %r)" % (words, seen[-1]), FAIL_TIMEOUT,
                     lambda: seen.append(b.evaluate("document.body.innerText")) or words in seen[-1])
                self.assertNotIn("Loading the demo", seen[-1])
                self.doCleanups()  # this case's browser

    def test_a_load_that_stalls_is_told(self):
        size = os.path.getsize(os.path.join(OPTIONS.page, "demo.wasm"))
        site = Run.site(isolation=True, stall={"/demo.wasm": size // 3})
        b = self.open(site)
        b.navigate(site.url)
        status = b.wait_until("document.getElementById('status').textContent.includes('stopped arriving')"
                              " && document.getElementById('status').textContent", timeout=LOAD_TIMEOUT)
        log("#status: " + status)
        self.assertIn("Reload", status)
        self.assertFalse(b.evaluate("document.getElementById('loading').hidden"))

    def test_coming_back_to_the_page_starts_the_demo_again(self):
        site = Run.site(isolation=True)
        b = self.open(site)
        b.navigate(site.url)
        demo_test.wait_for_caption(b)
        b.navigate(site.url + "README.txt")
        b.evaluate("history.back()")
        b.wait_until("location.pathname === '/' && document.readyState === 'complete'", timeout=FAIL_TIMEOUT)
        b.wait_until("performance.getEntriesByType('navigation')[0].type === 'reload'", timeout=FAIL_TIMEOUT)
        demo_test.wait_for_caption(b)
        self.assert_running_healthy()

    def test_a_compressed_program_is_named_as_such(self):
        site = Run.site(isolation=True, copy=True)
        path = os.path.join(site.folder, "demo.wasm")
        with open(path, "rb") as f:
            program = f.read()
        with open(path, "wb") as f:
            f.write(gzip.compress(program, 1))
        b = self.open(site)
        b.navigate(site.url)
        failed = b.wait_until("window.programFailed", timeout=LOAD_TIMEOUT)
        log("#status: " + failed)
        self.assertIn("demo.wasm is compressed", failed)
        self.assertIn("Content-Encoding", failed)
        self.assertNotIn("CompileError", failed)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--page", required=True, help="the packed page folder (out/web)")
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.page = os.path.abspath(OPTIONS.page)
    for name in ("index.html", WORKER_FILE) + PROGRAM_FILES + MEDIA_FILES:
        if not os.path.isfile(os.path.join(OPTIONS.page, name)):
            parser.error("missing: %s" % os.path.join(OPTIONS.page, name))

    return demo_test.run_cases(rest, Run.close)


if __name__ == "__main__":
    sys.exit(main())
