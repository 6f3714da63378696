"""Drives Debian's headless Chromium for the browser build's tests.

A small client of the Chrome DevTools Protocol over --remote-debugging-pipe:
the browser reads NUL-terminated JSON commands on its fd 3 and writes answers
and events on its fd 4. Python's standard library only.

    with Browser() as b:
        b.navigate(url)
        b.wait_until("document.title == 'ready'")
        b.press("Pause")
        png = decode_png(b.screenshot((0, 0, 64, 64)))
        print([m.text for m in b.console_messages()])

Threads: one reader thread per Browser takes everything off the pipe; it
files answers by id and events in a bounded buffer, and keeps the console
messages and trace events itself. Every other method is called from the
test's thread and waits on the reader through one condition variable. The
reader never waits for an answer (that would wait for itself), so what it
sends on its own, to let a new worker run, it sends without waiting.

Clean-up: the browser runs in a session and process group of its own, with
its profile, crash database and log in one temporary folder. close() ends
the group and any process naming that folder (the crash handlers detach
into sessions of their own), waits until none is left, then deletes the
folder. If the test process dies without close(), the browser still sees
the pipe close and exits by itself.

Every wait is bounded; the defaults leave room for a slow, busy two-core
machine (a launch took up to 7 s there) and a timeout raises CdpTimeout
saying what it waited for.
"""

import base64
import collections
import fcntl
import json
import os
import shutil
import signal
import struct
import sys
import tempfile
import threading
import time
import traceback
import zlib

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")

LAUNCH_TIMEOUT = 60.0  # s, from spawn to an attached page session
COMMAND_TIMEOUT = 30.0  # s, one command's answer
NAVIGATION_TIMEOUT = 60.0  # s, from Page.navigate to the load event
CLOSE_TIMEOUT = 10.0  # s, for the browser to exit after Browser.close

WIDTH, HEIGHT = 1280, 960

# Flags with which the browser build was seen to work on these machines,
# plus a few that keep a test browser from doing work nobody asked for.
CHROMIUM_FLAGS = (
    "--headless",
    "--no-sandbox",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required",
    "--force-device-scale-factor=1",
    "--window-size=%d,%d" % (WIDTH, HEIGHT),
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-component-update",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
)

EVENT_BUFFER = 10000  # events kept for wait_for_event; older ones are dropped


class CdpError(Exception):
    """The browser refused a command, went away, or a page failed."""


class CdpTimeout(CdpError):
    """A bounded wait ran out."""


class JsError(CdpError):
    """JavaScript evaluated through evaluate() threw."""


ConsoleMessage = collections.namedtuple("ConsoleMessage", "level text source")
ConsoleMessage.__doc__ = """level: console method ("log", "error", ...) or "exception";
text: the arguments as the console shows them; source: "page", or the type of
the target it came from ("worker" for a program's threads, "iframe")."""


# ---------------------------------------------------------------------------
# Keys

# DOM modifier bits of Input.dispatchKeyEvent.
MODIFIER_BITS = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": 8}

LOCATION_STANDARD, LOCATION_LEFT, LOCATION_RIGHT, LOCATION_NUMPAD = 0, 1, 2, 3

KeyInfo = collections.namedtuple("KeyInfo", "code key shifted key_code location text")


