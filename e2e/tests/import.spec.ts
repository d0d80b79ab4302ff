import { fileURLToPath } from "node:url";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { addAccount, addOperation, command, view } from "./account-api";
import { expect, test, visit, browserOnly } from "./fixtures";

const pageDialogs = browserOnly("the window's file dialogs are GTK's own, which the page's dialog API does not answer (the window's own import test in tests/desktop chooses a file there)");

const statements = join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "tests", "data", "statements");
const iban = "FR7630004000010001234567890";

/** Answers the page-drawn file dialog with a path. */
async function choosePath(page: Page, path: string) {
  const dialog = page.locator('[role="dialog"][aria-labelledby="file-dialog-title"]');
  await expect(dialog).toBeVisible();
  await dialog.getByRole("textbox").fill(path);
  await dialog.getByRole("button", { name: /Ouvrir|Enregistrer/ }).click();
}

const importDialog = (page: Page) => page.getByRole("dialog", { name: "Importer un relevé" });

test("a statement is previewed, imported as one undoable change, and adds nothing when imported again", pageDialogs, async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, { name: "Joint", iban });
  const other = await addAccount(request, calepa, { name: "Autre" });
  await addOperation(request, calepa, accountId, {
    date: "2025-01-06",
    label: "Facture EDF",
    type: "expense",
    amount: 4220,
  });
  const file = join(calepa.files, "janvier.xml");
  copyFileSync(join(statements, "camt053.xml"), file);

  // From the other account's screen: the file's IBAN names the account.
  await visit(page, calepa, `/accounts/${other}`);
  const button = page.getByRole("button", { name: "Importer un relevé" });
  await expect(button).toHaveAttribute("title", "Importer un relevé de votre banque (OFX, QIF, CSV ou CAMT.053)");
  await button.click();
  await choosePath(page, file);
  const dialog = importDialog(page);
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText("janvier.xml")).toBeVisible();
  await expect(dialog.getByText("CAMT.053", { exact: true })).toBeVisible();
  await expect(dialog.getByRole("combobox", { name: "Compte", exact: true })).toHaveValue(accountId);
  await expect(dialog.getByRole("combobox", { name: "Compte", exact: true })).toBeFocused();
  await expect(dialog.getByText("1 nouvelle · 0 déjà présente · 1 rapprochée")).toBeVisible();
  await expect(dialog.getByText("Solde du relevé au 31 janv. 2025\u00a0: 1\u00a0057,80\u00a0€")).toBeVisible();
  await expect(dialog.getByText("Ligne 22 ignorée\u00a0: opération en attente")).toBeVisible();
  const rows = dialog.locator("tbody tr");
  await expect(rows).toHaveCount(2);
  await expect(rows.nth(0)).toContainText("Rapprochée");
  await expect(rows.nth(0)).toContainText("Facture EDF");
  await expect(rows.nth(1)).toContainText("Nouvelle");
  await expect(dialog.getByRole("checkbox", { name: "Marquer les opérations importées comme pointées" })).toBeChecked();

  // Closing (Escape) changes nothing.
  const before = (await view(request, calepa, "history", {})).revision;
  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
  expect((await view(request, calepa, "history", {})).revision).toBe(before);

  await button.click();
  await choosePath(page, file);
  await importDialog(page).getByRole("button", { name: "Importer 2 opérations" }).click();
  await expect(importDialog(page)).toBeHidden();
  const history = await view(request, calepa, "history", {});
  expect(history.undoTitle).toBe("Annuler\u00a0: import du relevé janvier.xml");
  const operations = await view(request, calepa, "operationsList", {
    id: accountId,
    month: "2025-01",
    monthFilter: "",
    q: "",
    category: "",
    type: "",
    checked: "",
    n: 50,
  });
  expect(JSON.stringify(operations)).toContain("VIREMENT SALAIRE");

  // The same file again: every line is already there.
  await button.click();
  await choosePath(page, file);
  await expect(importDialog(page).getByText("0 nouvelle · 2 déjà présentes · 0 rapprochée")).toBeVisible();
  await expect(importDialog(page).getByRole("button", { name: "Importer 0 opérations" })).toBeDisabled();
  await importDialog(page).getByRole("button", { name: "Annuler" }).click();

  // Undo takes the whole import back.
  await command(request, calepa, "undo", {});
  const undone = await view(request, calepa, "operationsList", {
    id: accountId,
    month: "2025-01",
    monthFilter: "",
    q: "",
    category: "",
    type: "",
    checked: "",
    n: 50,
  });
  expect(JSON.stringify(undone)).not.toContain("VIREMENT SALAIRE");
});

