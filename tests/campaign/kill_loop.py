#!/usr/bin/env python3
"""Kills the program during saves of a document of several MB, again and again.

Each round starts `calepa --serve` on the same data folder (the first round
links the document given on the command line, later rounds restore it), adds
one operation through the API and kills the program with SIGKILL after a
random delay around the duration of a save. After every kill the file must
hold the old or the new document, whole. After the next start no temporary
file of ours may be left beside the document, and the local store's
write-ahead log must stay bounded.

Prints one summary line; exits 1 on a failure. Checks named in --tolerate are
reported but do not fail the run.
"""

import argparse
import glob
import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

ADDRESS = re.compile(rb"http://127\.0\.0\.1:(\d+)/#token=([A-Za-z0-9]+)")
WAL_LIMIT = 64 * 1024 * 1024


def document(operations):
    account = {
        "id": "acc-1", "name": "Compte joint", "bankId": "lcl", "accountType": "checking",
        "initialBalance": 0, "includeInTotal": True,
        "createdAt": "2026-01-05T09:00:00.000Z", "updatedAt": "2026-01-05T09:00:00.000Z",
    }
    rows = [{
        "id": f"op-{i:06d}", "accountId": "acc-1", "date": f"2025-{1 + i % 12:02d}-{1 + i % 28:02d}",
        "label": f"Opération numéro {i} au marché", "amount": -(100 + i % 5000),
        "categoryId": "hyper-supermarches", "type": "expense", "checked": i % 3 == 0,
        "createdAt": "2026-01-05T09:00:00.000Z", "updatedAt": "2026-01-05T09:00:00.000Z",
    } for i in range(operations)]
    return {"version": 7, "accounts": [account], "operations": rows}


def start(binary, data, extra):
    child = subprocess.Popen([binary, "--serve", "--port", "0", "--data-dir", data, *extra],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             env={**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": ""})
    line = b""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        chunk = child.stdout.readline()
        if not chunk:
            break
        line += chunk
        match = ADDRESS.search(line)
        if match:
            return child, int(match.group(1)), match.group(2).decode()
    child.kill()
    child.wait()
    raise RuntimeError("the program printed no address")


def post(port, token, name, body):
    request = urllib.request.Request(
        f"http://127.0.0.1:{port}/api/commands/{name}", data=json.dumps(body).encode(),
        headers={"X-Calepa-Token": token, "Content-Type": "application/json"}, method="POST")
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.load(answer)


def count(path):
    """The number of operations of the file; None when it is not whole."""
    try:
        with open(path, "rb") as handle:
            text = handle.read()
        if not text.endswith(b"}\n"):
            return None
        return len(json.loads(text)["operations"])
    except (OSError, ValueError, KeyError):
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--operations", type=int, default=12000)
    parser.add_argument("--seconds", type=float, default=150, help="stop starting rounds after this")
    parser.add_argument("--tolerate", default="", help="checks reported only: debris, wal")
    args = parser.parse_args()
    tolerate = set(filter(None, args.tolerate.split(",")))
    rng = random.Random(int(os.environ.get("CALEPA_CAMPAIGN_SEED", "0")) or None)

    root = tempfile.mkdtemp(prefix="calepa-kill-")
    data = os.path.join(root, "data")
    path = os.path.join(root, "Comptes.calepa")
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(document(args.operations), handle, ensure_ascii=False, indent=2)
        handle.write("\n")
    size = os.path.getsize(path)
    expected = args.operations
    failures = []
    reported = []
    debris_max = wal_max = 0
    began = time.monotonic()

    # The duration of one save: from the command's answer to the file's replacement.
    child, port, token = start(args.binary, data, [path])
    inode = os.stat(path).st_ino
    post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense", "date": "2026-01-10",
                                       "label": "mesure", "amount": 100})
    answered = time.monotonic()
    while os.stat(path).st_ino == inode and time.monotonic() - answered < 20:
        time.sleep(0.001)
    save = max(time.monotonic() - answered, 0.005)
    expected += 1
    child.send_signal(signal.SIGTERM)
    child.wait()

    rounds = 0
    kills_mid_save = 0
    for rounds in range(1, args.rounds + 1):
        if time.monotonic() - began > args.seconds:
            rounds -= 1
            break
        child, port, token = start(args.binary, data, [])
        # What the last kill left must be gone once the program has started.
        debris = glob.glob(os.path.join(root, ".Comptes.calepa.*"))
        debris_max = max(debris_max, len(debris))
        wal = sum(os.path.getsize(f) for f in glob.glob(os.path.join(data, "*-wal")))
        wal_max = max(wal_max, wal)
        inode = os.stat(path).st_ino
        try:
            post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense",
                                               "date": "2026-01-10", "label": f"tour {rounds}",
                                               "amount": 100 + rounds})
        except OSError as error:
            failures.append(f"round {rounds}: the command failed: {error}")
        time.sleep(rng.uniform(0, 2 * save))
        child.kill()
        child.wait()
        if os.stat(path).st_ino == inode:
            kills_mid_save += 1
        found = count(path)
        if found not in (expected, expected + 1):
            failures.append(f"round {rounds}: the file holds {found} operations, "
                            f"expected {expected} or {expected + 1}")
            break
        expected = found

    child, port, token = start(args.binary, data, [])
    debris = glob.glob(os.path.join(root, ".Comptes.calepa.*"))
    debris_max = max(debris_max, len(debris))
    child.send_signal(signal.SIGTERM)
    child.wait()
    if count(path) != expected:
        failures.append("the last start changed the file")
    if debris_max:
        message = f"up to {debris_max} temporary files were left beside the document after a start"
        (reported if "debris" in tolerate else failures).append(message)
    if wal_max > WAL_LIMIT:
        message = f"the write-ahead log reached {wal_max} bytes"
        (reported if "wal" in tolerate else failures).append(message)

    print(f"kill loop: {rounds} rounds on a {size / 1e6:.1f} MB document, save {save * 1000:.0f} ms, "
          f"{kills_mid_save} kills before the file was replaced, largest WAL {wal_max} bytes, "
          f"{time.monotonic() - began:.0f} s")
    for message in reported:
        print(f"kill loop: reported, not failed: {message}")
    for message in failures:
        print(f"kill loop: FAILED: {message}")
    subprocess.run(["rm", "-rf", root], check=False)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