def _key_table():
    """code -> KeyInfo for a US layout, as a real keyboard produces them."""
    table = {}

    def add(code, key, key_code, shifted=None, location=LOCATION_STANDARD, text=None):
        table[code] = KeyInfo(code, key, shifted or key, key_code, location, text)

    for c in "abcdefghijklmnopqrstuvwxyz":
        add("Key" + c.upper(), c, ord(c.upper()), c.upper(), text=c)
    for d, s in zip("0123456789", ")!@#$%^&*("):
        add("Digit" + d, d, ord(d), s, text=d)
    for code, key, shifted, key_code in (
            ("Minus", "-", "_", 189), ("Equal", "=", "+", 187),
            ("BracketLeft", "[", "{", 219), ("BracketRight", "]", "}", 221),
            ("Backslash", "\\", "|", 220), ("Semicolon", ";", ":", 186),
            ("Quote", "'", '"', 222), ("Backquote", "`", "~", 192),
            ("Comma", ",", "<", 188), ("Period", ".", ">", 190), ("Slash", "/", "?", 191)):
        add(code, key, key_code, shifted, text=key)
    add("Space", " ", 32, text=" ")
    add("Enter", "Enter", 13, text="\r")
    add("Tab", "Tab", 9)
    add("Escape", "Escape", 27)
    add("Backspace", "Backspace", 8)
    add("Pause", "Pause", 19)
    add("CapsLock", "CapsLock", 20)
    add("NumLock", "NumLock", 144)
    add("ScrollLock", "ScrollLock", 145)
    add("PrintScreen", "PrintScreen", 44)
    add("ContextMenu", "ContextMenu", 93)
    for code, key_code in (("Insert", 45), ("Delete", 46), ("Home", 36), ("End", 35),
                           ("PageUp", 33), ("PageDown", 34), ("ArrowLeft", 37),
                           ("ArrowUp", 38), ("ArrowRight", 39), ("ArrowDown", 40)):
        add(code, code, key_code)
    for n in range(1, 25):
        add("F%d" % n, "F%d" % n, 111 + n)
    for side, location in (("Left", LOCATION_LEFT), ("Right", LOCATION_RIGHT)):
        add("Shift" + side, "Shift", 16, location=location)
        add("Control" + side, "Control", 17, location=location)
        add("Alt" + side, "Alt", 18, location=location)
        add("Meta" + side, "Meta", 91 if side == "Left" else 92, location=location)
    for d in range(10):
        add("Numpad%d" % d, str(d), 96 + d, location=LOCATION_NUMPAD, text=str(d))
    for code, key, key_code in (("NumpadMultiply", "*", 106), ("NumpadAdd", "+", 107),
                                ("NumpadSubtract", "-", 109), ("NumpadDecimal", ".", 110),
                                ("NumpadDivide", "/", 111)):
        add(code, key, key_code, location=LOCATION_NUMPAD, text=key)
    add("NumpadEnter", "Enter", 13, location=LOCATION_NUMPAD, text="\r")
    return table


KEYS = _key_table()

# Names a test may use besides the DOM codes themselves.
KEY_ALIASES = {
    "Return": "Enter", "Esc": "Escape", " ": "Space",
    "Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft", "Right": "ArrowRight",
    "Shift": "ShiftLeft", "Control": "ControlLeft", "Ctrl": "ControlLeft",
    "Alt": "AltLeft", "Meta": "MetaLeft",
    "CtrlLeft": "ControlLeft", "CtrlRight": "ControlRight",
}


def key_info(name):
    """KeyInfo for a DOM code ("KeyA", "ShiftRight"), an alias ("Return", "Esc",
    "Left") or one character ("a", "7"; "A" is KeyA, with the shift up to the caller)."""
    if name in KEYS:
        return KEYS[name]
    if name in KEY_ALIASES:
        return KEYS[KEY_ALIASES[name]]
    if len(name) == 1:
        if name.isalpha() and name.isascii():
            return KEYS["Key" + name.upper()]
        for info in KEYS.values():
            if info.location == LOCATION_STANDARD and name in (info.key, info.shifted) and info.text:
                return info
    raise KeyError("no key named %r" % name)


def _modifier_of(info):
    return info.key if info.key in MODIFIER_BITS else None


# ---------------------------------------------------------------------------
# PNG

class Image:
    """An 8-bit RGBA picture: rgba holds width * height * 4 bytes, rows top down."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, bytes(rgba)

    def pixel(self, x, y):
        """(r, g, b, a) at x, y."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel %d,%d outside %dx%d" % (x, y, self.width, self.height))
        i = (y * self.width + x) * 4
        return tuple(self.rgba[i:i + 4])

    def colours(self):
        """{(r, g, b, a): count} over the whole picture."""
        return collections.Counter(struct.iter_unpack("4B", self.rgba))


_PNG_CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples per pixel


