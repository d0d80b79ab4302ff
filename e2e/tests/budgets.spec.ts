import type { Page } from "@playwright/test";
import { addAccount, command, monthDate, nb } from "./account-api";
import { expect, test, visit } from "./fixtures";

const region = (page: Page, name: string) => page.getByRole("region", { name });
const dialog = (page: Page) => page.getByRole("dialog");

async function addRecurring(page: Page, fields: { label: string; type?: "Recette"; day: string; amount: string }) {
  await page.getByRole("button", { name: "Ajouter une opération récurrente" }).click();
  const box = dialog(page);
  await expect(box.getByRole("heading", { name: "Ajouter une opération récurrente" })).toBeVisible();
  await expect(box.getByLabel("Libellé / Tiers")).toBeFocused();
  await box.getByLabel("Libellé / Tiers").fill(fields.label);
  if (fields.type) await box.getByLabel("Type").selectOption({ label: fields.type });
  await box.getByLabel("Jour du mois").fill(fields.day);
  await box.getByLabel("Montant").fill(fields.amount);
  await box.getByRole("button", { name: "Enregistrer" }).click();
}

async function addBudget(page: Page, categoryId: string, amount: string) {
  await page.getByRole("button", { name: "Ajouter un budget" }).click();
  const box = dialog(page);
  await expect(box.getByLabel("Catégorie de dépense")).toBeFocused();
  await box.getByLabel("Catégorie de dépense").selectOption(categoryId);
  await box.getByLabel("Montant budgété").fill(amount);
  await box.getByRole("button", { name: "Enregistrer" }).click();
}

test("a month plan defined, added to next month, its budget lines following the real expenses", async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, { name: "Courant" });
  await visit(page, calepa, `/accounts/${accountId}`);
  await page.getByRole("tab", { name: "Budgets" }).click();

  await expect(page.getByText("Aucune opération récurrente pour ce compte.")).toBeVisible();
  await expect(page.getByText("Aucun budget pour ce compte.")).toBeVisible();
  const addToMonth = page.getByRole("button", { name: "Ajouter au mois" });
  await expect(addToMonth).toBeDisabled();
  await expect(addToMonth).toHaveAttribute("title", "Aucune opération récurrente ou budget actif pour ce compte.");

  // The form's checks come from the host, one at a time; the dialog keeps what was typed.
  await addRecurring(page, { label: "Loyer", day: "0", amount: "800" });
  await expect(dialog(page).getByRole("alert")).toHaveText("Le jour doit être compris entre 1 et 31.");
  await dialog(page).getByLabel("Jour du mois").fill("31");
  await dialog(page).getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog(page)).toBeHidden();
  await addRecurring(page, { label: "Salaire", type: "Recette", day: "28", amount: "2500" });
  const recurring = page.getByRole("table", { name: "Opérations récurrentes" });
  await expect(recurring.getByRole("row")).toHaveCount(3);
  await expect(recurring.getByRole("row").nth(1)).toContainText("Salaire");
  await expect(recurring.getByRole("row").nth(2)).toContainText(nb("−800,00 €"));

  await addBudget(page, "restaurant", "300");
  await expect(dialog(page)).toBeHidden();
  await addBudget(page, "hyper-supermarches", "400");
  await expect(dialog(page)).toBeHidden();
  await addBudget(page, "restaurant", "50");
  await expect(dialog(page).getByRole("alert")).toHaveText("Un budget existe déjà pour ce compte et cette catégorie.");
  await dialog(page).getByRole("button", { name: "Annuler" }).click();
  const budgets = page.getByRole("table", { name: "Budgets" });
  await expect(budgets.getByRole("row")).toHaveCount(3);

  const totals = region(page, "Total des opérations récurrentes et budgets");
  await expect(totals).toContainText(nb("2 500,00 €"));
  await expect(totals).toContainText(nb("−1 500,00 €"));
  await expect(totals).toContainText(nb("1 000,00 €"));

  const frame = region(page, "Ajouter les opérations récurrentes et budgets au mois");
  await frame.getByRole("button", { name: "Mois suivant" }).click();
  await expect(addToMonth).toBeEnabled();
  await addToMonth.click();
  await expect(frame.getByRole("status")).toContainText("Les opérations ont été ajoutées le ");

  // The list shows the month's operations at once, the budget lines among them.
  await page.getByRole("tab", { name: "Opérations" }).click();
  const rows = page.locator(".operations-list [data-operation-id]");
  await expect(rows).toHaveCount(4);
  const line = rows.filter({ hasText: "Budget · Restaurant" });
  await expect(line).toContainText(nb("−300,00 €"));

  const compose = page.getByRole("group", { name: "Ajouter une opération" });
  const typeExpense = async (label: string, amount: string) => {
    await compose.getByLabel("Date").fill(monthDate(1, 10));
    await compose.getByRole("combobox", { name: "Libellé / Tiers" }).fill(label);
    await compose.getByRole("combobox", { name: "Catégorie" }).selectOption("restaurant");
    await compose.getByRole("textbox", { name: "Montant" }).fill(amount);
    await compose.getByRole("textbox", { name: "Montant" }).press("Enter");
  };
  await typeExpense("Bistrot", "120");
  await expect(line).toContainText(nb("−180,00 €"));
  await expect(line).toContainText("40 %");
  await typeExpense("Brasserie", "250");
  await expect(line).toContainText(nb("−0,00 €"));
  await expect(line).toContainText(nb("Dépassement 70,00 €"));

  // A budget switched off is left out of the totals.
  await page.getByRole("tab", { name: "Budgets" }).click();
  await budgets.getByRole("row", { name: /Budget Restaurant/ }).getByRole("switch", { name: "État" }).click();
  await expect(budgets.getByRole("row", { name: /Budget Restaurant/ }).getByRole("switch")).toHaveAttribute(
    "aria-checked",
    "false",
  );
  await expect(totals).toContainText(nb("−1 200,00 €"));
  await expect(totals).toContainText(nb("1 300,00 €"));
});

