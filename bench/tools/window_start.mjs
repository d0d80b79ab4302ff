#!/usr/bin/env node
// Start of the desktop window, whole process: from the program's launch to
// its "page affichée" line, which the host prints once the page's first screen
// is painted (the page posts "drawn" two frames after its first text shows)
// and its load has finished. Each run starts on a new, empty data folder, in
// a virtual display (Xvfb) started once for all runs. Several binaries are
// measured in turn, run after run, so that a change of load on the machine
// reaches them alike; the first run of each is a warm-up and is not counted.
//
//   node bench/tools/window_start.mjs [--runs N] BINARY [BINARY...]
//
// With CALEPA_STARTUP_TIMES=1 in the environment, the program also prints its
// own steps (see src/host/desktop.cpp), which this script passes through with
// --steps.

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";

const args = process.argv.slice(2);
let runs = 7;
let steps = false;
const binaries = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--runs") runs = Number(args[++i]);
  else if (args[i] === "--steps") steps = true;
  else binaries.push(args[i]);
}
if (binaries.length === 0 || !(runs > 0)) {
  console.error("usage: node bench/tools/window_start.mjs [--runs N] [--steps] BINARY [BINARY...]");
  process.exit(2);
}

// A display of its own: Xvfb writes the number it took on the given descriptor.
function startDisplay() {
  return new Promise((resolve, reject) => {
    const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve({ server, display: `:${text.trim()}` });
    });
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

function once(binary, display) {
  return new Promise((resolve, reject) => {
    const data = mkdtempSync(join(tmpdir(), "calepa-start-"));
    const started = performance.now();
    const child = spawn(binary, ["--data-dir", join(data, "data")], {
      env: { ...process.env, DISPLAY: display, WAYLAND_DISPLAY: "" },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    let elapsed = null;
    const timer = setTimeout(() => child.kill("SIGKILL"), 60000);
    child.stderr.on("data", (chunk) => {
      log += chunk;
      if (elapsed === null && log.includes("page affichée")) {
        elapsed = performance.now() - started;
        child.kill("SIGTERM");
      }
    });
    child.on("exit", () => {
      clearTimeout(timer);
      rmSync(data, { recursive: true, force: true });
      if (elapsed === null) reject(new Error(`${binary}: no "page affichée" line\n${log}`));
      else resolve({ elapsed, log });
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const { server, display } = await startDisplay();
try {
  const times = binaries.map(() => []);
  for (let run = 0; run <= runs; run++) {
    for (const [index, binary] of binaries.entries()) {
      const { elapsed, log } = await once(binary, display);
      if (run > 0) times[index].push(elapsed);
      if (steps && run > 0) process.stdout.write(log.split("\n").filter((l) => l.includes("calepa:")).map((l) => `  ${l}\n`).join(""));
    }
  }
  for (const [index, binary] of binaries.entries()) {
    const values = times[index];
    console.log(
      `${binary}: median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)} (${values.length} runs: ${values.map((v) => v.toFixed(0)).join(" ")})`,
    );
  }
} finally {
  server.kill("SIGTERM");
}
