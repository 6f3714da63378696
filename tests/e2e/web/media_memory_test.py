#!/usr/bin/env python3
"""What the page's media cost the browser's renderer: a media file the
program would refuse is left out as soon as its header, its announced size
or its bytes so far show it, and the program meets it as a missing file; a
file the program takes is held once beside the program's own read of it.

    tests/e2e/web/media_memory_test.py --page out/web [unittest options]

Each case serves a copy of the packed page, some of its media swapped for
large files made sparse in a temporary folder, with tools/web/serve.py's
server in this process; a server that announces no size for a file sends
it without Content-Length. The renderer's cost is its peak resident size
(VmHWM), the highest among the browser's renderer processes, read while
they live. Each page load has a browser of its own, which close() ends
with every process it started.
"""

import argparse
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402
import demo_test  # noqa: E402
from demo_test import serve_module  # noqa: E402

MEDIA_FILES = ("zqhoh.png", "zqvari.png", "vornak2.mp3")
MB = 1000 * 1000
BIG = 200 * MB  # each large file

# What the program says first when zqvari.png is missing (or refused).
MISSING_STAR_BOX = "Message box: %s: %s" % (demo_test.BOX_TITLE, demo_test.BOX_TEXT.replace("\n", " | "))
BOX_TIMEOUT = 90.0  # s, from navigation to that box, on a busy machine
LOAD_TIMEOUT = 60.0  # s, from navigation to the media being in the file system

OPTIONS = None  # --page, parsed before unittest sees the rest


def log(text):
    print(text, file=sys.stderr, flush=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_declaring(path, width, height, size):
    """A size-byte file that begins as a PNG of width x height pixels, the
    rest left sparse."""
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header))
        f.truncate(size)


