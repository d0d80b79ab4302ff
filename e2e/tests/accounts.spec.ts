import type { APIRequestContext, Locator, Page } from "@playwright/test";
import type { SaveAccountArgs } from "../../ui/src/screens/accounts/api";
import { expect, test, type Calepa, browserOnly } from "./fixtures";
import { command, localDate, nb, repaidLoan } from "./account-api";

const smallWindow = browserOnly("the window is at least 800 × 600 pixels");

async function addAccount(
  request: APIRequestContext,
  calepa: Calepa,
  fields: Partial<SaveAccountArgs> & Pick<SaveAccountArgs, "name" | "bankId">,
) {
  const answer = await command(request, calepa, "saveAccount", {
    initialBalance: "0",
    accountType: "checking",
    ...(fields.accountType === "credit" && !fields.credit ? { credit: repaidLoan } : {}),
    ...fields,
  });
  return answer.id!;
}

const form = (page: Page, name: string) => page.getByRole("form", { name });
const card = (page: Page, name: string) => page.getByRole("listitem").filter({ has: page.getByRole("link", { name }) });

test("adding an account checks the form, then shows its card", async ({ app: page }) => {
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
  await page.getByRole("button", { name: "Ajouter un compte" }).click();
  const dialog = form(page, "Ajouter un compte");
  await expect(dialog).toBeVisible();
  await expect(dialog.getByLabel("Nom du compte")).toBeFocused();
  // While adding, the empty state gives way to the dialog.
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeHidden();

  const banks = await dialog.getByLabel("Banque").locator("option").allTextContents();
  expect(banks[0]).toBe("Choisir une banque");
  expect(banks.at(-1)).toBe("Autre");
  expect(banks.indexOf("bunq")).toBe(banks.indexOf("BoursoBank") + 1);
  expect(banks.indexOf("Caisse d'Épargne")).toBe(banks.indexOf("bunq") + 1);
  await expect(dialog.getByLabel("Type de compte").locator("option")).toHaveText([
    "Compte courant",
    "Épargne",
    "Placement financier",
    "Crédit",
  ]);

  await dialog.getByLabel("Nom du compte").fill("   ");
  await dialog.getByLabel("Banque").selectOption({ label: "Crédit Agricole" });
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Le nom est obligatoire.");

  await dialog.getByLabel("Nom du compte").fill("  Compte joint ");
  const balance = dialog.getByLabel("Solde de début");
  await expect(balance).toHaveValue("0,00");
  await balance.fill("12,345");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Le montant n’est pas valide.");

  // The field selects everything when it takes the focus, and is rewritten when it loses it.
  await balance.click();
  await page.keyboard.type("-150,5");
  await dialog.getByLabel("IBAN / RIB").click();
  await expect(balance).toHaveValue("-150,50");
  await page.keyboard.type("fr76 3000 6000 0112 3456 7890 189");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toBeHidden();

  await expect(page.getByRole("heading", { name: "Comptes courants (1)" })).toBeVisible();
  const joint = card(page, "Compte joint");
  await expect(joint.getByRole("link")).toContainText("n° •••• 0189");
  await expect(joint.getByRole("link")).toContainText("CRÉDIT AGRICOLE");
  await expect(joint.getByRole("link")).toContainText(nb("−150,50 €"));
  await expect(joint.getByRole("link")).toHaveAttribute("href", /^\/accounts\/[0-9a-f-]{36}$/);
  await expect(joint.getByRole("button", { name: "Modifier le compte" })).toHaveAttribute("title", "Modifier le compte");
  await expect(joint.getByRole("button", { name: "Supprimer" })).toHaveAttribute("title", "Supprimer");

  // A press on the shaded area closes the dialog without saving.
  await page.getByRole("button", { name: "Ajouter un compte" }).click();
  await form(page, "Ajouter un compte").getByLabel("Nom du compte").fill("Jamais");
  await page.mouse.click(5, 5);
  await expect(form(page, "Ajouter un compte")).toBeHidden();
  await expect(page.getByRole("link", { name: /Jamais/ })).toHaveCount(0);

  await joint.getByRole("link").click();
  await expect(page).toHaveURL(/\/accounts\/[0-9a-f-]{36}$/);
});

