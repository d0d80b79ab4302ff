#!/usr/bin/env node
// How long the operations list takes to show one change while it holds many
// rows: a pointing toggle, and an operation typed in the compose line.
//
//   node bench/tools/list_redraw.mjs [--binary build/calepa] [--document FILE (copied)]
//        [--generator build/bench/generate_document] [--rows 500] [--runs 10] [--cpu]
//
// Without --document, a medium document is generated (6 accounts, 5 years,
// 300 operations a month); the busiest current account is opened at
// 1280×860, and older rows are loaded until the list holds --rows of them.
// Browser mode in Debian's Chromium (CHROMIUM_PATH), driven by the end-to-end
// tests' Playwright.
//
// The page's own clock gives, for each change:
// - total: from the user's input to the frame drawn after the last view that
//   the change made the page read again;
// - redraw: from the moment that view's answer is parsed to that frame, that
//   is the page's share (rendering, style, layout and paint), without the
//   host's and the network's;
// - rows drawn: how many row elements the change wrote to (a row that is not
//   drawn again is not written to);
// - with --cpu, the page's main thread's own processor time in the redraw,
//   read from a trace of each run: on a machine whose cores are busy with
//   other work, the redraw's clock time mostly measures the wait for a core.
// Prints every run and the medians, in milliseconds.

import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(join(root, "e2e", "package.json"));
const { chromium } = require("@playwright/test");

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : fallback;
}

const binary = resolve(option("--binary", join(root, "build", "calepa")));
const generator = resolve(option("--generator", join(root, "build", "bench", "generate_document")));
const wantedRows = Number(option("--rows", "500"));
const runs = Number(option("--runs", "10"));
const cpu = process.argv.includes("--cpu");
const warmUps = 2;

const work = mkdtempSync(join(tmpdir(), "calepa-redraw-"));
let documentPath = option("--document", null);
if (documentPath === null) {
  documentPath = join(work, "medium.calepa");
  execFileSync(generator, ["--accounts", "6", "--years", "5", "--per-month", "300", "-o", documentPath]);
}
// The changes are saved to the document: they go to a copy.
if (option("--document", null) !== null) {
  copyFileSync(resolve(documentPath), join(work, "document.calepa"));
  documentPath = join(work, "document.calepa");
}

function startServer() {
  const child = spawn(binary, ["--serve", "--port", "0", "--data-dir", join(work, "data")], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "" },
  });
  return new Promise((done, fail) => {
    let output = "";
    const onData = (chunk) => {
      output += chunk.toString();
      const match = /(http:\/\/127\.0\.0\.1:\d+)\/#token=([A-Za-z0-9_\-.~%]+)/.exec(output);
      if (!match) return;
      child.stdout.resume();
      child.stderr.resume();
      child.stdout.off("data", onData);
      child.stderr.off("data", onData);
      done({ child, origin: match[1], token: decodeURIComponent(match[2]) });
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.on("exit", (code) => fail(new Error(`calepa exited with ${code}:\n${output}`)));
  });
}

// Installed in the page before its own scripts: every view read is noted with
// the moment its answer is parsed and the end of the first frame drawn after.
function watchViews() {
  window.__views = [];
  const realFetch = window.fetch;
  window.fetch = async function (input, init) {
    const name = /\/api\/views\/(\w+)/.exec(String(input))?.[1];
    const entry = name ? { name, start: performance.now(), parsed: null, drawn: null } : null;
    if (entry) window.__views.push(entry);
    const response = await realFetch.call(this, input, init);
    if (entry) {
      const json = response.json.bind(response);
      response.json = async () => {
        const value = await json();
        entry.parsed = performance.now();
        performance.mark(`calepa-parsed-${name}`);
        // The page draws the answer in the microtasks that follow; the frame's
        // callbacks run after that work, and a task queued from them runs
        // once the frame is painted.
        requestAnimationFrame(() =>
          setTimeout(() => {
            entry.drawn = performance.now();
            performance.mark(`calepa-drawn-${name}`);
          }, 0),
        );
        return value;
      };
    }
    return response;
  };
}

