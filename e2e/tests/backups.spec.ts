import { join } from "node:path";
import { readFileSync } from "node:fs";
import { addAccount, addOperation, command, localDate, view } from "./account-api";
import type { BackupsView } from "../../ui/src/screens/settings/backups/api";
import { expect, test, visit, browserOnly } from "./fixtures";

const pageDialogs = browserOnly("the window's file dialogs are GTK's own, which the page's dialog API does not answer");

// While a file is linked the day's copy is kept; a restore brings it back as a
// change that undo takes back, and the copy is listed unchanged afterwards.
test("the backups card lists the copies and restores one", pageDialogs, async ({ app: page, calepa, request }) => {
  const target = join(calepa.files, "Foyer.calepa");
  await visit(page, calepa, "/settings");
  await expect(page.getByRole("heading", { name: "Sauvegardes" })).toBeVisible();
  await expect(page.getByText("Aucune sauvegarde pour l’instant.")).toBeVisible();
  await expect(page.getByText("Sauvegardes des données gardées par l’application, sans fichier lié.")).toBeVisible();

  // Link a file, then make the first change of the day: its copy is taken.
  await page.getByRole("button", { name: "Enregistrer sous" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("textbox").fill(target);
  await dialog.getByRole("button", { name: /Enregistrer/ }).click();
  await expect(page.getByText("Les modifications sont écrites dans ce fichier.")).toBeVisible();
  const accountId = await addAccount(request, calepa, { name: "Compte joint" });
  await addOperation(request, calepa, accountId, { type: "expense", date: localDate(0), label: "Boulangerie", amount: 450 });
  await expect.poll(async () => (await view(request, calepa, "backups", {})).backups.length).toBe(1);
  const listed: BackupsView = await view(request, calepa, "backups", {});
  const copy = listed.backups[0];

  // The bad change: the account and its operation are deleted.
  await command(request, calepa, "deleteAccount", { id: accountId });
  await page.reload();
  await expect(page.getByText("Sauvegardes du fichier Foyer.calepa.")).toBeVisible();
  const table = page.getByRole("table", { name: "Sauvegardes" });
  await expect(table.getByRole("row")).toHaveCount(2);
  await expect(table.getByRole("cell", { name: copy!.date, exact: true })).toBeVisible();
  await expect(table.getByRole("cell", { name: copy!.size, exact: true })).toBeVisible();
  await page.getByRole("button", { name: `Restaurer la sauvegarde du ${copy!.date} à ${copy!.time}` }).click();
  const confirm = page.getByRole("dialog", { name: "Restaurer une sauvegarde" });
  await expect(confirm).toBeVisible();
  await confirm.getByRole("button", { name: "Confirmer" }).click();

  // The document is back, in the file too, and the copy taken before the
  // restore is listed beside the day's copy.
  await expect(table.getByRole("row")).toHaveCount(3);
  await expect.poll(() => JSON.parse(readFileSync(target, "utf8")).accounts.length).toBe(1);
  await visit(page, calepa, "/accounts");
  await expect(page.getByText("Compte joint")).toBeVisible();
  const history = await view(request, calepa, "history", {});
  expect(history.undoTitle).toContain("restauration de la sauvegarde du");
  await command(request, calepa, "undo", {});
  await expect.poll(() => JSON.parse(readFileSync(target, "utf8")).accounts.length).toBe(0);
});