test("changing an account's type keeps or drops its fields", async ({ app: page, calepa, request }) => {
  await addAccount(request, calepa, {
    name: "Courant",
    bankId: "lcl",
    iban: "FR7630006000011234567890189",
    initialBalance: "250",
  });
  await page.reload();
  await card(page, "Courant").getByRole("button", { name: "Modifier le compte" }).click();
  const dialog = form(page, "Modifier le compte");
  await expect(dialog.getByLabel("Nom du compte")).toHaveValue("Courant");
  await expect(dialog.getByLabel("IBAN / RIB")).toHaveValue("FR7630006000011234567890189");
  await expect(dialog.getByLabel("Solde de début")).toHaveValue("250,00");

  // The IBAN field shows for a current account only, the opening balance for every type but credit.
  await dialog.getByLabel("Type de compte").selectOption("savings");
  await expect(dialog.getByLabel("IBAN / RIB")).toBeHidden();
  await dialog.getByLabel("Type de compte").selectOption("credit");
  await expect(dialog.getByLabel("Solde de début")).toBeHidden();
  await dialog.getByLabel("Type de compte").selectOption("savings");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole("heading", { name: "Épargne (1)" })).toBeVisible();
  // A savings book keeps the IBAN it had.
  await expect(card(page, "Courant").getByRole("link")).toContainText("n° •••• 0189");
  await expect(card(page, "Courant").getByRole("link")).toContainText(nb("250,00 €"));

  await card(page, "Courant").getByRole("button", { name: "Modifier le compte" }).click();
  const edit = form(page, "Modifier le compte");
  await edit.getByLabel("Type de compte").selectOption("credit");
  // A credit is saved with its terms: a loan repaid long ago owes nothing.
  await edit.getByLabel("Montant", { exact: true }).fill("1000");
  await edit.getByLabel("Taux d’intérêt (pourcentage annuel)").fill("1");
  await edit.getByLabel("Nombre de mensualités").fill("12");
  await edit.getByLabel("Date début").fill("2000-01-15");
  await edit.getByRole("button", { name: "Enregistrer" }).click();
  await expect(page.getByRole("heading", { name: "Crédit (1)" })).toBeVisible();
  await expect(card(page, "Courant").getByRole("link")).not.toContainText("n°");
  await expect(card(page, "Courant").getByRole("link")).toContainText(nb("0,00 €"));
});

test("cards show the balance of today and the upcoming operations", async ({ app: page, calepa, request }) => {
  const courant = await addAccount(request, calepa, { name: "Courant", bankId: "lcl", initialBalance: "1000" });
  const livret = await addAccount(request, calepa, { name: "Livret", bankId: "lcl", accountType: "savings" });
  const loans = [
    await addAccount(request, calepa, { name: "Prêt maison", bankId: "lcl", accountType: "credit" }),
    await addAccount(request, calepa, { name: "Prêt auto", bankId: "lcl", accountType: "credit" }),
  ];
  expect(loans).toHaveLength(2);
  const operation = (accountId: string, date: string, type: "expense" | "income", amount: number, label = "Achat") =>
    command(request, calepa, "addOperation", { accountId, date, label, type, amount });
  await operation(courant, localDate(-1), "expense", 4000);
  await operation(courant, localDate(5), "income", 150000, "Salaire");
  // Upcoming operations of the savings book sum to 0: no line.
  await operation(livret, localDate(3), "income", 2000);
  await operation(livret, localDate(4), "expense", 2000);
  await page.reload();

  await expect(page.getByRole("heading", { level: 2 })).toHaveText(["Comptes courants (1)", "Épargne (1)", "Crédits (2)"]);
  const courantCard = card(page, "Courant").getByRole("link");
  await expect(courantCard).toContainText(nb("960,00 €"));
  await expect(courantCard).toContainText(nb("+1 500,00 € d’opérations prévues prochainement."));
  await expect(card(page, "Livret").getByRole("link")).not.toContainText("prochainement");

  // A transfer of today moves both balances at once.
  await command(request, calepa, "addInternalTransfer", {
    accountId: courant,
    destinationAccountId: livret,
    date: localDate(0),
    label: "Épargne",
    type: "expense",
    amount: 10000,
  });
  await page.reload();
  await expect(courantCard).toContainText(nb("860,00 €"));
  await expect(card(page, "Livret").getByRole("link")).toContainText(nb("100,00 €"));
  await command(request, calepa, "setInitialBalance", { id: courant, amount: -100000 });
  await page.reload();
  await expect(courantCard.locator(".amount-balance-negative")).toHaveText(nb("−1 140,00 €"));
});

test("the search keeps the accounts whose fields or operations contain it", async ({ app: page, calepa, request }) => {
  const joint = await addAccount(request, calepa, { name: "Compte joint", bankId: "boursorama" });
  await addAccount(request, calepa, { name: "Perso", bankId: "boursorama" });
  await addAccount(request, calepa, { name: "Livret A", bankId: "lcl", accountType: "savings" });
  await command(request, calepa, "addOperation", {
    accountId: joint,
    date: localDate(0),
    label: "Boulangerie du Marché",
    type: "expense",
    amount: 320,
  });
  await page.reload();
  const search = page.getByRole("searchbox", { name: "Rechercher des opérations" });
  await expect(search).toHaveAttribute("placeholder", "Rechercher des opérations");
  const cardNames = page.locator(".account-name");
  await expect(cardNames).toHaveText(["Compte joint", "Perso", "Livret A"]);

  const cases: [string, string[], string[]][] = [
    ["boursobank", ["Compte joint", "Perso"], ["Comptes courants (2)"]],
    ["  MARCHÉ ", ["Compte joint"], ["Comptes courants (1)"]],
    ["épargne", ["Livret A"], ["Épargne (1)"]],
  ];
  for (const [query, names, headings] of cases) {
    await search.fill(query);
    await expect(cardNames).toHaveText(names);
    await expect(page.getByRole("heading", { level: 2 })).toHaveText(headings);
  }
  await search.fill("introuvable");
  await expect(page.getByText("Aucun compte ne correspond à cette recherche.")).toBeVisible();
  await expect(cardNames).toHaveCount(0);
  await search.fill("");
  await expect(cardNames).toHaveCount(3);
});

