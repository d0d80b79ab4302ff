import type { Page } from "@playwright/test";
import type { AccountTypeName, SaveAccountArgs } from "../../ui/src/screens/accounts/api";
import { addAccount, addOperation, command, localDate, monthDate, nb } from "./account-api";
import { expect, test, visit } from "./fixtures";

const iban = "FR7630006000011234567890189";

const tabs = (page: Page) => page.locator(".account-tabs").getByRole("tab");
const filterPanel = (page: Page) => page.getByRole("group", { name: "Filtrer" });
const viewSwitch = (page: Page) => page.getByRole("tablist", { name: "Affichage des opérations" });

/** Shows an account through the page's own router, as a link inside the page would. */
async function followRoute(page: Page, accountId: string): Promise<void> {
  await page.evaluate((path) => {
    window.history.pushState(null, "", path);
    window.dispatchEvent(new PopStateEvent("popstate"));
  }, `/accounts/${accountId}`);
}

const kinds: {
  title: string;
  fields: Partial<SaveAccountArgs>;
  /** The type it is then changed to: a savings account gets its IBAN only as a former checking account. */
  retype?: AccountTypeName;
  subtitle: string;
  tabs: string[];
  /** The Détails tab's labels and values, when it has one. */
  details?: [string, string][];
}[] = [
  {
    title: "checking with an IBAN",
    fields: { accountType: "checking", bankId: "credit-agricole", iban },
    subtitle: "•••• 0189 — CRÉDIT AGRICOLE",
    tabs: ["Opérations", "Budgets", "Analyse"],
  },
  {
    title: "checking without IBAN",
    fields: { accountType: "checking", bankId: "credit-agricole" },
    subtitle: "CRÉDIT AGRICOLE",
    tabs: ["Opérations", "Budgets", "Analyse"],
  },
  {
    title: "savings with an IBAN",
    fields: { accountType: "checking", bankId: "credit-agricole", iban },
    retype: "savings",
    subtitle: "•••• 0189 — CRÉDIT AGRICOLE",
    tabs: ["Opérations", "Détails"],
    details: [
      ["Type de compte", "Épargne"],
      ["Banque", "Crédit Agricole"],
      ["IBAN / RIB", "•••• 0189"],
      ["Solde actuel", nb("0,00 €")],
    ],
  },
  {
    title: "savings without IBAN",
    fields: { accountType: "savings", bankId: "lcl" },
    subtitle: "LCL",
    tabs: ["Opérations", "Détails"],
    details: [
      ["Type de compte", "Épargne"],
      ["Banque", "LCL"],
      ["IBAN / RIB", "—"],
      ["Solde actuel", nb("0,00 €")],
    ],
  },
  {
    title: "investment",
    fields: { accountType: "investment", bankId: "lcl" },
    subtitle: "LCL",
    tabs: ["Opérations", "Détails"],
    details: [
      ["Type de compte", "Placement financier"],
      ["Banque", "LCL"],
      ["Solde actuel", nb("0,00 €")],
    ],
  },
];

for (const kind of kinds) {
  test(`header and tabs of a ${kind.title} account`, async ({ app: page, calepa, request }) => {
    const fields = { name: "Mon compte", ...kind.fields };
    const id = await addAccount(request, calepa, fields);
    if (kind.retype) await addAccount(request, calepa, { ...fields, id, accountType: kind.retype });
    await visit(page, calepa, `/accounts/${id}`);
    await expect(page.getByRole("heading", { level: 1 })).toHaveText("Mon compte");
    await expect(page.locator(".account-subtitle")).toHaveText(kind.subtitle);
    await expect(tabs(page)).toHaveText(kind.tabs);
    await expect(tabs(page).first()).toHaveAttribute("aria-selected", "true");
    await expect(page.getByRole("searchbox", { name: "Rechercher des opérations" })).toBeVisible();

    if (kind.details) {
      await page.getByRole("tab", { name: "Détails" }).click();
      await expect(page.getByRole("tab", { name: "Détails" })).toHaveAttribute("aria-selected", "true");
      await expect(page.getByRole("term")).toHaveText(kind.details.map(([label]) => label));
      await expect(page.getByRole("definition")).toHaveText(kind.details.map(([, value]) => value));
      await expect(page.getByRole("searchbox")).toHaveCount(0);
    }
  });
}

