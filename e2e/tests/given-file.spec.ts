// `calepa FILE` while the program's own copy holds records: the file is not
// opened, and the window says so where the user looks, with "Ouvrir".
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, startServer, stopServer, test, browserOnly } from "./fixtures";

const browserServers = browserOnly("it starts browser-mode servers of its own");

test("a file named at start and not opened is announced on the accounts screen and the file card", browserServers, async ({ page, request }) => {
  const root = mkdtempSync(join(tmpdir(), "calepa-given-"));
  const dataDir = join(root, "data");
  mkdirSync(dataDir);
  const file = join(root, "Foyer.calepa");
  writeFileSync(file, JSON.stringify({ version: 7, accounts: [] }));
  const first = await startServer(dataDir);
  try {
    const saved = await request.post(`${first.origin}/api/commands/saveAccount`, {
      data: { name: "Courant", bankId: "lcl", accountType: "checking", initialBalance: "0" },
      headers: { "X-Calepa-Token": first.token },
    });
    expect(saved.status()).toBe(200);
  } finally {
    await stopServer(first.child);
  }
  const second = await startServer(dataDir, [file]);
  try {
    await page.goto(`${second.origin}/#token=${second.token}`);
    const notice = page.locator(".accounts-screen").getByRole("alert").filter({ hasText: "n’a pas été ouvert" });
    await expect(notice).toContainText(`Le fichier ${file} n’a pas été ouvert`);
    await expect(page.getByRole("heading", { name: /Comptes courants/ })).toBeVisible();
    await page.getByRole("link", { name: "Paramètres" }).click();
    const card = page.locator("section.card").filter({ has: page.getByRole("heading", { name: "Enregistrement de vos données" }) });
    await expect(card.getByRole("alert").filter({ hasText: "n’a pas été ouvert" })).toBeVisible();
    // "Ouvrir" is one press away; it asks before the shown data is replaced.
    await card.getByRole("alert").getByRole("button", { name: "Ouvrir" }).click();
    await expect(page.getByRole("dialog", { name: "Ouvrir un fichier" })).toContainText(
      "Les données affichées seront remplacées par celles du fichier.",
    );
  } finally {
    await stopServer(second.child);
    rmSync(root, { recursive: true, force: true });
  }
});
