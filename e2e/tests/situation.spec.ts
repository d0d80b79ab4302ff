// The household situation screen: incomes, expenses with detail lines, wealth,
// a property linked to its loan, the indicators and the allocation chart.
import type { Locator, Page } from "@playwright/test";
import { addAccount, command, nb, runningLoan } from "./account-api";
import { expect, test, visit } from "./fixtures";

const card = (page: Page, title: string) =>
  page.locator("section.card").filter({ has: page.getByRole("heading", { level: 2, name: title, exact: true }) });

const rowOf = (page: Page, table: string, name: string) =>
  page.getByRole("table", { name: table }).getByRole("row").filter({ hasText: name });

test("a household's net worth, debt ratio, cushion and allocation, then its loan deleted", async ({
  app: page,
  calepa,
  request,
}) => {
  const loan = await addAccount(request, calepa, {
    name: "Prêt maison",
    accountType: "credit",
    credit: runningLoan("120 000", "240"),
  });
  await addAccount(request, calepa, { name: "Contrat vie", accountType: "investment", initialBalance: "50 000" });
  await command(request, calepa, "saveIncome", {
    id: "",
    label: "Salaire Paul",
    amount: "2 000",
    months: "12",
    role: "salary",
    rentCushion: false,
  });
  await command(request, calepa, "saveExpense", {
    id: "",
    label: "Pension",
    amount: "300",
    months: "12",
    inDebtRatio: true,
    details: [],
  });
  await command(request, calepa, "saveExpense", {
    id: "",
    label: "Assurance",
    amount: "50",
    months: "12",
    inDebtRatio: false,
    details: [],
  });
  await visit(page, calepa, "/situation");
  await expect(page.getByRole("heading", { level: 1, name: "Situation financière" })).toBeVisible();

  // The second salary through its dialog: the label has the focus, the role's hint follows the role.
  await page.getByRole("button", { name: "Ajouter un revenu" }).click();
  let dialog = page.getByRole("dialog", { name: "Ajouter un revenu" });
  await expect(dialog.getByLabel("Libellé")).toBeFocused();
  await expect(dialog).toContainText("Entre pour 100 % au dénominateur du taux d’endettement.");
  await expect(dialog.getByLabel("Compte dans le matelas de loyers")).toHaveCount(0);
  await page.keyboard.type("Salaire Anne");
  await dialog.getByLabel("Montant mensuel").fill("2 500");
  await dialog.getByLabel("Montant mensuel").press("Enter");
  await expect(dialog).toBeHidden();

  // The rent, marked for the cushion; 13 months are refused first.
  await page.getByRole("button", { name: "Ajouter un revenu" }).click();
  dialog = page.getByRole("dialog", { name: "Ajouter un revenu" });
  await dialog.getByLabel("Libellé").fill("Loyer studio");
  await dialog.getByLabel("Rôle").selectOption("rent");
  await expect(dialog).toContainText("Entre pour 90 % au dénominateur, et peut compter dans le matelas de loyers.");
  await dialog.getByLabel("Montant mensuel").fill("800");
  await dialog.getByLabel("Mois retenus").fill("13");
  await dialog.getByLabel("Compte dans le matelas de loyers").check();
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Le nombre de mois est un entier compris entre 1 et 12.");
  await dialog.getByLabel("Mois retenus").fill("12");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toBeHidden();

  const incomes = page.getByRole("table", { name: "Revenus" });
  await expect(rowOf(page, "Revenus", "Loyer studio").getByRole("cell")).toHaveText(
    ["Loyer studio", "Loyer", nb("800 €"), "12", nb("9 600 €"), "Oui", ""],
  );
  await expect(incomes.getByRole("row").last()).toContainText(nb("5 300 €"));
  await expect(incomes.getByRole("row").last()).toContainText(nb("63 600 €"));

  // An expense split into two detail lines: the monthly amount is their sum, worked out by the host.
  await page.getByRole("button", { name: "Ajouter une dépense" }).click();
  dialog = page.getByRole("dialog", { name: "Ajouter une dépense" });
  await expect(dialog.getByLabel("Libellé", { exact: true })).toBeFocused();
  await page.keyboard.type("Charges");
  await dialog.getByRole("button", { name: "Ajouter un détail" }).click();
  await expect(dialog.getByLabel("Libellé du détail")).toBeFocused();
  await page.keyboard.type("Eau");
  await dialog.getByLabel("Montant du détail").fill("29,60");
  await dialog.getByRole("button", { name: "Ajouter un détail" }).click();
  await dialog.getByLabel("Libellé du détail").last().fill("Électricité");
  await dialog.getByLabel("Montant du détail").last().fill("70");
  await expect(dialog.getByLabel("Montant du détail").first()).toHaveValue("30");
  await expect(dialog.getByLabel("Montant mensuel")).toBeDisabled();
  await expect(dialog.getByLabel("Montant mensuel")).toHaveValue("100");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toBeHidden();
  const expenses = page.getByRole("table", { name: "Dépenses" });
  await expect(expenses.getByRole("row").filter({ hasText: "Électricité" })).toContainText(nb("70 €"));
  await expect(expenses.getByRole("row").last()).toContainText(nb("450 €"));
  await expect(expenses.getByRole("row").last()).toContainText(nb("5 400 €"));

  // The life insurance contract moves to its class through the table.
  await page.getByRole("combobox", { name: "Classe de Contrat vie" }).selectOption("lifeInsurance");
  await expect(page.getByRole("combobox", { name: "Classe de Contrat vie" })).toHaveValue("lifeInsurance");

  // The house, primary residence, financed by the loan.
  await page.getByRole("button", { name: "Ajouter un bien" }).click();
  dialog = page.getByRole("dialog", { name: "Ajouter un bien" });
  await expect(dialog.getByLabel("Nom")).toBeFocused();
  await expect(dialog.getByLabel("Titulaire")).toHaveValue("Commun");
  await page.keyboard.type("Maison");
  await dialog.getByLabel("Estimation").fill("300 000");
  await dialog.getByLabel("Crédit").selectOption({ label: "Prêt maison" });
  await expect(dialog.getByLabel("Loyer")).toContainText("Loyer studio");
  await dialog.getByLabel("Résidence principale").check();
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toBeHidden();
  const house = page.getByRole("table", { name: "Immobilier" }).getByRole("row").filter({ hasText: "Maison" });
  await expect(house.getByRole("link", { name: "Prêt maison" })).toHaveAttribute("href", `/accounts/${loan}`);
  await expect(house).toContainText("Résidence principale");

  // Gross 350 000 €, minus the 120 000 € still owed.
  await expect(page.locator(".situation-net-figure")).toHaveText(`Actif net${nb("230 000 €")}`);
  await expect(card(page, "Actif net")).toContainText(nb("230 000 €"));
  await expect(page.locator(".allocation-legend li")).toHaveText([
    `Immobilier${nb("300 000 €")}`,
    `Assurance vie${nb("50 000 €")}`,
  ]);
  const chart = page.getByRole("img", { name: "Immobilier 85,7\u00a0%. Assurance vie 14,3\u00a0%" });
  await expect(chart).toContainText(nb("350 000 €"));
  await expect(rowOf(page, "Passif", "Prêt maison")).toContainText(nb("500 €"));
  await expect(rowOf(page, "Passif", "Prêt maison")).toContainText(nb("120 000 €"));

  // Debt ratio: (12 × 500 € + 3 600 €) / (54 000 € + 90 % of 9 600 €); cushion: 2 700 € + 4 800 € + 3 000 €.
  const indicators = card(page, "Indicateurs");
  await expect(indicators.locator(".indicator-block").first()).toContainText(nb("15,3 %"));
  await expect(indicators.locator(".indicator-line")).toHaveText([
    `Mensualités annuelles des crédits${nb("6 000 €")}`,
    `Dépenses annuelles dans le taux${nb("3 600 €")}`,
    `Numérateur${nb("9 600 €")}`,
    `Salaires annuels${nb("54 000 €")}`,
    `90 % des loyers annuels${nb("8 640 €")}`,
    `Dénominateur${nb("62 640 €")}`,
    `Six mois de dépenses${nb("2 700 €")}`,
    `Six mois de loyers${nb("4 800 €")}`,
    `Six mois du crédit de la résidence principale${nb("3 000 €")}`,
  ]);
  await expect(indicators.locator(".indicator-block").last()).toContainText(nb("10 500 €"));

  // The loan deleted: the property loses its link, the liabilities and the indicators follow.
  await command(request, calepa, "deleteAccount", { id: loan });
  await page.reload();
  await expect(page.locator(".situation-net-figure")).toHaveText(`Actif net${nb("350 000 €")}`);
  await expect(house.getByRole("link")).toHaveCount(0);
  await expect(card(page, "Patrimoine")).toContainText("Aucun crédit.");
  await expect(indicators.locator(".indicator-block").first()).toContainText(nb("5,7 %"));
  await expect(indicators).toContainText(
    "La résidence principale n’a pas de crédit dont la mensualité est connue : cette composante vaut zéro.",
  );
  await expect(indicators.locator(".indicator-block").last()).toContainText(nb("7 500 €"));
});