test("a transfer whose destination is gone is skipped and named; deletions ask first", async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, { name: "Courant" });
  const livretId = await addAccount(request, calepa, { name: "Livret", accountType: "savings" });
  await visit(page, calepa, `/accounts/${accountId}`);
  await page.getByRole("tab", { name: "Budgets" }).click();

  await page.getByRole("button", { name: "Ajouter une opération récurrente" }).click();
  const box = dialog(page);
  await box.getByLabel("Libellé / Tiers").fill("Épargne");
  await expect(box.getByLabel("Compte de destination (facultatif)")).toHaveCount(0);
  await box.getByLabel("Catégorie (facultatif)").selectOption("virement-interne");
  await box.getByLabel("Compte de destination (facultatif)").selectOption(livretId);
  await box.getByLabel("Jour du mois").fill("5");
  await box.getByLabel("Montant").fill("100");
  await box.getByRole("button", { name: "Enregistrer" }).click();
  const recurring = page.getByRole("table", { name: "Opérations récurrentes" });
  await expect(recurring.getByRole("row").nth(1)).toContainText("Virement interne Livret");

  await command(request, calepa, "deleteAccount", { id: livretId });
  await page.reload();
  await page.getByRole("tab", { name: "Budgets" }).click();
  await expect(recurring.getByRole("row").nth(1)).toContainText("Virement interne");
  await expect(recurring.getByRole("row").nth(1)).not.toContainText("Livret");

  await page.getByRole("button", { name: "Ajouter au mois" }).click();
  await expect(page.getByRole("alert")).toHaveText(
    "Épargne n’a pas été ajouté\u00a0: choisissez un compte de destination.",
  );
  await expect(region(page, "Ajouter les opérations récurrentes et budgets au mois").getByRole("status")).toHaveCount(0);

  // Another month clears the warning.
  await region(page, "Ajouter les opérations récurrentes et budgets au mois").getByRole("button", { name: "Mois suivant" }).click();
  await expect(page.getByRole("alert")).toHaveCount(0);

  await recurring.getByRole("button", { name: "Supprimer" }).click();
  await expect(dialog(page)).toContainText("Supprimer cette opération récurrente ?");
  await dialog(page).getByRole("button", { name: "Annuler" }).click();
  await expect(recurring.getByRole("row")).toHaveCount(2);
  await recurring.getByRole("button", { name: "Supprimer" }).click();
  await dialog(page).getByRole("button", { name: "Confirmer" }).click();
  await expect(page.getByText("Aucune opération récurrente pour ce compte.")).toBeVisible();
});
