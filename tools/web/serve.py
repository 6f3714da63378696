#!/usr/bin/env python3
"""Serves one folder to a browser on this machine, for the browser build and its tests.

    serve.py [FOLDER] [--port N] [--no-isolation] [--idle-timeout SECONDS]

FOLDER defaults to the folder serve.py itself is in (after every symbolic
link), not the current folder, so that the copy published beside the page
serves the page wherever "python3 serve.py" is started from. Binds
127.0.0.1 only; --port 0 (the default) takes any free port. Once it listens
it prints one line, http://127.0.0.1:PORT/, on stdout and flushes it, so
whoever started it reads the address from there. Nothing else goes to
stdout, and stderr only carries errors.

A request is answered only if its Host header names the address it listens
on: 127.0.0.1:PORT or localhost:PORT (either case), with the port it really
listens on; the port may be left out only when it is 80. Any other Host, or
none, or more than one, gets 421 Misdirected Request, so a page elsewhere
that rebinds its own name to 127.0.0.1 cannot read what is served here.

The program's threads need SharedArrayBuffer, which the browser grants only
to a cross-origin isolated page: every response therefore carries
Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp. Its Cross-Origin-Resource-Policy is cross-origin, since the
files are public: a cross-origin isolated page on another origin may then
embed index.html in a frame. --no-isolation leaves all three out, to see
what the page does on a host that cannot send them. Cache-Control: no-cache
makes a rebuilt .wasm reach the next page load.

Idle connections do not last: a connection that sends nothing is closed
after the idle timeout (--idle-timeout, 30 s by default), and once it has
sent its first byte its whole request head must arrive within the idle
timeout too; a response whose client reads nothing for that long is
dropped. A connection waiting for its first byte holds no thread, only its
socket (at most MAX_IDLE_CONNECTIONS, 256, of them: past that the one
waiting longest is closed). A request is handled on a thread of its own, at most MAX_THREADS
(64) at a time; a request that arrives while all are busy waits for one to
end. A browser opens at most about 6 connections to one host, and each
holds a thread only while its request is read and answered (the server
speaks HTTP/1.0, one request per connection), so a page's ~8 files never
wait on this bound.

Only regular files inside FOLDER are served: a path that leaves it, through
".." or through a symbolic link, is a 404, and so is a directory without an
index.html (no listings). SIGTERM and SIGINT end it with status 0.
"""
import argparse
import collections
import http
import http.server
import io
import os
import selectors
import signal
import socket
import socketserver
import stat
import sys
import threading
import time
import urllib.parse

ISOLATION_HEADERS = (
    ("Cross-Origin-Opener-Policy", "same-origin"),
    ("Cross-Origin-Embedder-Policy", "require-corp"),
    ("Cross-Origin-Resource-Policy", "cross-origin"),
)

# How long a connection may stay silent, and how long its request head may
# take once it has begun; the tests make it short with --idle-timeout.
IDLE_TIMEOUT = 30.0
# How many requests are handled at once, each on a thread of its own.
MAX_THREADS = 64
# How many connections may wait for their first byte (each holds a socket
# but no thread); past that the one waiting longest is closed.
MAX_IDLE_CONNECTIONS = 256

# Fixed here rather than taken from /etc/mime.types, which differs between
# machines and names .js application/javascript or not at all.
CONTENT_TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".htm": "text/html; charset=utf-8",
    ".css": "text/css",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".gif": "image/gif",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".mp3": "audio/mpeg",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
}
DEFAULT_CONTENT_TYPE = "application/octet-stream"

# Errors that only mean the browser dropped a connection (a cancelled load,
# a closed tab): not worth a line on stderr.
CLIENT_GONE = (BrokenPipeError, ConnectionResetError, ConnectionAbortedError)


def real_path_of_fd(fd, fallback):
    """The path the open file really has, after every symbolic link."""
    try:
        return os.readlink("/proc/self/fd/%d" % fd)
    except OSError:
        return os.path.realpath(fallback)


def inside(root, path):
    return path == root or path.startswith(root + os.sep)


class HeadReader(io.RawIOBase):
    """The connection's bytes, read against a deadline for the whole request
    head while deadline is set (a client sending a byte now and then cannot
    stretch it), else against the socket's timeout for each read."""

    def __init__(self, connection, timeout):
        super().__init__()
        self.connection = connection
        self.timeout = timeout
        self.deadline = None

    def readable(self):
        return True

    def readinto(self, buffer):
        if self.deadline is not None:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("request head not complete in time")
            self.connection.settimeout(left)
        else:
            self.connection.settimeout(self.timeout)
        return self.connection.recv_into(buffer)


