#!/usr/bin/env python3
"""Kills the program during the file actions besides plain saves, and replaces
the linked file from outside during saves.

Five scenarios, each for a share of --seconds, on a document of several MB
linked as a file:

- restore: each round restores a backup and the program is killed after a
  random delay. Once the restore was answered, the document it replaced must
  be among the backups; the linked file must stay whole.
- backup: the day's copies are removed before each start, so that every start
  writes one, and the program is killed while it does. After the next start no
  temporary file may be left in the backups folder.
- keep: each round adds an account, asks keepInBrowser and kills the program
  after a random delay. The next start must show every account answered.
- replace: another program replaces the linked file by a document of its own
  while a save runs. Its version must stay at the file's place, and the
  program's changes (the one during the replacement and one after it) must be
  in a copy beside it.
- saveas: each round adds an account, saves the document as a new file and
  kills the program after a random delay. The next start must show the
  account and leave no temporary file beside the new file.

Every backup copy and every document file must read whole after every kill.
Prints one summary line per scenario; exits 1 on a failure.
"""

import argparse
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kill_loop import count, document, post, start  # noqa: E402


def get(port, token, view):
    request = urllib.request.Request(f"http://127.0.0.1:{port}/api/views/{view}",
                                     headers={"X-Calepa-Token": token})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.load(answer)


def write_document(path, operations, label="Opération"):
    text = json.dumps(document(operations), ensure_ascii=False, indent=2) + "\n"
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text.replace("Opération", label))


def backup_files(data):
    return [f for f in glob.glob(os.path.join(data, "sauvegardes", "**", "*.calepa"),
                                 recursive=True) if not os.path.basename(f).startswith(".")]


def debris(data):
    return glob.glob(os.path.join(data, "sauvegardes", "**", ".*.calepa.*"), recursive=True)


def broken_copies(data):
    return [os.path.basename(f) for f in backup_files(data) if count(f) is None]


def stop(child):
    child.send_signal(signal.SIGTERM)
    child.wait()


def kill_after(child, delay):
    time.sleep(delay)
    child.kill()
    child.wait()


class Scenario:
    def __init__(self, name, root):
        self.name = name
        self.root = os.path.join(root, name)
        os.makedirs(self.root)
        self.data = os.path.join(self.root, "data")
        self.path = os.path.join(self.root, "Comptes.calepa")
        self.failures = []
        self.rounds = 0

    def check_files(self, when):
        broken = broken_copies(self.data)
        if broken:
            self.failures.append(f"{when}: backups not whole: {', '.join(broken[:3])}")
        for name in os.listdir(self.root):
            if name.endswith(".calepa") and count(os.path.join(self.root, name)) is None:
                self.failures.append(f"{when}: {name} is not whole")


def restore_scenario(args, scenario, rng, deadline):
    write_document(scenario.path, args.operations)
    child, port, token = start(args.binary, scenario.data, [scenario.path])
    stop(child)
    while time.monotonic() < deadline and not scenario.failures:
        scenario.rounds += 1
        child, port, token = start(args.binary, scenario.data, [])
        shown = count(scenario.path)
        listed = [row for row in get(port, token, "backups")["backups"] if row["readable"]]
        if not listed:
            scenario.failures.append(f"round {scenario.rounds}: no backup to restore")
            child.kill()
            child.wait()
            break
        if scenario.rounds % 2:
            post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense",
                                               "date": "2026-01-10", "amount": 100,
                                               "label": f"tour {scenario.rounds}"})
            time.sleep(0.3)
            shown = count(scenario.path)
        row = rng.choice(listed)
        killer = threading.Thread(target=kill_after, args=(child, rng.uniform(0, args.window)))
        killer.start()
        answered = False
        try:
            answered = post(port, token, "restoreBackup", {"name": row["name"]}).get("ok", False)
        except (OSError, ValueError):
            pass
        killer.join()
        scenario.check_files(f"round {scenario.rounds}")
        if answered and shown is not None:
            kept = {count(f) for f in backup_files(scenario.data)}
            if shown not in kept:
                scenario.failures.append(f"round {scenario.rounds}: the restore was answered but "
                                         f"the document it replaced ({shown} operations) is in "
                                         f"no backup")
    child, port, token = start(args.binary, scenario.data, [])
    stop(child)
    if debris(scenario.data):
        scenario.failures.append(f"temporary files left: {debris(scenario.data)[:3]}")


