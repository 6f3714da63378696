#!/usr/bin/env python3
"""tools/web/serve.py as a publisher runs it: the real script in a process of
its own, on temporary folders, spoken to over raw sockets. No browser, no page.

- It serves the folder it stands in, wherever it is started from, and the
  folder it is given when given one.
- It answers only requests whose Host is its own address.
- Silent connections hold no thread each and are closed after the idle
  timeout; so is a request head that trickles in; the handler threads stay
  under their bound, and a normal request is still served meanwhile.
- Its responses carry COOP same-origin, COEP require-corp and CORP
  cross-origin, and none of them with --no-isolation.

SERVE_PY=path runs another copy of serve.py instead (the previous version,
say, to see each case fail on it).
"""

import os
import select
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.abspath(os.environ.get("SERVE_PY")
                        or os.path.join(HERE, "..", "..", "..", "tools", "web", "serve.py"))
START_TIMEOUT = 10.0
# What serve.py answers a request for another host.
REFUSED = 421
# serve.py's MAX_THREADS: how many requests it handles at once, each on a
# thread; its main thread, and the one a signal starts, come on top.
MAX_THREADS = 64
THREAD_BOUND = MAX_THREADS + 2
# Connections opened at once by the cases below: more than MAX_THREADS.
MANY = 100
# The idle timeout the cases that wait for it give serve.py, and the slack
# they allow it on a busy machine.
IDLE_TIMEOUT = 1.0
SLACK = 2.0

PAGE = b"<!doctype html><title>published</title>\n"
SECRET = b"the publisher's own secret\n"