// The processor time of the page's main thread from the task that parsed the
// last answer of the list or the screen to the end of the frame drawn after
// it, in a trace of one change (Chromium's trace format: times in µs).
function mainThreadTime(trace) {
  const events = JSON.parse(trace.toString()).traceEvents;
  const main = new Set();
  for (const event of events) {
    if (event.ph === "M" && event.name === "thread_name" && event.args.name === "CrRendererMain") {
      main.add(`${event.pid}:${event.tid}`);
    }
  }
  const last = (name) => Math.max(...events.filter((event) => event.name === name).map((event) => event.ts));
  let from = -Infinity;
  let to = -Infinity;
  for (const view of ["operationsList", "accountScreen"]) {
    const drawn = last(`calepa-drawn-${view}`);
    if (drawn > to) [from, to] = [last(`calepa-parsed-${view}`), drawn];
  }
  let time = 0;
  for (const event of events) {
    if (event.ph !== "X" || event.name !== "ThreadControllerImpl::RunTask") continue;
    if (!main.has(`${event.pid}:${event.tid}`)) continue;
    if (event.ts + event.dur >= from && event.ts <= to) time += event.tdur ?? 0;
  }
  return time / 1000;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const server = await startServer();
const headers = { "X-Calepa-Token": server.token, "Content-Type": "application/json" };
const apiGet = async (path) => (await fetch(server.origin + path, { headers })).json();
const apiPost = async (path, body) =>
  (await fetch(server.origin + path, { method: "POST", headers, body: JSON.stringify(body) })).json();

let browser;
try {
  // Open the document through the host's file dialog, answered here.
  const opened = apiPost("/api/commands/openFile", {});
  let dialog = null;
  while (dialog === null) {
    dialog = (await apiGet("/api/dialogs")).dialog;
    if (dialog === null) await new Promise((wait) => setTimeout(wait, 50));
  }
  await apiPost(`/api/dialogs/${dialog.id}`, { path: documentPath });
  const outcome = await opened;
  if (!outcome.ok || outcome.outcome !== "done") throw new Error(`opening failed: ${JSON.stringify(outcome)}`);

  // The current account that holds the most operations.
  const month = new Date().toISOString().slice(0, 7);
  const operationsOf = async (id) =>
    (await apiGet(`/api/views/operationsList?id=${id}&month=${month}&monthFilter=&q=&category=&type=&checked=&n=1`))
      .total;
  const accounts = await apiGet("/api/views/accounts?q=");
  let account = null;
  let most = -1;
  for (const card of accounts.sections.find((section) => section.type === "checking").cards) {
    const total = await operationsOf(card.id);
    if (total > most) [account, most] = [card, total];
  }

  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 }, locale: "fr-FR" });
  await page.addInitScript(watchViews);
  await page.goto(`${server.origin}/#token=${server.token}`);
  await page.waitForSelector("nav");
  await page.goto(`${server.origin}/accounts/${account.id}`);
  const rows = page.locator(".operations-list [data-operation-id]");
  await rows.first().waitFor();

  // Older rows come 50 at a time as the list is scrolled to its top.
  while ((await rows.count()) < wantedRows) {
    const before = await rows.count();
    await page.locator(".operations-scroll").evaluate((area) => (area.scrollTop = 0));
    await page.waitForFunction((count) => document.querySelectorAll(".operations-list [data-operation-id]").length > count, before);
  }
  const loaded = await rows.count();
  // Back to the newest rows, where the changes are made.
  await page.locator(".operations-scroll").evaluate((area) => (area.scrollTop = area.scrollHeight));
  await page.waitForTimeout(300);

  // Notes the input, runs the action, then waits for the views it made the
  // page read again, and for the frame after the last of them.
  async function measure(action) {
    await page.evaluate(() => {
      window.__from = window.__views.length;
      window.__input = null;
      window.__written = new Set();
      const area = document.querySelector(".operations-scroll");
      window.__observer?.disconnect();
      window.__observer = new MutationObserver((records) => {
        for (const record of records) {
          const target = record.target instanceof Element ? record.target : record.target.parentElement;
          const row = target?.closest("[data-operation-id]");
          if (row) window.__written.add(row);
          for (const node of record.addedNodes) {
            if (node instanceof Element && node.matches("[data-operation-id]")) window.__written.add(node);
          }
        }
      });
      window.__observer.observe(area, { subtree: true, childList: true, attributes: true, characterData: true });
      const note = () => (window.__input ??= performance.now());
      window.addEventListener("keydown", note, { capture: true, once: true });
      window.addEventListener("click", note, { capture: true, once: true });
    });
    await action();
    await page.waitForFunction(() => {
      const views = window.__views.slice(window.__from);
      return views.some((view) => view.name === "operationsList") && views.every((view) => view.drawn !== null);
    });
    // Nothing else follows (a view read after the first ones).
    await page.waitForTimeout(150);
    return page.evaluate(() => {
      window.__observer.disconnect();
      const views = window.__views.slice(window.__from).filter((view) => view.drawn !== null);
      // The views that show the change: the list and the screen's header.
      const shown = views.filter((view) => view.name === "operationsList" || view.name === "accountScreen");
      const last = shown.reduce((a, b) => (b.drawn > a.drawn ? b : a));
      return {
        total: last.drawn - window.__input,
        redraw: last.drawn - last.parsed,
        written: window.__written.size,
        views: views.map((view) => view.name).join(", "),
      };
    });
  }

  async function series(name, prepare, act) {
    const totals = [];
    const redraws = [];
    const written = [];
    const times = [];
    for (let run = 0; run < warmUps + runs; run++) {
      await prepare(run);
      const traced = cpu && run >= warmUps;
      if (traced) await browser.startTracing(page, { categories: ["toplevel", "blink.user_timing"] });
      const result = await measure(() => act(run));
      const time = traced ? mainThreadTime(await browser.stopTracing()) : null;
      if (run < warmUps) continue;
      totals.push(result.total);
      redraws.push(result.redraw);
      written.push(result.written);
      if (time !== null) times.push(time);
      console.log(
        `${name} ${run - warmUps + 1}: total ${result.total.toFixed(1)} ms, redraw ${result.redraw.toFixed(1)} ms` +
          (time === null ? "" : ` (main thread ${time.toFixed(1)} ms)`) +
          `, rows drawn ${result.written} (views read: ${result.views})`,
      );
      await page.waitForTimeout(200);
    }
    return {
      name,
      total: median(totals),
      redraw: median(redraws),
      fastestTotal: Math.min(...totals),
      fastestRedraw: Math.min(...redraws),
      mainThread: times.length > 0 ? median(times) : null,
      written: median(written),
    };
  }

  const results = [];
  // A pointing toggle on the newest row of the past, back and forth.
  const pointed = rows.filter({ hasNot: page.locator(".operation-row-upcoming") }).last();
  const pointedId = await pointed.getAttribute("data-operation-id");
  const toggle = page.locator(`[data-operation-id="${pointedId}"] .pointing-input`);
  results.push(
    await series(
      "pointing",
      async () => {},
      async () => toggle.click(),
    ),
  );

  // An operation typed in the compose line and saved with Enter.
  const line = page.getByRole("group", { name: "Ajouter une opération" });
  const label = line.getByRole("combobox", { name: "Libellé / Tiers" });
  const amount = line.getByRole("textbox", { name: "Montant" });
  results.push(
    await series(
      "creation",
      async (run) => {
        await label.fill(`Mesure ${String(run).padStart(3, "0")}`);
        await amount.fill("12,34");
        await amount.focus();
        // The label's suggestions settle before the measure starts.
        await page.waitForTimeout(300);
      },
      async () => page.keyboard.press("Enter"),
    ),
  );

  console.log(`account "${account.name}": ${most} operations, ${loaded} rows loaded in the list`);
  for (const result of results) {
    console.log(
      `${result.name}: median of ${runs}: total ${result.total.toFixed(1)} ms, redraw ${result.redraw.toFixed(1)} ms` +
        (result.mainThread === null ? "" : ` (main thread ${result.mainThread.toFixed(1)} ms)`) +
        `, rows drawn ${result.written}; fastest: total ${result.fastestTotal.toFixed(1)} ms, ` +
        `redraw ${result.fastestRedraw.toFixed(1)} ms`,
    );
  }
} finally {
  await browser?.close();
  server.child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