def raw_start(binary, data):
    return subprocess.Popen([binary, "--serve", "--port", "0", "--data-dir", data],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env={**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": ""})


def backup_scenario(args, scenario, rng, deadline):
    write_document(scenario.path, args.operations)
    child, port, token = start(args.binary, scenario.data, [scenario.path])
    stop(child)
    # A start writes the day's copy: the kills fall in it. The copy is written after the start answers, before the program exits:
    # the kills fall anywhere up to its exit.
    begun = time.monotonic()
    child, port, token = start(args.binary, scenario.data, [])
    stop(child)
    starting = time.monotonic() - begun
    left = 0
    while time.monotonic() < deadline and not scenario.failures:
        scenario.rounds += 1
        # A new day for the backups: each start writes the day's copy again.
        for copy in backup_files(scenario.data):
            if "-jour" in os.path.basename(copy):
                os.remove(copy)
        kill_after(raw_start(args.binary, scenario.data), rng.uniform(0, 1.5 * starting))
        scenario.check_files(f"round {scenario.rounds}")
        # What the kill left is gone once the next start has run. That start
        # answers before its own day's copy is written, and finishes the copy
        # before it exits: its files are counted once it has stopped.
        child, port, token = start(args.binary, scenario.data, [])
        stop(child)
        left = max(left, len(debris(scenario.data)))
    if left:
        scenario.failures.append(f"up to {left} temporary files left in the backups after a start")


def keep_scenario(args, scenario, rng, deadline):
    while time.monotonic() < deadline and not scenario.failures:
        scenario.rounds += 1
        shutil.rmtree(scenario.data, ignore_errors=True)
        write_document(scenario.path, args.operations)
        child, port, token = start(args.binary, scenario.data, [scenario.path])
        name = f"Compte tour {scenario.rounds}"
        post(port, token, "saveAccount", {"name": name, "bankId": "lcl",
                                          "initialBalance": "0"})
        # Saved to the file first: what keepInBrowser does is what is tested.
        written = time.monotonic()
        while time.monotonic() - written < 10:
            with open(scenario.path, encoding="utf-8", errors="replace") as handle:
                if name in handle.read():
                    break
            time.sleep(0.02)
        killer = threading.Thread(target=kill_after, args=(child, rng.uniform(0, args.window)))
        killer.start()
        try:
            post(port, token, "keepInBrowser", {})
        except (OSError, ValueError):
            pass
        killer.join()
        child, port, token = start(args.binary, scenario.data, [])
        shown = json.dumps(get(port, token, "accounts"), ensure_ascii=False)
        stop(child)
        if name not in shown:
            scenario.failures.append(f"round {scenario.rounds}: the next start lost the account "
                                     f"answered before keepInBrowser")
        scenario.check_files(f"round {scenario.rounds}")


def save_duration(args, scenario):
    """From a command's answer to the file's replacement, as measured once."""
    shutil.rmtree(scenario.data, ignore_errors=True)
    write_document(scenario.path, args.operations)
    child, port, token = start(args.binary, scenario.data, [scenario.path])
    time.sleep(0.5)
    inode = os.stat(scenario.path).st_ino
    post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense",
                                       "date": "2026-01-10", "amount": 100, "label": "mesure"})
    answered = time.monotonic()
    while os.stat(scenario.path).st_ino == inode and time.monotonic() - answered < 20:
        time.sleep(0.001)
    save = time.monotonic() - answered
    stop(child)
    return max(save, 0.005)


