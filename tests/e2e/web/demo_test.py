#!/usr/bin/env python3
"""The browser build's packed page in headless Chromium, as a user meets it:
it starts cross-origin isolated and shows the recorder's own frames, in
order; Pause holds the picture; a key gives the prompt and the next one
ends the demo, as do two taps; a missing picture asks about its drawing
line; the music plays after the caption's pause; where the browser holds
sound back, the start layer's key or tap starts it and never reaches the
demo; a page wider than the frame shows it at twice its size between bars,
and Alt+Enter steps through the modes, also when its Alt was pressed before
the page had the focus; a page a few pixels larger than twice the frame
shows it at exactly twice its size; the full-screen button leaves the keys
to the demo; and the page animates at a measured rate.

    tests/e2e/web/demo_test.py --page out/web --recorder build/bin/demo-record [unittest options]

The page is served from this process with tools/web/serve.py's server, so
no server outlives the test, and a copy without zqvari.png is served for
the dialog. Each case loads the page afresh in a browser of its own, which
close() ends with every process it started. The recorder's 701 frames are
recorded once per run and looked up by a hash of their PNG rows.

WEB_SCREENSHOT_DIR=dir keeps the screens a developer may want to look at:
caption.png, phase1.png, phase2.png, dialog.png, ended.png, start.png
(the layer asking for a gesture), wide.png (the caption between bars).
"""

import argparse
import base64
import functools
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

# Bounds for a slow, busy two-core machine; on an idle one each is met in a
# fraction of it. Launching the browser has cdp.py's own bound.
FIRST_FRAME_TIMEOUT = 30.0  # s, from navigation to the caption on screen
STAGES_TIMEOUT = 60.0  # s, from the caption to a phase-2 screen
SCREEN_TIMEOUT = 15.0  # s, for a screen to follow a key, or the animation to start
END_TIMEOUT = 15.0  # s, from the last key to the page saying the demo has ended
BOX_TIMEOUT = 10.0  # s, for the next message box after an answer
MUSIC_TIMEOUT = 30.0  # s, from the caption to the music (it starts after 2 s)

# Before comparing "nothing changed": long enough for a moving picture to
# show another frame (the program makes one every 16 ms, the screen shows
# one every 25-60 ms here) and for a key sent to have been read.
SETTLE = 0.3  # s

FRAME_WIDTH, FRAME_HEIGHT = 640, 480
ROW_BYTES = FRAME_WIDTH * 3 + 1  # a PNG row: filter byte and RGB
RECORDED_FRAMES = 701
CAPTION, PHASE1, PHASE2 = (1, 2), (3, 351), (352, 701)  # recorded frame numbers
ANIMATION = (PHASE1[0], PHASE2[1])
CAPTION_TOP = 224  # the caption's text row
PROMPT_TOP, PROMPT_TEXT = 464, "Press any key to continue"
TOP_STRIP = 40  # frame rows above everything but phase 1's background

BOX_TITLE = "Unhandled Error #258"
BOX_TEXT = "Line: 67 (in main module)\nInvalid handle\nContinue?"
STAR_COPIES = 101  # line 67 draws the star this often in each phase-1 frame
FIRST_PHASE1_GREEN = 0x9B  # the first phase-1 frame's background, without stars

ENDED_TEXT = "The demo has ended."
START_TEXT = "Click or press a key to start"
# A browser that holds sound back until the visitor acts, as browsers do for
# a page not visited before.
HELD_SOUND_FLAGS = ("--autoplay-policy=document-user-activation-required",)
# A page wider than the frame's shape: at twice the frame's size it leaves
# bars of 160 pixels either side.
WIDE_PAGE = (1600, 960)
BAR = (WIDE_PAGE[0] - 2 * FRAME_WIDTH) // 2
# Alt+Enter's steps on the wide page from square pixels: smoothed, a window
# (the frame 1:1 at the top left), stretched, stretched smoothed, and back to
# square pixels. Each: the canvas's place (left, top, width and height in
# CSS pixels, its own size, how the browser scales it), and whether the
# browser is in full screen, which only the window is not.
ALT_ENTER_STEPS = [
    ([BAR, 0, 1280, 960, 640, 480, "auto"], True),
    ([0, 0, 640, 480, 640, 480, "pixelated"], False),
    ([0, 0, WIDE_PAGE[0], WIDE_PAGE[1], 640, 480, "pixelated"], True),
    ([0, 0, WIDE_PAGE[0], WIDE_PAGE[1], 640, 480, "auto"], True),
    ([BAR, 0, 1280, 960, 640, 480, "pixelated"], True),
]
# Pages a few pixels larger than twice the frame, and the canvas's box on
# them: the frame at exactly twice its size, centred. Last a page far from
# any multiple, which the frame fills between bars as on any other.
PAGE_FITS = [
    ((1281, 961), [0, 0, 1280, 960]),
    ((1283, 963), [1, 1, 1280, 960]),
    ((1500, 1000), [84, 0, 1333, 1000]),
]

