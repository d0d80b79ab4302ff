import { fileURLToPath } from "node:url";
// The operations list in the desktop window: a long list draws only the rows
// near the visible part, the keyboard reaches every cell of a row, a category
// stepped through with the keys is applied once, and a narrow window shows
// compact rows.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import { DesktopHarness, DesktopSession, Keys } from "./webdriver";

test.describe.configure({ timeout: 90_000 });

const arrowDown = "\uE015";
const space = "\uE00D";

/** A date `days` from today, as the document stores it. */
function dayFrom(days: number): string {
  const date = new Date();
  date.setDate(date.getDate() + days);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
}

/** The golden fixture's accounts and categories, with `count` expenses on its current account, the newest yesterday. */
function documentWith(count: number): string {
  const fixture = JSON.parse(readFileSync(join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "..", "tests", "golden", "fixture.calepa"), "utf8"));
  const operations = [];
  for (let rank = 1; rank <= count; rank++) {
    operations.push({
      id: `op-${rank}`,
      accountId: "acc-courant",
      date: dayFrom(Math.floor((rank - count - 1) / 2)),
      label: `Achat ${String(rank).padStart(3, "0")}`,
      type: "expense",
      amount: 100 * rank,
      checked: false,
      createdAt: "2026-01-05T08:00:00.000Z",
      updatedAt: "2026-01-05T08:00:00.000Z",
    });
  }
  return JSON.stringify({ ...fixture, operations, recurringOperations: [], budgets: [], monthAdditions: [] });
}

let harness: DesktopHarness;
let window: DesktopSession;

test.beforeEach(async () => {
  harness = new DesktopHarness();
  await harness.start();
  const file = join(harness.root, "Banque.calepa");
  writeFileSync(file, documentWith(160));
  window = await DesktopSession.open(harness.driverUrl, harness.dataDir, [file]);
  await window.resize(1280, 860);
  await window.click(`//a[contains(@class, "account-card-link")][.//*[normalize-space()="Compte courant"]]`);
  await window.find(`//*[contains(@class, "operations-scroll")]//*[@data-operation-id]`);
});

test.afterEach(async () => {
  await window?.close();
  await harness?.stop();
});

/** What the page says of the list: rows held, rows drawn, rows whole in view. */
const listState = () =>
  window.run<{ held: number; drawn: number; inView: number; focused: string }>(
    `const area = document.querySelector(".operations-scroll");
     const box = area.getBoundingClientRect();
     const rows = [...area.querySelectorAll("[data-operation-id]")];
     const active = document.activeElement;
     return {
       held: Number(area.dataset.rows),
       drawn: rows.length,
       inView: rows.filter((row) => { const r = row.getBoundingClientRect(); return r.top >= box.top - 1 && r.bottom <= box.bottom + 1; }).length,
       focused: active ? (active.closest("[data-col]")?.dataset.col ?? "") + " " + (active.closest("[data-operation-id]")?.dataset.operationId ?? "") : "",
     };`,
  );

test("a long list holds every row loaded but draws those near the visible part", async () => {
  for (const held of [100, 150, 160]) {
    await window.run(`document.querySelector(".operations-scroll").scrollTop = 0;`);
    await window.waitFor(async () => (await listState()).held === held, `${held} rows held`);
  }
  await window.run(`const area = document.querySelector(".operations-scroll"); area.scrollTop = area.scrollHeight;`);
  await window.waitFor(async () => (await window.count(`//*[@data-operation-id="op-160"]`)) === 1, "the newest row drawn");
  const state = await listState();
  expect(state.drawn).toBeLessThan(100);
  expect(await window.count(`//*[@data-operation-id="op-1"]`)).toBe(0);
});

test("Tab reaches the pointing and the bin; Space points; the arrows step a category applied once, on leaving", async () => {
  const newest = `//*[@data-operation-id="op-160"]`;
  // The undo button names the last change.
  const lastChange = () => window.run<string>(`return document.querySelector(".history-button").title`);
  const opened = await lastChange();
  await window.click(`${newest}//*[@data-col="amount"]//button`);
  await window.press(Keys.tab);
  expect((await listState()).focused).toBe("checked op-160");
  await window.press(space);
  // A pointed row goes before the unpointed ones of its day: the focus stays on its check box.
  await window.waitFor(
    () => window.run<boolean>(`return document.querySelector('[data-operation-id="op-160"] .pointing-input').checked`),
    "the row pointed",
  );
  await window.press(Keys.tab);
  expect((await listState()).focused).toBe("delete op-160");

  // Stepping through the choices makes no change until the selector is left.
  await window.waitFor(async () => (await lastChange()) !== opened, "the pointing in the history");
  const before = await lastChange();
  await window.run(`document.querySelector('[data-operation-id="op-159"] select').focus();`);
  for (let step = 0; step < 3; step++) await window.press(arrowDown);
  const stepped = await window.run<string>(`return document.querySelector('[data-operation-id="op-159"] select').value`);
  expect(stepped).not.toBe("");
  await new Promise((done) => setTimeout(done, 300));
  expect(await lastChange()).toBe(before);
  await window.press(Keys.tab);
  await window.waitFor(async () => (await lastChange()) !== before, "the category change in the history");
  await window.run(`document.querySelector('[data-operation-id="op-159"] select').blur();`);
  await new Promise((done) => setTimeout(done, 300));
  expect(await window.run<string>(`return document.querySelector('[data-operation-id="op-159"] select').value`)).toBe(stepped);
});

test("at 820 × 860 at least six rows are in view", async () => {
  await window.resize(820, 860);
  await window.waitFor(async () => (await window.run<number>(`return innerWidth`)) <= 860, "the narrow layout");
  await new Promise((done) => setTimeout(done, 300));
  expect((await listState()).inView).toBeGreaterThanOrEqual(6);
});
