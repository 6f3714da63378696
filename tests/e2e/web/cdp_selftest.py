#!/usr/bin/env python3
"""Checks the browser test tooling on a page of its own, before any browser
build exists to test: tools/web/serve.py and the DevTools client cdp.py.

    python3 tests/e2e/web/cdp_selftest.py

The page clears a WebGL 2 canvas to a known colour on every animation frame,
records its key events and starts a worker that logs one line. One browser
serves every case but the one that checks close(); each case loads the page
afresh.
"""

import http.client
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import cdp  # noqa: E402

SERVE = os.path.join(HERE, "..", "..", "..", "tools", "web", "serve.py")
SERVER_START_TIMEOUT = 30.0  # s, for the server's address line

CLEAR = (0.2, 0.6, 0.8)  # the canvas' colour; exact in 8 bits: 51, 153, 204
CLEAR_RGBA = (51, 153, 204, 255)

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>loading</title>
<style>html, body { margin: 0; background: #000; } canvas { display: block; }</style>
</head><body><canvas id="screen" width="1280" height="960"></canvas>
<script src="page.js"></script></body></html>
"""

SCRIPT = """
const gl = document.getElementById('screen').getContext('webgl2');
window.framesDrawn = 0;
function draw() {
  gl.clearColor(%s, %s, %s, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  window.framesDrawn++;
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);

window.keys = [];
for (const type of ['keydown', 'keyup']) {
  addEventListener(type, (event) => {
    keys.push([event.type, event.code, event.key, event.location, event.keyCode,
               event.shiftKey, event.ctrlKey]);
    if (type === 'keydown') document.title = event.code;
    event.preventDefault();  // as the program's page does: Tab must not move the focus
  });
}

new Worker('worker.js');
console.log('page ready, webgl2 ' + (gl !== null));
""" % CLEAR

WORKER = "console.log('worker says hello');\n"


def start_server(folder, *flags):
    """serve.py on folder and its address; raises if it prints none in time."""
    server = subprocess.Popen([sys.executable, SERVE, folder, "--port", "0", *flags],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    ready, _, _ = select.select([server.stdout], [], [], SERVER_START_TIMEOUT)
    line = server.stdout.readline() if ready else ""
    if not line.startswith("http://127.0.0.1:"):
        server.kill()
        _, err = server.communicate()
        raise RuntimeError("serve.py printed %r within %.0f s; stderr: %s" % (line, SERVER_START_TIMEOUT, err))
    return server, line.strip()


def stop_server(server):
    """SIGTERM, then the exit status and stderr."""
    server.send_signal(signal.SIGTERM)
    try:
        _, err = server.communicate(timeout=SERVER_START_TIMEOUT)
    except subprocess.TimeoutExpired:
        server.kill()
        _, err = server.communicate()
        return None, err
    return server.returncode, err


class WebToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="cdp-selftest-")
        cls.site = os.path.join(cls.folder, "site")
        os.mkdir(cls.site)
        for name, text in (("index.html", PAGE), ("page.js", SCRIPT), ("worker.js", WORKER)):
            with open(os.path.join(cls.site, name), "w") as f:
                f.write(text)
        with open(os.path.join(cls.site, "empty.wasm"), "wb") as f:
            f.write(b"\0asm\1\0\0\0")
        with open(os.path.join(cls.folder, "secret.txt"), "w") as f:
            f.write("outside the served folder\n")
        os.symlink(os.path.join(cls.folder, "secret.txt"), os.path.join(cls.site, "link.txt"))
        os.symlink(cls.folder, os.path.join(cls.site, "up"))

        cls.servers = []
        cls.browser = None
        try:
            for flags in ((), ("--no-isolation",)):
                cls.servers.append(start_server(cls.site, *flags))
            cls.url, cls.plain_url = cls.servers[0][1], cls.servers[1][1]
            cls.browser = cdp.Browser()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.browser is not None:
            cls.browser.close()
        for server, _ in cls.servers:
            if server.poll() is None:
                stop_server(server)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def load(self, url=None):
        self.browser.navigate(url or self.url)
        self.browser.wait_until("window.framesDrawn > 2")

    def test_isolation_follows_the_server(self):
        self.load()
        self.assertIs(self.browser.evaluate("crossOriginIsolated"), True)
        self.assertEqual(self.browser.evaluate("typeof SharedArrayBuffer"), "function")
        self.load(self.plain_url)
        self.assertIs(self.browser.evaluate("crossOriginIsolated"), False)

    def test_screenshot_shows_the_canvas_colour(self):
        self.load()
        # The canvas fills the viewport exactly, so every pixel of the whole
        # window has its colour: no scroll bar, no scaling, no filtering.
        image = cdp.decode_png(self.browser.screenshot())
        self.assertEqual((image.width, image.height), (cdp.WIDTH, cdp.HEIGHT))
        self.assertEqual(image.colours(), {CLEAR_RGBA: cdp.WIDTH * cdp.HEIGHT})
        corner = cdp.decode_png(self.browser.screenshot((600, 400, 16, 8)))
        self.assertEqual((corner.width, corner.height, corner.pixel(15, 7)), (16, 8, CLEAR_RGBA))

    def test_keys_arrive_as_a_keyboard_sends_them(self):
        self.load()
        b = self.browser
        b.key("ShiftRight")
        b.wait_until("document.title == 'ShiftRight'")
        b.press("KeyA")
        b.key("ShiftRight", up=True)
        for name in ("Pause", "Return", "Escape", "Space", "F5", "Left", "Tab", "AltLeft", "ControlRight"):
            b.press(name)
        b.press("Digit1", modifiers={"Shift"})
        b.key("ControlLeft")
        b.press("KeyC")
        b.key("ControlLeft", up=True)
        b.press("a")

        R, L = cdp.LOCATION_RIGHT, cdp.LOCATION_LEFT
        pressed = [
            ("Pause", "Pause", 0, 19), ("Enter", "Enter", 0, 13), ("Escape", "Escape", 0, 27),
            ("Space", " ", 0, 32), ("F5", "F5", 0, 116), ("ArrowLeft", "ArrowLeft", 0, 37),
            ("Tab", "Tab", 0, 9), ("AltLeft", "Alt", L, 18), ("ControlRight", "Control", R, 17),
        ]
        # [type, code, key, location, keyCode, shiftKey, ctrlKey]
        expected = [
            ["keydown", "ShiftRight", "Shift", R, 16, True, False],
            ["keydown", "KeyA", "A", 0, 65, True, False],
            ["keyup", "KeyA", "A", 0, 65, True, False],
            ["keyup", "ShiftRight", "Shift", R, 16, False, False],
        ]
        for code, key, location, key_code in pressed:
            ctrl = code == "ControlRight"
            expected += [["keydown", code, key, location, key_code, False, ctrl],
                         ["keyup", code, key, location, key_code, False, False]]
        expected += [
            ["keydown", "Digit1", "!", 0, 49, True, False], ["keyup", "Digit1", "!", 0, 49, True, False],
            # Ctrl+C reaches the page; it vanished when a native key code was sent.
            ["keydown", "ControlLeft", "Control", L, 17, False, True],
            ["keydown", "KeyC", "c", 0, 67, False, True], ["keyup", "KeyC", "c", 0, 67, False, True],
            ["keyup", "ControlLeft", "Control", L, 17, False, False],
            ["keydown", "KeyA", "a", 0, 65, False, False], ["keyup", "KeyA", "a", 0, 65, False, False]]
        b.wait_until("keys.length >= %d" % len(expected))
        self.assertEqual(b.evaluate("keys"), expected)
        self.assertEqual(b.evaluate("document.title"), "KeyA")

    def test_draw_and_swap_counts_an_animating_page(self):
        self.load()
        self.assertGreater(self.browser.count_draw_and_swap(2.0), 0)

    def test_console_of_page_and_worker_is_collected(self):
        b = self.browser
        start = len(b.console_messages())
        self.load()
        page = b.wait_for_console("page ready", start=start)
        worker = b.wait_for_console("worker says hello", start=start)
        self.assertEqual((page.level, page.text, page.source), ("log", "page ready, webgl2 true", "page"))
        self.assertEqual((worker.level, worker.source), ("log", "worker"))
        b.evaluate("setTimeout(() => { throw new Error('thrown on purpose'); })")
        thrown = b.wait_for_console("thrown on purpose", start=start)
        self.assertEqual(thrown.level, "exception")
        with self.assertRaisesRegex(cdp.JsError, "ReferenceError"):
            b.evaluate("no_such_name")

    def test_server_sends_isolation_and_types_and_stays_in_its_folder(self):
        def get(url, path):
            host, port = url[len("http://"):].rstrip("/").split(":")
            connection = http.client.HTTPConnection(host, int(port), timeout=SERVER_START_TIMEOUT)
            try:
                connection.request("GET", path)
                response = connection.getresponse()
                response.read()
                return response.status, dict(response.getheaders())
            finally:
                connection.close()

        server, url = start_server(self.site)
        try:
            status, headers = get(url, "/empty.wasm")
            self.assertEqual(status, 200)
            self.assertEqual(headers["Content-Type"], "application/wasm")
            self.assertEqual((headers["Cross-Origin-Opener-Policy"], headers["Cross-Origin-Embedder-Policy"],
                              headers["Cross-Origin-Resource-Policy"], headers["Cache-Control"]),
                             ("same-origin", "require-corp", "cross-origin", "no-cache"))
            self.assertEqual(get(url, "/page.js")[1]["Content-Type"], "text/javascript")
            for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/link.txt",
                         "/up/secret.txt"):
                status, headers = get(url, path)
                self.assertEqual(status, 404, path)
                self.assertEqual(headers["Cross-Origin-Embedder-Policy"], "require-corp", path)
        finally:
            ending = stop_server(server)
        self.assertEqual(ending, (0, ""))  # ended by SIGTERM, and nothing logged per request

        status, headers = get(self.plain_url, "/empty.wasm")
        self.assertEqual(status, 200)
        self.assertNotIn("Cross-Origin-Embedder-Policy", headers)
        self.assertNotIn("Cross-Origin-Opener-Policy", headers)

    def test_close_leaves_no_process_even_after_a_failure(self):
        with self.assertRaisesRegex(RuntimeError, "test failure"):
            with cdp.Browser() as b:
                b.navigate(self.url)
                self.assertNotEqual(b.leftover_processes(), [])
                raise RuntimeError("test failure")
        self.assertEqual(b.leftover_processes(), [])
        self.assertFalse(os.path.exists(b.folder))


if __name__ == "__main__":
    unittest.main()
