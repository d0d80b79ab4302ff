#!/usr/bin/env python3
"""Kills the program during saves of a document of several MB, again and again.

Each round starts `calepa --serve` on the same data folder, adds one operation
through the API and kills the program with SIGKILL after a random delay around
the duration of a save. With --into file (the default), the document is a
linked file (the first start links it, later starts restore it): after every
kill the file must hold the old or the new document, whole, and after the next
start no temporary file of ours may be left beside it. With --into store, no
file is linked and the changes go to the local store (SQLite, in the data
folder): after every kill a copy of the database and its log must open and
hold the old or the new document, whole, and after the next start the data
folder must hold nothing but the store, its log and our own folders. In both
cases the local store's write-ahead log must stay bounded, after the kills
and after the starts.

Prints one summary line; exits 1 on a failure. Checks named in --tolerate are
reported but do not fail the run.
"""

import argparse
import glob
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request

ADDRESS = re.compile(rb"http://127\.0\.0\.1:(\d+)/#token=([A-Za-z0-9]+)")
WAL_LIMIT = 64 * 1024 * 1024
STORE = "calepa.sqlite3"
# What the data folder holds once the program has started; anything else is
# debris (a rollback journal, a failed-save marker, a stray temporary file).
COPY = "copie-locale.json"
DATA_ENTRIES = {STORE, STORE + "-wal", STORE + "-shm", COPY, "calepa.lock", "verrous",
                "sauvegardes"}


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


def stored_count(data):
    """The number of operations of the local copy of the document, read from
    its file, or from a copy of the database and its log as the next start
    would find them when there is no such file; None when the copy is not
    whole."""
    try:
        with open(os.path.join(data, COPY), encoding="utf-8") as handle:
            return len(json.load(handle)["document"]["operations"])
    except FileNotFoundError:
        pass
    except (OSError, ValueError, KeyError, TypeError):
        return None
    scratch = tempfile.mkdtemp(prefix="calepa-store-")
    try:
        for suffix in ("", "-wal"):
            if os.path.exists(os.path.join(data, STORE + suffix)):
                shutil.copyfile(os.path.join(data, STORE + suffix),
                                os.path.join(scratch, STORE + suffix))
        connection = sqlite3.connect(os.path.join(scratch, STORE))
        try:
            if connection.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                return None
            row = connection.execute(
                "SELECT value FROM entries WHERE key = 'calepa.appData'").fetchone()
        finally:
            connection.close()
        return len(json.loads(row[0])["operations"]) if row else None
    except (OSError, ValueError, KeyError, TypeError, sqlite3.Error):
        return None
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def wal_size(data):
    return sum(os.path.getsize(f) for f in glob.glob(os.path.join(data, "*-wal")))


