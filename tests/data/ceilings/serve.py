#!/usr/bin/env python3
"""A local HTTPS server standing in for the official ceilings page in tests.

Serves every GET the way MODE says, on 127.0.0.1 at a free port which it
writes to PORT_FILE once it listens:
  page:FILE      200 with the file's bytes
  status:N       N with a short body
  redirect:URL   302 to URL (once; the next request gets the page in FILE2
                 given as redirect:URL|FILE2)
  slow:SECONDS   sends the headers, then waits before the body
  large:BYTES    200 with a body of that many bytes
"""
import argparse
import http.server
import ssl
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--mode", required=True)
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args()
    state = {"redirected": False}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def send_body(self, status, body, content_type="text/html; charset=utf-8"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            kind, _, value = args.mode.partition(":")
            if kind == "page":
                with open(value, "rb") as page:
                    self.send_body(200, page.read())
            elif kind == "status":
                self.send_body(int(value), b"<p>absent</p>")
            elif kind == "redirect":
                target, _, then = value.partition("|")
                if state["redirected"] and then:
                    with open(then, "rb") as page:
                        self.send_body(200, page.read())
                    return
                state["redirected"] = True
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "slow":
                self.send_response(200)
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.flush()
                time.sleep(float(value))
                self.wfile.write(b"x" * 100)
            elif kind == "large":
                # Sent in pieces, with no length announced, so that the
                # client meets the cap while reading.
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                left = int(value)
                try:
                    while left > 0:
                        piece = min(left, 65536)
                        self.wfile.write(b"<tr>" * (piece // 4))
                        left -= piece
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(args.port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    import os
    os.replace(args.port_file + ".tmp", args.port_file)
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