class Handler(http.server.BaseHTTPRequestHandler):
    # Set on the subclass that make_server builds; timeout is the idle
    # timeout, which StreamRequestHandler.setup gives the socket.
    root = ""
    isolation = True
    timeout = IDLE_TIMEOUT

    def version_string(self):
        return "serve.py"

    def setup(self):
        super().setup()
        self.rfile.close()
        self.head_reader = HeadReader(self.connection, self.timeout)
        self.rfile = io.BufferedReader(self.head_reader)

    def handle_one_request(self):
        self.head_reader.deadline = time.monotonic() + self.timeout
        super().handle_one_request()

    def parse_request(self):
        """The request line and headers, read within the deadline; False,
        with an error sent, when they are malformed or name another host.
        Checked here rather than in do_GET, so every method of every
        subclass is refused alike."""
        if not super().parse_request():
            return False
        self.head_reader.deadline = None
        self.connection.settimeout(self.timeout)
        hosts = self.headers.get_all("Host") or []
        if len(hosts) != 1 or hosts[0].strip().lower() not in self.allowed_hosts():
            self.close_connection = True
            self.send_error(http.HTTPStatus.MISDIRECTED_REQUEST, "Host not served here")
            return False
        return True

    def allowed_hosts(self):
        port = self.server.server_port
        hosts = {"127.0.0.1:%d" % port, "localhost:%d" % port}
        if port == 80:
            hosts |= {"127.0.0.1", "localhost"}
        return hosts

    def log_message(self, format, *args):
        pass

    def end_headers(self):
        # send_error comes through here too, so error pages are isolated
        # like everything else and a 404 does not break the page's isolation.
        if self.isolation:
            for name, value in ISOLATION_HEADERS:
                self.send_header(name, value)
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        self.serve(with_body=True)

    def do_HEAD(self):
        self.serve(with_body=False)

    def serve(self, with_body):
        url_path = urllib.parse.urlsplit(self.path).path
        try:
            words = urllib.parse.unquote(url_path, errors="strict").split("/")
        except UnicodeDecodeError:
            self.send_error(404)
            return
        words = [w for w in words if w not in ("", ".")]
        if any(w == ".." or "\0" in w for w in words):
            self.send_error(404)
            return
        path = os.path.join(self.root, *words)

        fd = self.open_inside(path)
        if fd is not None and stat.S_ISDIR(os.fstat(fd).st_mode):
            os.close(fd)
            if not url_path.endswith("/"):
                self.send_response(301)
                self.send_header("Location", url_path + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = os.path.join(path, "index.html")
            fd = self.open_inside(path)
        if fd is None:
            self.send_error(404)
            return

        with os.fdopen(fd, "rb") as f:
            info = os.fstat(f.fileno())
            if not stat.S_ISREG(info.st_mode):
                self.send_error(404)
                return
            extension = os.path.splitext(path)[1].lower()
            self.send_response(200)
            self.send_header("Content-Type", CONTENT_TYPES.get(extension, DEFAULT_CONTENT_TYPE))
            self.send_header("Content-Length", str(info.st_size))
            self.end_headers()
            if with_body:
                self.copy_body(f, info.st_size)

    def open_inside(self, path):
        """An fd for path if it exists and really lies inside the root, else None.

        The check is made on the opened file, so a link swapped in between
        a check and the open cannot lead outside. O_NONBLOCK keeps a FIFO
        from hanging the open; it is then refused as not a regular file.
        """
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        except (OSError, ValueError):
            return None
        if not inside(self.root, real_path_of_fd(fd, path)):
            os.close(fd)
            return None
        return fd

    def copy_body(self, f, size):
        # socket.sendfile keeps to the socket's timeout (os.sendfile on a
        # socket with a timeout would fail with EAGAIN), stops early if the
        # file shrank while being sent, and copies by hand on a file system
        # without sendfile.
        self.connection.sendfile(f, 0, size)


class Server(http.server.HTTPServer):
    """HTTPServer holding silent connections in one selector, without a
    thread each, and handling each request that has begun to arrive on a
    thread of its own, at most max_threads at a time. serve_forever and
    shutdown behave as BaseServer's do."""

    daemon_threads = True
    request_queue_size = 128

    def __init__(self, address, handler, idle_timeout=IDLE_TIMEOUT, max_threads=MAX_THREADS,
                 max_idle_connections=MAX_IDLE_CONNECTIONS):
        if idle_timeout <= 0 or max_threads < 1 or max_idle_connections < 1:
            raise ValueError("idle_timeout, max_threads and max_idle_connections must be positive")
        self.idle_timeout = idle_timeout
        self.max_idle_connections = max_idle_connections
        self.threads = threading.BoundedSemaphore(max_threads)
        self.stop_requested = False
        self.stopped = threading.Event()
        self.stopped.set()
        self.wake_reader, self.wake_writer = socket.socketpair()
        self.wake_reader.setblocking(False)
        self.wake_writer.setblocking(False)
        super().__init__(address, handler)

    def server_bind(self):
        # HTTPServer.server_bind asks the resolver for our own name, which
        # nothing here uses and which can stall where DNS is unreachable.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def server_close(self):
        super().server_close()
        self.wake_reader.close()
        self.wake_writer.close()

    def wake(self):
        try:
            self.wake_writer.send(b"\0")
        except OSError:
            pass  # already awake (the pair is full), or closed

    def shutdown(self):
        """Stops serve_forever and waits for it to return; from another thread."""
        self.stop_requested = True
        self.wake()
        self.stopped.wait()

    def serve_forever(self, poll_interval=0.5):
        self.stopped.clear()
        idle = collections.OrderedDict()  # connection: (deadline, address), oldest first
        ready = collections.deque()       # (connection, address) waiting for a thread
        try:
            with selectors.DefaultSelector() as selector:
                selector.register(self.socket, selectors.EVENT_READ, None)
                selector.register(self.wake_reader, selectors.EVENT_READ, None)

                def close_idle(connection):
                    selector.unregister(connection)
                    del idle[connection]
                    self.shutdown_request(connection)

                while not self.stop_requested:
                    timeout = poll_interval
                    if idle:
                        first_deadline = min(deadline for deadline, _ in idle.values())
                        timeout = max(0, min(timeout, first_deadline - time.monotonic()))
                    for key, _ in selector.select(timeout):
                        if key.fileobj is self.wake_reader:
                            try:
                                while self.wake_reader.recv(4096):
                                    pass
                            except OSError:
                                pass
                        elif key.fileobj is self.socket:
                            try:
                                connection, address = self.get_request()
                            except OSError:
                                # Out of file descriptors, say: make room.
                                if idle:
                                    close_idle(next(iter(idle)))
                                continue
                            if not self.verify_request(connection, address):
                                self.shutdown_request(connection)
                                continue
                            if len(idle) >= self.max_idle_connections:
                                close_idle(next(iter(idle)))
                            idle[connection] = (time.monotonic() + self.idle_timeout, address)
                            selector.register(connection, selectors.EVENT_READ, None)
                        else:
                            # Its first bytes (or its end): a thread's now.
                            connection = key.fileobj
                            _, address = idle.pop(connection)
                            selector.unregister(connection)
                            ready.append((connection, address))
                    while ready and self.threads.acquire(blocking=False):
                        connection, address = ready.popleft()
                        try:
                            threading.Thread(target=self.process_request_thread, args=(connection, address),
                                             name="serve-request", daemon=self.daemon_threads).start()
                        except RuntimeError:
                            # The system has no thread to spare: drop this one.
                            self.threads.release()
                            self.shutdown_request(connection)
                    now = time.monotonic()
                    for connection in [c for c, (deadline, _) in idle.items() if deadline <= now]:
                        close_idle(connection)
                    self.service_actions()
        finally:
            for connection in list(idle) + [connection for connection, _ in ready]:
                self.shutdown_request(connection)
            self.stop_requested = False
            self.stopped.set()

    def process_request_thread(self, request, client_address):
        try:
            self.finish_request(request, client_address)
        except Exception:
            self.handle_error(request, client_address)
        finally:
            self.shutdown_request(request)
            self.threads.release()
            self.wake()

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], CLIENT_GONE):
            return
        super().handle_error(request, client_address)


