#!/usr/bin/env python3
"""Loopback HTTP server for the web request tests, run as a CTest fixture.

start: serves ROOT/www over http.server on 127.0.0.1 (a free port), keeps a
second port that takes connections and never answers and a third that
refuses them, writes "http silent refused pid" to ROOT/loopback.txt and
returns once the server runs. The server stops by itself after --lifetime
seconds. stop: ends the server named in ROOT/loopback.txt.
"""

import argparse
import functools
import http.server
import os
import signal
import socket
import sys
import threading
import time


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Files of www, plus redirects: /hop/N/PATH answers N redirects in a row
    before PATH, /to-file redirects to a file:// URL."""

    def do_GET(self):
        parts = self.path.split("/", 3)
        if len(parts) == 4 and parts[1] == "hop" and parts[2].isdigit():
            hops = int(parts[2])
            self.redirect("/hop/%d/%s" % (hops - 1, parts[3]) if hops > 0 else "/" + parts[3])
        elif self.path == "/to-file":
            self.redirect("file:///etc/hostname")
        else:
            super().do_GET()

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, format, *args):
        pass


def info_path(root):
    return os.path.join(root, "loopback.txt")


def serve(root, lifetime):
    www = os.path.join(root, "www")
    handler = functools.partial(QuietHandler, directory=www)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    # Accepted by the kernel, never read or answered.
    silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    silent.bind(("127.0.0.1", 0))
    silent.listen(64)
    # Bound but not listening: connections to it are refused.
    refused = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    refused.bind(("127.0.0.1", 0))

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()

    temporary = info_path(root) + ".tmp"
    with open(temporary, "w") as info:
        info.write("%d %d %d %d\n" % (server.server_address[1], silent.getsockname()[1],
                                      refused.getsockname()[1], os.getpid()))
    os.replace(temporary, info_path(root))

    stop.wait(lifetime)
    server.shutdown()
    server.server_close()
    silent.close()
    refused.close()
    try:
        with open(info_path(root)) as info:
            if int(info.read().split()[3]) == os.getpid():
                os.remove(info_path(root))
    except (OSError, ValueError, IndexError):
        pass


def start(root, lifetime):
    os.makedirs(os.path.join(root, "www"), exist_ok=True)
    try:
        os.remove(info_path(root))
    except FileNotFoundError:
        pass
    pid = os.fork()
    if pid == 0:
        # Detached, with its own output closed, so that CTest does not wait.
        os.setsid()
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        try:
            serve(root, lifetime)
        finally:
            os._exit(0)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if os.path.exists(info_path(root)):
            print("loopback HTTP server running:", open(info_path(root)).read().strip())
            return 0
        finished, _ = os.waitpid(pid, os.WNOHANG)
        if finished:
            break
        time.sleep(0.05)
    print("loopback HTTP server did not start", file=sys.stderr)
    return 1


def stop(root):
    try:
        with open(info_path(root)) as info:
            pid = int(info.read().split()[3])
    except (OSError, ValueError, IndexError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and os.path.exists(info_path(root)):
        time.sleep(0.05)
    try:
        os.remove(info_path(root))
    except FileNotFoundError:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=("start", "stop"))
    parser.add_argument("--root", required=True)
    parser.add_argument("--lifetime", type=float, default=900)
    arguments = parser.parse_args()
    if arguments.command == "start":
        return start(arguments.root, arguments.lifetime)
    return stop(arguments.root)


if __name__ == "__main__":
    sys.exit(main())
