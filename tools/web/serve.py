#!/usr/bin/env python3
"""Serves one folder to a browser on this machine, for the browser build and its tests.

    serve.py [FOLDER] [--port N] [--no-isolation]

FOLDER defaults to the current folder, so that the copy published beside
the page serves it with a plain "python3 serve.py". Binds 127.0.0.1 only;
--port 0 (the default) takes any free port. Once it listens it prints one
line, http://127.0.0.1:PORT/, on stdout and flushes it, so whoever started
it reads the address from there. Nothing else goes to stdout, and stderr
only carries errors.

The program's threads need SharedArrayBuffer, which the browser grants only
to a cross-origin isolated page: every response therefore carries the
COOP/COEP/CORP headers. --no-isolation leaves them out, to see what the page
does on a host that cannot send them. Cache-Control: no-cache makes a
rebuilt .wasm reach the next page load.

Only regular files inside FOLDER are served: a path that leaves it, through
".." or through a symbolic link, is a 404, and so is a directory without an
index.html (no listings). SIGTERM and SIGINT end it with status 0.
"""

import argparse
import http.server
import os
import shutil
import signal
import socketserver
import stat
import sys
import threading
import urllib.parse

ISOLATION_HEADERS = (
    ("Cross-Origin-Opener-Policy", "same-origin"),
    ("Cross-Origin-Embedder-Policy", "require-corp"),
    ("Cross-Origin-Resource-Policy", "same-origin"),
)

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


class Handler(http.server.BaseHTTPRequestHandler):
    # Set on the subclass that make_server builds.
    root = ""
    isolation = True

    def version_string(self):
        return "serve.py"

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
        sent = 0
        try:
            while sent < size:
                n = os.sendfile(self.wfile.fileno(), f.fileno(), sent, size - sent)
                if n == 0:
                    return  # the file shrank while being sent
                sent += n
        except CLIENT_GONE:
            raise
        except OSError:
            # A file system without sendfile: copy the rest by hand.
            f.seek(sent)
            shutil.copyfileobj(f, self.wfile)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer.server_bind asks the resolver for our own name, which
        # nothing here uses and which can stall where DNS is unreachable.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], CLIENT_GONE):
            return
        super().handle_error(request, client_address)


def make_server(folder, port=0, isolation=True):
    """A Server for folder on 127.0.0.1:port (0: any free port), not yet serving."""
    root = os.path.realpath(folder)
    if not os.path.isdir(root):
        raise NotADirectoryError("not a folder: %s" % folder)
    handler = type("FolderHandler", (Handler,), {"root": root, "isolation": isolation})
    return Server(("127.0.0.1", port), handler)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve a folder on 127.0.0.1 with cross-origin isolation.")
    parser.add_argument("folder", nargs="?", default=".", help="default: the current folder")
    parser.add_argument("--port", type=int, default=0, help="0 (default): any free port")
    parser.add_argument("--no-isolation", action="store_true",
                        help="leave out the COOP/COEP/CORP headers")
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535:
        parser.error("port out of range: %d" % args.port)

    try:
        server = make_server(args.folder, args.port, isolation=not args.no_isolation)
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