def own_folder():
    """The folder serve.py is in, after every symbolic link."""
    return os.path.dirname(os.path.realpath(__file__))


def make_server(folder, port=0, isolation=True, idle_timeout=IDLE_TIMEOUT, max_threads=MAX_THREADS):
    """A Server for folder on 127.0.0.1:port (0: any free port), not yet serving."""
    root = os.path.realpath(folder)
    if not os.path.isdir(root):
        raise NotADirectoryError("not a folder: %s" % folder)
    handler = type("FolderHandler", (Handler,),
                   {"root": root, "isolation": isolation, "timeout": idle_timeout})
    return Server(("127.0.0.1", port), handler, idle_timeout=idle_timeout, max_threads=max_threads)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve a folder on 127.0.0.1 with cross-origin isolation.")
    parser.add_argument("folder", nargs="?", default=None,
                        help="default: the folder serve.py is in")
    parser.add_argument("--port", type=int, default=0, help="0 (default): any free port")
    parser.add_argument("--no-isolation", action="store_true",
                        help="leave out the COOP/COEP/CORP headers")
    parser.add_argument("--idle-timeout", type=float, default=IDLE_TIMEOUT, metavar="SECONDS",
                        help="close a connection silent this long, or whose request head "
                             "takes longer (default: %g)" % IDLE_TIMEOUT)
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535:
        parser.error("port out of range: %d" % args.port)
    if not 0 < args.idle_timeout < float("inf"):
        parser.error("idle timeout must be a positive number of seconds: %g" % args.idle_timeout)

    try:
        server = make_server(args.folder if args.folder is not None else own_folder(), args.port,
                             isolation=not args.no_isolation, idle_timeout=args.idle_timeout)
    except OSError as e:
        print("serve.py: %s" % e, file=sys.stderr)
        return 1

    # shutdown() waits for serve_forever to return, so it cannot run inside
    # the handler, which interrupts serve_forever on this very thread.
    def stop(signum, frame):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    print("http://127.0.0.1:%d/" % server.server_port, flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