test("a card is one row: name, number and bank on the left, figure and chevron on the right, the buttons beside", smallWindow, async ({
  app: page,
  calepa,
  request,
}) => {
  await addAccount(request, calepa, {
    name: "Compte joint",
    bankId: "credit-agricole",
    iban: "FR7630006000011234567890189",
    initialBalance: "-1234567,89",
  });
  for (const width of [1280, 600]) {
    await page.setViewportSize({ width, height: 860 });
    await page.reload();
    const item = card(page, "Compte joint");
    const box = async (locator: Locator) => (await locator.boundingBox())!;
    const link = await box(item.getByRole("link"));
    const name = await box(item.locator(".account-name"));
    const number = await box(item.getByText("n° •••• 0189"));
    const bank = await box(item.getByText("CRÉDIT AGRICOLE"));
    const figure = await box(item.locator(".account-card-figure"));
    const chevron = await box(item.locator(".account-card-link > svg"));
    const edit = await box(item.getByRole("button", { name: "Modifier le compte" }));
    const remove = await box(item.getByRole("button", { name: "Supprimer" }));
    const middle = (b: { y: number; height: number }) => b.y + b.height / 2;
    const at = `at ${width} px`;

    // One row, about as tall as its two lines of text, not a column of stacked parts.
    expect((await box(item)).height, at).toBeLessThan(110);
    // The number follows the name on its line; the bank is under them.
    expect(number.x, at).toBeGreaterThan(name.x + name.width);
    expect(Math.abs(middle(number) - middle(name)), at).toBeLessThan(6);
    expect(Math.abs(bank.x - name.x), at).toBeLessThan(2);
    expect(bank.y, at).toBeGreaterThanOrEqual(name.y + name.height - 1);
    // The figure is at the right of the identity, level with it, inside the link.
    expect(figure.x, at).toBeGreaterThan(Math.max(number.x + number.width, bank.x + bank.width));
    expect(figure.y, at).toBeLessThan(bank.y + bank.height);
    expect(figure.y + figure.height, at).toBeGreaterThan(name.y);
    expect(chevron.x, at).toBeGreaterThanOrEqual(figure.x + figure.width);
    expect(chevron.x + chevron.width, at).toBeLessThanOrEqual(link.x + link.width);
    // The pencil, then the bin, beside the link on its line.
    expect(edit.x, at).toBeGreaterThanOrEqual(link.x + link.width);
    expect(remove.x, at).toBeGreaterThanOrEqual(edit.x + edit.width);
    for (const button of [edit, remove]) expect(Math.abs(middle(button) - middle(link)), at).toBeLessThan(3);
  }
  // The bin is drawn in the danger colour, the colour of a balance below zero.
  const colour = (locator: Locator) => locator.evaluate((element) => getComputedStyle(element).color);
  const item = card(page, "Compte joint");
  expect(await colour(item.getByRole("button", { name: "Supprimer" }))).toBe(
    await colour(item.locator(".amount-balance-negative")),
  );
  expect(await colour(item.getByRole("button", { name: "Modifier le compte" }))).not.toBe(
    await colour(item.locator(".amount-balance-negative")),
  );
});

test("deleting an account asks for confirmation first", async ({ app: page, calepa, request }) => {
  await addAccount(request, calepa, { name: "Courant", bankId: "lcl" });
  await addAccount(request, calepa, { name: "Ancien", bankId: "lcl" });
  await page.reload();

  await card(page, "Ancien").getByRole("button", { name: "Supprimer" }).click();
  const confirm = page.getByRole("dialog", { name: "Supprimer" });
  await expect(confirm).toContainText("Supprimer ce compte, ses opérations, ses opérations récurrentes et ses budgets ?");
  await confirm.getByRole("button", { name: "Annuler" }).click();
  await expect(confirm).toBeHidden();
  await expect(page.locator(".account-name")).toHaveText(["Courant", "Ancien"]);

  await card(page, "Ancien").getByRole("button", { name: "Supprimer" }).click();
  await page.getByRole("dialog", { name: "Supprimer" }).getByRole("button", { name: "Confirmer" }).click();
  await expect(page.locator(".account-name")).toHaveText(["Courant"]);

  await card(page, "Courant").getByRole("button", { name: "Supprimer" }).click();
  await page.getByRole("dialog", { name: "Supprimer" }).getByRole("button", { name: "Confirmer" }).click();
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
  await expect(page.getByRole("searchbox")).toHaveCount(0);
});
