// A bank statement imported in the desktop window: the GTK open dialog
// answered as a user would (the location typed, Enter), then the import dialog.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test, expect } from "./window";

test.describe.configure({ timeout: 60_000 });

const button = (text: string) => `//button[normalize-space()="${text}"]`;
const statements = join(import.meta.dirname, "..", "..", "..", "tests", "data", "statements");

/** Types the path into the native open dialog titled `title` once it shows. */
async function answerOpenDialog(display: string, title: string, path: string): Promise<void> {
  const env = { ...process.env, DISPLAY: display };
  const run = (...args: string[]) => execFileSync("xdotool", args, { env, encoding: "utf8" });
  const deadline = Date.now() + 10_000;
  let window = "";
  while (!window && Date.now() < deadline) {
    try {
      window = run("search", "--name", title).trim().split("\n")[0] ?? "";
    } catch {
      await new Promise((done) => setTimeout(done, 200));
    }
  }
  expect(window, "the open dialog shows").not.toBe("");
  // The chooser takes keys once it is drawn and has settled its own focus.
  await new Promise((done) => setTimeout(done, 1500));
  run("windowfocus", "--sync", window);
  run("key", "ctrl+l");
  run("type", "--delay", "10", path);
  // The first Enter may only close the location's completion.
  for (let attempt = 0; attempt < 5; ++attempt) {
    await new Promise((done) => setTimeout(done, 500));
    try {
      run("search", "--name", title);
    } catch {
      return;
    }
    run("key", "Return");
  }
}

test("a statement chosen in the native dialog is previewed and imported", async ({ window }) => {
  const id = await window.run<string>(
    `return fetch("/api/commands/saveAccount", { method: "POST", body: JSON.stringify(
       { name: "Courant", bankId: "lcl", accountType: "checking", initialBalance: "0",
         iban: "FR7630004000010001234567890" }) })
       .then((answer) => answer.json()).then((answer) => answer.id);`,
  );
  const file = join(mkdtempSync(join(tmpdir(), "calepa-import-")), "janvier.xml");
  copyFileSync(join(statements, "camt053.xml"), file);
  await window.run(`history.pushState(null, "", "/accounts/" + arguments[0]); dispatchEvent(new PopStateEvent("popstate"));`, id);
  await window.click(`//button[@aria-label="Importer un relevé"]`);
  await answerOpenDialog(window.display, "Importer un relevé", file);

  const dialog = `//*[@role="dialog"][.//h2[normalize-space()="Importer un relevé"]]`;
  await window.find(`${dialog}//p[normalize-space()="2 nouvelles · 0 déjà présente · 0 rapprochée"]`);
  await window.find(`${dialog}//td[normalize-space()="VIREMENT SALAIRE"]`);
  await window.click(`${dialog}${button("Importer 2 opérations")}`);
  await window.waitFor(async () => (await window.count(dialog)) === 0, "the import dialog closes");
  const undo = await window.run<string>(`return fetch("/api/views/history").then((a) => a.json()).then((a) => a.undoTitle);`);
  expect(undo).toBe("Annuler\u00a0: import du relevé janvier.xml");
});