# Taps what reaches the speakers, set up before the page's own scripts so it
# cannot miss the start: every node connected to an AudioContext's output is
# also connected to an analyser, read every 10 ms. --mute-audio silences the
# device only; the analyser still hears the signal. summary(level) is null
# until the signal has left silence and reached level RMS.
MUSIC_PROBE = """
(() => {
  const probe = window.musicProbe = {
    context: null, onset: null, onsetAudioTime: null, silentBefore: false, loudest: 0,
    summary(level) {
      return this.onset !== null && this.loudest >= level ? {
        onset: this.onset, onsetAudioTime: this.onsetAudioTime,
        silentBefore: this.silentBefore, loudest: this.loudest} : null;
    },
  };
  const connect = AudioNode.prototype.connect;
  const analysers = new Map();
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      if (!analysers.has(this.context))
        analysers.set(this.context, listen(this.context));
      connect.call(this, analysers.get(this.context));
    }
    return result;
  };
  function listen(context) {
    probe.context = context;
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    const samples = new Float32Array(analyser.fftSize);
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      let sum = 0;
      for (const s of samples) sum += s * s;
      const rms = Math.sqrt(sum / samples.length);
      if (probe.onset === null) {
        if (rms === 0) {
          probe.silentBefore = true;
        } else {
          probe.onset = performance.now();
          probe.onsetAudioTime = context.currentTime;
        }
      }
      probe.loudest = Math.max(probe.loudest, rms);
    }, 10);
    return analyser;
  }
})();
"""

OPTIONS = None  # --page and --recorder, parsed before unittest sees the rest