test("a file that is not a statement is refused in French", pageDialogs, async ({ app: page, calepa, request }) => {
  const accountId = await addAccount(request, calepa, { name: "Joint" });
  const file = join(calepa.files, "lettre.csv");
  writeFileSync(file, "Bonjour,\nceci est une lettre.\n");
  await visit(page, calepa, `/accounts/${accountId}`);
  await page.getByRole("button", { name: "Importer un relevé" }).click();
  await choosePath(page, file);
  await expect(page.getByRole("alert").filter({ hasText: "relevé" })).toHaveText(
    "Ce fichier n’est pas un relevé reconnu (OFX, QIF, CSV ou CAMT.053).",
  );
  await expect(importDialog(page)).toHaveCount(0);
});

test("the accounts screen imports too, and the list exports as CSV", pageDialogs, async ({ app: page, calepa, request }) => {
  const accountId = await addAccount(request, calepa, { name: "Joint" });
  const file = join(calepa.files, "releve.csv");
  copyFileSync(join(statements, "bank_1252.csv"), file);
  await visit(page, calepa, "/accounts");
  await page.getByRole("button", { name: "Importer un relevé" }).click();
  await choosePath(page, file);
  await expect(importDialog(page).getByText("5 nouvelles · 0 déjà présente · 0 rapprochée")).toBeVisible();
  await expect(importDialog(page).getByText("Ligne 9 ignorée\u00a0: date illisible")).toBeVisible();
  await importDialog(page).getByRole("checkbox", { name: "Importer cette ligne Loyer" }).uncheck();
  await importDialog(page).getByRole("button", { name: "Importer 4 opérations" }).click();
  await expect(importDialog(page)).toBeHidden();

  await visit(page, calepa, `/accounts/${accountId}`);
  await page.getByRole("button", { name: "Exporter" }).click();
  const exportDialog = page.getByRole("dialog", { name: "Exporter les opérations" });
  await exportDialog.getByRole("combobox", { name: "Format" }).selectOption("csv");
  await exportDialog.getByRole("button", { name: "Exporter" }).click();
  const target = join(calepa.files, "export.csv");
  await choosePath(page, target);
  await expect(page.getByText("Opérations exportées dans export.csv.")).toBeVisible();
  const text = readFileSync(target, "utf8");
  expect(text).toBe(
    "\ufeffDate;Libellé;Catégorie;Montant;Pointée;Solde\r\n" +
      '02/01/2025;"CB CAFE; LA GARE";;-4,20;oui;-4,20\r\n' +
      "03/01/2025;VIR SALAIRE;;1500,00;oui;1495,80\r\n" +
      '03/01/2025;"Prélèvement ""EDF""";;-85,10;oui;1410,70\r\n' +
      "04/01/2025;Prélèvement EDF;;-85,10;oui;1325,60\r\n",
  );
});

test("the columns of a table without headings are said by the user", pageDialogs, async ({ app: page, calepa, request }) => {
  const accountId = await addAccount(request, calepa, { name: "Joint" });
  const file = join(calepa.files, "sans-titres.csv");
  copyFileSync(join(statements, "unknown_columns.csv"), file);
  await visit(page, calepa, `/accounts/${accountId}`);
  await page.getByRole("button", { name: "Importer un relevé" }).click();
  await choosePath(page, file);
  const dialog = importDialog(page);
  await expect(dialog.getByText("Indiquez ce que contient chaque colonne.")).toBeVisible();
  await dialog.getByRole("combobox", { name: "Date" }).selectOption("0");
  await dialog.getByRole("combobox", { name: "Libellé" }).selectOption("1");
  await dialog.getByRole("combobox", { name: "Montant" }).selectOption("2");
  await expect(dialog.getByText("2 nouvelles · 0 déjà présente · 0 rapprochée")).toBeVisible();
  await expect(dialog.locator("tbody tr").first()).toContainText("Marché");
  await dialog.getByRole("button", { name: "Importer 2 opérations" }).click();
  await expect(dialog).toBeHidden();

  // The account remembers the columns: the same kind of file is read at once.
  await page.getByRole("button", { name: "Importer un relevé" }).click();
  await choosePath(page, file);
  await expect(importDialog(page).getByText("0 nouvelle · 2 déjà présentes · 0 rapprochée")).toBeVisible();
});