def decode_png(data):
    """Image from PNG bytes: 8-bit grey, grey+alpha, RGB or RGBA, not interlaced."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, header, idat = 8, None, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("PNG without IHDR")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in _PNG_CHANNELS or interlace:
        raise ValueError("PNG kind not handled: depth %d, colour type %d, interlace %d"
                         % (depth, colour_type, interlace))
    bpp = _PNG_CHANNELS[colour_type]
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("PNG data is %d bytes, expected %d" % (len(raw), height * (stride + 1)))

    pixels = bytearray(height * stride)
    previous = bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        row = _unfilter(raw[start], raw[start + 1:start + 1 + stride], previous, bpp)
        pixels[y * stride:(y + 1) * stride] = row
        previous = row

    if bpp == 4:
        return Image(width, height, pixels)
    rgba = bytearray(b"\xff" * (width * height * 4))
    if bpp == 3:
        for c in range(3):
            rgba[c::4] = pixels[c::3]
    else:
        grey = pixels[0::bpp]
        rgba[0::4] = rgba[1::4] = rgba[2::4] = grey
        if bpp == 2:
            rgba[3::4] = pixels[1::2]
    return Image(width, height, rgba)


def _add_bytes(a, b, low7, high1):
    """Bytewise a + b mod 256 of two rows held as little-endian integers."""
    return ((a & low7) + (b & low7)) ^ ((a ^ b) & high1)


def _unfilter(kind, row, previous, bpp):
    # None, Sub and Up run on whole rows as big integers (Sub as a prefix sum
    # in log2(width) steps), since a per-byte Python loop over a full-window
    # screenshot takes seconds; Average and Paeth need the loop.
    n = len(row)
    if kind == 0:
        return bytes(row)
    if kind in (1, 2):
        low7 = int.from_bytes(b"\x7f" * n, "little")
        high1 = int.from_bytes(b"\x80" * n, "little")
        value = int.from_bytes(row, "little")
        if kind == 2:
            value = _add_bytes(value, int.from_bytes(previous, "little"), low7, high1)
        else:
            keep = (1 << (8 * n)) - 1
            step = bpp
            while step < n:
                value = _add_bytes(value, (value << (8 * step)) & keep, low7, high1)
                step *= 2
        return value.to_bytes(n, "little")
    out = bytearray(row)
    if kind == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            if i >= bpp:
                a, c = out[i - bpp], previous[i - bpp]
            else:
                a = c = 0
            b = previous[i]
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[i] = (out[i] + predictor) & 0xFF
    else:
        raise ValueError("PNG filter %d unknown" % kind)
    return bytes(out)


# ---------------------------------------------------------------------------
# Processes

def processes():
    """(pid, pgid, state, cmdline) of every process that can be read; state
    is the letter ps shows (R, S, Z, ...)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read()
        except OSError:
            continue
        # The command name in parentheses may hold spaces: count from its end.
        fields = stat[stat.rindex(b")") + 2:].split()
        yield int(entry), int(fields[2]), fields[0].decode(), cmdline


def _spawn(argv, env, to_browser, from_browser, log_fd):
    """Starts argv with to_browser as its fd 3 and from_browser as its fd 4,
    stdout and stderr into log_fd, as leader of a new session."""
    # posix_spawn rather than Popen: Popen can only place fds at numbers
    # they already have, and a preexec_fn is unsafe beside our threads.
    # The fds are moved above 4 first so that no dup2 is a no-op that would
    # leave close-on-exec set.
    high = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in (to_browser, from_browser, log_fd)]
    try:
        return os.posix_spawn(argv[0], argv, env, setsid=True, file_actions=[
            (os.POSIX_SPAWN_DUP2, high[0], 3),
            (os.POSIX_SPAWN_DUP2, high[1], 4),
            (os.POSIX_SPAWN_DUP2, high[2], 1),
            (os.POSIX_SPAWN_DUP2, high[2], 2),
        ])
    finally:
        for fd in high:
            os.close(fd)


# ---------------------------------------------------------------------------
# Browser

