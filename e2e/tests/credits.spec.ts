import type { Page } from "@playwright/test";
import { command, nb } from "./account-api";
import { expect, test } from "./fixtures";

const form = (page: Page, name: string) => page.getByRole("form", { name });

test("a loan added through the dialog: its card, its screen and the credit calendar", async ({ app: page }) => {
  await page.getByRole("button", { name: "Ajouter un compte" }).click();
  const dialog = form(page, "Ajouter un compte");
  await dialog.getByLabel("Nom du compte").fill("Prêt auto");
  await dialog.getByLabel("Type de compte").selectOption({ label: "Crédit" });
  await dialog.getByLabel("Banque").selectOption({ label: "LCL" });
  await expect(dialog.getByLabel("Solde de début")).toBeHidden();
  await expect(dialog.getByLabel("Assurance mensuelle")).toHaveValue("0,00");
  const save = dialog.getByRole("button", { name: "Enregistrer" });
  const error = dialog.getByRole("alert");

  // The checks come one at a time, in the form's order.
  await save.click();
  await expect(error).toHaveText("Le montant n’est pas valide.");
  const amount = dialog.getByLabel("Montant", { exact: true });
  await amount.fill("0");
  await save.click();
  await expect(error).toHaveText("Le montant doit être supérieur à 0.");
  await amount.fill("10000");
  const rate = dialog.getByLabel("Taux d’intérêt (pourcentage annuel)");
  await rate.fill("3,5555");
  await save.click();
  await expect(error).toHaveText("Le taux d’intérêt n’est pas valide.");
  await rate.fill("3,5");
  const installments = dialog.getByLabel("Nombre de mensualités");
  await installments.fill("1201");
  await save.click();
  await expect(error).toHaveText("Le nombre de mensualités doit être un entier compris entre 1 et 1 200.");
  await installments.fill("12");
  await save.click();
  await expect(error).toHaveText("La date est obligatoire.");

  // Amount and rate take the host's form when they lose the focus; the monthly line follows the typing.
  await expect(amount).toHaveValue(nb("10 000,00"));
  await expect(rate).toHaveValue("3,50");
  await dialog.getByLabel("Date début").fill("2024-01-31");
  await dialog.getByLabel("Assurance mensuelle").fill("5");
  await expect(dialog.getByText("Mensualité", { exact: true })).toBeVisible();
  await expect(dialog.locator(".credit-payment-value")).toHaveText(nb("854,22 €"));
  await dialog.getByLabel("Numéro du contrat").fill(" PA-1 ");
  await save.click();
  await expect(dialog).toBeHidden();

  // The card: the capital due today, in the plain style, and the bar of the months gone by.
  await expect(page.getByRole("heading", { name: "Crédit (1)" })).toBeVisible();
  const card = page.getByRole("listitem").filter({ hasText: "Prêt auto" });
  await expect(card).toContainText("n° PA-1");
  await expect(card.locator(".balance-remaining .amount-plain")).toHaveText(nb("0,00 €"));
  const bar = card.getByRole("progressbar");
  await expect(bar).toHaveAttribute("aria-valuenow", "100");
  await expect(bar).toHaveAccessibleName("100 %");

  // Its screen: the facts and the table, first and last lines and the TOTAL line.
  await card.getByRole("link").click();
  await expect(page.getByRole("heading", { name: "Prêt auto" })).toBeVisible();
  await expect(page.getByText("PA-1 — LCL")).toBeVisible();
  await expect(page.locator(".credit-facts").getByText("12 / 12 (100%)")).toBeVisible();
  await expect(page.locator(".credit-facts").getByRole("progressbar")).toHaveAccessibleName("100 %");
  const table = page.getByRole("table", { name: "Tableau d’amortissement" });
  const rows = table.locator("tbody tr");
  await expect(rows).toHaveCount(13);
  await expect(rows.nth(1).locator("td:visible")).toHaveText(
    ["29/02/2024", "29,17 €", "820,05 €", "5,00 €", "9 179,95 €", "854,22 €"].map(nb),
  );
  await expect(rows.nth(12).locator("td:visible")).toHaveText(
    ["31/01/2025", "2,47 €", "846,75 €", "5,00 €", "0,00 €", "854,22 €"].map(nb),
  );
  await expect(rows.nth(12)).toHaveClass(/is-past/);
  await expect(table.locator("tfoot tr").locator("th:visible, td:visible")).toHaveText(
    ["TOTAL", "190,60 €", "10 000,00 €", "60,00 €", "", "10 250,60 €"].map(nb),
  );
  await expect(page.getByRole("link", { name: "Retour" })).toHaveAttribute("href", "/accounts");

  // The credit calendar, reached from the credits' heading.
  await page.getByRole("link", { name: "Retour" }).click();
  await page.getByRole("link", { name: "Calendrier des crédits" }).click();
  const grid = page.getByRole("grid", { name: "Calendrier des crédits" });
  await expect(grid).toBeVisible();
  await expect(grid.getByRole("columnheader")).toHaveText(["Crédits", "2024", "2025"]);
  const cell = grid.getByRole("button", { name: "Prêt auto 2024" });
  await cell.hover();
  const popover = page.getByRole("dialog", { name: "Prêt auto n° PA-1" });
  await expect(popover).toBeVisible();
  await expect(popover).toContainText(nb("Montant emprunté10 000 €"));
  await expect(popover).toContainText(nb("Montant échéance854,22 €"));
  await expect(page.locator(".credit-calendar-footer")).toHaveText(
    nb("Total des échéances remboursées 2024 : 9 396,42 €Capital restant dû au 31/12/2024 : 846,75 €"),
  );
  // Escape dismisses the pop-over and the selected year.
  await page.mouse.move(5, 5);
  await page.keyboard.press("Escape");
  await expect(popover).toBeHidden();
  await expect(page.locator(".credit-calendar-footer")).toBeHidden();

  // A cell opens the credit, whose back link returns to the calendar.
  await cell.click();
  await expect(page.getByRole("heading", { name: "Prêt auto" })).toBeVisible();
  await page.getByRole("link", { name: "Retour" }).click();
  await expect(page).toHaveURL(/\/accounts\/credits$/);
});

test("the credit calendar without any credit, then with one", async ({ app: page, request, calepa }) => {
  await page.goto(`${calepa.origin}/accounts/credits`);
  await expect(page.getByText("Aucun crédit.")).toBeVisible();
  const answer = await command(request, calepa, "saveAccount", {
    name: "Ancien prêt",
    bankId: "lcl",
    accountType: "credit",
    initialBalance: "0",
    credit: { amount: "1000", annualRate: "2", installments: "24", startDate: "2025-05-01", insurance: "0" },
  });
  expect(answer.id).toBeTruthy();
  await page.reload();
  await expect(page.getByRole("grid", { name: "Calendrier des crédits" })).toBeVisible();
});
