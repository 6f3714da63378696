#!/usr/bin/env python3
"""Every program's own page, beside the demo's: hello's page in its folder
of the packed page (out/web/hello/) shows what hello-record records of its
first frame and plays its sound, a key gives the prompt over it and the
next one ends it, as the page then says; the game's page (out/web/starcatch/)
shows the recorded title screen, Space starts the play, a held arrow walks
the owl for as long as it is held, and Escape ends it at once; on a static
host without the isolation headers, hello's own service worker isolates
hello's folder; and each page, opened as a file, names its own program when
it says why it cannot run.

    tests/e2e/web/programs_test.py --page out/web --recorder build/bin/hello-record [unittest options]

starcatch-record is taken from beside hello-record.

The folders are served from this process, with tools/web/serve.py's server
or Python's own static file server. Each case runs a browser of its own,
which close() ends with every process it started.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402
import demo_test  # noqa: E402
import page_test  # noqa: E402
from demo_test import poll  # noqa: E402

FOLDER = "hello/"  # hello's page, below the demo's
ENDED_TEXT = "hello has ended."
# hello leaves its screen as a 640x480 window: the frame 1:1 at the top left.
FRAME_CLIP = (0, 0, demo_test.FRAME_WIDTH, demo_test.FRAME_HEIGHT)
KEY_AT = 0.5  # s, when the recorder types the key that brings the prompt
GAME_FOLDER = "starcatch/"
GAME_ENDED_TEXT = "starcatch has ended."
SKY = (12, 14, 48)
SKY_POINT = (100, 200)  # deep in the sky, where no star has fallen yet at the start
OWL_TOP, OWL_HEIGHT, OWL_START_X = 386, 70, 293

OPTIONS = None  # --page and --recorder, parsed before unittest sees the rest


def log(text):
    print(text, file=sys.stderr, flush=True)


class Run(page_test.Run):
    """The page tests' browsers, sites and scratch folder (closed as theirs
    are), and the recorders' frames."""
    folder = None
    recording = None
    sites = []
    browsers = []  # open ones, for main() to close if a case could not

    @classmethod
    def frames(cls):
        """hello-record's frames, as PNG rows each filtered "up": the first,
        and the last, which is the prompt over it after a key."""
        if cls.recording is None:
            cls.folder = tempfile.mkdtemp(prefix="web-programs-test-")
            out = os.path.join(cls.folder, "recording")
            run = subprocess.run([OPTIONS.recorder, "--seconds", "1", "--key", str(KEY_AT), "--out", out],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                raise AssertionError("%s exited %d: %s" % (OPTIONS.recorder, run.returncode, run.stderr))
            names = sorted(n for n in os.listdir(out) if n.startswith("frame-"))
            cls.recording = []
            for name in (names[0], names[-1]):
                with open(os.path.join(out, name), "rb") as f:
                    cls.recording.append(demo_test.png_rows(f.read()))
            if cls.recording[0] == cls.recording[1]:
                raise AssertionError("hello-record's key left its frame as it was")
        return cls.recording

    @classmethod
    def game_title(cls):
        """starcatch-record's first frame, the title screen, as PNG rows."""
        recorder = os.path.join(os.path.dirname(OPTIONS.recorder), "starcatch-record")
        out = tempfile.mkdtemp(prefix="web-game-test-")
        try:
            run = subprocess.run([recorder, "--seconds", "0.1", "--out", out],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                raise AssertionError("%s exited %d: %s" % (recorder, run.returncode, run.stderr))
            with open(os.path.join(out, "frame-000001.png"), "rb") as f:
                return demo_test.png_rows(f.read())
        finally:
            shutil.rmtree(out, ignore_errors=True)

    @classmethod
    def site(cls, isolation):
        """The packed page served by serve.py's server (isolation True), or
        by Python's static server, which sends no isolation headers (None)."""
        site = page_test.Site(OPTIONS.page, isolation)
        cls.sites.append(site)
        return site



class ProgramPagesTest(unittest.TestCase):

    def open(self, url, before_load=None):
        """A browser of its own at url, having run the script before_load
        first if given."""
        browser = cdp.Browser()
        Run.browsers.append(browser)
        self.addCleanup(self.close_browser, browser)
        self.browser = browser
        if before_load:
            browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        browser.navigate(url)
        return browser

    def close_browser(self, browser):
        browser.close()
        Run.browsers.remove(browser)
        self.assertEqual(browser.leftover_processes(), [])

    def wait_for_frame(self, what, recorded, timeout):
        """Waits until the page shows the recorded frame, pixel for pixel."""
        seen = []

        def shown():
            image = cdp.decode_png(demo_test.capture(self.browser, FRAME_CLIP))
            seen.append(demo_test.up_filtered(demo_test.rgb_rows(image, 1)) == recorded)
            return seen[-1]
        poll(lambda: "%s (status %r)" % (
            what, self.browser.evaluate("document.getElementById('status').textContent")), timeout, shown)

    def assert_healthy(self):
        self.assertIsNone(self.browser.evaluate("window.programFailed || null"))
        errors = [m.text for m in self.browser.console_messages() if m.level in ("error", "exception")]
        self.assertEqual(errors, [], "errors on the console")

    def test_hellos_page_shows_its_first_frame_and_a_key_then_another_end_it(self):
        site = Run.site(isolation=True)
        b = self.open(site.url + FOLDER, before_load=demo_test.MUSIC_PROBE)
        self.assertIs(b.evaluate("crossOriginIsolated"), True)
        first, prompted = Run.frames()
        self.wait_for_frame("hello's first frame", first, demo_test.FIRST_FRAME_TIMEOUT)
        b.wait_until("musicProbe.summary(0.001)", timeout=demo_test.MUSIC_TIMEOUT)
        # Its files came from its own folder, each once.
        for name in ("hello.js", "hello.wasm", "hello.worker.js", "zqhoh.png", "vornak2.mp3"):
            self.assertEqual(site.requests.get("/" + FOLDER + name), 1, name)

        # A key ends its wait; end_program's prompt comes over the frame.
        b.press("a")
        self.wait_for_frame("the prompt over hello's frame", prompted, demo_test.SCREEN_TIMEOUT)
        self.assertIsNone(b.evaluate("window.programEnded || null"))

        # The next key ends it, and the page says so in hello's name.
        b.press("b")
        b.wait_until("window.programEnded", timeout=demo_test.END_TIMEOUT)
        self.assertEqual(b.evaluate("window.programEnded.code"), 0)
        self.assertEqual(b.evaluate("document.title"), ENDED_TEXT)
        self.assertEqual(b.evaluate("document.getElementById('status').textContent"), ENDED_TEXT)
        self.assertTrue(b.evaluate("document.getElementById('status').getBoundingClientRect().height > 0"))
        b.wait_for_console(lambda m: m.text == ENDED_TEXT, timeout=demo_test.END_TIMEOUT)
        b.wait_until("(Module.webAudioContexts || []).every(c => c.state === 'closed')",
                     timeout=demo_test.END_TIMEOUT)
        self.assert_healthy()

    def test_the_games_page_shows_its_title_plays_on_held_arrows_and_escape_ends_it(self):
        site = Run.site(isolation=True)
        b = self.open(site.url + GAME_FOLDER)
        self.wait_for_frame("starcatch's title screen", Run.game_title(), demo_test.FIRST_FRAME_TIMEOUT)

        def screen():
            return cdp.decode_png(demo_test.capture(b, FRAME_CLIP))

        def owl_columns(image):
            """The columns where the owl stands, a row above its feet: the
            widest run of anything but sky there (a star passing is
            narrower)."""
            y = OWL_TOP + OWL_HEIGHT - 8
            runs, run = [], []
            for x in range(demo_test.FRAME_WIDTH):
                if image.pixel(x, y)[:3] != SKY:
                    run.append(x)
                elif run:
                    runs.append(run)
                    run = []
            runs.append(run)
            return max(runs, key=len)

        # Space leaves the title for the play: the sky, the owl in the middle.
        b.press("Space")
        poll(lambda: "the play after Space", demo_test.SCREEN_TIMEOUT,
             lambda: screen().pixel(*SKY_POINT)[:3] == SKY)
        start = owl_columns(screen())
        self.assertTrue(start and OWL_START_X <= min(start) and max(start) < OWL_START_X + 54, start)

        # A held Right arrow walks it right, for as long as it is held.
        b.key("ArrowRight")
        poll(lambda: "the owl walking right", demo_test.SCREEN_TIMEOUT,
             lambda: min(owl_columns(screen()) or [0]) >= min(start) + 35)
        b.key("ArrowRight", up=True)
        stopped = owl_columns(screen())
        time.sleep(demo_test.SETTLE)
        self.assertEqual(owl_columns(screen()), stopped, "the owl walked on after the key came up")

        # Escape ends the game at once: no end prompt waits for a key.
        b.press("Escape")
        b.wait_until("window.programEnded", timeout=demo_test.END_TIMEOUT)
        self.assertEqual(b.evaluate("window.programEnded.code"), 0)
        self.assertEqual(b.evaluate("document.getElementById('status').textContent"), GAME_ENDED_TEXT)
        self.assert_healthy()

    def test_on_a_static_host_hellos_own_service_worker_isolates_its_folder(self):
        site = Run.site(isolation=None)
        b = self.open(site.url + FOLDER)
        b.wait_until("crossOriginIsolated && !!navigator.serviceWorker.controller",
                     timeout=page_test.ISOLATION_TIMEOUT)
        self.assertEqual(b.evaluate("navigator.serviceWorker.controller.scriptURL"),
                         site.url + FOLDER + "isolation.js")
        self.assertEqual(b.evaluate("navigator.serviceWorker.getRegistration().then(r => r.scope)",
                                    await_promise=True), site.url + FOLDER)
        self.wait_for_frame("hello's first frame", Run.frames()[0], demo_test.FIRST_FRAME_TIMEOUT)
        self.assertEqual(site.requests.get("/" + FOLDER + "hello.wasm"), 1)
        self.assert_healthy()

    def test_each_page_opened_as_a_file_names_its_own_program(self):
        # the page's folder, what its sentences call the program at their
        # start and inside them
        cases = (("", "The demo", "the demo"), (FOLDER, "hello", "hello"))
        for folder, at_start, inside in cases:
            with self.subTest(inside):
                b = self.open("file://" + os.path.join(OPTIONS.page, folder, "index.html"))
                failed = b.wait_until("window.programFailed", timeout=page_test.FAIL_TIMEOUT)
                log("%s: %s" % (inside, failed))
                self.assertTrue(failed.startswith(
                    "%s cannot run here: this page was opened as a file, and browsers run %s only "
                    "when a web server sends it." % (at_start, inside)), failed)
                self.doCleanups()  # this case's browser


def main():
    global OPTIONS
    OPTIONS, rest = demo_test.page_and_recorder_options("the Linux build's hello-record")

    return demo_test.run_cases(rest, Run.close)


if __name__ == "__main__":
    sys.exit(main())