test("a credit account shows its name and bank only", async ({ app: page, calepa, request }) => {
  const id = await addAccount(request, calepa, { name: "Prêt maison", accountType: "credit", bankId: "lcl" });
  await visit(page, calepa, `/accounts/${id}`);
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Prêt maison");
  await expect(page.locator(".page-subtitle")).toHaveText("LCL");
  await expect(page.getByRole("tab")).toHaveCount(0);
  await expect(page.getByRole("searchbox")).toHaveCount(0);
});

test("the header shows today's balance and the balance after upcoming operations, which Détails repeats", async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Livret", accountType: "savings", initialBalance: "100" });
  await addOperation(request, calepa, id, { date: localDate(-1), label: "Retrait", type: "expense", amount: 3000 });
  await addOperation(request, calepa, id, { date: localDate(3), label: "Prévu", type: "expense", amount: 10000 });
  await visit(page, calepa, `/accounts/${id}`);

  const header = page.locator(".account-header");
  await expect(header.locator(".account-balance-today")).toHaveText(nb("70,00 €"));
  await expect(header.locator(".account-balance-today .amount")).toHaveClass(/amount-balance-positive/);
  await expect(header.locator(".account-balance-caption")).toHaveText(/^Solde au \S.* \d{4}$/);
  await expect(header.locator(".account-balance-upcoming")).toHaveText(nb("Solde après opérations à venir −30,00 €"));
  await expect(header.locator(".account-balance-upcoming .amount")).toHaveClass(/amount-balance-negative/);

  await page.getByRole("tab", { name: "Détails" }).click();
  const current = page.locator(".details-item").filter({ hasText: "Solde actuel" }).getByRole("definition");
  await expect(current).toHaveText(nb("−30,00 €"));

  const back = page.getByRole("link", { name: "Retour" });
  await expect(back).toHaveText("‹ Retour");
  await back.click();
  await expect(page).toHaveURL(/\/accounts$/);
});

test("a route naming a deleted account shows the empty state with a link to the accounts", async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Éphémère" });
  await command(request, calepa, "deleteAccount", { id });
  await visit(page, calepa, `/accounts/${id}`);
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
  await expect(page.getByText("Ajoutez un compte pour commencer à saisir vos opérations.")).toBeVisible();
  await page.getByRole("link", { name: "Comptes" }).last().click();
  await expect(page).toHaveURL(/\/accounts$/);
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
});

