// Modal layers hold the page behind them inert; the program's undo works
// wherever the focus is, except in a text being typed and in a dialog.
import type { Page } from "@playwright/test";
import { addAccount, command } from "./account-api";
import { expect, test, visit } from "./fixtures";

const income = (label: string) => ({ id: "", label, amount: "1 000", months: "12", role: "salary" as const, rentCushion: false });
const row = (page: Page, label: string) => page.locator("tr").filter({ hasText: label });

test("a confirmation keeps the page behind it inert and deletes only the line it was opened for", async ({
  app: page,
  calepa,
  request,
}) => {
  await command(request, calepa, "saveIncome", income("Salaire A"));
  await command(request, calepa, "saveIncome", income("Salaire B"));
  await visit(page, calepa, "/situation");
  const deleteA = row(page, "Salaire A").getByRole("button", { name: "Supprimer Salaire A" });
  const confirm = page.getByRole("dialog", { name: "Supprimer" });
  // Cancelled, the confirmation gives the focus back to the button behind it.
  await deleteA.focus();
  await page.keyboard.press("Enter");
  await confirm.getByRole("button", { name: "Annuler" }).click();
  await expect(deleteA).toBeFocused();
  await deleteA.click();
  await expect(confirm).toHaveAttribute("aria-modal", "true");
  const otherDelete = row(page, "Salaire B").getByRole("button", { name: "Supprimer Salaire B" });
  expect(await otherDelete.evaluate((button) => button.closest("[inert]") !== null)).toBe(true);
  // Tab never leaves the confirmation.
  for (let step = 0; step < 6; step += 1) {
    await page.keyboard.press("Tab");
    expect(await confirm.evaluate((box) => box.contains(document.activeElement)), `Tab ${step}`).toBe(true);
  }
  await confirm.getByRole("button", { name: "Confirmer" }).click();
  await expect(row(page, "Salaire A")).toHaveCount(0);
  await expect(row(page, "Salaire B")).toHaveCount(1);
  await expect(page.locator("[inert]")).toHaveCount(0);
});

test("the account dialog is announced as a modal dialog, the page behind inert", async ({ app: page }) => {
  await page.getByRole("button", { name: "Ajouter un compte" }).click();
  const dialog = page.getByRole("dialog");
  await expect(dialog).toHaveAttribute("aria-modal", "true");
  await expect(page.locator("nav.sidebar")).toHaveAttribute("inert", "");
  await dialog.getByRole("button", { name: "Annuler" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.locator("[inert]")).toHaveCount(0);
});

test("Ctrl+Z undoes from a drop-down and from the date field, never inside a dialog", async ({ app: page, calepa, request }) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  await visit(page, calepa, `/accounts/${id}`);
  const line = page.getByRole("group", { name: "Ajouter une opération" });
  const rows = page.locator(".operations-list [data-operation-id]");
  const undo = page.getByRole("button", { name: "Annuler la dernière modification" });

  // Right after Enter the focus is on the date: Ctrl+Z takes the entry back.
  await line.getByRole("combobox", { name: "Libellé / Tiers" }).fill("Boulangerie");
  await line.getByRole("textbox", { name: "Montant" }).fill("4,20");
  await line.getByRole("textbox", { name: "Montant" }).press("Enter");
  await expect(rows).toHaveCount(1);
  await expect(line.getByRole("textbox", { name: "Date" })).toBeFocused();
  await page.keyboard.press("Control+z");
  await expect(rows).toHaveCount(0);
  await page.keyboard.press("Control+Shift+z");
  await expect(rows).toHaveCount(1);

  // On a drop-down.
  await line.getByRole("combobox", { name: "Type" }).focus();
  await page.keyboard.press("Control+z");
  await expect(rows).toHaveCount(0);
  await expect(undo).toHaveAttribute("title", "Annuler\u00a0: ajout du compte Courant");

  // Inside a dialog nothing is undone, and a drop-down's Ctrl+Z leaves the name typed.
  await visit(page, calepa, "/accounts");
  await page.getByRole("button", { name: "Ajouter un compte" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Nom du compte").fill("Livret");
  await dialog.getByLabel("Banque").selectOption("lcl");
  await dialog.getByLabel("Solde de début").fill("douze");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Le montant n’est pas valide.");
  await dialog.getByLabel("Banque").focus();
  await page.keyboard.press("Control+z");
  await expect(dialog.getByLabel("Nom du compte")).toHaveValue("Livret");
  await expect(undo).toHaveAttribute("title", "Annuler\u00a0: ajout du compte Courant");
});
