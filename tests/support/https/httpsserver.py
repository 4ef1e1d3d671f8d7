#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for tests; it never reaches beyond this machine.

    python3 httpsserver.py --handler HANDLER.py [--cert CERT --key KEY | --plain]
                           [--log LOG] [--tls-max 1.1]

It listens on a free port of 127.0.0.1 and prints "READY <port>" on standard output once
it accepts connections. It stops on SIGTERM, or when its standard input is closed (so it
never outlives the test that started it).

HANDLER.py defines handle(request), called for every request (one thread per connection):
  request.method, request.path (with the query), request.headers (case-insensitive
  .get()), request.body (bytes, read whole by Content-Length), request.send_raw(bytes)
  (write straight to the connection), request.close() (drop the connection).
It returns a Response, or None when it answered by itself through send_raw/close:
  Response(status, body=b"", headers=None, reason=None, declared_length=None,
           delay=0.0, trickle=None)
  - reason: the status line's phrase (default: the usual one for the status);
  - declared_length: the Content-Length to announce (default len(body)); announce more
    than is sent to cut the answer short: the connection is closed after the body;
  - delay: seconds to wait before the status line;
  - trickle: (bytes per piece, seconds between pieces) to send the body slowly.
Handlers may also `from httpsserver import Response`.

With --log every request is appended to LOG as one JSON object per line:
  {"method", "path", "headers": [[name, value], ...], "body_b64"}.
"""
import argparse
import base64
import http.server
import importlib.util
import json
import os
import signal
import socketserver
import ssl
import sys
import threading
import time
import warnings


class Response:
    def __init__(self, status, body=b"", headers=None, reason=None, declared_length=None, delay=0.0, trickle=None):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.headers = list((headers or {}).items()) if isinstance(headers, dict) else list(headers or [])
        self.reason = reason
        self.declared_length = declared_length
        self.delay = delay
        self.trickle = trickle


# A handler module that imports "httpsserver" gets this very module, not a second copy.
sys.modules.setdefault("httpsserver", sys.modules[__name__])

_log_lock = threading.Lock()


class _Request:
    def __init__(self, handler, body):
        self._handler = handler
        self.method = handler.command
        self.path = handler.path
        self.headers = handler.headers
        self.body = body

    def send_raw(self, data):
        self._handler.wfile.write(data)
        self._handler.wfile.flush()

    def close(self):
        self._handler.close_connection = True
        try:
            self._handler.connection.shutdown(2)
        except OSError:
            pass


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "testserver"
    sys_version = ""

    def log_message(self, format, *args):
        pass

    def setup(self):
        # The handshake runs in the connection's own thread, so a client that refuses the
        # certificate or stalls does not hold up the others.
        if self.server.tls_context is not None:
            self.request = self.server.tls_context.wrap_socket(self.request, server_side=True)
        super().setup()

    def _serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        if self.server.log_path:
            entry = {
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_b64": base64.b64encode(body).decode("ascii"),
            }
            with _log_lock, open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
        request = _Request(self, body)
        response = self.server.handler_module.handle(request)
        if response is None:
            self.close_connection = True
            return
        if response.delay:
            time.sleep(response.delay)
        self.send_response(response.status, response.reason)
        names = {name.lower() for name, _ in response.headers}
        for name, value in response.headers:
            self.send_header(name, value)
        if "content-length" not in names:
            length = response.declared_length if response.declared_length is not None else len(response.body)
            self.send_header("Content-Length", str(length))
        cut_short = response.declared_length is not None and response.declared_length > len(response.body)
        if cut_short:
            self.send_header("Connection", "close")
        self.end_headers()
        if response.trickle:
            size, pause = response.trickle
            for start in range(0, len(response.body), size):
                self.wfile.write(response.body[start:start + size])
                self.wfile.flush()
                time.sleep(pause)
        else:
            self.wfile.write(response.body)
        self.wfile.flush()
        if cut_short:
            _Request(self, b"").close()

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = _serve


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    tls_context = None

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped connections are what some tests are about


def _load_handler(path):
    spec = importlib.util.spec_from_file_location("test_handler", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--handler", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--tls-max", choices=["1.0", "1.1", "1.2", "1.3"])
    args = parser.parse_args()

    server = _Server(("127.0.0.1", 0), _Handler)
    server.handler_module = _load_handler(args.handler)
    server.log_path = args.log
    if not args.plain:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if args.tls_max in ("1.0", "1.1"):
            # Old versions only for the test that shows that clients refuse them.
            warnings.simplefilter("ignore", DeprecationWarning)
            context.set_ciphers("DEFAULT:@SECLEVEL=0")
            context.minimum_version = ssl.TLSVersion.TLSv1
        if args.tls_max:
            context.maximum_version = {
                "1.0": ssl.TLSVersion.TLSv1,
                "1.1": ssl.TLSVersion.TLSv1_1,
                "1.2": ssl.TLSVersion.TLSv1_2,
                "1.3": ssl.TLSVersion.TLSv1_3,
            }[args.tls_max]
        context.load_cert_chain(args.cert, args.key)
        server.tls_context = context

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except (OSError, ValueError):
            pass
        stop()

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()
    os._exit(0)


if __name__ == "__main__":
    main()