test("the filter panel limits the list to the shown month, moves it, and shows every month again", async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  await addOperation(request, calepa, id, { date: monthDate(0, 1), label: "Alpha", type: "expense", amount: 1200 });
  await addOperation(request, calepa, id, { date: monthDate(-1, 10), label: "Beta", type: "expense", amount: 3400 });
  await visit(page, calepa, `/accounts/${id}`);
  const list = page.locator(".operations-list");
  await expect(list).toContainText("ALPHA");
  await expect(list).toContainText("BETA");

  const toggle = page.getByRole("button", { name: "Filtrer" });
  await expect(toggle).toHaveAttribute("aria-expanded", "false");
  await expect(filterPanel(page)).toHaveCount(0);
  await toggle.click();
  await expect(toggle).toHaveAttribute("aria-expanded", "true");
  const panel = filterPanel(page);
  await expect(panel.getByRole("combobox", { name: "Type" }).locator("option")).toHaveText([
    "Tous les types",
    "Dépense",
    "Recette",
  ]);
  await expect(panel.getByRole("combobox", { name: "Pointage" }).locator("option")).toHaveText([
    "Pointage : tous",
    "Pointés",
    "Non pointés",
  ]);
  await expect(panel.getByRole("combobox", { name: "Catégorie" }).locator("option").first()).toHaveText(
    "Toutes les catégories",
  );

  const today = panel.getByRole("button", { name: "Aujourd’hui" });
  const title = panel.locator(".month-title");
  await expect(today).toBeDisabled();
  await expect(title).not.toHaveText("");
  const currentTitle = await title.textContent();
  await expect(panel.getByRole("button", { name: "Tous les mois" })).toHaveCount(0);

  await panel.getByRole("checkbox", { name: "Limiter au mois affiché" }).check();
  await expect(list).toContainText("ALPHA");
  await expect(list).not.toContainText("BETA");

  await panel.getByRole("button", { name: "Mois précédent" }).click();
  await expect(title).not.toHaveText(currentTitle ?? "");
  await expect(today).toBeEnabled();
  await expect(list).toContainText("BETA");
  await expect(list).not.toContainText("ALPHA");
  const previousTitle = await title.textContent();

  await panel.getByRole("button", { name: "Tous les mois" }).click();
  await expect(panel.getByRole("checkbox", { name: "Limiter au mois affiché" })).not.toBeChecked();
  await expect(panel.getByRole("button", { name: "Tous les mois" })).toHaveCount(0);
  await expect(title).toHaveText(previousTitle ?? "");
  await expect(list).toContainText("ALPHA");
  await expect(list).toContainText("BETA");

  await today.click();
  await expect(title).toHaveText(currentTitle ?? "");
  await toggle.click();
  await expect(filterPanel(page)).toHaveCount(0);
});

test("the list takes the window's height left, and the compose line stays in view as the filter panel and the selection bar open", async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  for (let rank = 1; rank <= 20; rank++) {
    await addOperation(request, calepa, id, { date: localDate(rank - 21), label: `Achat ${rank}`, type: "expense", amount: 100 * rank });
  }
  await page.setViewportSize({ width: 1280, height: 860 });
  await visit(page, calepa, `/accounts/${id}`);
  const compose = page.getByRole("group", { name: "Ajouter une opération" });
  const area = page.locator(".operations-scroll");
  const rows = page.locator(".operations-list [data-operation-id]");
  // The list holds the 20 rows; it draws only those near its visible part.
  await expect(area).toHaveAttribute("data-rows", "20");
  await expect(rows.last()).toBeInViewport({ ratio: 1 });

  const layout = async () => ({
    area: (await area.boundingBox())!,
    compose: (await compose.boundingBox())!,
    // Whether the page itself scrolls: it should not, the list does.
    pageOverflow: await page.locator("#main-area").evaluate((main) => main.scrollHeight - main.clientHeight),
  });
  const shown = async (step: string) => {
    const at = await layout();
    expect(at.pageOverflow, step).toBeLessThanOrEqual(0);
    // The compose line is whole in the window, near its foot above the page's
    // bottom margin of 80 pixels: the list took the rest.
    expect(at.compose.y + at.compose.height, step).toBeLessThanOrEqual(860 - 80);
    expect(at.compose.y + at.compose.height, step).toBeGreaterThan(860 - 80 - 40);
    expect(at.compose.y - (at.area.y + at.area.height), step).toBeLessThan(20);
    return at;
  };
  const closed = await shown("panel closed");

  await page.getByRole("button", { name: "Filtrer" }).click();
  await expect(filterPanel(page)).toBeVisible();
  const open = await shown("panel open");
  expect(open.area.height).toBeLessThan(closed.area.height - 40);

  // The bar that the first selection opens moves the rows: the second click
  // waits for it, else the click's retry scrolls the list up to reach its row
  // (a scroll the list rightly takes as the user's, and stops following).
  const bar = page.locator(".operations-list").getByRole("toolbar");
  await rows.nth(-1).locator(".operation-mark").click({ modifiers: ["Control"] });
  await expect(bar).toContainText("1 opération sélectionnée");
  await rows.nth(-2).locator(".operation-mark").click({ modifiers: ["Control"] });
  await expect(bar).toContainText("2 opérations sélectionnées");
  const selecting = await shown("panel open, two rows selected");
  expect(selecting.area.height).toBeLessThan(open.area.height - 30);
  // The list still follows its newest rows.
  await expect(rows.last()).toBeInViewport({ ratio: 1 });
});