def log(text):
    print(text, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------
# Frames: what the recorder writes and what the page shows, in one form


def png_rows(png):
    """The zlib-inflated IDAT of a PNG: its rows, each behind its filter byte."""
    pos, idat = 8, []
    while pos + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        if kind == b"IDAT":
            idat.append(png[pos + 8:pos + 8 + length])
        pos += 12 + length
    return zlib.decompress(b"".join(idat))


_LOW7 = int.from_bytes(b"\x7f" * (ROW_BYTES - 1), "little")
_HIGH1 = int.from_bytes(b"\x80" * (ROW_BYTES - 1), "little")


def up_filtered(rgb_rows):
    """RGB rows as the recorder's PNGs hold them: each row behind filter byte 2
    ("up"), as its bytewise difference from the row above. The difference is
    taken on whole rows as integers, which a per-byte loop is far too slow for."""
    out = []
    previous = 0
    for row in rgb_rows:
        value = int.from_bytes(row, "little")
        # Bytewise value - previous mod 256, no borrow crossing a byte.
        difference = ((value | _HIGH1) - (previous & _LOW7)) ^ ((value ^ previous ^ _HIGH1) & _HIGH1)
        out.append(b"\x02" + difference.to_bytes(ROW_BYTES - 1, "little"))
        previous = value
    return b"".join(out)


def rgb_rows(image, scale):
    """The RGB rows of a cdp.Image shown at scale times a frame's size: the
    top-left pixel of each scale x scale block."""
    stride = image.width * 4
    rows = []
    for y in range(0, image.height, scale):
        line = image.rgba[y * stride:(y + 1) * stride]
        row = bytearray(image.width // scale * 3)
        for c in range(3):
            row[c::3] = line[c::4 * scale]
        rows.append(bytes(row))
    return rows


class Screen:
    """A screenshot of the page's 1280x960 viewport as a 640x480 frame: each
    frame pixel is the 2x2 block it was shown as."""

    def __init__(self, png):
        self.png = png
        image = cdp.decode_png(png)
        if (image.width, image.height) != (2 * FRAME_WIDTH, 2 * FRAME_HEIGHT):
            raise AssertionError("screenshot is %dx%d" % (image.width, image.height))
        self.rows = rgb_rows(image, 2)
        # Blocks whose four pixels differ: the picture is not the frame at
        # exactly twice its size there (or something else covers it).
        stride = image.width * 4
        self.uneven_blocks = 0
        for y in range(FRAME_HEIGHT):
            top = image.rgba[2 * y * stride:(2 * y + 1) * stride]
            bottom = image.rgba[(2 * y + 1) * stride:(2 * y + 2) * stride]
            if top != bottom or any(top[c::8] != top[c + 4::8] for c in range(3)):
                self.uneven_blocks += sum(
                    1 for x in range(FRAME_WIDTH)
                    if len({bytes(half[8 * x + 4 * dx:8 * x + 4 * dx + 3])
                            for half in (top, bottom) for dx in (0, 1)}) > 1)

    def pixel(self, x, y):
        """(r, g, b) of frame pixel x, y."""
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def filtered(self, height=FRAME_HEIGHT):
        """The top height rows as the recorder's PNGs hold them."""
        return up_filtered(self.rows[:height])


def capture(browser, clip=None):
    """PNG bytes of what the page shows, as browser.screenshot gives them but
    encoded for speed: every row then has the filter that decodes fastest
    here, where the default encoding takes several times as long to decode,
    too long to catch each stage of the animation on a busy machine."""
    params = {"format": "png", "fromSurface": True, "optimizeForSpeed": True}
    if clip is not None:
        x, y, width, height = clip
        params["clip"] = {"x": x, "y": y, "width": width, "height": height, "scale": 1}
    return base64.b64decode(browser.send("Page.captureScreenshot", params)["data"])


def screen_of(browser):
    return Screen(capture(browser))


def strip_of(browser, top, height, left=0):
    """Frame rows top to top + height as the page shows them now, as
    (r, g, b) sets, the frame's left edge at page pixel left; a clip costs
    far less than the whole screen."""
    image = cdp.decode_png(capture(browser, (left, 2 * top, 2 * FRAME_WIDTH, 2 * height)))
    return {tuple(p[:3]) for p in image.colours()}


def wait_for_caption(browser, left=0):
    """Waits for the caption's row on screen: white text on black, nothing
    else."""
    seen = []

    def caption():
        seen.append(strip_of(browser, CAPTION_TOP, 16, left))
        return seen[-1] == {(255, 255, 255), (0, 0, 0)}
    poll(lambda: "the caption (last colours in its row: %s)" % sorted(seen[-1])[:6],
         FIRST_FRAME_TIMEOUT, caption)


class Recording:
    """The recorder's frames of the caption and one cycle, found by picture."""

    def __init__(self, recorder, folder):
        self.folder = folder
        started = time.monotonic()
        run = subprocess.run([recorder, "--frames", str(RECORDED_FRAMES), "--out", folder],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            raise AssertionError("%s --frames %d exited %d: %s"
                                 % (recorder, RECORDED_FRAMES, run.returncode, run.stderr))
        self.whole = {}  # hash of all rows -> first frame number
        self.above_prompt = {}  # hash of the rows above the prompt -> frame numbers
        for number in range(RECORDED_FRAMES, 0, -1):
            rows = self.rows(number)
            if len(rows) != FRAME_HEIGHT * ROW_BYTES or set(rows[::ROW_BYTES]) != {2}:
                raise AssertionError("recorded frame %d is not 640x480 RGB rows filtered 'up'" % number)
            self.whole[hashlib.sha1(rows).digest()] = number
            self.above_prompt.setdefault(
                hashlib.sha1(rows[:PROMPT_TOP * ROW_BYTES]).digest(), []).insert(0, number)
        # Screens are put in the same form: on one frame, that form made
        # from its pixels is the file's own, byte for byte.
        sample = PHASE1[0] + 100
        with open(self.path(sample), "rb") as f:
            pixels = rgb_rows(cdp.decode_png(f.read()), 1)
        if up_filtered(pixels) != self.rows(sample):
            raise AssertionError("frame %d's rows made from its pixels differ from the file's" % sample)
        log("recorded %d frames in %.1f s" % (RECORDED_FRAMES, time.monotonic() - started))

    def path(self, number):
        return os.path.join(self.folder, "frame-%06d.png" % number)

    def rows(self, number):
        with open(self.path(number), "rb") as f:
            return png_rows(f.read())

    def find(self, screen):
        """The first recorded frame the screen shows, compared byte for byte;
        0 if none (or it is not shown at exactly twice its size)."""
        if screen.uneven_blocks:
            return 0
        filtered = screen.filtered()
        number = self.whole.get(hashlib.sha1(filtered).digest(), 0)
        return number if number and self.rows(number) == filtered else 0

    def under_prompt(self, screen):
        """The recorded frames whose rows above the prompt row the screen shows."""
        above = screen.filtered(PROMPT_TOP)
        return [n for n in self.above_prompt.get(hashlib.sha1(above).digest(), [])
                if self.rows(n)[:len(above)] == above]


@functools.lru_cache(maxsize=None)
def font_16():
    """The built-in 8x16 font, 16 bytes a glyph, from the runtime's own data."""
    with open(os.path.join(ROOT, "runtime", "text", "builtin_font_data.cpp")) as f:
        source = f.read()
    body = source[source.index("builtin_font_16_packed"):]
    body = body[body.index("{") + 1:body.index("};")]
    data = bytes(int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{2})", re.sub(r"//[^\n]*", "", body)))
    if len(data) != 256 * 16:
        raise AssertionError("font data is %d bytes" % len(data))
    return data


def prompt_fault(screen):
    """Empty if the bottom text row holds the prompt, white on black in the
    built-in font, and nothing else; else what is wrong."""
    font = font_16()
    white, black = (255, 255, 255), (0, 0, 0)
    wrong = 0
    for y in range(16):
        for x in range(FRAME_WIDTH):
            cell = x // 8
            char = PROMPT_TEXT[cell] if cell < len(PROMPT_TEXT) else " "
            lit = font[ord(char) * 16 + y] & (0x80 >> (x % 8))
            wrong += screen.pixel(x, PROMPT_TOP + y) != (white if lit else black)
    fault = "%d pixels of the prompt row wrong; " % wrong if wrong else ""
    if screen.uneven_blocks:
        fault += "%d pixels not shown at exactly 2x" % screen.uneven_blocks
    return fault


def phase1_background(colours):
    """The one colour of a phase-1 frame's top strip: pure green 8-248."""
    if len(colours) != 1:
        return None
    (r, g, b), = colours
    return g if r == 0 and b == 0 and 8 <= g <= 248 else None


def save_screenshot(name, png):
    folder = os.environ.get("WEB_SCREENSHOT_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png)


def poll(what, timeout, check, interval=0.05):
    """check()'s first truthy value, calling it until timeout seconds have
    passed; AssertionError naming what (or what() says) otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("%s: not within %.0f s" % (what() if callable(what) else what, timeout))
        time.sleep(interval)


# ---------------------------------------------------------------------------
# Serving and running the page


def serve_module():
    """tools/web/serve.py, the server the page is published with."""
    return serve


class Site:
    """A folder served on a free port by serve.py's server (or by the server
    given), in this process."""

    def __init__(self, folder=None, server=None):
        self.server = server or serve.make_server(folder, 0)
        self.url = "http://127.0.0.1:%d/" % self.server.server_port
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.2},
                                       name="serve", daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Run:
    """What every case shares, made once: the recording, the two sites."""

    folder = None
    sites = {}
    recording = None
    browsers = []  # open ones, for main() to close if a case could not

    @classmethod
    def site(cls, name):
        if name not in cls.sites:
            if name == "page":
                cls.sites[name] = Site(OPTIONS.page)
            else:  # the page without the star picture
                copy = os.path.join(cls.temp(), "without-star")
                shutil.copytree(OPTIONS.page, copy, ignore=shutil.ignore_patterns("zqvari.png"))
                cls.sites[name] = Site(copy)
        return cls.sites[name].url

    @classmethod
    def temp(cls):
        if cls.folder is None:
            cls.folder = tempfile.mkdtemp(prefix="web-demo-test-")
        return cls.folder

    @classmethod
    def recorded(cls):
        if cls.recording is None:
            cls.recording = Recording(OPTIONS.recorder, os.path.join(cls.temp(), "recording"))
        return cls.recording

    @classmethod
    def close(cls):
        for browser in cls.browsers:
            browser.close()
        for site in cls.sites.values():
            site.close()
        cls.sites = {}
        if cls.folder is not None:
            shutil.rmtree(cls.folder, ignore_errors=True)
            cls.folder = None


class DemoPageTest(unittest.TestCase):
    """Each case: a browser of its own, the page loaded in it."""

    def open(self, site="page", before_load=None, extra_flags=(), viewport=None):
        """Starts a browser (with Chromium's extra_flags) and loads the page,
        after running the script before_load in it if given, in a viewport
        of (width, height) if given, else 1280x960; returns the browser and
        the monotonic time of the navigation's start."""
        url = Run.site(site)
        browser = cdp.Browser(extra_flags=extra_flags)
        Run.browsers.append(browser)
        self.addCleanup(self.close_browser, browser)
        log("browser up in %.1f s" % browser.launch_seconds)
        if before_load:
            browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        if viewport:
            self.set_viewport(browser, viewport)
        started = time.monotonic()
        browser.navigate(url)
        self.browser = browser
        return browser, started

    def set_viewport(self, browser, size):
        """The page's viewport (width, height) in CSS pixels, one device
        pixel each."""
        browser.send("Emulation.setDeviceMetricsOverride", {
            "width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False})

    def close_browser(self, browser):
        browser.close()
        Run.browsers.remove(browser)
        self.assertEqual(browser.leftover_processes(), [])

    def assert_page_healthy(self):
        """No error the page caught, no uncaught exception in page or workers."""
        b = self.browser
        self.assertIsNone(b.evaluate("window.programFailed || null"))
        errors = [m.text for m in b.console_messages() if m.level in ("error", "exception")]
        self.assertEqual(errors, [], "errors on the console")

    def first_frame_mark(self):
        """When the first frame reached the canvas, in ms of the page's clock,
        which starts with the navigation: the backend marks it. (The first
        frames are black; the caption comes a little later.)"""
        marks = self.browser.evaluate("performance.getEntriesByName('demo-first-frame').map(e => e.startTime)")
        self.assertEqual(len(marks), 1, "the first frame is marked once")
        return marks[0]

    def wait_for_animation(self, left=0):
        """Waits for phase 1's green over the top strip, the frame's left edge
        at page pixel left: the animation runs."""
        poll("a phase-1 screen", FIRST_FRAME_TIMEOUT + SCREEN_TIMEOUT,
             lambda: phase1_background(strip_of(self.browser, 0, TOP_STRIP, left)))

    def wait_for_prompt(self, left=0):
        """The screen with the prompt, once the bottom row shows it, the
        frame's left edge at page pixel left."""
        faults = []

        def prompted():
            screen = Screen(capture(self.browser, (left, 0, 2 * FRAME_WIDTH, 2 * FRAME_HEIGHT)))
            faults.append(prompt_fault(screen))
            return screen if faults[-1] == "" else None
        return poll(lambda: "the prompt (last screen: %s)" % faults[-1], SCREEN_TIMEOUT, prompted)

    def wait_for_end(self):
        self.browser.wait_until("window.programEnded", timeout=END_TIMEOUT)
        return self.browser.evaluate("window.programEnded.code")

    def assert_ended_page(self):
        """What the page says once the demo has ended with code 0."""
        b = self.browser
        self.assertEqual(b.evaluate("window.programEnded.code"), 0)
        self.assertEqual(b.evaluate("document.title"), ENDED_TEXT)
        self.assertEqual(b.evaluate("document.getElementById('status').textContent"), ENDED_TEXT)
        # What is on screen, not only in the document: the status shows and
        # no box stands in front of it.
        self.assertIn(ENDED_TEXT, b.evaluate("document.body.innerText"))
        self.assertTrue(b.evaluate("document.getElementById('status').getBoundingClientRect().height > 0"))
        self.assertTrue(b.evaluate("document.getElementById('message-box-backdrop').hidden"))
        b.wait_for_console(lambda m: m.text == ENDED_TEXT, timeout=END_TIMEOUT)
        # The sound is closed with the program.
        b.wait_until("(Module.webAudioContexts || []).every(c => c.state === 'closed')",
                     timeout=END_TIMEOUT)
        self.assert_page_healthy()

    def test_isolated_page_shows_the_recorded_caption_then_phase_1_then_phase_2(self):
        recording = Run.recorded()
        b, started = self.open()
        self.assertIs(b.evaluate("crossOriginIsolated"), True)

        # Screens are taken until one of each stage was found among the
        # recorded frames. From the caption on, every screen is one of them,
        # and the frames only move forward.
        stages = [["caption", CAPTION, None, 0], ["phase 1", PHASE1, None, 0], ["phase 2", PHASE2, None, 0]]
        timeline, numbers = [], []
        deadline = started + FIRST_FRAME_TIMEOUT
        while stages[2][2] is None:
            png = capture(b)
            at = time.monotonic() - started
            number = recording.find(Screen(png))
            if number or numbers:
                timeline.append("%.2f s: frame %s" % (at, number or "unknown"))
                numbers.append(number)
            for stage in stages:
                name, (first, last), seen, _ = stage
                if seen is None and first <= number <= last:
                    stage[2], stage[3] = at, number
                    save_screenshot(name.replace(" ", "") + ".png", png)
                    if name == "caption":
                        deadline = time.monotonic() + STAGES_TIMEOUT
            if time.monotonic() > deadline:
                break
        log("screens: " + ", ".join(timeline))
        self.assertIsNotNone(stages[0][2], "no caption within %.0f s of navigating" % FIRST_FRAME_TIMEOUT)
        first_frame = self.first_frame_mark() / 1000
        log("first frame (black) drawn %.2f s after navigating, the caption seen on screen at %.2f s"
            % (first_frame, stages[0][2]))
        # The page's clock starts at the navigation, after started.
        self.assertLessEqual(first_frame, stages[0][2], "the first frame marked after the caption was seen")
        for name, _, seen, _ in stages:
            self.assertIsNotNone(seen, "no %s screen among the recorded frames; %s" % (name, timeline))
        self.assertNotIn(0, numbers, "screens that are no recorded frame: %s" % timeline)
        self.assertEqual(numbers, sorted(numbers), "the frames went backwards: %s" % timeline)
        self.assertLess(stages[0][2], stages[1][2])
        self.assertLess(stages[1][2], stages[2][2])
        self.assert_page_healthy()

    def test_pause_holds_the_picture_and_a_key_resumes_without_the_prompt(self):
        recording = Run.recorded()
        b, _ = self.open()
        self.wait_for_animation()
        b.press("Pause")

        # Held at the program's next frame, the picture stops: two screens a
        # settle apart are the same, a recorded frame of the animation.
        def held():
            first = screen_of(b)
            time.sleep(SETTLE)
            return first if screen_of(b).rows == first.rows else None
        frozen = poll("the picture to stop", SCREEN_TIMEOUT, held, interval=0)
        held_at = recording.find(frozen)
        self.assertTrue(ANIMATION[0] <= held_at <= ANIMATION[1], "held on frame %d" % held_at)

        # Nothing reaches the screen while it is held.
        swaps = b.count_draw_and_swap(1.0)
        log("held on frame %d; %d frames swapped in 1 s" % (held_at, swaps))
        self.assertLessEqual(swaps, 1)
        self.assertEqual(screen_of(b).rows, frozen.rows, "the picture moved during the pause")

        # The next key resumes the animation from there and is no typed key:
        # the screens that follow are recorded frames, with no prompt.
        b.press("x")

        def frame_after(number):
            found = recording.find(screen_of(b))
            return found if found > number else 0
        resumed = poll("the animation to resume", SCREEN_TIMEOUT, lambda: frame_after(held_at))
        later = poll("a later frame", SCREEN_TIMEOUT, lambda: frame_after(resumed))
        log("resumed at frame %d, then %d" % (resumed, later))
        self.assertIsNone(b.evaluate("window.programEnded || null"))

        # Keys are read again afterwards.
        b.press("a")
        self.wait_for_prompt()
        self.assert_page_healthy()

    def test_a_key_gives_the_prompt_over_the_last_frame_and_the_next_ends_the_demo(self):
        recording = Run.recorded()
        b, _ = self.open()
        self.wait_for_animation()

        b.press("a")
        prompted = self.wait_for_prompt()
        under = recording.under_prompt(prompted)
        self.assertTrue(any(ANIMATION[0] <= n <= ANIMATION[1] for n in under),
                        "the prompt is not over a recorded frame of the animation")
        # The key that ended the animation does not answer the prompt.
        time.sleep(SETTLE)
        self.assertIsNone(b.evaluate("window.programEnded || null"))
        self.assertEqual(screen_of(b).rows, prompted.rows, "the prompted screen changed")

        b.press("b")
        self.assertEqual(self.wait_for_end(), 0)
        self.assert_ended_page()
        save_screenshot("ended.png", capture(b))

    def test_without_the_star_each_copy_asks_yes_goes_on_and_no_ends(self):
        b, _ = self.open("without star")
        b.wait_for_console("zqvari.png: 404 Not Found", timeout=FIRST_FRAME_TIMEOUT)
        expected = "Message box: %s: %s" % (BOX_TITLE, BOX_TEXT.replace("\n", " | "))

        def boxes_shown():
            return [m for m in b.console_messages() if m.text.startswith("Message box: ")]

        def box_up():
            return b.evaluate("!document.getElementById('message-box-backdrop').hidden")

        asking = time.monotonic()
        # Line 67 asks for each of the star's copies in the first phase-1
        # frame while the caption's screen stays; Yes goes on to the next
        # copy. The first is answered with the mouse, the rest with Return.
        for shown in range(1, STAR_COPIES + 1):
            poll("message box %d" % shown, FIRST_FRAME_TIMEOUT if shown == 1 else BOX_TIMEOUT,
                 lambda: len(boxes_shown()) >= shown and box_up())
            self.assertEqual([m.text for m in boxes_shown()], [expected] * shown)
            self.assertEqual(strip_of(b, 0, TOP_STRIP), {(0, 0, 0)},
                             "a frame was shown after %d answers" % (shown - 1))
            if shown == 1:
                self.assertEqual(b.evaluate("document.getElementById('message-box-title').textContent"),
                                 BOX_TITLE)
                self.assertEqual(b.evaluate("document.getElementById('message-box-text').textContent"),
                                 BOX_TEXT)
                self.assertEqual(b.evaluate("['yes', 'no', 'ok'].map(n => "
                                            "document.getElementById('message-box-' + n).hidden)"),
                                 [False, False, True])
                save_screenshot("dialog.png", capture(b))
                self.click("message-box-yes")
            else:
                b.press("Return")

        # The 101st answer lets the first phase-1 frame show, green without a
        # star, and the next frame asks again.
        poll("message box %d" % (STAR_COPIES + 1), BOX_TIMEOUT,
             lambda: len(boxes_shown()) > STAR_COPIES and box_up())
        green = poll("the first phase-1 frame", SCREEN_TIMEOUT,
                     lambda: phase1_background(strip_of(b, 0, TOP_STRIP)))
        log("%d boxes answered in %.1f s; the frame behind the next one is green %d"
            % (STAR_COPIES, time.monotonic() - asking, green))
        # Seen through the box's backdrop (black at 40 %, page.css), or
        # between two boxes.
        self.assertIn(green, (FIRST_PHASE1_GREEN, round(FIRST_PHASE1_GREEN * 0.6)))

        # No ends the demo, and asks nothing more.
        b.press("Escape")
        self.assertEqual(self.wait_for_end(), 0)
        answers = [m.text for m in b.console_messages() if m.text.startswith("Message box answered: ")]
        self.assertEqual(answers, ["Message box answered: Yes"] * STAR_COPIES + ["Message box answered: No"])
        self.assertEqual(len(boxes_shown()), STAR_COPIES + 1)
        self.assert_ended_page()

    def click(self, element_id):
        """A mouse click in the middle of the element, as a user makes it."""
        x, y = self.browser.evaluate(
            "(r => [r.left + r.width / 2, r.top + r.height / 2])"
            "(document.getElementById('%s').getBoundingClientRect())" % element_id)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.browser.send("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none",
                "clickCount": 1 if kind != "mouseMoved" else 0})

    def test_the_music_plays_after_the_captions_pause(self):
        b, _ = self.open(before_load=MUSIC_PROBE)
        # Looks at the caption's row until it shows, each after reading the
        # page's clock: the caption reached the screen after the last look
        # that did not find it, and after the first frame the backend marks
        # (black frames come before the caption).
        looks = []

        def caption_up():
            looks.append(b.evaluate("performance.now()"))
            return (255, 255, 255) in strip_of(b, CAPTION_TOP, 16)
        poll("the caption", FIRST_FRAME_TIMEOUT, caption_up, interval=0)
        before_caption = max([self.first_frame_mark()] + looks[:-1])

        probe = b.wait_until("musicProbe.summary(0.001)", timeout=MUSIC_TIMEOUT)
        self.assertEqual(b.evaluate("Module.webAudioContexts.length"), 1)
        self.assertTrue(b.evaluate("musicProbe.context === Module.webAudioContexts[0]"),
                        "the sound plays through another AudioContext than the page notes")
        self.assertEqual(b.evaluate("Module.webAudioContexts[0].state"), "running")
        log("caption on screen after %.2f s and by %.2f s; music from %.2f s, %.2f s into the sound's "
            "clock; level up to %.3f RMS" % (before_caption / 1000, looks[-1] / 1000, probe["onset"] / 1000,
                                             probe["onsetAudioTime"], probe["loudest"]))
        self.assertTrue(probe["silentBefore"], "no silence before the music")
        # The whole pause, counted in the sound's own clock from the
        # device's opening, which comes before the caption. The probe's
        # window of 2048 samples may hold the first sound up to 46 ms old.
        self.assertGreaterEqual(probe["onsetAudioTime"], 2.0 - 0.05, "the pause was cut short")
        # And in the page's clock, less the time the caption, once handed
        # over, waits for the browser's next animation frame and the
        # compositor, which a busy machine stretches.
        self.assertGreaterEqual(probe["onset"] - before_caption, 1500, "the music came before the caption's pause")
        # Only tells a late start from none: the pause, plus what a busy
        # machine adds.
        self.assertLessEqual(probe["onset"] - looks[-1], 10000, "the music came late")
        self.assert_page_healthy()

    def test_where_sound_waits_for_a_gesture_a_held_key_starts_it_and_never_reaches_the_demo(self):
        self.start_through_the_layer("key")

    def test_where_sound_waits_for_a_gesture_a_tap_starts_it_and_never_reaches_the_demo(self):
        self.start_through_the_layer("tap")

    def start_through_the_layer(self, gesture):
        recording = Run.recorded()
        b, _ = self.open(before_load=MUSIC_PROBE, extra_flags=HELD_SOUND_FLAGS)
        b.wait_until("window.programStartLayer === true", timeout=FIRST_FRAME_TIMEOUT)
        time.sleep(SETTLE)
        # The layer is up, in words, and nothing runs behind it.
        self.assertEqual(b.evaluate("document.getElementById('start').innerText.trim()"), START_TEXT)
        self.assertTrue(b.evaluate("document.getElementById('start').getBoundingClientRect().height > 0"))
        self.assertIs(b.evaluate("!!window.programStarted"), False)
        self.assertEqual(b.evaluate("performance.getEntriesByName('demo-first-frame').length"), 0)
        save_screenshot("start.png", capture(b))

        # The gesture: a key pressed, held until the demo runs (repeating
        # there), then released; or a tap. None of it may reach the demo,
        # whose first key ends the animation with the prompt.
        if gesture == "key":
            b.key("Space")
            wait_for_caption(b)
            b.key("Space", auto_repeat=True)
            b.key("Space", up=True)
        else:
            b.tap(FRAME_WIDTH, FRAME_HEIGHT)
            wait_for_caption(b)
        self.assertTrue(b.evaluate("document.getElementById('start').hidden"))

        # The sound started with the gesture, the music after the pause.
        probe = b.wait_until("musicProbe.summary(0.001)", timeout=MUSIC_TIMEOUT)
        log("music %.2f s into the sound's clock" % probe["onsetAudioTime"])
        self.assertGreaterEqual(probe["onsetAudioTime"], 2.0 - 0.05, "the pause was cut short")
        self.assertEqual(b.evaluate("Module.webAudioContexts[0].state"), "running")
        self.wait_for_animation()
        time.sleep(SETTLE)
        screen = screen_of(b)
        number = recording.find(screen)
        self.assertTrue(ANIMATION[0] <= number <= ANIMATION[1],
                        "not an animation frame (%d); prompt: %s" % (number, prompt_fault(screen) or "shown"))
        self.assertIsNone(b.evaluate("window.programEnded || null"))
        # The next key is the demo's.
        b.press("Space")
        self.wait_for_prompt()
        self.assert_page_healthy()

    def test_a_tap_gives_the_prompt_and_a_second_ends_the_demo(self):
        b, _ = self.open()
        self.assertIsNone(b.evaluate("window.programStartLayer || null"), "a start layer where sound may play")
        self.wait_for_animation()
        b.tap(FRAME_WIDTH, FRAME_HEIGHT)
        self.wait_for_prompt()
        b.tap(FRAME_WIDTH, FRAME_HEIGHT)
        self.assertEqual(self.wait_for_end(), 0)
        self.assert_ended_page()

    def test_the_full_screen_button_leaves_the_keys_to_the_demo(self):
        b, _ = self.open()
        self.wait_for_animation()
        self.click("full-screen")  # the mouse moving there shows it first
        b.wait_until("!!document.fullscreenElement", timeout=SCREEN_TIMEOUT)
        self.assertEqual(b.evaluate("document.activeElement.id"), "screen")
        # Once the mouse has left it and it has faded, Space is the demo's
        # key, not the button's.
        b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": FRAME_WIDTH, "y": FRAME_HEIGHT})
        b.wait_until("getComputedStyle(document.getElementById('full-screen')).opacity === '0'",
                     timeout=SCREEN_TIMEOUT)
        b.press("Space")
        self.wait_for_prompt()
        self.assertIs(b.evaluate("!!document.fullscreenElement"), True)
        self.assert_page_healthy()

    def canvas_place(self):
        return self.browser.evaluate("""(() => {
            const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height, c.width, c.height,
                    getComputedStyle(c).imageRendering];
        })()""")

    def test_a_wide_page_shows_the_frame_at_twice_its_size_between_bars_and_alt_enter_cycles(self):
        recording = Run.recorded()
        b, _ = self.open(viewport=WIDE_PAGE)
        frame_clip = (BAR, 0, 2 * FRAME_WIDTH, 2 * FRAME_HEIGHT)
        wait_for_caption(b, BAR)
        png = capture(b, frame_clip)
        self.assertTrue(CAPTION[0] <= recording.find(Screen(png)) <= CAPTION[1],
                        "the frame between the bars is no recorded caption frame")
        save_screenshot("wide.png", capture(b))
        for clip in ((0, 0, BAR, WIDE_PAGE[1]), (WIDE_PAGE[0] - BAR, 0, BAR, WIDE_PAGE[1])):
            self.assertEqual(set(cdp.decode_png(capture(b, clip)).colours()), {(0, 0, 0, 255)}, clip)
        # The canvas holds the frame's own pixels; the browser scales them.
        self.assertEqual(self.canvas_place(), [BAR, 0, 1280, 960, 640, 480, "pixelated"])

        def alt_enter():
            b.key("Alt")
            b.press("Return")
            b.key("Alt", up=True)
        self.step_through_the_modes(alt_enter)
        self.assert_page_healthy()

    def step_through_the_modes(self, alt_enter):
        """Alt+Enter as alt_enter() gives it, once for each of the wide
        page's ALT_ENTER_STEPS, each from outside the browser's full screen:
        each press shows the next mode, in full screen but for the window."""
        b = self.browser
        for step, (place, full_screen) in enumerate(ALT_ENTER_STEPS, 1):
            alt_enter()
            seen = []
            poll(lambda: "Alt+Enter %d: %s, last %s" % (step, place, seen[-1]), SCREEN_TIMEOUT,
                 lambda: seen.append(self.canvas_place()) or seen[-1] == place)
            if full_screen:
                b.wait_until("!!document.fullscreenElement", timeout=SCREEN_TIMEOUT)
                b.evaluate("document.exitFullscreen()", await_promise=True)
            else:
                # A request the key made is withdrawn, not granted later.
                time.sleep(SETTLE)
                self.assertIs(b.evaluate("!!document.fullscreenElement"), False,
                              "Alt+Enter %d: full screen in a window" % step)

    def test_alt_enter_whose_alt_was_held_before_the_page_had_the_focus_steps_the_modes_too(self):
        recording = Run.recorded()
        b, _ = self.open(viewport=WIDE_PAGE)
        self.wait_for_animation(BAR)
        # Enter's events say Alt is held, but Alt's own press went elsewhere.
        self.step_through_the_modes(lambda: b.press("Return", modifiers=("Alt",)))
        # None of the Enters reached the demo: it animates on, no prompt.
        self.assertIsNone(b.evaluate("window.programEnded || null"))
        screen = Screen(capture(b, (BAR, 0, 2 * FRAME_WIDTH, 2 * FRAME_HEIGHT)))
        number = recording.find(screen)
        self.assertTrue(ANIMATION[0] <= number <= ANIMATION[1],
                        "not an animation frame (%d); prompt: %s" % (number, prompt_fault(screen) or "shown"))
        # Enter without Alt's flag is the demo's key again, Alt released.
        b.press("Return")
        self.wait_for_prompt(BAR)
        self.assertEqual(self.canvas_place(), ALT_ENTER_STEPS[-1][0])
        self.assertIs(b.evaluate("!!document.fullscreenElement"), False)
        self.assert_page_healthy()

    def test_a_page_a_few_pixels_off_a_multiple_of_the_frame_shows_it_at_that_multiple(self):
        recording = Run.recorded()
        b, _ = self.open(viewport=PAGE_FITS[0][0])
        wait_for_caption(b)
        for page, box in PAGE_FITS:
            self.set_viewport(b, page)
            place = box + [640, 480, "pixelated"]
            seen = []
            poll(lambda: "page %dx%d: canvas %s, last %s" % (page + (place, seen[-1])), SCREEN_TIMEOUT,
                 lambda: seen.append(self.canvas_place()) or seen[-1] == place)
            if box[2:] != [2 * FRAME_WIDTH, 2 * FRAME_HEIGHT]:
                continue
            # Every frame pixel is one 2x2 block, from the box's corner on:
            # the screen there is a recorded frame.
            screens = []
            poll(lambda: "page %dx%d: a recorded frame at %s (%d uneven blocks)"
                 % (page + (box, screens[-1].uneven_blocks)), SCREEN_TIMEOUT,
                 lambda: screens.append(Screen(capture(b, box))) or recording.find(screens[-1]))
        self.assert_page_healthy()

    def test_presented_frame_rate(self):
        b, _ = self.open()
        self.wait_for_animation()
        seconds = 3.0
        swaps = b.count_draw_and_swap(seconds)
        rate = swaps / seconds
        log("frames presented: %d in %.0f s, %.1f/s" % (swaps, seconds, rate))
        # Only tells animating from frozen: the rate is the machine's.
        self.assertGreater(rate, 5)
        self.assert_page_healthy()


def run_cases(argv, close):
    """Runs the cases of the file started (__main__) with unittest's options
    argv, then close(), which ends every browser and server; a terminated
    run still ends them. Returns the exit status."""
    def interrupted(signum, frame):
        raise KeyboardInterrupt("signal %d" % signum)
    signal.signal(signal.SIGTERM, interrupted)
    started = time.monotonic()
    try:
        program = unittest.main(module="__main__", argv=[sys.argv[0]] + argv, exit=False, verbosity=2)
    finally:
        close()
    log("took %.0f s" % (time.monotonic() - started))
    return 0 if program.result.wasSuccessful() else 1


def page_and_recorder_options(recorder_help):
    """--page (the packed page folder) and --recorder, both checked to be
    there, as absolute paths; and the arguments left for unittest."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--page", required=True, help="the packed page folder (out/web)")
    parser.add_argument("--recorder", required=True, help=recorder_help)
    options, rest = parser.parse_known_args()
    options.page = os.path.abspath(options.page)
    options.recorder = os.path.abspath(options.recorder)
    for path in (os.path.join(options.page, "index.html"), options.recorder):
        if not os.path.isfile(path):
            parser.error("missing: %s" % path)
    return options, rest


def main():
    global OPTIONS
    OPTIONS, rest = page_and_recorder_options("the Linux build's demo-record")

    return run_cases(rest, Run.close)


if __name__ == "__main__":
    sys.exit(main())
