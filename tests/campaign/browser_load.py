#!/usr/bin/env python3
"""Browser mode under load: slow clients, and 200 connections at once.

Slow clients: 64 connections send a request head one byte every 2 s. While
they are held, the page and the API must still answer within 5 s.

200 connections: 200 clients ask for the boot view at the same moment; each
gets an answer (200, or 503 when the server sheds load), and the server
answers normally afterwards.

Prints one line per check; exits 1 on a failure. Checks named in --tolerate
are reported but do not fail the run.
"""

import argparse
import http.client
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ADDRESS = re.compile(rb"http://127\.0\.0\.1:(\d+)/#token=([A-Za-z0-9]+)")


def start(binary, data):
    child = subprocess.Popen([binary, "--serve", "--port", "0", "--data-dir", data],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             env={**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": ""})
    line = child.stdout.readline()
    match = ADDRESS.search(line)
    if not match:
        child.kill()
        raise RuntimeError("the program printed no address")
    return child, int(match.group(1)), match.group(2).decode()


def get(port, token, path, timeout):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("GET", path, headers={"X-Calepa-Token": token})
        answer = connection.getresponse()
        answer.read()
        return answer.status
    finally:
        connection.close()


def slow_clients(port, token, seconds):
    stop = threading.Event()
    sockets = []

    def trickle(sock):
        head = f"GET /api/boot HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Calepa-Token: {token}\r\n\r\n"
        for byte in head.encode():
            if stop.wait(2):
                return
            try:
                sock.send(bytes([byte]))
            except OSError:
                return

    threads = []
    for _ in range(64):
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            continue
        sockets.append(sock)
        thread = threading.Thread(target=trickle, args=(sock,), daemon=True)
        thread.start()
        threads.append(thread)
    time.sleep(3)
    failures = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for path in ("/", "/api/boot"):
            began = time.monotonic()
            try:
                status = get(port, token, path, 5)
            except OSError as error:
                status = str(error)
            if status != 200:
                failures.append(f"{path} answered {status} after {time.monotonic() - began:.1f} s")
        time.sleep(1)
    stop.set()
    for sock in sockets:
        sock.close()
    return failures


def many_connections(port, token, count):
    statuses = []
    lock = threading.Lock()
    barrier = threading.Barrier(count)

    def client():
        try:
            barrier.wait(10)
            status = get(port, token, "/api/boot", 30)
        except (OSError, threading.BrokenBarrierError) as error:
            status = type(error).__name__
        with lock:
            statuses.append(status)

    threads = [threading.Thread(target=client) for _ in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failures = [f"a client got {status}" for status in statuses if status not in (200, 503)]
    if get(port, token, "/api/boot", 5) != 200:
        failures.append("the server did not answer normally afterwards")
    return failures, statuses.count(200)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=12)
    parser.add_argument("--tolerate", default="", help="checks reported only: slow")
    args = parser.parse_args()
    tolerate = set(filter(None, args.tolerate.split(",")))
    failed = False
    with tempfile.TemporaryDirectory(prefix="calepa-load-") as root:
        child, port, token = start(args.binary, os.path.join(root, "data"))
        try:
            slow = slow_clients(port, token, args.seconds)
            if slow:
                verdict = "reported, not failed" if "slow" in tolerate else "FAILED"
                failed |= "slow" not in tolerate
                print(f"slow clients: {verdict}: {len(slow)} requests refused or late, "
                      f"first: {slow[0]}")
            else:
                print("slow clients: the page and the API answered while 64 slow clients were held")
            many, answered = many_connections(port, token, 200)
            if many:
                failed = True
                print(f"200 connections: FAILED: {many[0]} ({len(many)} failures)")
            else:
                print(f"200 connections: every client answered ({answered} with 200)")
        finally:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
                failed = True
                print("browser mode did not stop on SIGTERM")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