test("the calendar opens on the list's month with its search and filters", async ({ app: page, calepa, request }) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  const previous = monthDate(-1, 10);
  await addOperation(request, calepa, id, { date: previous, label: "Alpha", type: "expense", amount: 1200 });
  await addOperation(request, calepa, id, { date: previous, label: "Alpha remboursé", type: "income", amount: 500 });
  await addOperation(request, calepa, id, { date: previous, label: "Beta", type: "expense", amount: 3400 });
  await visit(page, calepa, `/accounts/${id}`);

  await page.getByRole("searchbox", { name: "Rechercher des opérations" }).fill("alpha");
  await page.getByRole("button", { name: "Filtrer" }).click();
  const panel = filterPanel(page);
  await panel.getByRole("combobox", { name: "Type" }).selectOption("expense");
  await expect(panel.locator(".month-title")).toHaveText(/\S/);
  const shownTitle = await panel.locator(".month-title").textContent();
  await panel.getByRole("button", { name: "Mois précédent" }).click();
  // The title is the host's: wait for the previous month's before reading it.
  await expect(panel.locator(".month-title")).not.toHaveText(shownTitle ?? "");
  const listTitle = await panel.locator(".month-title").textContent();

  await viewSwitch(page).getByRole("tab", { name: "Calendrier" }).click();
  await expect(viewSwitch(page).getByRole("tab", { name: "Calendrier" })).toHaveAttribute("aria-selected", "true");
  // The panel stays open, without the list's month controls.
  await expect(panel.getByRole("checkbox")).toHaveCount(0);
  await expect(panel.getByRole("button", { name: "Mois précédent" })).toHaveCount(0);
  await expect(panel.getByRole("combobox", { name: "Type" })).toHaveValue("expense");
  await expect(page.getByRole("searchbox", { name: "Rechercher des opérations" })).toHaveValue("alpha");

  const calendar = page.locator(".operations-calendar");
  await expect(calendar.locator(".month-title")).toHaveText(listTitle ?? "");
  const day = calendar.locator(`[data-date="${previous}"]`);
  await expect(day.getByRole("button")).toHaveCount(1);
  await expect(day.getByRole("button", { name: nb("Alpha −12,00 €") })).toBeVisible();

  // Back to the list from the keyboard.
  await page.keyboard.press("ArrowLeft");
  await expect(viewSwitch(page).getByRole("tab", { name: "Liste" })).toHaveAttribute("aria-selected", "true");
  await expect(viewSwitch(page).getByRole("tab", { name: "Liste" })).toBeFocused();
  await expect(panel.locator(".month-title")).toHaveText(listTitle ?? "");
  await expect(panel.getByRole("combobox", { name: "Type" })).toHaveValue("expense");
});

test("another account shown while the screen stays open keeps its state", async ({ app: page, calepa, request }) => {
  const livret = await addAccount(request, calepa, { name: "Livret", accountType: "savings" });
  const courant = await addAccount(request, calepa, { name: "Courant" });
  await visit(page, calepa, `/accounts/${livret}`);
  await page.getByRole("searchbox", { name: "Rechercher des opérations" }).fill("loyer");
  await page.getByRole("tab", { name: "Détails" }).click();

  // The checking account has no Détails tab: its operations show, the choice is kept.
  await followRoute(page, courant);
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Courant");
  await expect(tabs(page)).toHaveText(["Opérations", "Budgets", "Analyse"]);
  await expect(tabs(page).first()).toHaveAttribute("aria-selected", "true");
  await expect(page.getByRole("searchbox", { name: "Rechercher des opérations" })).toHaveValue("loyer");

  await followRoute(page, livret);
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Livret");
  await expect(page.getByRole("tab", { name: "Détails" })).toHaveAttribute("aria-selected", "true");
  await expect(page.getByRole("term").first()).toHaveText("Type de compte");
});
