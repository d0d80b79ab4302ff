#!/usr/bin/env node
// Start of the desktop window, whole process: from the program's launch to
// its "page affichée" line, which the host prints once the page's first screen
// is painted (the page posts "drawn" two frames after its first text shows)
// and its load has finished. Each run starts on a new, empty data folder, in
// a virtual display (Xvfb) started once for all runs. Several binaries are
// measured in turn, run after run, so that a change of load on the machine
// reaches them alike; the first run of each is a warm-up and is not counted.
//
//   node bench/tools/window_start.mjs [--runs N] [--document FILE] BINARY [BINARY...]
//
// With --document, each run starts on a data folder where FILE is the linked
// file, as after opening it once: the folder is made once by the first
// binary (opening FILE through its file dialog, in browser mode) and copied
// for every run.
//
// With --prepare FOLDER (and --document FILE), the linked data folder is made
// in FOLDER and the script ends: a profiler can then start the program on a
// copy of it (`calepa --data-dir COPY`).
//
// With CALEPA_STARTUP_TIMES=1 in the environment, the program also prints its
// own steps (see src/host/desktop.cpp), which this script passes through with
// --steps. The host's peak resident memory (VmHWM) at the first screen is
// given with the times.

import { spawn } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";

const args = process.argv.slice(2);
let runs = 7;
let steps = false;
let documentPath = null;
let prepare = null;
const binaries = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--runs") runs = Number(args[++i]);
  else if (args[i] === "--document") documentPath = resolve(args[++i]);
  else if (args[i] === "--steps") steps = true;
  else if (args[i] === "--prepare") prepare = resolve(args[++i]);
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

// A data folder where the document is the linked file.
async function linkedDataFolder(binary, folder) {
  const child = spawn(binary, ["--serve", "--port", "0", "--data-dir", folder], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "" },
  });
  const { origin, token } = await new Promise((done, fail) => {
    let output = "";
    const onData = (chunk) => {
      output += chunk.toString();
      const match = /(http:\/\/127\.0\.0\.1:\d+)\/#token=([A-Za-z0-9_\-.~%]+)/.exec(output);
      if (match) done({ origin: match[1], token: decodeURIComponent(match[2]) });
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.on("exit", (code) => fail(new Error(`calepa exited with ${code}:\n${output}`)));
  });
  const headers = { "X-Calepa-Token": token, "Content-Type": "application/json" };
  const get = async (path) => (await fetch(origin + path, { headers })).json();
  const post = async (path, body) =>
    (await fetch(origin + path, { method: "POST", headers, body: JSON.stringify(body) })).json();
  const opened = post("/api/commands/openFile", {});
  let dialog = null;
  while (dialog === null) {
    dialog = (await get("/api/dialogs")).dialog;
    if (dialog === null) await new Promise((wait) => setTimeout(wait, 50));
  }
  await post(`/api/dialogs/${dialog.id}`, { path: documentPath });
  const outcome = await opened;
  if (!outcome.ok || outcome.outcome !== "done") throw new Error(`opening failed: ${JSON.stringify(outcome)}`);
  await new Promise((done) => {
    child.on("exit", done);
    child.kill("SIGTERM");
  });
}

let template = null;

// The host's peak resident memory so far (VmHWM), in kB; the web process is
// not counted.
function peakMemoryKb(pid) {
  try {
    const match = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
    return match ? Number(match[1]) : null;
  } catch {
    return null;
  }
}

function once(binary, display) {
  return new Promise((resolve, reject) => {
    const data = mkdtempSync(join(tmpdir(), "calepa-start-"));
    if (template !== null) cpSync(template, join(data, "data"), { recursive: true });
    const started = performance.now();
    const child = spawn(binary, ["--data-dir", join(data, "data")], {
      env: { ...process.env, DISPLAY: display, WAYLAND_DISPLAY: "" },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    let elapsed = null;
    let peakKb = null;
    const timer = setTimeout(() => child.kill("SIGKILL"), 60000);
    child.stderr.on("data", (chunk) => {
      log += chunk;
      if (elapsed === null && log.includes("page affichée")) {
        elapsed = performance.now() - started;
        peakKb = peakMemoryKb(child.pid);
        child.kill("SIGTERM");
      }
    });
    child.on("exit", () => {
      clearTimeout(timer);
      rmSync(data, { recursive: true, force: true });
      if (elapsed === null) reject(new Error(`${binary}: no "page affichée" line\n${log}`));
      else resolve({ elapsed, log, peakKb });
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

if (prepare !== null) {
  if (documentPath === null) throw new Error("--prepare needs --document");
  await linkedDataFolder(binaries[0], prepare);
  process.exit(0);
}
if (documentPath !== null) {
  template = join(mkdtempSync(join(tmpdir(), "calepa-linked-")), "data");
  await linkedDataFolder(binaries[0], template);
}
const { server, display } = await startDisplay();
try {
  const times = binaries.map(() => []);
  const peaks = binaries.map(() => []);
  for (let run = 0; run <= runs; run++) {
    for (const [index, binary] of binaries.entries()) {
      const { elapsed, log, peakKb } = await once(binary, display);
      if (run > 0) times[index].push(elapsed);
      if (run > 0 && peakKb !== null) peaks[index].push(peakKb);
      if (steps && run > 0) process.stdout.write(log.split("\n").filter((l) => l.includes("calepa:")).map((l) => `  ${l}\n`).join(""));
    }
  }
  for (const [index, binary] of binaries.entries()) {
    const values = times[index];
    const peak = peaks[index].length ? `, host's peak memory ${(median(peaks[index]) / 1024).toFixed(0)} MB` : "";
    console.log(
      `${binary}: median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)} (${values.length} runs: ${values.map((v) => v.toFixed(0)).join(" ")})${peak}`,
    );
  }
} finally {
  server.kill("SIGTERM");
  if (template !== null) rmSync(join(template, ".."), { recursive: true, force: true });
}