class Server:
    """serve.py with args, started in cwd; its port from the line it prints."""

    def __init__(self, args, cwd, script=SERVE):
        self.process = subprocess.Popen([sys.executable, script, *args, "--port", "0"], cwd=cwd,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], START_TIMEOUT)
        line = self.process.stdout.readline().decode() if ready else ""
        if not line.startswith("http://127.0.0.1:"):
            self.process.kill()
            _, err = self.process.communicate()
            raise AssertionError("serve.py %s printed %r within %.0f s; stderr: %s"
                                 % (" ".join(args), line, START_TIMEOUT, err.decode(errors="replace")))
        self.port = int(line.strip()[len("http://127.0.0.1:"):].rstrip("/"))
        self.host = "127.0.0.1:%d" % self.port

    def threads(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
        raise AssertionError("no Threads: line for serve.py")

    def stop(self):
        """SIGTERM; then its exit status and stderr."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            _, err = self.process.communicate(timeout=START_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, err = self.process.communicate()
            return None, err.decode(errors="replace")
        return self.process.returncode, err.decode(errors="replace")


def connect(port):
    return socket.create_connection(("127.0.0.1", port), timeout=START_TIMEOUT)


OWN_HOST = object()


def fetch(port, path="/", host=OWN_HOST, method="GET", extra_headers=()):
    """One HTTP/1.0 request: its status, headers (names lower case) and body.
    host None sends no Host header at all."""
    if host is OWN_HOST:
        host = "127.0.0.1:%d" % port
    lines = ["%s %s HTTP/1.0" % (method, path)]
    if host is not None:
        lines.append("Host: %s" % host)
    lines.extend(extra_headers)
    with connect(port) as s:
        s.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        response = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            response += chunk
    head, _, body = response.partition(b"\r\n\r\n")
    head_lines = head.decode("latin-1").split("\r\n")
    status = int(head_lines[0].split()[1])
    headers = {}
    for line in head_lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), []).append(value.strip())
    return status, headers, body


def closed(s):
    """Whether the server has closed s, without waiting."""
    readable, _, _ = select.select([s], [], [], 0)
    if not readable:
        return False
    try:
        return s.recv(1, socket.MSG_PEEK) == b""
    except (ConnectionResetError, BrokenPipeError):
        return True


def wait_until_closed(sockets, timeout):
    """For each socket, the time.monotonic() at which the server closed it,
    or None if it did not within timeout."""
    start = time.monotonic()
    times = {s: None for s in sockets}
    with selectors.DefaultSelector() as selector:
        for s in sockets:
            selector.register(s, selectors.EVENT_READ)
        while selector.get_map() and time.monotonic() - start < timeout:
            for key, _ in selector.select(0.05):
                try:
                    data = key.fileobj.recv(65536)
                except (ConnectionResetError, BrokenPipeError):
                    data = b""
                if not data:
                    times[key.fileobj] = time.monotonic()
                    selector.unregister(key.fileobj)
    return [times[s] for s in sockets]


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="serve_test.")
        self.addCleanup(shutil.rmtree, self.folder)
        self.servers = []
        self.sockets = []

    def tearDown(self):
        for s in self.sockets:
            s.close()
        endings = [server.stop() for server in self.servers]
        # Each ended by SIGTERM, with nothing on stderr (no traceback from
        # a dropped or refused connection).
        for ending in endings:
            self.assertEqual(ending, (0, ""))

    def make_folder(self, name, files):
        path = os.path.join(self.folder, name)
        os.makedirs(path)
        for file_name, content in files.items():
            with open(os.path.join(path, file_name), "wb") as f:
                f.write(content)
        return path

    def start(self, args=(), cwd=None, script=SERVE):
        server = Server(list(args), cwd or self.folder, script)
        self.servers.append(server)
        return server

    def open_many(self, server, count, send=b""):
        sockets = []
        for _ in range(count):
            s = connect(server.port)
            self.sockets.append(s)
            if send:
                s.sendall(send)
            sockets.append(s)
        return sockets

    def test_serves_its_own_folder_unless_given_one(self):
        published = self.make_folder("published", {"index.html": PAGE})
        shutil.copy(SERVE, os.path.join(published, "serve.py"))
        home = self.make_folder("home", {"secret.txt": SECRET, ".env": SECRET})
        os.symlink(os.path.join(published, "serve.py"), os.path.join(home, "linked_serve.py"))
        other = self.make_folder("other", {"other.html": PAGE})

        # Started from another folder, by its path or through a link to it.
        for script in (os.path.join(published, "serve.py"), os.path.join(home, "linked_serve.py")):
            server = self.start(cwd=home, script=script)
            status, _, body = fetch(server.port, "/")
            self.assertEqual((status, body), (200, PAGE), script)
            for path in ("/secret.txt", "/.env"):
                self.assertEqual(fetch(server.port, path)[0], 404, (script, path))

        # Given a folder, it serves that one, and only that one.
        server = self.start([other], cwd=home, script=os.path.join(published, "serve.py"))
        self.assertEqual(fetch(server.port, "/other.html")[::2], (200, PAGE))
        for path in ("/index.html", "/secret.txt"):
            self.assertEqual(fetch(server.port, path)[0], 404, path)

    def test_refuses_a_host_other_than_its_own_address(self):
        self.make_folder("site", {"index.html": PAGE})
        server = self.start([os.path.join(self.folder, "site")])
        port = server.port
        with socket.socket() as unused:
            unused.bind(("127.0.0.1", 0))
            other_port = unused.getsockname()[1]

        for host in ("evil.example:%d" % port, "evil.example", None, "127.0.0.1:%d" % other_port,
                     "localhost:%d" % other_port, "127.0.0.1", "localhost", "",
                     "127.0.0.1:%d.evil.example" % port, "evil.example:%d, 127.0.0.1:%d" % (port, port)):
            for method in ("GET", "HEAD"):
                status, _, body = fetch(port, "/index.html", host=host, method=method)
                self.assertEqual(status, REFUSED, (method, host))
                self.assertNotIn(PAGE, body, (method, host))
        # Two Host headers, one of them its own.
        status, _, body = fetch(port, "/index.html", extra_headers=["Host: evil.example:%d" % port])
        self.assertEqual(status, REFUSED)
        self.assertNotIn(PAGE, body)

        for host in ("127.0.0.1:%d" % port, "localhost:%d" % port, "LocalHost:%d" % port):
            self.assertEqual(fetch(port, "/index.html", host=host)[::2], (200, PAGE), host)

    def test_silent_connections_hold_no_thread_each_and_requests_are_still_served(self):
        self.make_folder("site", {"index.html": PAGE})
        server = self.start([os.path.join(self.folder, "site")])
        silent = self.open_many(server, MANY)
        time.sleep(0.5)  # time to accept them all
        self.assertLessEqual(server.threads(), THREAD_BOUND)
        self.assertEqual(fetch(server.port, "/")[::2], (200, PAGE))
        # They were held meanwhile: the default idle timeout is far longer.
        self.assertEqual([s for s in silent if closed(s)], [])
        self.assertLessEqual(server.threads(), THREAD_BOUND)

    def test_idle_connections_are_closed_after_the_idle_timeout(self):
        self.make_folder("site", {"index.html": PAGE})
        server = self.start([os.path.join(self.folder, "site"), "--idle-timeout", str(IDLE_TIMEOUT)])

        # Silent ones: closed after the timeout, not before; a request is
        # served at once meanwhile.
        before = time.monotonic()
        silent = self.open_many(server, MANY)
        opened = time.monotonic()
        self.assertEqual(fetch(server.port, "/")[::2], (200, PAGE))
        times = wait_until_closed(silent, opened - time.monotonic() + IDLE_TIMEOUT + SLACK)
        self.assertEqual(times.count(None), 0, "silent connections still open %.1f s after the idle timeout" % SLACK)
        self.assertGreaterEqual(min(times) - before, IDLE_TIMEOUT * 0.9)

        # One whose request head trickles in, a line at a time: its head
        # must be complete within the timeout, however often bytes come.
        s = connect(server.port)
        self.sockets.append(s)
        start = time.monotonic()
        s.sendall(b"GET / HTTP/1.0\r\n")
        was_closed = False
        while not was_closed and time.monotonic() - start < IDLE_TIMEOUT + SLACK:
            time.sleep(IDLE_TIMEOUT / 5)
            try:
                s.sendall(b"X-Slow: 1\r\n")
                was_closed = closed(s)
            except (BrokenPipeError, ConnectionResetError):
                was_closed = True
        self.assertTrue(was_closed, "a trickling request head kept its connection past the idle timeout")

        # Ones that began a request and stopped: each takes a thread, no
        # more than the bound at once; the rest wait for one, and so does
        # a normal request, which is then served.
        begun = self.open_many(server, MANY, send=b"GET / HTTP/1.0\r\n")
        peak = 0
        until = time.monotonic() + IDLE_TIMEOUT / 2
        while time.monotonic() < until:
            peak = max(peak, server.threads())
            time.sleep(0.02)
        self.assertLessEqual(peak, THREAD_BOUND)
        self.assertEqual(fetch(server.port, "/")[::2], (200, PAGE))
        self.assertLessEqual(server.threads(), THREAD_BOUND)
        # Each closed within the timeout once it has a thread: within two
        # timeouts in all, as they take the threads in two rounds.
        times = wait_until_closed(begun, 2 * IDLE_TIMEOUT + SLACK)
        self.assertEqual(times.count(None), 0, "begun requests still open after two idle timeouts and %.1f s" % SLACK)
        self.assertEqual(fetch(server.port, "/")[::2], (200, PAGE))

    def test_sends_the_isolation_headers_unless_told_not_to(self):
        site = self.make_folder("site", {"index.html": PAGE})
        isolation = {"cross-origin-opener-policy": ["same-origin"],
                     "cross-origin-embedder-policy": ["require-corp"],
                     "cross-origin-resource-policy": ["cross-origin"]}
        isolated = self.start([site])
        plain = self.start([site, "--no-isolation"])
        for path in ("/", "/index.html", "/missing.js"):
            for method in ("GET", "HEAD"):
                _, headers, _ = fetch(isolated.port, path, method=method)
                self.assertEqual({name: headers.get(name) for name in isolation}, isolation, (method, path))
                _, headers, _ = fetch(plain.port, path, method=method)
                self.assertEqual([name for name in isolation if name in headers], [], (method, path))


if __name__ == "__main__":
    unittest.main()
