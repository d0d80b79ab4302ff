// The Sauvegardes card in the desktop window: copies placed in the data
// folder are listed, an unreadable one as such, in the light and dark themes.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { test, expect } from "./window";

const fixture = join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "..", "tests", "golden", "fixture.calepa");

test.use({
  // A function given to test.use is a fixture: it hands over the step.
  prepareDataDir: async ({}, use) => {
    await use((dataDir) => {
      const folder = join(dataDir, "sauvegardes");
      mkdirSync(folder);
      copyFileSync(fixture, join(folder, "calepa-2026-03-05-140709-jour.calepa"));
      copyFileSync(fixture, join(folder, "calepa-2026-03-04-091500-avant.calepa"));
      writeFileSync(join(folder, "calepa-2026-03-02-080000-jour.calepa"), "{ pas un document");
    });
  },
});

test.describe.configure({ timeout: 60_000 });

test("the backups card lists the copies of the data folder", async ({ window }, testInfo) => {
  await window.click(`//nav//a[contains(., "Paramètres")]`);
  await window.find(`//h2[normalize-space()="Sauvegardes"]`);
  await window.find(`//table[contains(@class,"backups-table")]//td[normalize-space()="5 mars 2026"]`);
  await window.find(`//td//*[normalize-space()="Illisible"]`);
  const rows = await window.run<number>(`return document.querySelectorAll(".backups-table tbody tr").length`);
  expect(rows).toBe(3);
  const disabled = await window.run<boolean[]>(
    `return [...document.querySelectorAll(".backups-table tbody tr button")].map((b) => b.disabled)`,
  );
  expect(disabled).toEqual([false, false, true]);
  await window.run(`document.querySelector(".backups-card").scrollIntoView()`);
  writeFileSync(testInfo.outputPath("backups-light.png"), await window.screenshot());
  await window.run(
    `return fetch("/api/commands/setTheme", { method: "POST", body: JSON.stringify({ mode: "dark" }) }).then(() => location.reload())`,
  );
  await window.find(`//h2[normalize-space()="Sauvegardes"]`);
  await window.run(`document.querySelector(".backups-card").scrollIntoView()`);
  writeFileSync(testInfo.outputPath("backups-dark.png"), await window.screenshot());
});