def replace_scenario(args, scenario, rng, deadline):
    theirs = args.operations + 1000
    save = save_duration(args, scenario)
    while time.monotonic() < deadline and not scenario.failures:
        scenario.rounds += 1
        shutil.rmtree(scenario.data, ignore_errors=True)
        for copy in glob.glob(os.path.join(scenario.root, "Comptes (copie Calepa*")):
            os.remove(copy)
        write_document(scenario.path, args.operations)
        other = os.path.join(scenario.root, "autre.tmp")
        write_document(other, theirs, "Leur opération")
        child, port, token = start(args.binary, scenario.data, [scenario.path])
        time.sleep(0.5)  # the writer is done with the opening
        post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense",
                                           "date": "2026-01-10", "amount": 100, "label": "un"})
        # Within the save, most of the time.
        time.sleep(rng.uniform(0, 1.2 * save))
        os.rename(other, scenario.path)
        time.sleep(0.3)
        post(port, token, "addOperation", {"accountId": "acc-1", "type": "expense",
                                           "date": "2026-01-10", "amount": 200, "label": "deux"})
        stop(child)
        if count(scenario.path) != theirs:
            scenario.failures.append(f"round {scenario.rounds}: the other program's file holds "
                                     f"{count(scenario.path)} operations, not its {theirs}")
        copies = glob.glob(os.path.join(scenario.root, "Comptes (copie Calepa*"))
        if not any(count(copy) == args.operations + 2 for copy in copies):
            scenario.failures.append(f"round {scenario.rounds}: no copy beside the file holds "
                                     f"the program's two changes")
        scenario.check_files(f"round {scenario.rounds}")


def answer_save_dialog(port, token, path):
    headers = {"X-Calepa-Token": token, "Content-Type": "application/json"}
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        request = urllib.request.Request(f"http://127.0.0.1:{port}/api/dialogs", headers=headers)
        with urllib.request.urlopen(request, timeout=30) as answer:
            dialog = json.load(answer)["dialog"]
        if dialog:
            body = json.dumps({"path": path, "replace": True}).encode()
            request = urllib.request.Request(f"http://127.0.0.1:{port}/api/dialogs/{dialog['id']}",
                                             data=body, headers=headers, method="POST")
            urllib.request.urlopen(request, timeout=30).close()
            return
        time.sleep(0.01)


def save_as_scenario(args, scenario, rng, deadline):
    target = os.path.join(scenario.root, "Nouveau.calepa")
    write_document(scenario.path, args.operations)
    while time.monotonic() < deadline and not scenario.failures:
        scenario.rounds += 1
        shutil.rmtree(scenario.data, ignore_errors=True)
        if os.path.exists(target):
            os.remove(target)
        child, port, token = start(args.binary, scenario.data, [scenario.path])
        name = f"Compte tour {scenario.rounds}"
        post(port, token, "saveAccount", {"name": name, "bankId": "lcl",
                                          "initialBalance": "0"})
        def save_as():
            try:
                post(port, token, "saveFileAs", {"fileName": "Nouveau"})
            except (OSError, ValueError):
                pass  # killed before its answer

        saver = threading.Thread(target=save_as, daemon=True)
        saver.start()
        try:
            answer_save_dialog(port, token, target)
        except (OSError, ValueError):
            pass
        kill_after(child, rng.uniform(0, args.window))
        child, port, token = start(args.binary, scenario.data, [])
        shown = json.dumps(get(port, token, "accounts"), ensure_ascii=False)
        stop(child)
        if name not in shown:
            scenario.failures.append(f"round {scenario.rounds}: the next start lost the account "
                                     f"answered before the save as")
        left = glob.glob(os.path.join(scenario.root, ".Nouveau.calepa.*"))
        if left:
            scenario.failures.append(f"round {scenario.rounds}: the next start left "
                                     f"{os.path.basename(left[0])} beside the new file")
        scenario.check_files(f"round {scenario.rounds}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--operations", type=int, default=40000)
    parser.add_argument("--seconds", type=float, default=100, help="for the five scenarios")
    parser.add_argument("--window", type=float, default=0.4,
                        help="kills and replacements fall in this many seconds after the command")
    args = parser.parse_args()
    rng = random.Random(int(os.environ.get("CALEPA_CAMPAIGN_SEED", "0")) or None)
    root = tempfile.mkdtemp(prefix="calepa-actions-")
    scenarios = [("restore", restore_scenario), ("backup", backup_scenario),
                 ("keep", keep_scenario), ("replace", replace_scenario),
                 ("saveas", save_as_scenario)]
    status = 0
    try:
        for name, run in scenarios:
            scenario = Scenario(name, root)
            began = time.monotonic()
            try:
                run(args, scenario, rng, began + args.seconds / len(scenarios))
            except (OSError, RuntimeError, ValueError) as error:
                scenario.failures.append(f"{type(error).__name__}: {error}")
            print(f"kill actions ({name}): {scenario.rounds} rounds, "
                  f"{time.monotonic() - began:.0f} s")
            for message in scenario.failures:
                print(f"kill actions ({name}): FAILED: {message}")
                status = 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
