import { fileURLToPath } from "node:url";
// The operations list's figures in the desktop window, on the busiest account
// of a large document linked as its file: the same measures as
// bench/tools/list_view.mjs in Chromium, made inside the page by
// bench/tools/list_scenarios.js.
// Run: CALEPA_BENCH_DOCUMENT=/tmp/busy.calepa npx playwright test -c bench.config.ts list-view
// (the document from `build/bench/generate_document -o /tmp/busy.calepa`;
// CALEPA_BENCH_COUNTS=1000,3000,6000, CALEPA_BENCH_RUNS=5 and CALEPA_BENCH_WHEEL=10 by default;
// CALEPA_BENCH_PROGRESS names a file that receives each figure as it comes).
import { test } from "@playwright/test";
import { appendFileSync, copyFileSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { DesktopHarness, DesktopSession } from "../tests/desktop/webdriver";

const document = process.env["CALEPA_BENCH_DOCUMENT"] ?? "/tmp/busy.calepa";
// The measures done so far, one a line, while the run goes on.
const progress = process.env["CALEPA_BENCH_PROGRESS"] ?? "/dev/null";
const plan = {
  account: process.env["CALEPA_BENCH_ACCOUNT"] ?? "Compte joint",
  counts: (process.env["CALEPA_BENCH_COUNTS"] ?? "1000,3000,6000").split(",").filter(Boolean).map(Number),
  runs: Number(process.env["CALEPA_BENCH_RUNS"] ?? "5"),
  wheelSeconds: Number(process.env["CALEPA_BENCH_WHEEL"] ?? "10"),
  search: "carrefour",
};

test("the operations list's figures in the window", async () => {
  test.setTimeout(1_800_000);
  const harness = new DesktopHarness();
  let window: DesktopSession | undefined;
  try {
    await harness.start();
    const file = join(harness.root, "Banque.calepa");
    copyFileSync(document, file);
    window = await DesktopSession.open(harness.driverUrl, harness.dataDir, [file]);
    await window.resize(1280, 860);
    await window.run(readFileSync(join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "bench", "tools", "list_scenarios.js"), "utf8"));
    // Started in the page, then polled: the driver stays away from the window while it measures.
    await window.run(
      `window.__listBenchResult = null;
       window.__listBench(arguments[0]).then(
         (results) => (window.__listBenchResult = { results }),
         (error) => (window.__listBenchResult = { error: String(error) }));`,
      plan,
    );
    let answer: { results?: unknown[]; error?: string } | null = null;
    let printed = 0;
    while (answer === null) {
      await new Promise((done) => setTimeout(done, 2000));
      answer = await window.run(`return window.__listBenchResult`);
      const lines = await window.run<string[]>(`return window.__listBenchLog ?? []`);
      for (const line of lines.slice(printed)) appendFileSync(progress, `${line}\n`);
      printed = lines.length;
    }
    if (answer.error) throw new Error(answer.error);
    for (const result of answer.results ?? []) console.log(JSON.stringify(result));
  } finally {
    await window?.close();
    await harness.stop();
  }
});
