"""http_server.py COMMAND...: runs COMMAND while a web server, a secure one and a proxy listen on loopback.

COMMAND finds the servers in HTTP_SERVER and HTTPS_SERVER (self-signed), and in REFUSING_SERVER an address where nobody
listens. The proxy variables send every other host to the proxy, which wants PROXY_LOGIN and then answers as the web
server would. The paths are the `serve_*` methods below; their parameters come from the query.
"""

import base64
import collections
import http.server
import os
import queue
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

PROXY_LOGIN = b"us:er%41:p@ss%42"
PATIENCE = 60


def pattern(length):
    """Byte i is i % 251: every block of a power of two differs from its neighbours."""
    return (bytes(range(251)) * (length // 251 + 1))[:length]


class Gate:
    def __init__(self):
        self.opened = threading.Event()
        self.outcome = queue.Queue()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    gates = collections.defaultdict(Gate)
    gates_lock = threading.Lock()

    def log_message(self, *_):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.dispatch
        raise AttributeError(name)

    def dispatch(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path not in ("/early", "/sink"):
            self.body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if not self.path.startswith("/") and not self.is_logged_in():
            self.reply(b"who are you?", 407, {"Proxy-Authenticate": 'Basic realm="test"'})
        elif self.command == "CONNECT":
            self.tunnel()
        else:
            parameters = urllib.parse.parse_qsl(url.query, keep_blank_values=True, encoding="latin-1")
            getattr(self, "serve_" + url.path[1:])(**dict(parameters))

    def is_logged_in(self):
        return self.headers.get("Proxy-Authorization") == "Basic " + base64.b64encode(PROXY_LOGIN).decode()

    def tunnel(self):
        self.close_connection = True
        if self.path.startswith("forbidden."):
            return self.reply(b"", 403)
        self.wfile.write(b"HTTP/1.1 200 Tunnel\r\nX-Tunnel: yes\r\n\r\n")
        with self.server.tls.wrap_socket(self.connection, server_side=True) as secure:
            Handler(secure, self.client_address, self.server)

    def begin(self, status, headers):
        self.send_response_only(int(status))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()

    def reply(self, body, status=200, headers=None):
        self.begin(status, {"Content-Length": len(body), **(headers or {})})
        if self.command != "HEAD":
            self.wfile.write(body)

    def gate(self, name):
        with self.gates_lock:
            return self.gates[name]

    def serve_bytes(self, n, status=200):
        self.reply(pattern(int(n)), status)

    def serve_chunked(self, n, size=7001, pause=0):
        self.begin(200, {"Transfer-Encoding": "chunked"})
        body = pattern(int(n))
        for start in range(0, len(body), int(size)):
            chunk = body[start:start + int(size)]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            time.sleep(float(pause))
        self.wfile.write(b"0\r\nX-Trailer: late\r\n\r\n")

    def serve_echo(self):
        """The request as it arrived."""
        lines = [self.requestline] + [f"{name}: {value}" for name, value in self.headers.items()]
        self.reply("\r\n".join(lines + ["", ""]).encode("latin-1") + self.body)

    def serve_port(self):
        """Tells one connection from another."""
        self.reply(b"%d" % self.client_address[1])

    def serve_redirect(self, to, status=302, cookie=None):
        self.reply(b"moved", status, {"Location": to, **({"Set-Cookie": cookie} if cookie else {})})

    def serve_hops(self, n):
        if n == "0":
            self.reply(b"arrived")
        else:
            self.serve_redirect(f"hops?n={int(n) - 1}")

    def serve_long_header(self, n, count=1):
        """A head with `count` header lines of n bytes each, more than fits in a query."""
        names = ["X-Long"] if int(count) == 1 else [f"X-Long-{i}" for i in range(int(count))]
        self.reply(b"", 200, {name: "a" * (int(n) - len(name) - len(": \r\n")) for name in names})

    def serve_head_of(self, size, body=0, interim=""):
        """Heads of exactly `size` bytes in all, status lines and blank lines included: a bare interim one if asked,
        then the final one, which `body` bytes follow."""
        first = b"HTTP/1.1 100 Continue\r\n\r\n" if interim else b""
        head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n" % int(body)
        filler, index = int(size) - len(first) - len(head) - 2, 0
        while filler > 0:
            name = b"X-Fill-%d: " % index
            line = name + b"a" * max(0, min(60000, filler) - len(name) - 2) + b"\r\n"
            head, filler, index = head + line, filler - len(line), index + 1
        self.wfile.write(first + head + b"\r\n" + pattern(int(body)))
        self.close_connection = True

    def serve_long_status(self, n):
        """A status line of n bytes, its line break included."""
        line = b"HTTP/1.1 200 " + b"a" * (int(n) - len("HTTP/1.1 200 \r\n"))
        self.wfile.write(line + b"\r\nContent-Length: 0\r\n\r\n")
        self.close_connection = True

    def serve_raw(self, text, then="close"):
        """Sends `text` as it is; then closes, or stalls until the client does."""
        self.wfile.write(text.encode("latin-1"))
        self.close_connection = True
        if then == "stall":
            self.rfile.read()

    def serve_early(self, status, to=None):
        """Answers before it reads the body."""
        self.reply(b"early", status, {"Connection": "close", **({"Location": to} if to else {})})
        self.rfile.read()

    def serve_sink(self, gate):
        """Reads the body only once the gate is opened, and never answers."""
        self.gate(gate).opened.wait(PATIENCE)
        self.gate(gate).outcome.put(b"reading")
        self.close_connection = True
        while self.rfile.read(1 << 16):
            pass

    def serve_held(self, gate):
        """Sends the head, and a body larger than any socket buffer once the gate is opened."""
        block, blocks = bytes(1 << 20), 48
        self.begin(200, {"Content-Length": len(block) * blocks})
        self.gate(gate).opened.wait(PATIENCE)
        try:
            for _ in range(blocks):
                self.wfile.write(block)
            self.gate(gate).outcome.put(b"complete")
        except OSError:
            self.gate(gate).outcome.put(b"abandoned")

    def serve_open(self, gate):
        """Opens the gate, and tells what became of the request behind it."""
        self.gate(gate).opened.set()
        self.reply(self.gate(gate).outcome.get(timeout=PATIENCE))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    request_queue_size = 512

    def __init__(self, tls, secure):
        super().__init__(("127.0.0.1", 0), Handler)
        self.tls, self.secure = tls, secure
        self.address = "127.0.0.1:%d" % self.server_address[1]
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def finish_request(self, request, client_address):
        try:
            with self.tls.wrap_socket(request, server_side=True) if self.secure else request as connection:
                super().finish_request(connection, client_address)
        except OSError:
            pass  # Clients hang up on purpose.


def self_signed():
    with tempfile.TemporaryDirectory() as folder:
        key, certificate = folder + "/key.pem", folder + "/certificate.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", certificate], check=True, capture_output=True)
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(certificate, key)
        return tls


def main():
    tls = self_signed()
    plain, secure = Server(tls, secure=False), Server(tls, secure=True)
    with socket.socket() as refusing:
        refusing.bind(("127.0.0.1", 0))
        environment = {name: value for name, value in os.environ.items() if not name.lower().endswith("_proxy")}
        environment.update(
            HTTP_SERVER="http://" + plain.address,
            HTTPS_SERVER="https://" + secure.address,
            REFUSING_SERVER="http://127.0.0.1:%d" % refusing.getsockname()[1],
            http_proxy=f"http://{plain.address}/",
            https_proxy=f"http://{plain.address}/",
            no_proxy="127.0.0.1,localhost")
        return subprocess.run(sys.argv[1:], env=environment).returncode


if __name__ == "__main__":
    sys.exit(main())
