// How long the desktop window takes from Enter in the compose line to the new
// row drawn, on the busiest account of a large document linked as its file.
// Run: CALEPA_BENCH_DOCUMENT=/tmp/busy.calepa npx playwright test -c bench.config.ts
// (the document from `build/bench/generate_document -o /tmp/busy.calepa`).
import { test } from "@playwright/test";
import { copyFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { DesktopHarness, DesktopSession } from "../tests/desktop/webdriver";

const document = process.env["CALEPA_BENCH_DOCUMENT"] ?? "/tmp/busy.calepa";
const account = process.env["CALEPA_BENCH_ACCOUNT"] ?? "Compte joint";
const rounds = Number(process.env["CALEPA_BENCH_ROUNDS"] ?? "11");

test("Enter in the compose line to the new row drawn", async () => {
  const harness = new DesktopHarness();
  let window: DesktopSession | undefined;
  try {
    await harness.start();
    const file = join(harness.root, "Banque.calepa");
    copyFileSync(document, file);
    window = await DesktopSession.open(harness.driverUrl, harness.dataDir, [file]);
    await window.click(`//a[contains(@class, "account-card-link")][.//*[normalize-space()="${account}"]]`);
    const compose = `//*[@role="group" and @aria-labelledby="compose-line-title"]`;
    const times: number[] = [];
    for (let round = 0; round < rounds; ++round) {
      const label = `Mesure ${round} ${Date.now()}`;
      await window.type(`${compose}//*[@aria-label="Libellé / Tiers"]`, label);
      await window.type(`${compose}//*[@aria-label="Montant"]`, "1,5");
      // Timed in the page: from the key press to the frame after the row is there.
      await window.run(
        `const label = arguments[0];
         window.__latency = null;
         window.__requests = [];
         if (!window.__fetchWrapped) {
           window.__fetchWrapped = true;
           const original = window.fetch.bind(window);
           window.fetch = async (input, init) => {
             const begun = performance.now();
             const response = await original(input, init);
             const text = await response.clone().text();
             window.__requests.push([String(input).split("/api/").pop().slice(0, 40), Math.round(begun - window.__start), Math.round(performance.now() - window.__start), text.length]);
             return response;
           };
         }
         document.addEventListener("keydown", (event) => {
           if (event.key !== "Enter") return;
           const start = performance.now();
           window.__start = start;
           const seen = () => [...document.querySelectorAll(".operation-label")].some((row) => row.textContent.toUpperCase().includes(label.toUpperCase()));
           const observer = new MutationObserver(() => {
             if (!seen()) return;
             observer.disconnect();
             window.__requests.push(["row in the page", Math.round(performance.now() - start)]);
             requestAnimationFrame(() => setTimeout(() => { window.__latency = performance.now() - start; }, 0));
           });
           observer.observe(document.body, { childList: true, subtree: true, characterData: true });
         }, { capture: true, once: true });`,
        label,
      );
      // The key is sent inside the page: a key sent through the driver keeps
      // the window's main loop busy while it is delivered, which would be
      // measured with the change.
      // The key is pressed inside the page, once the driver has let go of the
      // window: a call through the driver keeps the window's main loop busy,
      // which would be measured with the change. The driver looks again only
      // once the change is long drawn.
      await window.run(
        `setTimeout(() => {
           const amount = document.querySelector('[aria-labelledby="compose-line-title"] [aria-label="Montant"]');
           amount.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }));
         }, 500);`,
      );
      await new Promise((done) => setTimeout(done, 2500));
      try {
        await window.waitFor(async () => (await window!.run<number | null>(`return window.__latency`)) !== null, "the new row", 30_000);
      } catch (error) {
        writeFileSync(join(process.cwd(), "test-results", "compose-latency.png"), await window.screenshot());
        throw error;
      }
      times.push(await window.run<number>(`return window.__latency`));
      if (process.env["CALEPA_BENCH_VERBOSE"]) console.log(JSON.stringify(await window.run(`return window.__requests`)));
    }
    if (process.env["CALEPA_BENCH_VERBOSE"]) {
      const idle: number[] = [];
      for (let i = 0; i < 5; ++i) {
        await window.run(`const s = performance.now(); window.__idle = null; requestAnimationFrame(() => setTimeout(() => { window.__idle = performance.now() - s; }, 0));`);
        await window.waitFor(async () => (await window!.run<number | null>(`return window.__idle`)) !== null, "a frame");
        idle.push(await window.run<number>(`return window.__idle`));
      }
      console.log(`a frame with nothing changed, ms: ${idle.map((t) => t.toFixed(1)).join(" ")}`);
      console.log(
        await window.run(
          `return ["elements", document.getElementsByTagName("*").length, "options", document.querySelectorAll("option").length, "rows", document.querySelectorAll(".operation-row").length].join(" ")`,
        ),
      );
    }
    const measured = times.slice(1).sort((a, b) => a - b);
    const median = measured[Math.floor(measured.length / 2)];
    console.log(`Enter to row drawn, ms: ${times.map((t) => t.toFixed(1)).join(" ")}`);
    console.log(`median of ${measured.length} after the first: ${median.toFixed(1)} ms`);
  } finally {
    await window?.close();
    await harness.stop();
  }
});