test("lines are edited and deleted from their tables, Escape closing a dialog unchanged", async ({
  app: page,
  calepa,
  request,
}) => {
  await command(request, calepa, "saveIncome", {
    id: "",
    label: "Salaire",
    amount: "3 000",
    months: "12",
    role: "salary",
    rentCushion: false,
  });
  await visit(page, calepa, "/situation");
  const salary = rowOf(page, "Revenus", "Salaire");

  await salary.getByRole("button", { name: "Modifier Salaire" }).click();
  let dialog = page.getByRole("dialog", { name: "Modifier le revenu" });
  await expect(dialog.getByLabel("Montant mensuel")).toHaveValue(nb("3 000"));
  await dialog.getByLabel("Montant mensuel").fill("9 999");
  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
  await expect(salary.getByRole("button", { name: "Modifier Salaire" })).toBeFocused();
  await expect(salary).toContainText(nb("3 000 €"));

  await salary.getByRole("button", { name: "Modifier Salaire" }).click();
  dialog = page.getByRole("dialog", { name: "Modifier le revenu" });
  await dialog.getByLabel("Mois retenus").fill("6");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(salary).toContainText(nb("18 000 €"));

  await salary.getByRole("button", { name: "Supprimer Salaire" }).click();
  const confirm = page.getByRole("dialog", { name: "Supprimer" });
  await expect(confirm).toContainText("Supprimer cette ligne ?");
  await confirm.getByRole("button", { name: "Confirmer" }).click();
  await expect(card(page, "Revenus")).toContainText("Les salaires, les rentes et les loyers du foyer se saisissent ici.");
  await expect(card(page, "Indicateurs")).toContainText("Ce taux ne peut pas être calculé.");
});