def png_padded(path, picture, padding):
    """picture (a PNG's bytes) with a private ancillary chunk of padding
    zero bytes before its IEND: a picture the program takes, made large."""
    iend = picture.rindex(b"IEND") - 4
    crc = zlib.crc32(b"paDd")
    zeros = bytes(MB)
    for _ in range(padding // MB):
        crc = zlib.crc32(zeros, crc)
    with open(path, "wb") as f:
        f.write(picture[:iend] + struct.pack(">I", padding) + b"paDd")
        f.seek(padding, os.SEEK_CUR)
        f.write(struct.pack(">I", crc) + picture[iend:])


def sparse(path, size):
    with open(path, "wb") as f:
        f.truncate(size)


# Files the program would refuse: (name, how it is made with its size, the
# size, whether the server announces it, what the page says of it).
REFUSED = (
    # The header declares more pixels than the ceiling of 2^26.
    ("zqhoh.png", lambda path, size: png_declaring(path, 20000, 20000, size), BIG, True,
     r"its header declares 20000 x 20000 pixels, "),
    # A picture of 16 x 16 pixels announced larger than any PNG of the
    # largest picture.
    ("zqvari.png", lambda path, size: png_declaring(path, 16, 16, size), 600 * MB, True,
     r"larger than the \d+ bytes .* as PNG"),
    # Larger than any MP3 of the longest sound, its size found as it streams.
    ("vornak2.mp3", sparse, BIG, False, r"larger than the \d+ bytes .* as MP3"),
)


def renderer_peak(browser):
    """The highest VmHWM among the browser's live renderer processes, in bytes."""
    folder = os.fsencode(browser.folder)
    peaks = []
    for pid, group, state, cmdline in cdp.processes():
        if b"--type=renderer" not in cmdline or not (group == browser.pid or folder in cmdline):
            continue
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peaks.append(int(line.split()[1]) * 1024)
        except OSError:
            continue
    if not peaks:
        raise AssertionError("no renderer process of the browser found")
    return max(peaks)


class Site(demo_test.Site):
    """A copy of the page served by serve.py's server in this process,
    without Content-Length for the files named in unsized."""

    def __init__(self, folder, unsized=()):
        server = serve_module().make_server(folder, 0)
        base = server.RequestHandlerClass

        def send_header(handler, keyword, value):
            if keyword.lower() == "content-length" and handler.path.lstrip("/") in unsized:
                return
            base.send_header(handler, keyword, value)
        server.RequestHandlerClass = type("UnsizedHandler", (base,), {"send_header": send_header})
        demo_test.Site.__init__(self, server=server)


class Run:
    folder = None
    sites = []
    browsers = []  # open ones, for main() to close if a case could not
    normal_peak = None  # the renderer's peak with the page's own media

    @classmethod
    def page_copy(cls):
        if cls.folder is None:
            cls.folder = tempfile.mkdtemp(prefix="web-media-memory-test-")
        folder = tempfile.mkdtemp(dir=cls.folder)
        shutil.copytree(OPTIONS.page, folder, dirs_exist_ok=True)
        return folder

    @classmethod
    def site(cls, folder, unsized=()):
        site = Site(folder, unsized)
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


class MediaMemoryTest(unittest.TestCase):

    def open(self, site):
        browser = cdp.Browser()
        Run.browsers.append(browser)
        self.addCleanup(self.close_browser, browser)
        browser.navigate(site.url)
        return browser

    def close_browser(self, browser):
        browser.close()
        Run.browsers.remove(browser)

    def left_out(self, browser):
        return sorted(m.text for m in browser.console_messages() if "left out" in m.text)

    def load_and_measure(self, folder):
        """Loads the page from folder and waits until the program has its
        media; the renderer's peak then, and the sizes the program's file
        system holds."""
        b = self.open(Run.site(folder))
        written = b.wait_until("""(() => {
            try {
                return %s.map(name => Module.FS.stat('/program/' + name).size);
            } catch (error) {
                return null;  // not written yet
            }
        })()""" % json.dumps(MEDIA_FILES), timeout=LOAD_TIMEOUT)
        demo_test.wait_for_caption(b)  # the program has read them
        peak = renderer_peak(b)
        self.assertEqual(self.left_out(b), [])
        self.assertEqual(written, [os.path.getsize(os.path.join(folder, name)) for name in MEDIA_FILES])
        return peak

    def normal_peak(self):
        if Run.normal_peak is None:
            Run.normal_peak = self.load_and_measure(OPTIONS.page)
            log("renderer peak with the page's own media: %.0f MB" % (Run.normal_peak / MB))
        return Run.normal_peak

    def test_media_the_program_would_refuse_are_left_out_before_they_are_held(self):
        folder = Run.page_copy()
        for name, make, size, sized, said in REFUSED:
            make(os.path.join(folder, name), size)
        normal = self.normal_peak()
        b = self.open(Run.site(folder, unsized=[name for name, _, _, sized, _ in REFUSED if not sized]))

        box = b.wait_for_console("Message box: ", timeout=BOX_TIMEOUT)
        peak = renderer_peak(b)
        log("renderer peak with %d files to refuse: %.0f MB (%.0f MB over the page's own)"
            % (len(REFUSED), peak / MB, (peak - normal) / MB))
        left_out = self.left_out(b)
        for text in left_out:
            log("console: " + text)
        # None held whole: the sound's bytes up to its bound (94 MB) at
        # most, in an array grown by doubling.
        self.assertLess(peak - normal, 300 * MB, "the renderer held more than the refused files allow")
        self.assertEqual(len(left_out), len(REFUSED), left_out)
        for text, (name, _, _, _, said) in zip(left_out, sorted(REFUSED, key=lambda case: case[0])):
            self.assertRegex(text, "^%s: %s.*; left out$" % (re.escape(name), said))
        # The program meets them as missing files: the star's box at line
        # 67 comes first, as without zqvari.png.
        self.assertEqual(box.text, MISSING_STAR_BOX)

    def test_a_large_picture_the_program_takes_is_held_once(self):
        # The page's own picture with 200 MB of padding in a chunk that
        # decoders skip: the program takes it. Held as chunks, then as one
        # array, then copied into the file system, it cost the renderer
        # about 2.8 times its size with the program's read; held once, and
        # read once into the program's memory, about 2 times.
        folder = Run.page_copy()
        with open(os.path.join(OPTIONS.page, "zqhoh.png"), "rb") as f:
            png_padded(os.path.join(folder, "zqhoh.png"), f.read(), BIG)
        normal = self.normal_peak()
        peak = self.load_and_measure(folder)
        log("renderer peak with a 200 MB picture: %.0f MB (%.0f MB over the page's own)"
            % (peak / MB, (peak - normal) / MB))
        self.assertLess(peak - normal, 2.25 * BIG, "the picture was held more than once")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--page", required=True, help="the packed page folder (out/web)")
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.page = os.path.abspath(OPTIONS.page)
    for name in ("index.html",) + MEDIA_FILES:
        if not os.path.isfile(os.path.join(OPTIONS.page, name)):
            parser.error("missing: %s" % os.path.join(OPTIONS.page, name))

    return demo_test.run_cases(rest, Run.close)


if __name__ == "__main__":
    sys.exit(main())
