#!/usr/bin/env node
// Time from the Enter key in the compose line's amount field to the new row
// drawn in the operations list, on a large document linked as a file.
//
//   node bench/tools/typed_operation.mjs [--binary build/calepa]
//        [--document FILE] [--generator build/bench/generate_document] [--runs 20]
//
// Without --document, the benchmarks' default document is generated (about
// 100 000 operations, 38 000 of them on the busiest current account, which is
// the one measured). Browser mode in
// Debian's Chromium (CHROMIUM_PATH), driven by the end-to-end tests' Playwright.
// Prints every run and the median, in milliseconds.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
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
const runs = Number(option("--runs", "20"));
const warmUps = 2;

const work = mkdtempSync(join(tmpdir(), "calepa-typed-"));
let documentPath = option("--document", null);
if (documentPath === null) {
  documentPath = join(work, "large.calepa");
  execFileSync(generator, ["-o", documentPath]);
}
documentPath = resolve(documentPath);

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
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, locale: "fr-FR" });
  await page.goto(`${server.origin}/#token=${server.token}`);
  await page.waitForSelector("nav");
  await page.goto(`${server.origin}/accounts/${account.id}`);
  await page.waitForSelector(".operations-list [data-operation-id]");
  const line = page.getByRole("group", { name: "Ajouter une opération" });
  const label = line.getByRole("combobox", { name: "Libellé / Tiers" });
  const amount = line.getByRole("textbox", { name: "Montant" });

  const timings = [];
  for (let run = 0; run < warmUps + runs; run++) {
    const text = `Mesure ${String(run).padStart(3, "0")}`;
    await label.fill(text);
    await amount.fill("12,34");
    await amount.focus();
    // From the Enter key to the first frame that holds the new row.
    await page.evaluate((shown) => {
      window.__typedOperation = new Promise((done) => {
        let start = 0;
        window.addEventListener("keydown", () => (start = performance.now()), { capture: true, once: true });
        const area = document.querySelector(".operations-scroll");
        const observer = new MutationObserver(() => {
          for (const row of area.querySelectorAll("[data-operation-id]")) {
            if (!row.textContent.includes(shown)) continue;
            observer.disconnect();
            requestAnimationFrame(() => done(performance.now() - start));
            return;
          }
        });
        observer.observe(area, { childList: true, subtree: true, characterData: true });
      });
    }, text.toUpperCase());
    await page.keyboard.press("Enter");
    const elapsed = await page.evaluate(() => window.__typedOperation);
    if (run >= warmUps) {
      timings.push(elapsed);
      console.log(`run ${run - warmUps + 1}: ${elapsed.toFixed(1)} ms`);
    }
    // Let the list settle (suggestions, views) before the next entry.
    await page.waitForTimeout(300);
  }
  timings.sort((a, b) => a - b);
  const middle = timings.length >> 1;
  const median = timings.length % 2 ? timings[middle] : (timings[middle - 1] + timings[middle]) / 2;
  console.log(`account "${account.name}": ${await operationsOf(account.id)} operations`);
  console.log(`median of ${timings.length}: ${median.toFixed(1)} ms`);
} finally {
  await browser?.close();
  server.child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
