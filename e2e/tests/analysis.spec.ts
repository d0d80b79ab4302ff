// The Analyse tab of a current account: the month's receipts and expenses by
// category, and one category's detail over twelve months.
import type { Page } from "@playwright/test";
import { addAccount, addOperation, monthDate, nb } from "./account-api";
import { expect, test, visit } from "./fixtures";

/** "Novembre 2026" for the month `offset` months away from the current one. */
function monthYear(offset: number): string {
  const now = new Date();
  const text = new Intl.DateTimeFormat("fr-FR", { month: "long", year: "numeric" }).format(
    new Date(now.getFullYear(), now.getMonth() + offset, 1),
  );
  return text.charAt(0).toUpperCase() + text.slice(1);
}

const block = (page: Page, heading: string) => page.locator(".direction-ring").filter({ hasText: heading });
const detail = (page: Page) => page.locator(".category-detail");

test("a month's analysis, a category's detail from the legend and from a slice, another month's bar", async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  const expense = { type: "expense" as const };
  await addOperation(request, calepa, id, { date: monthDate(0, 1), label: "Salaire", amount: 250000, type: "income", categoryId: "salaires" });
  await addOperation(request, calepa, id, { ...expense, date: monthDate(0, 2), label: "Carrefour", amount: 6000, categoryId: "hyper-supermarches" });
  await addOperation(request, calepa, id, { ...expense, date: monthDate(0, 3), label: "Pizzeria", amount: 3000, categoryId: "restaurant" });
  await addOperation(request, calepa, id, { ...expense, date: monthDate(0, 4), label: "Divers", amount: 1000 });
  await addOperation(request, calepa, id, { ...expense, date: monthDate(-1, 12), label: "Lidl", amount: 2000, categoryId: "hyper-supermarches" });

  await visit(page, calepa, `/accounts/${id}`);
  await page.getByRole("tab", { name: "Analyse" }).click();

  const income = block(page, "Entrées");
  const expenses = block(page, "Sorties");
  await expect(income.locator(".donut-total")).toHaveText(nb("2 500,00 €"));
  await expect(income.locator(".legend-row")).toHaveText([nb("Salaires100,00 %2 500,00 €")]);
  await expect(expenses.locator(".legend-row")).toHaveText([
    nb("Hyper/Supermarché60,00 %−60,00 €"),
    nb("Restaurant30,00 %−30,00 €"),
    nb("Sans catégorie10,00 %−10,00 €"),
  ]);
  await expect(expenses.getByRole("group", { name: "Hyper/Supermarché, Restaurant, Sans catégorie" })).toBeVisible();

  // From the legend: the detail of the category, the current month listed.
  await expenses.locator(".legend-row").first().click();
  await expect(detail(page).getByRole("heading", { level: 2 })).toHaveText("Hyper/Supermarché, Sorties");
  const bars = detail(page).locator(".month-bar");
  await expect(bars).toHaveCount(12);
  await expect(bars.last()).toHaveAttribute("aria-pressed", "true");
  await expect(detail(page).locator("tbody tr")).toHaveText([/CARREFOUR−60,00\u00a0€$/]);

  // Another month's bar lists that month.
  await detail(page).getByRole("button", { name: `${monthYear(-1)}, Hyper/Supermarché` }).click();
  await expect(detail(page).getByRole("heading", { level: 3 })).toHaveText(monthYear(-1));
  await expect(detail(page).locator("tbody tr")).toHaveText([/LIDL−20,00\u00a0€$/]);
  await expect(bars.nth(10)).toHaveAttribute("aria-pressed", "true");

  // Fermer goes back to the two blocks, the focus on the row it came from.
  await detail(page).getByRole("button", { name: "Fermer" }).click();
  await expect(expenses.locator(".legend-row").first()).toBeFocused();

  // A slice by keyboard.
  await expenses.locator('path[aria-label="Restaurant"]').focus();
  await page.keyboard.press("Enter");
  await expect(detail(page).getByRole("heading", { level: 2 })).toHaveText("Restaurant, Sorties");
  await detail(page).getByRole("button", { name: "Fermer" }).click();
  // The focus goes back to Restaurant's legend row once the blocks are drawn;
  // only then may another slice take it.
  await expect(expenses.locator(".legend-row:focus")).toHaveCount(1);
  await expenses.locator('path[aria-label="Sans catégorie"]').focus();
  await page.keyboard.press(" ");
  await expect(detail(page).getByRole("heading", { level: 2 })).toHaveText("Sans catégorie, Sorties");

  // Changing the month closes the detail; the month before has no receipt.
  await page.getByRole("button", { name: "Mois précédent" }).click();
  await expect(detail(page)).toHaveCount(0);
  await expect(income).toContainText("Aucune entrée ce mois.");
  await expect(expenses.locator(".legend-row")).toHaveText([nb("Hyper/Supermarché100,00 %−20,00 €")]);

  // The analysed month stays while the tabs change.
  await page.getByRole("tab", { name: "Opérations" }).click();
  await page.getByRole("tab", { name: "Analyse" }).click();
  await expect(income).toContainText("Aucune entrée ce mois.");
  await page.getByRole("button", { name: "Aujourd’hui" }).click();
  await expect(income.locator(".legend-row")).toHaveCount(1);
});
