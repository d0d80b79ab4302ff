#!/usr/bin/env node
// The operations list's figures in Chromium (browser mode), on the busiest
// account of the large generated document: opening it, pointing one row with
// 50 / 1 000 / 3 000 / 6 000 rows held, a keystroke in the compose label,
// going back to the list from a tab, a search, a bulk delete of 100 rows and
// its undo, 50 older rows loaded, and 10 s of wheel scrolling; with 3 000 and
// 6 000 rows held, each of those again but the opening. The changes
// are made inside the page by bench/tools/list_scenarios.js, the script the
// desktop window's measure runs too (the list view test in e2e/bench).
//
//   node bench/tools/list_view.mjs [--binary build/calepa] [--document FILE (copied)]
//        [--generator build/bench/generate_document] [--account "Compte joint"]
//        [--counts 1000,3000,6000] [--runs 5] [--wheel 10]
//
// Without --document, the default large document is generated (about 100 000
// operations, 38 000 of them on "Compte joint"). Prints the figures as JSON
// lines, in milliseconds; pointing also gives where its time went (the host's
// answer to its headers, its body, reading its JSON, the page's work after it).

import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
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
const account = option("--account", "Compte joint");
const counts = option("--counts", "1000,3000,6000").split(",").map(Number);
const runs = Number(option("--runs", "5"));
const wheelSeconds = Number(option("--wheel", "10"));

const work = mkdtempSync(join(tmpdir(), "calepa-list-"));
let documentPath = join(work, "document.calepa");
if (option("--document", null) === null) execFileSync(generator, ["-o", documentPath]);
else copyFileSync(resolve(option("--document", null)), documentPath);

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

  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 }, locale: "fr-FR" });
  await page.goto(`${server.origin}/#token=${server.token}`);
  await page.waitForSelector("a.account-card-link");
  await page.evaluate(readFileSync(join(root, "bench", "tools", "list_scenarios.js"), "utf8"));
  const results = await page.evaluate(
    (plan) => window.__listBench(plan),
    { account, counts, runs, wheelSeconds, search: "carrefour" },
  );
  for (const result of results) console.log(JSON.stringify(result));
} finally {
  await browser?.close();
  server.child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