def wal_stamp(data):
    """What changes when a save to the local store lands: the copy's file
    (replaced whole), else the database's log."""
    for name in (COPY, STORE + "-wal"):
        try:
            info = os.stat(os.path.join(data, name))
            return info.st_ino, info.st_size, info.st_mtime_ns
        except OSError:
            continue
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--operations", type=int, default=12000)
    parser.add_argument("--seconds", type=float, default=150, help="stop starting rounds after this")
    parser.add_argument("--tolerate", default="", help="checks reported only: debris, wal")
    parser.add_argument("--into", choices=("file", "store"), default="file",
                        help="where the changes are saved: the linked file or the local store")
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
    debris_seen = []
    began = time.monotonic()

    into_store = args.into == "store"
    # The duration of one save: from the command's answer to the file's
    # replacement, or to the write of the store's log.
    child, port, token = start(args.binary, data, [path])
    if into_store:
        # The document goes to the local store and the file is left: no file
        # is linked at the later starts.
        post(port, token, "keepInBrowser", {})
        child.send_signal(signal.SIGTERM)
        child.wait()
        os.remove(path)
        child, port, token = start(args.binary, data, [])
    inode = os.stat(path).st_ino if not into_store else None
    stamp = wal_stamp(data)
    post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense", "date": "2026-01-10",
                                       "label": "mesure", "amount": 100})
    answered = time.monotonic()
    while time.monotonic() - answered < 20:
        if (wal_stamp(data) != stamp) if into_store else (os.stat(path).st_ino != inode):
            break
        time.sleep(0.001)
    if into_store:
        # The log grows for the whole commit: its end is the last change.
        last = time.monotonic()
        while time.monotonic() - last < 0.05 and time.monotonic() - answered < 20:
            if wal_stamp(data) != stamp:
                stamp = wal_stamp(data)
                last = time.monotonic()
            time.sleep(0.001)
        save = max(last - answered, 0.005)
    else:
        save = max(time.monotonic() - answered, 0.005)
    expected += 1
    child.send_signal(signal.SIGTERM)
    child.wait()
    found = stored_count(data) if into_store else count(path)
    if found != expected:
        failures.append(f"the first runs left {found} operations, expected {expected}")

    rounds = 0
    kills_mid_save = 0
    for rounds in range(1, args.rounds + 1):
        if failures or time.monotonic() - began > args.seconds:
            rounds -= 1
            break
        child, port, token = start(args.binary, data, [])
        # What the last kill left must be gone once the program has started.
        if into_store:
            debris = sorted(set(os.listdir(data)) - DATA_ENTRIES)
        else:
            debris = glob.glob(os.path.join(root, ".Comptes.calepa.*"))
        debris_max = max(debris_max, len(debris))
        if debris and not debris_seen:
            debris_seen = debris
        wal_max = max(wal_max, wal_size(data))
        inode = os.stat(path).st_ino if not into_store else None
        stamp = wal_stamp(data)
        try:
            post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense",
                                               "date": "2026-01-10", "label": f"tour {rounds}",
                                               "amount": 100 + rounds})
        except OSError as error:
            failures.append(f"round {rounds}: the command failed: {error}")
        time.sleep(rng.uniform(0, 2 * save))
        child.kill()
        child.wait()
        wal_max = max(wal_max, wal_size(data))
        if into_store:
            found = stored_count(data)
            if wal_stamp(data) == stamp or found == expected:
                kills_mid_save += 1
        else:
            found = count(path)
            if os.stat(path).st_ino == inode:
                kills_mid_save += 1
        if found not in (expected, expected + 1):
            where = "the local store" if into_store else "the file"
            failures.append(f"round {rounds}: {where} holds {found} operations, "
                            f"expected {expected} or {expected + 1}")
            break
        expected = found

    child, port, token = start(args.binary, data, [])
    if into_store:
        debris = sorted(set(os.listdir(data)) - DATA_ENTRIES)
    else:
        debris = glob.glob(os.path.join(root, ".Comptes.calepa.*"))
    debris_max = max(debris_max, len(debris))
    if debris and not debris_seen:
        debris_seen = debris
    child.send_signal(signal.SIGTERM)
    child.wait()
    if (stored_count(data) if into_store else count(path)) != expected:
        failures.append("the last start changed the document")
    if debris_max:
        message = (f"up to {debris_max} leftover files after a start "
                   f"({', '.join(os.path.basename(d) for d in debris_seen)})")
        (reported if "debris" in tolerate else failures).append(message)
    if wal_max > WAL_LIMIT:
        message = f"the write-ahead log reached {wal_max} bytes"
        (reported if "wal" in tolerate else failures).append(message)

    target = "the local store" if into_store else "the file"
    print(f"kill loop ({args.into}): {rounds} rounds on a {size / 1e6:.1f} MB document, "
          f"save {save * 1000:.0f} ms, {kills_mid_save} kills before {target} took the change, "
          f"largest WAL {wal_max} bytes, "
          f"{time.monotonic() - began:.0f} s")
    for message in reported:
        print(f"kill loop: reported, not failed: {message}")
    for message in failures:
        print(f"kill loop: FAILED: {message}")
    subprocess.run(["rm", "-rf", root], check=False)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