class Browser:
    """One headless Chromium with one page attached; use it as a context manager."""

    def __init__(self, mute_audio=True, extra_flags=(), chromium=CHROMIUM,
                 launch_timeout=LAUNCH_TIMEOUT, timeout=COMMAND_TIMEOUT, workers=True):
        """Starts the browser and attaches to its page; raises CdpError or
        CdpTimeout if that fails, leaving nothing running. workers: also
        collect the console of the page's workers (where a threaded
        program's output appears)."""
        self.timeout = timeout
        self._cond = threading.Condition()
        self._write_lock = threading.Lock()
        self._next_id = 0
        self._answers = {}
        self._abandoned = set()
        self._events = collections.deque(maxlen=EVENT_BUFFER)
        self._event_seq = 0
        self._console = []
        self._trace = None
        self._failure = None  # why the page can no longer answer, once it cannot
        self._session = None
        self._session_kinds = {}  # session id -> target type, for the console's source
        self._workers = workers
        self._held_keys = set()  # codes of modifier keys down, from key()
        self._pid = None
        self._pgid = None
        self._closed = False
        self._reader = None
        self._to_browser = self._from_browser = None

        self.folder = tempfile.mkdtemp(prefix="cdp-chromium-")
        try:
            started = time.monotonic()
            self._launch(chromium, mute_audio, extra_flags)
            try:
                self._attach(started + launch_timeout)
            except CdpError as e:
                raise type(e)("%s did not come up with a page to drive: %s" % (chromium, e)) from e
            self.launch_seconds = time.monotonic() - started
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- start and end ------------------------------------------------------

    def _launch(self, chromium, mute_audio, extra_flags):
        # A switch given in extra_flags replaces the default one of that name.
        given = {flag.split("=")[0] for flag in extra_flags}
        defaults = [flag for flag in CHROMIUM_FLAGS if flag.split("=")[0] not in given]
        argv = [chromium, *defaults, "--remote-debugging-pipe",
                "--user-data-dir=" + os.path.join(self.folder, "profile")]
        if mute_audio:
            argv.append("--mute-audio")
        argv += list(extra_flags)
        argv.append("about:blank")
        env = dict(os.environ)
        # Chromium puts its crash database under this folder rather than
        # the home folder; the crash handlers then carry our folder in
        # their command lines, which is how close() finds them.
        env["CHROME_CONFIG_HOME"] = os.path.join(self.folder, "config")

        to_read, to_browser = os.pipe()
        from_browser, to_write = os.pipe()
        log_fd = os.open(os.path.join(self.folder, "chromium.log"),
                         os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o600)
        try:
            self._pid = self._pgid = _spawn(argv, env, to_read, to_write, log_fd)
        except OSError as e:
            for fd in (to_browser, from_browser):
                os.close(fd)
            raise CdpError("cannot start %s: %s" % (chromium, e)) from e
        finally:
            for fd in (to_read, to_write, log_fd):
                os.close(fd)
        self._to_browser, self._from_browser = to_browser, from_browser
        self._reader = threading.Thread(target=self._read_loop, name="cdp-reader", daemon=True)
        self._reader.start()

    def _attach(self, deadline):
        def left():
            return max(0.1, deadline - time.monotonic())

        targets = self.send("Target.getTargets", browser=True, timeout=left())["targetInfos"]
        pages = [t["targetId"] for t in targets if t["type"] == "page"]
        if pages:
            target = pages[0]
        else:
            target = self.send("Target.createTarget", {"url": "about:blank"},
                               browser=True, timeout=left())["targetId"]
        self._session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                  browser=True, timeout=left())["sessionId"]
        for method, params in (
                ("Inspector.enable", {}),
                ("Page.enable", {}),
                ("Page.setLifecycleEventsEnabled", {"enabled": True}),
                ("Runtime.enable", {}),
                ("Emulation.setDeviceMetricsOverride",
                 {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False}),
                ("Emulation.setFocusEmulationEnabled", {"enabled": True})):
            self.send(method, params, timeout=left())
        if self._workers:
            # Workers wait at their start until the reader has enabled their
            # console, so not even their first line is missed.
            self.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True,
                                               "flatten": True}, timeout=left())

    def close(self):
        """Ends the browser and every process it started, then deletes its
        folder. Safe to call twice and after a failure."""
        if self._closed:
            return
        self._closed = True
        try:
            if self._pid is not None and self._failure is None:
                try:
                    self._post("Browser.close", {}, None)
                except CdpError:
                    pass
                self._wait_exit(CLOSE_TIMEOUT)
        finally:
            self._kill_all()
            if self._to_browser is not None:
                os.close(self._to_browser)
            if self._reader is not None:
                self._reader.join(CLOSE_TIMEOUT)
            if self._from_browser is not None and not (self._reader and self._reader.is_alive()):
                os.close(self._from_browser)
            shutil.rmtree(self.folder, ignore_errors=True)

    def _reaped(self):
        """Reaps the browser if it has exited; true once it has."""
        if self._pid is not None:
            try:
                pid, _ = os.waitpid(self._pid, os.WNOHANG)
            except ChildProcessError:  # somebody else reaped it
                pid = self._pid
            if pid:
                self._pid = None
        return self._pid is None

    def _wait_exit(self, timeout):
        deadline = time.monotonic() + timeout
        while not self._reaped():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True

    def leftover_processes(self):
        """Live processes of this browser: in its process group or naming its
        folder. Empty after close(). Zombies do not count: they are dead,
        only waiting for init (which here reaps about every 2 s)."""
        folder = os.fsencode(self.folder)
        return [pid for pid, group, state, cmdline in processes()
                if pid != os.getpid() and state not in ("Z", "X")
                and (group == self._pgid or folder in cmdline)]

    def _kill_all(self):
        if self._pgid is None:
            return
        deadline = time.monotonic() + CLOSE_TIMEOUT
        while True:
            self._reaped()
            left = self.leftover_processes()
            if not left:
                return
            if time.monotonic() > deadline:
                print("cdp.py: processes still there after close: %s" % left, file=sys.stderr)
                return
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            time.sleep(0.05)

    @property
    def pid(self):
        """The browser's process id, also its process group's (None once reaped)."""
        return self._pid

    # -- the pipe -------------------------------------------------------------

    def _read_loop(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 20)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            start = 0
            while True:
                end = buffer.find(b"\0", start)
                if end < 0:
                    break
                try:
                    self._dispatch(json.loads(buffer[start:end]))
                except Exception:
                    # One odd message must not stop the reader, or every
                    # later wait would end in a misleading timeout.
                    traceback.print_exc()
                start = end + 1
            buffer = buffer[start:]
        with self._cond:
            if self._failure is None:
                self._failure = "the browser closed its pipe (it exited or crashed)%s" % self._log_tail()
            self._cond.notify_all()

    def _log_tail(self):
        try:
            with open(os.path.join(self.folder, "chromium.log"), "rb") as f:
                tail = f.read()[-2000:].decode(errors="replace").strip()
        except OSError:
            return ""
        return "; its log ends:\n" + tail if tail else ""

    def _dispatch(self, message):
        with self._cond:
            if "id" in message:
                if message["id"] in self._abandoned:
                    self._abandoned.discard(message["id"])
                else:
                    self._answers[message["id"]] = message
                self._cond.notify_all()
                return
            method, params = message.get("method"), message.get("params", {})
            session = message.get("sessionId")
            # Console lines and trace data stay out of the event buffer: a
            # chatty program would otherwise push out the events tests wait for.
            source = "page" if session == self._session else self._session_kinds.get(session, "worker")
            if method == "Runtime.consoleAPICalled":
                self._console.append(ConsoleMessage(
                    params.get("type", "log"), " ".join(_remote_text(a) for a in params.get("args", [])),
                    source))
                self._cond.notify_all()
                return
            if method == "Runtime.exceptionThrown":
                self._console.append(ConsoleMessage(
                    "exception", _exception_text(params["exceptionDetails"]), source))
                self._cond.notify_all()
                return
            if method == "Tracing.dataCollected":
                if self._trace is not None:
                    self._trace.extend(params.get("value", []))
                return
            if method == "Target.attachedToTarget" and session is not None:
                self._start_worker(params)
            if method == "Inspector.targetCrashed" and session == self._session:
                self._failure = "the page crashed"
            if method == "Target.detachedFromTarget" and params.get("sessionId") == self._session:
                self._failure = "the page went away (detached)"
            self._event_seq += 1
            self._events.append((self._event_seq, method, params))
            self._cond.notify_all()

    def _start_worker(self, params):
        worker = params["sessionId"]
        kind = self._session_kinds[worker] = params.get("targetInfo", {}).get("type", "worker")
        if kind in ("worker", "shared_worker", "service_worker"):
            self._post("Runtime.enable", {}, worker)
            self._post("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True,
                                                "flatten": True}, worker)
        if params.get("waitingForDebugger"):
            self._post("Runtime.runIfWaitingForDebugger", {}, worker)

    def _post(self, method, params, session):
        """Sends without waiting for the answer, which is dropped."""
        message_id = self._write(method, params, session)
        with self._cond:
            if message_id in self._answers:
                del self._answers[message_id]
            else:
                self._abandoned.add(message_id)

    def _write(self, method, params, session):
        with self._write_lock:
            self._next_id += 1
            message_id = self._next_id
            message = {"id": message_id, "method": method, "params": params}
            if session is not None:
                message["sessionId"] = session
            data = json.dumps(message).encode() + b"\0"
            try:
                while data:
                    data = data[os.write(self._to_browser, data):]
            except (OSError, TypeError) as e:
                raise CdpError("%s: cannot write to the browser: %s" % (method, e)) from e
        return message_id

    def _wait(self, ready, timeout, what):
        """Waits under the lock until ready() gives a result that is not None."""
        deadline = time.monotonic() + timeout
        while True:
            result = ready()
            if result is not None:
                return result
            if self._failure is not None:
                raise CdpError("%s: %s" % (what, self._failure))
            left = deadline - time.monotonic()
            if left <= 0:
                raise CdpTimeout("%s: nothing within %.1f s" % (what, timeout))
            self._cond.wait(left)

    # -- commands and events --------------------------------------------------

    def send(self, method, params=None, timeout=None, browser=False):
        """Sends a command to the page (browser=True: to the browser itself)
        and returns its result; raises CdpError if refused, CdpTimeout
        if no answer within timeout seconds."""
        timeout = self.timeout if timeout is None else timeout
        with self._cond:
            if self._failure is not None:
                raise CdpError("%s: %s" % (method, self._failure))
        message_id = self._write(method, params or {}, None if browser else self._session)
        with self._cond:
            try:
                answer = self._wait(lambda: self._answers.pop(message_id, None), timeout,
                                    "answer to " + method)
            except CdpError:
                self._abandoned.add(message_id)
                raise
        if "error" in answer:
            error = answer["error"]
            raise CdpError("%s: %s (%s)%s" % (method, error.get("message"), error.get("code"),
                                              ": " + error["data"] if "data" in error else ""))
        return answer.get("result", {})

    def mark(self):
        """A point in the event stream, for wait_for_event(after=...)."""
        with self._cond:
            return self._event_seq

    def wait_for_event(self, name, predicate=None, timeout=None, after=None):
        """The params of the first event called name (and satisfying
        predicate(params), which runs under the reader's lock and must not
        call the browser) not yet returned, among those received since
        mark() gave after, or since the start. Events are kept from the
        start, so one that came before the call is found too."""
        timeout = self.timeout if timeout is None else timeout

        def find():
            for i, (seq, method, params) in enumerate(self._events):
                if method == name and (after is None or seq > after) and (
                        predicate is None or predicate(params)):
                    del self._events[i]
                    return params
            return None

        with self._cond:
            return self._wait(find, timeout, "event " + name)

    def evaluate(self, js, await_promise=False, timeout=None):
        """The value of the JavaScript expression js in the page (a promise's
        value if await_promise), as JSON gives it; raises JsError if it threw."""
        result = self.send("Runtime.evaluate", {
            "expression": js, "returnByValue": True, "awaitPromise": await_promise}, timeout)
        if "exceptionDetails" in result:
            raise JsError("%s: %s" % (_shorten(js), _exception_text(result["exceptionDetails"])))
        return _remote_value(result["result"])

    def navigate(self, url, timeout=NAVIGATION_TIMEOUT):
        """Loads url in the page and waits for its load event; returns the seconds taken."""
        started = time.monotonic()
        result = self.send("Page.navigate", {"url": url}, timeout)
        if result.get("errorText"):
            raise CdpError("navigation to %s failed: %s" % (url, result["errorText"]))
        loader = result.get("loaderId")
        if loader is not None:  # None: the same document (a new #fragment)
            frame = result["frameId"]
            self.wait_for_event(
                "Page.lifecycleEvent",
                lambda p: p["name"] == "load" and p["loaderId"] == loader and p["frameId"] == frame,
                max(0.1, timeout - (time.monotonic() - started)))
        return time.monotonic() - started

    def wait_until(self, js_expression, timeout=None, interval=0.05):
        """Evaluates js_expression every interval seconds until it is truthy
        and returns that value; raises CdpTimeout with the last value seen.
        A JavaScript exception ends the wait at once (JsError); an
        evaluation that fails while the page changes document is retried."""
        timeout = self.timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        value = error = None
        while True:
            left = deadline - time.monotonic()
            try:
                value, error = self.evaluate(js_expression, timeout=max(0.1, left)), None
            except JsError:
                raise
            except CdpTimeout as e:
                raise CdpTimeout("%s: the page did not answer within %.1f s (its main thread busy "
                                 "or blocked?); last value %r" % (_shorten(js_expression), timeout, value)) from e
            except CdpError as e:
                if self._failure is not None:
                    raise
                value, error = None, e
            if value:
                return value
            if time.monotonic() + interval > deadline:
                raise CdpTimeout("%s: still %s after %.1f s" % (
                    _shorten(js_expression), error or repr(value), timeout))
            time.sleep(interval)

    # -- console ----------------------------------------------------------------

    def console_messages(self):
        """Every ConsoleMessage so far (console calls and uncaught exceptions of
        the page and its workers), oldest first."""
        with self._cond:
            return list(self._console)

    def wait_for_console(self, match, timeout=None, start=0):
        """The first ConsoleMessage from index start on whose text contains
        match (a string) or for which match(message) is true."""
        timeout = self.timeout if timeout is None else timeout
        test = match if callable(match) else (lambda m: match in m.text)

        def find():
            for message in self._console[start:]:
                if test(message):
                    return message
            return None

        with self._cond:
            return self._wait(find, timeout, "console message %r" % (match,))

    # -- keys -----------------------------------------------------------------

    def key(self, name=None, up=False, modifiers=(), key=None, code=None, key_code=None,
            location=None, text=None, auto_repeat=False):
        """Sends one keydown (or keyup if up) as a real keyboard would.

        name: a DOM code ("KeyA", "ShiftRight", "Pause", "F5"), an alias
        ("Return", "Esc", "Left", "Ctrl") or one character; key, code,
        key_code (windowsVirtualKeyCode), location and text override what
        name gives. Shift, Control, Alt and Meta keys held down through
        this method count as modifiers of the following keys, as do the
        names in modifiers ({"Shift", "Control", "Alt", "Meta"}). With
        Shift, key and text become the shifted character; with Control,
        Alt or Meta no text is typed, as on a real keyboard. auto_repeat
        makes a keydown one that a held key repeats.
        """
        info = key_info(name) if name is not None else KeyInfo(code, key, key, key_code or 0,
                                                                 location or 0, text)
        # A modifier key's own keydown already has its flag set and its keyup
        # has it clear, as with a real keyboard.
        if name is not None and _modifier_of(info):
            (self._held_keys.discard if up else self._held_keys.add)(info.code)
        active = set(modifiers) | {KEYS[c].key for c in self._held_keys}
        unknown = active - set(MODIFIER_BITS)
        if unknown:
            raise ValueError("unknown modifiers %s" % sorted(unknown))
        shifted = "Shift" in active
        dom_key = key if key is not None else (info.shifted if shifted else info.key)
        typed = text if text is not None else (
            None if info.text is None or active & {"Control", "Alt", "Meta"}
            else (info.shifted if shifted and info.text.isprintable() else info.text))
        params = {
            "type": "keyUp" if up else ("keyDown" if typed else "rawKeyDown"),
            "modifiers": sum(MODIFIER_BITS[m] for m in active),
            "key": dom_key,
            "code": code if code is not None else info.code,
            # No nativeVirtualKeyCode: on Linux it is read as the X key code,
            # and the Windows code given there made Ctrl+C, X and V vanish.
            "windowsVirtualKeyCode": key_code if key_code is not None else info.key_code,
            "location": location if location is not None else info.location,
        }
        if auto_repeat and not up:
            params["autoRepeat"] = True
        if params["location"] == LOCATION_NUMPAD:
            params["isKeypad"] = True
        if typed and not up:
            params["text"] = params["unmodifiedText"] = typed
        self.send("Input.dispatchKeyEvent", params)

    def tap(self, x, y):
        """One finger touching the page at x, y (CSS pixels) and lifted."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def press(self, name, modifiers=()):
        """keydown then keyup of one key (see key())."""
        self.key(name, modifiers=modifiers)
        self.key(name, up=True, modifiers=modifiers)

    # -- pixels -----------------------------------------------------------------

    def screenshot(self, clip=None, timeout=None):
        """PNG bytes of what the page shows; clip: (x, y, width, height) in CSS
        pixels, which are device pixels here."""
        params = {"format": "png", "fromSurface": True}
        if clip is not None:
            x, y, w, h = clip
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": 1}
        return base64.b64decode(self.send("Page.captureScreenshot", params, timeout)["data"])

    # -- tracing ----------------------------------------------------------------

    def start_tracing(self, categories=("viz",)):
        """Starts recording trace events of the given categories in every process."""
        with self._cond:
            self._trace = []
        self.send("Tracing.start", {
            "traceConfig": {"includedCategories": list(categories), "recordMode": "recordAsMuchAsPossible"},
            "transferMode": "ReportEvents"}, browser=True)

    def stop_tracing(self, timeout=None):
        """Ends recording and returns the trace events (dicts with name, cat, ph, ts, ...)."""
        after = self.mark()
        self.send("Tracing.end", browser=True)
        self.wait_for_event("Tracing.tracingComplete", timeout=timeout, after=after)
        with self._cond:
            events, self._trace = self._trace, None
        return events

    def count_draw_and_swap(self, seconds):
        """Frames the compositor put on screen during about seconds seconds:
        Display::DrawAndSwap trace events. Divide by seconds for a rate."""
        self.start_tracing(("viz",))
        try:
            time.sleep(seconds)  # the interval measured, not a wait for anything
        finally:
            events = self.stop_tracing()
        return count_events(events, "Display::DrawAndSwap")


def count_events(events, name):
    """How many trace events called name; a begin/end pair counts once."""
    return sum(1 for e in events if e.get("name") == name and e.get("ph") in ("X", "B", "I", "i"))


def _remote_value(remote):
    """A Runtime.RemoteObject as a Python value."""
    if "unserializableValue" in remote:
        text = remote["unserializableValue"]
        if text.endswith("n"):
            return int(text[:-1])
        return {"NaN": float("nan"), "Infinity": float("inf"),
                "-Infinity": float("-inf"), "-0": -0.0}[text]
    return remote.get("value")


def _remote_text(remote):
    if "value" in remote:
        value = remote["value"]
        return value if isinstance(value, str) else json.dumps(value)
    if "unserializableValue" in remote:
        return remote["unserializableValue"]
    return remote.get("description", remote.get("type", ""))


def _exception_text(details):
    exception = details.get("exception", {})
    text = exception.get("description") or details.get("text", "exception")
    where = details.get("url", "")
    if where:
        text += " (%s:%d:%d)" % (where, details.get("lineNumber", 0) + 1, details.get("columnNumber", 0) + 1)
    return text


def _shorten(js, limit=80):
    js = " ".join(js.split())
    return js if len(js) <= limit else js[:limit - 3] + "..."