test("a field's hint describes its control, and only while it shows", async ({ app: page, calepa, request }) => {
  await visit(page, calepa, "/situation");
  // The description of a control: the texts of the elements its aria-describedby names.
  const described = (dialog: Locator, label: string) =>
    dialog.getByLabel(label, { exact: true }).evaluate((control) =>
      (control.getAttribute("aria-describedby") ?? "")
        .split(" ")
        .filter((id) => id !== "")
        .map((id) => document.getElementById(id)?.textContent ?? `missing ${id}`),
    );
  const cases: [string, string, string, string[]][] = [
    ["Ajouter un revenu", "Ajouter un revenu", "Rôle", ["Entre pour 100 % au dénominateur du taux d’endettement."]],
    ["Ajouter un revenu", "Ajouter un revenu", "Mois retenus", ["Nombre de mois comptés dans l’année."]],
    ["Ajouter un revenu", "Ajouter un revenu", "Libellé", []],
    [
      "Ajouter un bien",
      "Ajouter un bien",
      "Loyer",
      ["Les lignes de loyer se saisissent dans les revenus. Aucune n’est disponible pour l’instant."],
    ],
    ["Ajouter un bien", "Ajouter un bien", "Résidence principale", ["Un seul bien est la résidence principale."]],
    ["Ajouter un bien", "Ajouter un bien", "Estimation", []],
  ];
  for (const [button, title, label, description] of cases) {
    await page.getByRole("button", { name: button }).click();
    const dialog = page.getByRole("dialog", { name: title });
    await expect(dialog).toBeVisible();
    expect(await described(dialog, label), `${title}: ${label}`).toEqual(description);
    await page.keyboard.press("Escape");
    await expect(dialog).toBeHidden();
  }

  // A line of rent to link: the rent field's hint goes, and its description with it.
  await command(request, calepa, "saveIncome", {
    id: "",
    label: "Loyer studio",
    amount: "800",
    months: "12",
    role: "rent",
    rentCushion: false,
  });
  await expect(rowOf(page, "Revenus", "Loyer studio")).toHaveCount(1);
  await page.getByRole("button", { name: "Ajouter un bien" }).click();
  const dialog = page.getByRole("dialog", { name: "Ajouter un bien" });
  await expect(dialog.getByLabel("Loyer", { exact: true })).toContainText("Loyer studio");
  expect(await described(dialog, "Loyer")).toEqual([]);
});
