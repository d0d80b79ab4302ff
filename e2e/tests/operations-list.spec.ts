import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { APIRequestContext, Locator, Page } from "@playwright/test";
import type { OperationRowView } from "../../ui/src/screens/account/api";
import type { AccountTypeName } from "../../ui/src/screens/accounts/api";
import { expect, test, visit, type Calepa, browserOnly } from "./fixtures";
import { command, localDate, nb, repaidLoan, shortDate, view, type NewOperation as Operation } from "./account-api";

const noRoutes = browserOnly("WebDriver cannot intercept the page's requests");
const pageDialogs = browserOnly("the window's file dialogs are GTK's own, which the page's dialog API does not answer");
const smallWindow = browserOnly("the window is at least 800 × 600 pixels");
const placeholderStyle = browserOnly("WebKit's getComputedStyle does not read ::placeholder styles");

async function addAccount(request: APIRequestContext, calepa: Calepa, name: string, accountType: AccountTypeName = "checking") {
  const answer = await command(request, calepa, "saveAccount", {
    name,
    bankId: "credit-agricole",
    accountType,
    iban: "",
    initialBalance: "1000",
    ...(accountType === "credit" ? { credit: repaidLoan } : {}),
  });
  return answer.id!;
}

/** An operation of the account: an expense unless it says otherwise. */
type NewOperation = Omit<Operation, "type"> & Partial<Pick<Operation, "type">>;

async function addOperation(request: APIRequestContext, calepa: Calepa, accountId: string, operation: NewOperation) {
  const answer = await command(request, calepa, "addOperation", { accountId, type: "expense", ...operation });
  return answer.id!;
}

/** Every row of an account, as the host lists them. */
async function storedRows(request: APIRequestContext, calepa: Calepa, accountId: string): Promise<OperationRowView[]> {
  const list = await view(request, calepa, "operationsList", {
    id: accountId,
    month: localDate(0).slice(0, 7),
    monthFilter: "",
    q: "",
    category: "",
    type: "",
    checked: "",
    n: 10000,
  });
  return list.items.flatMap((item) => (item.kind === "row" ? [item.row] : []));
}

const list = (page: Page) => page.locator(".operations-list");
const rows = (page: Page) => list(page).locator("[data-operation-id]");
/** The row holding the text as a whole word, letter case included ("UN" is not in "lun."). */
const row = (page: Page, text: string) => {
  const escaped = text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return rows(page).filter({ hasText: new RegExp(`(?<!\\p{L})${escaped}(?!\\p{L})`, "u") });
};
const compose = (page: Page) => page.getByRole("group", { name: "Ajouter une opération" });

async function openAccount(page: Page, calepa: Calepa, accountId: string): Promise<void> {
  await visit(page, calepa, `/accounts/${accountId}`);
  await expect(compose(page)).toBeVisible();
}

/** The distance of a row from the top of the list's scrolling area. */
async function offsetInArea(target: Locator): Promise<number> {
  return target.evaluate((element) => {
    const area = element.closest(".operations-scroll")!;
    return element.getBoundingClientRect().top - area.getBoundingClientRect().top;
  });
}

/** Opens a document file through the host's file dialog, answered here. */
async function openDocument(request: APIRequestContext, calepa: Calepa, path: string): Promise<void> {
  const headers = { "X-Calepa-Token": calepa.token };
  const opened = command(request, calepa, "openFile", {});
  let dialog: { id: string } | null = null;
  while (dialog === null) {
    dialog = ((await (await request.get(`${calepa.origin}/api/dialogs`, { headers })).json()) as { dialog: { id: string } | null })
      .dialog;
  }
  await request.post(`${calepa.origin}/api/dialogs/${dialog.id}`, { data: { path }, headers });
  expect(await opened).toMatchObject({ ok: true, outcome: "done" });
}

test.describe("rows and paging", () => {
  test("the latest 50 rows show first; scrolling up adds 50 without moving the rows on screen", async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    // One operation a day, the newest yesterday, each with its rank in the label.
    for (let rank = 1; rank <= 120; rank++) {
      await addOperation(request, calepa, accountId, {
        date: localDate(rank - 121),
        label: `Achat ${String(rank).padStart(3, "0")}`,
        amount: 100,
      });
    }
    await openAccount(page, calepa, accountId);
    const area = list(page).locator(".operations-scroll");
    // How many rows the list holds (it draws only those near the visible part).
    const held = (count: number) => expect(area).toHaveAttribute("data-rows", String(count));

    await held(50);
    await expect(list(page).getByText("Opérations plus anciennes")).toBeVisible();
    await expect(list(page).getByText("Solde de début")).toHaveCount(0);
    // The list opens on its newest rows.
    await expect(row(page, "ACHAT 120")).toBeInViewport();
    await expect(rows(page).last()).toContainText("ACHAT 120");

    const scrollTo = (top: number) => area.evaluate((element, value) => element.scrollTo({ top: value }), top);

    // The oldest rows held are drawn once they come near the visible part.
    await scrollTo(200);
    await expect(rows(page).first()).toContainText("ACHAT 071");
    await expect(row(page, "ACHAT 070")).toHaveCount(0);

    // Within 80 px of the top: 50 older rows come, the rows on screen stay where they are.
    // The row's place is read in the same task as the scroll, before the list answers it.
    const watched = row(page, "ACHAT 072");
    const before = await watched.evaluate((element) => {
      const area = element.closest(".operations-scroll")!;
      area.scrollTop = 60;
      return element.getBoundingClientRect().top - area.getBoundingClientRect().top;
    });
    await held(100);
    await expect(row(page, "ACHAT 070")).toHaveCount(1);
    expect(Math.abs((await offsetInArea(watched)) - before)).toBeLessThanOrEqual(1);

    // A scroll further than 80 px from the top asks for nothing.
    const past = await area.evaluate((element) => element.scrollTop);
    expect(past).toBeGreaterThan(80);
    await scrollTo(past + 100);
    await page.waitForTimeout(200);
    await held(100);

    await scrollTo(0);
    await held(120);
    await expect(list(page).getByText("Opérations plus anciennes")).toHaveCount(0);
    await scrollTo(0);
    await expect(rows(page).first()).toContainText("ACHAT 001");
    // The opening line shows once every row is shown, with the opening balance.
    const opening = list(page).locator(".opening-line");
    await expect(opening).toContainText("Solde de début");
    await expect(opening).toContainText(nb("1 000,00 €"));

    // A search typed then cleared starts again from the 50 newest rows, at the bottom.
    const search = page.getByRole("searchbox", { name: "Rechercher des opérations" });
    await search.fill("achat 11");
    await held(10);
    await expect(rows(page)).toHaveCount(10);
    await search.fill("");
    await held(50);
    await expect(list(page).getByText("Opérations plus anciennes")).toBeVisible();
    await expect(row(page, "ACHAT 120")).toBeInViewport();
  });

  test("headings around today, with the upcoming rule before tomorrow", async ({ app: page, calepa, request }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    for (const [offset, label] of [
      [-2, "Avant-veille"],
      [-1, "Veille"],
      [0, "Jour même"],
      [1, "Lendemain"],
      [7, "Semaine suivante"],
    ] as const) {
      await addOperation(request, calepa, accountId, { date: localDate(offset), label, amount: 500 });
    }
    await openAccount(page, calepa, accountId);

    const weekAhead = new Date();
    weekAhead.setDate(weekAhead.getDate() + 7);
    let monthName = new Intl.DateTimeFormat("fr-FR", { month: "long" }).format(weekAhead);
    monthName = monthName.charAt(0).toUpperCase() + monthName.slice(1);
    if (weekAhead.getFullYear() !== new Date().getFullYear()) monthName += ` ${weekAhead.getFullYear()}`;

    await expect(list(page).locator(".operations-scroll").getByRole("heading")).toHaveText([
      "Avant-hier",
      "Hier",
      "Aujourd’hui",
      "À venir",
      "Demain",
      monthName,
    ]);
    await expect(row(page, "LENDEMAIN")).toHaveClass(/operation-row-upcoming/);
    await expect(row(page, "JOUR MÊME")).not.toHaveClass(/operation-row-upcoming/);
  });
});

test("a budget line shows its phrase, its progress and its overrun, and only its pointing and deletion act", pageDialogs, async ({
  app: page,
  calepa,
  request,
}) => {
  const month = localDate(0).slice(0, 7);
  const stamp = "2026-01-05T09:00:00.000Z";
  const accountId = "5b0e7f4e-3c43-4a4e-9a55-1d2f3a4b5c6d";
  const operation = (id: string, label: string, amount: number, extra: object = {}) => ({
    id,
    accountId,
    date: `${month}-01`,
    label,
    categoryId: "restaurant",
    type: "expense",
    amount,
    checked: false,
    createdAt: stamp,
    updatedAt: stamp,
    ...extra,
  });
  const path = join(calepa.files, "budget.calepa");
  writeFileSync(
    path,
    JSON.stringify({
      version: 7,
      accounts: [
        { id: accountId, name: "Courant", bankId: "lcl", accountType: "checking", initialBalance: 0, createdAt: stamp, updatedAt: stamp },
      ],
      // A budget of 100 € spent 1.3 times; its line holds nothing left.
      budgets: [{ id: "budget-1", accountId, categoryId: "restaurant", amount: 10000, active: true, createdAt: stamp, updatedAt: stamp }],
      operations: [operation("line-1", "Budget", 0, { budgetId: "budget-1" }), operation("meal-1", "Brasserie", 13000)],
    }),
  );
  await openDocument(request, calepa, path);
  await openAccount(page, calepa, accountId);

  const line = page.locator('[data-operation-id="line-1"]');
  const phrase = "Budget · Restaurant · 100\u00a0€";
  await expect(line.getByRole("img", { name: phrase })).toHaveAttribute("title", phrase);
  await expect(line.locator('[data-col="label"]')).toHaveText(phrase);
  await expect(line.locator('[data-col="category"]')).toHaveText(nb("130 %"));
  await expect(line.locator(".budget-progress-track")).toHaveAttribute("aria-hidden", "true");
  await expect(line.locator('[data-col="amount"]')).toContainText("Dépassement 30,00\u00a0€");
  // Date, label, category and amount are read-only; pointing and deletion work.
  await expect(line.locator('[data-col="date"], [data-col="label"], [data-col="category"], [data-col="amount"]').locator("button, input, select")).toHaveCount(0);
  await line.getByRole("checkbox", { name: "Pointage" }).click();
  await expect.poll(async () => (await storedRows(request, calepa, accountId))[0]?.checked).toBe(true);
  await line.getByRole("button", { name: "Supprimer" }).click();
  await page.getByRole("dialog", { name: "Supprimer" }).getByRole("button", { name: "Confirmer" }).click();
  await expect(rows(page)).toHaveCount(1);
});

test.describe("compose line", () => {
  test("a suggestion taken with the keyboard fills its category; Enter in the amount adds the row", placeholderStyle, async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    await addOperation(request, calepa, accountId, {
      date: localDate(-3),
      label: "Boulangerie Martin",
      amount: 450,
      categoryId: "petit-commercant",
    });
    await openAccount(page, calepa, accountId);
    const line = compose(page);
    const label = line.getByRole("combobox", { name: "Libellé / Tiers" });
    const amount = line.getByRole("textbox", { name: "Montant" });
    const category = line.getByRole("combobox", { name: "Catégorie" });

    // The empty category is drawn like the placeholders of the empty fields, a chosen one like text.
    const placeholderColour = await label.evaluate((input) => getComputedStyle(input, "::placeholder").color);
    const colour = () => category.evaluate((select) => getComputedStyle(select).color);
    expect(await colour()).toBe(placeholderColour);

    await label.click();
    await page.keyboard.type("boul");
    const suggestions = page.getByRole("listbox", { name: "Libellés existants" });
    await expect(suggestions.getByRole("option")).toHaveText(["Boulangerie Martin"]);
    await page.keyboard.press("ArrowDown");
    await expect(suggestions.getByRole("option", { name: "Boulangerie Martin" })).toHaveAttribute(
      "aria-selected",
      "true",
    );
    await page.keyboard.press("Enter");
    await expect(label).toHaveValue("Boulangerie Martin");
    await expect(suggestions).toBeHidden();
    await expect(category).toBeFocused();
    await expect(category).toHaveValue("petit-commercant");
    expect(await colour()).not.toBe(placeholderColour);

    // Enter with no amount does nothing and keeps the focus.
    await amount.click();
    await page.keyboard.press("Enter");
    await expect(amount).toBeFocused();
    await expect(rows(page)).toHaveCount(1);

    await page.keyboard.type("12,5");
    await page.keyboard.press("Enter");
    await expect(rows(page)).toHaveCount(2);
    await expect(rows(page).last()).toContainText("BOULANGERIE MARTIN");
    await expect(rows(page).last()).toContainText(nb("−12,50 €"));
    // The entry is back to its defaults, with the focus in the date field.
    await expect(line.getByLabel("Date")).toBeFocused();
    await expect(line.getByLabel("Date")).toHaveValue(shortDate(localDate(0)));
    await expect(label).toHaveValue("");
    await expect(category).toHaveValue("");
    const stored = await storedRows(request, calepa, accountId);
    expect(stored.find((each) => each.amount === 1250)).toMatchObject({
      label: "Boulangerie Martin",
      categoryId: "petit-commercant",
      date: localDate(0),
    });

    // Typing a new label drops the suggested category; Escape resets the entry; Ctrl+N goes to the date.
    await label.fill("Boulangerie Martin");
    await amount.click();
    await expect(category).toHaveValue("petit-commercant");
    await label.click();
    await label.press("End");
    await page.keyboard.type(" et fils");
    await expect(category).toHaveValue("");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
    await expect(label).toHaveValue("");
    await line.getByRole("heading", { name: "Ajouter une opération" }).click();
    await page.keyboard.press("Control+n");
    await expect(line.getByLabel("Date")).toBeFocused();
  });

  test("the line is cleared as soon as the entry is handed over: keys typed next make a new entry", noRoutes, async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    await openAccount(page, calepa, accountId);
    const line = compose(page);
    const label = line.getByRole("combobox", { name: "Libellé / Tiers" });
    const amount = line.getByRole("textbox", { name: "Montant" });
    // The host answers only when told: whatever is typed meanwhile is typed after Enter.
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    await page.route("**/api/commands/addOperation", async (route) => {
      await held;
      await route.continue();
    });
    await label.fill("Vite deux");
    await amount.fill("8");
    await amount.press("Enter");
    await expect(line.getByLabel("Date")).toBeFocused();
    await page.keyboard.press("Tab");
    await page.keyboard.type("Vite trois");
    // A second Enter on the empty line adds nothing.
    await amount.press("Enter");
    release();
    await expect(rows(page)).toHaveCount(1);
    await expect(row(page, "VITE DEUX")).toHaveCount(1);
    await expect(label).toHaveValue("Vite trois");
    await expect(amount).toHaveValue("");
    expect((await storedRows(request, calepa, accountId)).map((each) => each.label)).toEqual(["Vite deux"]);
  });

  test("an entry the host refuses comes back into the line while nothing else was typed", noRoutes, async ({ app: page, calepa, request }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    await openAccount(page, calepa, accountId);
    const line = compose(page);
    await page.route("**/api/commands/addOperation", (route) =>
      route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ ok: false, error: "Refusé", code: "refused" }) }),
    );
    await line.getByRole("combobox", { name: "Libellé / Tiers" }).fill("Marché");
    await line.getByRole("textbox", { name: "Montant" }).fill("8");
    await line.getByRole("textbox", { name: "Montant" }).press("Enter");
    await expect(line.getByRole("combobox", { name: "Libellé / Tiers" })).toHaveValue("Marché");
    // The amount left its field when the entry was handed over: it may be rewritten in its field form.
    await expect(line.getByRole("textbox", { name: "Montant" })).toHaveValue(/^8(,00)?$/);
    expect(await storedRows(request, calepa, accountId)).toHaveLength(0);
  });

  test("an internal transfer needs its destination before Enter creates the pair", async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    const savingsId = await addAccount(request, calepa, "Livret", "savings");
    await openAccount(page, calepa, accountId);
    const line = compose(page);
    await line.getByRole("combobox", { name: "Libellé / Tiers" }).fill("Épargne du mois");
    await line.getByRole("combobox", { name: "Catégorie" }).selectOption("virement-interne");
    const destination = line.getByRole("combobox", { name: "Compte de destination" });
    await expect(destination).toHaveValue("");
    const amount = line.getByRole("textbox", { name: "Montant" });
    await amount.fill("200");
    await amount.press("Enter");
    await expect(amount).toBeFocused();
    await expect(amount).toHaveValue("200");

    await destination.selectOption({ label: "Livret" });
    await amount.press("Enter");
    await expect(rows(page)).toHaveCount(1);
    await expect(row(page, "ÉPARGNE DU MOIS")).toContainText(nb("−200,00 €"));
    await expect(destination).toBeHidden();
    const received = await storedRows(request, calepa, savingsId);
    expect(received).toHaveLength(1);
    expect(received[0]).toMatchObject({ amount: 20000, categoryId: "virement-interne" });
  });
});

test("inline edits commit when the cell is left, and invalid or cancelled ones are dropped", async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, "Courant");
  const id = await addOperation(request, calepa, accountId, { date: localDate(-5), label: "Loyer", amount: 80000 });
  await openAccount(page, calepa, accountId);
  const target = page.locator(`[data-operation-id="${id}"]`);
  const cell = (column: string) => target.locator(`[data-col="${column}"]`);
  const stored = async () => (await storedRows(request, calepa, accountId)).find((each) => each.id === id)!;

  // Each case is checked against every member edited so far, so that a change
  // that should have been dropped shows at the latest in the next case.
  const cases: { name: string; column: string; text: string; key: string; change: Partial<OperationRowView> }[] = [
    { name: "label, left with Tab", column: "label", text: "Loyer juin", key: "Tab", change: { label: "Loyer juin" } },
    { name: "amount, left with Enter", column: "amount", text: "812,3", key: "Enter", change: { amount: 81230 } },
    { name: "unparsable amount", column: "amount", text: "douze", key: "Enter", change: {} },
    { name: "zero amount", column: "amount", text: "0", key: "Enter", change: {} },
    { name: "label, Escape", column: "label", text: "Autre chose", key: "Escape", change: {} },
    {
      name: "date typed as digits, left with Tab",
      column: "date",
      text: shortDate(localDate(-4)).replace(/\//g, ""),
      key: "Tab",
      change: { date: localDate(-4) },
    },
    { name: "empty date", column: "date", text: "", key: "Tab", change: {} },
  ];
  let expected: Partial<OperationRowView> = { label: "Loyer", amount: 80000, date: localDate(-5) };
  for (const edit of cases) {
    await cell(edit.column).getByRole("button").click();
    const input = cell(edit.column).locator("input");
    await expect(input, edit.name).toBeFocused();
    await input.fill(edit.text);
    await input.press(edit.key);
    await expect(cell(edit.column).getByRole("button"), edit.name).toBeVisible();
    expected = { ...expected, ...edit.change };
    await expect.poll(stored, { message: edit.name }).toMatchObject(expected);
    // Close whatever editor the key opened next.
    await page.keyboard.press("Escape");
  }
  await expect(cell("label")).toHaveText("LOYER JUIN");
  await expect(cell("amount")).toHaveText(nb("−812,30 €"));

  // Enter on a cell moves to the next one: the label opens after the date.
  await cell("date").getByRole("button").click();
  await page.keyboard.press("Enter");
  await expect(cell("label").locator("input")).toBeFocused();
  await page.keyboard.press("Escape");

  await cell("category").getByRole("combobox", { name: "Catégorie" }).selectOption("logement-loyers");
  await expect.poll(stored).toMatchObject({ categoryId: "logement-loyers" });
  await cell("category").getByRole("combobox").selectOption("");
  await expect.poll(stored).toMatchObject({ categoryId: "" });
  // The opening balance: the same value typed otherwise changes nothing, a new one is applied.
  const revision = async () =>
    ((await (await request.get(`${calepa.origin}/api/revision`, { headers: { "X-Calepa-Token": calepa.token } })).json()) as {
      revision: number;
    }).revision;
  const opening = list(page).locator(".opening-line");
  const before = await revision();
  for (const typed of ["1000", "1 500"]) {
    await opening.getByRole("button").click();
    await opening.getByRole("textbox", { name: "Solde de début" }).fill(typed);
    await page.keyboard.press("Enter");
  }
  await expect(opening).toContainText(nb("1 500,00 €"));
  expect(await revision()).toBe(before + 1);
  await page.keyboard.press("Escape");

  // A click while an earlier change is still being drawn may be drawn late: wait for the host.
  await target.getByRole("checkbox", { name: "Pointage" }).click();
  await expect.poll(stored).toMatchObject({ checked: true });
  await expect(target.getByRole("checkbox", { name: "Pointage" })).toBeChecked();
});

/** The document's revision: one more for each change (and each undo step). */
async function revisionOf(request: APIRequestContext, calepa: Calepa): Promise<number> {
  const answer = await request.get(`${calepa.origin}/api/revision`, { headers: { "X-Calepa-Token": calepa.token } });
  return ((await answer.json()) as { revision: number }).revision;
}

test.describe("keyboard in the rows", () => {
  test("Tab and the arrows reach the pointing and the bin of each row; Space points, Enter asks to delete", async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    const first = await addOperation(request, calepa, accountId, { date: localDate(-3), label: "Un", amount: 1000 });
    const second = await addOperation(request, calepa, accountId, { date: localDate(-2), label: "Deux", amount: 2000 });
    await openAccount(page, calepa, accountId);
    const cell = (id: string, column: string) => page.locator(`[data-operation-id="${id}"] [data-col="${column}"]`);
    const pointing = (id: string) => cell(id, "checked").getByRole("checkbox", { name: "Pointage" });
    const bin = (id: string) => cell(id, "delete").getByRole("button", { name: "Supprimer" });
    const checked = async (id: string) => (await storedRows(request, calepa, accountId)).find((each) => each.id === id)!.checked;

    await cell(first, "amount").getByRole("button").click();
    await page.keyboard.press("Tab");
    await expect(pointing(first)).toBeFocused();
    await page.keyboard.press("Space");
    await expect.poll(() => checked(first)).toBe(true);
    await expect(pointing(first)).toBeChecked();
    await page.keyboard.press("Tab");
    await expect(bin(first)).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(cell(second, "date").locator("input")).toBeFocused();
    await page.keyboard.press("Shift+Tab");
    await expect(bin(first)).toBeFocused();

    // The arrows move among cells at rest, check boxes and buttons.
    const moves: { key: string; to: Locator }[] = [
      { key: "ArrowLeft", to: pointing(first) },
      { key: "ArrowDown", to: pointing(second) },
      { key: "ArrowRight", to: bin(second) },
      { key: "ArrowUp", to: bin(first) },
      { key: "ArrowLeft", to: pointing(first) },
      { key: "ArrowLeft", to: cell(first, "amount").getByRole("button") },
    ];
    for (const move of moves) {
      await page.keyboard.press(move.key);
      await expect(move.to, move.key).toBeFocused();
    }
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Space");
    await expect.poll(() => checked(second)).toBe(true);

    await page.keyboard.press("ArrowRight");
    await expect(bin(second)).toBeFocused();
    await page.keyboard.press("Enter");
    const confirm = page.getByRole("dialog");
    await expect(confirm).toContainText("Supprimer cette opération ?");
    await confirm.getByRole("button", { name: "Confirmer" }).click();
    await expect(rows(page)).toHaveCount(1);
    expect((await storedRows(request, calepa, accountId)).map((each) => each.id)).toEqual([first]);
  });

  test("a row's category stepped through with the arrows is applied once, when the selector is left", async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    const id = await addOperation(request, calepa, accountId, { date: localDate(-3), label: "Un", amount: 1000 });
    await openAccount(page, calepa, accountId);
    const select = page.locator(`[data-operation-id="${id}"]`).getByRole("combobox", { name: "Catégorie" });
    const stored = async () => (await storedRows(request, calepa, accountId))[0]!.categoryId;

    await select.focus();
    const values = await select.locator("option").evaluateAll((options) => options.map((option) => (option as HTMLOptionElement).value));
    expect(values.length).toBeGreaterThan(4);
    const before = await revisionOf(request, calepa);
    for (let step = 0; step < 3; step++) await page.keyboard.press("ArrowDown");
    await expect(select).toHaveValue(values[3]!);
    await page.waitForTimeout(200);
    expect(await revisionOf(request, calepa)).toBe(before);
    // Escape puts back the stored choice.
    await page.keyboard.press("Escape");
    await expect(select).toHaveValue("");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Tab");
    await expect.poll(stored).toBe(values[2]);
    expect(await revisionOf(request, calepa)).toBe(before + 1);
    // A choice made in the list (as a pointer makes it) is applied at once.
    await select.selectOption(values[4]!);
    await expect.poll(stored).toBe(values[4]);
    expect(await revisionOf(request, calepa)).toBe(before + 2);
  });

  test("at 820 × 860 a row takes two lines and at least six rows are in view", async ({ app: page, calepa, request }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    for (let rank = 1; rank <= 12; rank++) {
      await addOperation(request, calepa, accountId, { date: localDate(rank - 40), label: `Achat ${rank}`, amount: 1000 * rank });
    }
    await page.setViewportSize({ width: 820, height: 860 });
    await openAccount(page, calepa, accountId);
    await expect(rows(page)).toHaveCount(12);
    const layout = await rows(page).evaluateAll((elements) => {
      const area = elements[0]!.closest(".operations-scroll")!.getBoundingClientRect();
      const inView = elements.filter((element) => {
        const box = element.getBoundingClientRect();
        return box.top >= area.top - 1 && box.bottom <= area.bottom + 1;
      });
      const last = elements[elements.length - 1]!;
      const box = (selector: string) => last.querySelector(selector)!.getBoundingClientRect();
      return {
        inView: inView.length,
        height: last.getBoundingClientRect().height,
        amount: box(".operation-amount-value"),
        pointing: box(".operation-pointing"),
      };
    });
    expect(layout.inView).toBeGreaterThanOrEqual(6);
    expect(layout.height).toBeLessThan(64);
    // The amount and the pointing side by side, on one line.
    expect(Math.abs(layout.amount.top + layout.amount.height / 2 - (layout.pointing.top + layout.pointing.height / 2))).toBeLessThan(4);
    expect(layout.pointing.left).toBeGreaterThanOrEqual(layout.amount.right - 1);
  });
});

test("a long list draws the rows near the visible part; keys, ranges and a cell being typed in reach past them", async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, "Courant");
  for (let rank = 1; rank <= 220; rank++) {
    await addOperation(request, calepa, accountId, {
      date: localDate(Math.floor((rank - 221) / 3)),
      label: `Achat ${String(rank).padStart(3, "0")}`,
      amount: 100,
    });
  }
  await openAccount(page, calepa, accountId);
  const area = list(page).locator(".operations-scroll");
  // Older rows come as the top is reached, until every row is held.
  for (const count of [100, 150, 200, 220]) {
    await area.evaluate((element) => element.scrollTo({ top: 0 }));
    await expect(area).toHaveAttribute("data-rows", String(count));
  }
  await area.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
  await expect(row(page, "ACHAT 220")).toBeInViewport();
  expect(await rows(page).count()).toBeLessThan(120);
  await expect(row(page, "ACHAT 001")).toHaveCount(0);

  // A range from the newest row to the oldest holds every row, drawn or not.
  await row(page, "ACHAT 220").locator(".operation-mark").click({ modifiers: ["Control"] });
  await area.evaluate((element) => element.scrollTo({ top: 0 }));
  await row(page, "ACHAT 001").locator(".operation-mark").click({ modifiers: ["Shift"] });
  await expect(list(page).getByRole("toolbar")).toContainText("220 opérations sélectionnées");
  await row(page, "ACHAT 001").locator(".operation-mark").click({ modifiers: ["Control"] });
  await expect(list(page).getByRole("toolbar")).toContainText("219 opérations sélectionnées");
  // Shift+Down from the oldest row walks the range down, drawing the rows it reaches.
  await row(page, "ACHAT 002").locator(".operation-mark").click({ modifiers: ["Control"] });
  await row(page, "ACHAT 002").getByRole("checkbox", { name: "Pointage" }).focus();
  for (let step = 0; step < 40; step++) await page.keyboard.press("Shift+ArrowDown");
  await expect(row(page, "ACHAT 042").getByRole("checkbox", { name: "Pointage" })).toBeFocused();
  await expect(list(page).getByRole("toolbar")).toContainText("41 opérations sélectionnées");
  // The arrows alone walk the column as far as the rows go.
  for (let step = 0; step < 60; step++) await page.keyboard.press("ArrowDown");
  await expect(row(page, "ACHAT 102").getByRole("checkbox", { name: "Pointage" })).toBeFocused();
  await expect(row(page, "ACHAT 102").getByRole("checkbox", { name: "Pointage" })).toBeInViewport();

  // A label being typed stays, with its focus, while the list is scrolled far from it and back.
  const editedId = await row(page, "ACHAT 102").getAttribute("data-operation-id");
  await row(page, "ACHAT 102").locator('[data-col="label"]').getByRole("button").click();
  const input = page.locator(`[data-operation-id="${editedId}"] [data-col="label"] input`);
  await input.fill("Achat modifié");
  await area.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
  await expect(row(page, "ACHAT 220")).toBeInViewport();
  await expect(input).toBeFocused();
  await expect(rows(page).count()).resolves.toBeLessThan(120);
  await input.press("Enter");
  await expect
    .poll(async () => (await storedRows(request, calepa, accountId)).filter((each) => each.label === "Achat modifié").length)
    .toBe(1);
});

test("each change brings the rows it changed to the rows held: later balances, changes made elsewhere, rows added and removed", async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, "Courant");
  const ids: string[] = [];
  for (let rank = 1; rank <= 60; rank++) {
    ids.push(await addOperation(request, calepa, accountId, { date: localDate(rank - 61), label: `Achat ${String(rank).padStart(2, "0")}`, amount: 100 }));
  }
  await openAccount(page, calepa, accountId);
  const area = list(page).locator(".operations-scroll");
  await area.evaluate((element) => element.scrollTo({ top: 0 }));
  await expect(area).toHaveAttribute("data-rows", "60");
  const balance = (label: string) => row(page, label).locator(".operation-balance");
  await area.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
  await expect(balance("ACHAT 60")).toHaveText(nb("940,00 €"));

  // The oldest row's amount, typed in the page, moves every later balance.
  await area.evaluate((element) => element.scrollTo({ top: 0 }));
  const oldest = page.locator(`[data-operation-id="${ids[0]}"]`);
  await oldest.locator('[data-col="amount"]').getByRole("button").click();
  await oldest.locator('[data-col="amount"] input').fill("11");
  await page.keyboard.press("Enter");
  await expect(oldest.locator('[data-col="amount"]')).toHaveText(nb("−11,00 €"));
  await expect(balance("ACHAT 01")).toHaveText(nb("989,00 €"));
  await page.keyboard.press("Escape");
  await area.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
  await expect(balance("ACHAT 60")).toHaveText(nb("930,00 €"));
  await expect(balance("ACHAT 59")).toHaveText(nb("931,00 €"));

  // Changes made elsewhere come too: a row removed, then one added.
  await command(request, calepa, "deleteOperations", { ids: [ids[55]!] });
  await expect(row(page, "ACHAT 56")).toHaveCount(0);
  await expect(balance("ACHAT 60")).toHaveText(nb("931,00 €"));
  await expect(area).toHaveAttribute("data-rows", "59");
  await addOperation(request, calepa, accountId, { date: localDate(0), label: "Nouveau", amount: 500 });
  await expect(balance("NOUVEAU")).toHaveText(nb("926,00 €"));
  await expect(balance("ACHAT 60")).toHaveText(nb("931,00 €"));
  await expect(area).toHaveAttribute("data-rows", "60");
});

test.describe("selection", () => {
  async function fourRows(request: APIRequestContext, calepa: Calepa, accountId: string) {
    const ids: string[] = [];
    for (const [index, label] of ["Un", "Deux", "Trois", "Quatre"].entries()) {
      ids.push(await addOperation(request, calepa, accountId, { date: localDate(index - 10), label, amount: 1000 }));
    }
    return ids;
  }
  const bar = (page: Page) => list(page).getByRole("toolbar");
  const selected = (page: Page) => list(page).locator("[data-operation-id][data-selected]");

  test("Ctrl-click toggles, Shift-click selects from the anchor, then Pointer and a deletion with its warning", async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    await fourRows(request, calepa, accountId);
    await openAccount(page, calepa, accountId);
    const bubble = (label: string) => row(page, label).locator(".operation-mark");

    await bubble("UN").click({ modifiers: ["Control"] });
    await expect(bar(page)).toContainText("1 opération sélectionnée");
    await bubble("DEUX").click({ modifiers: ["Control"] });
    await expect(bar(page)).toContainText("2 opérations sélectionnées");
    // The range goes from the anchor (the last toggled row) and replaces the selection.
    await bubble("QUATRE").click({ modifiers: ["Shift"] });
    await expect(selected(page)).toHaveText([/DEUX/, /TROIS/, /QUATRE/]);
    // A click with Ctrl on a cell selects rather than opens it.
    const unLabel = row(page, "UN").locator('[data-col="label"]');
    await unLabel.getByRole("button").click({ modifiers: ["Control"] });
    await expect(unLabel.locator("input")).toHaveCount(0);
    await expect(selected(page)).toHaveCount(4);
    await bubble("UN").click({ modifiers: ["Control"] });
    await bubble("TROIS").click({ modifiers: ["Control"] });
    await expect(selected(page)).toHaveText([/DEUX/, /QUATRE/]);
    // Ctrl+Shift adds the range from the anchor (TROIS) to the selection.
    await bubble("UN").click({ modifiers: ["Control", "Shift"] });
    await expect(selected(page)).toHaveCount(4);

    // Three selected, one of them pointed: the plural message and the plural warning.
    await bubble("UN").click({ modifiers: ["Control"] });
    await row(page, "QUATRE").getByRole("checkbox", { name: "Pointage" }).click();
    await expect(row(page, "QUATRE").getByRole("checkbox", { name: "Pointage" })).toBeChecked();
    await expect(bar(page)).toContainText("3 opérations sélectionnées");
    await bar(page).getByRole("button", { name: "Supprimer" }).click();
    const dialog = page.getByRole("dialog", { name: "Supprimer" });
    await expect(dialog.locator("p")).toHaveText([
      "Supprimer les opérations sélectionnées ?",
      "Au moins une opération sélectionnée est pointée. La suppression va modifier le solde des écritures pointées en banque.",
    ]);
    await dialog.getByRole("button", { name: "Confirmer" }).click();
    await expect(rows(page)).toHaveText([/UN/]);
    await expect(bar(page)).toBeHidden();

    // Pointer keeps the selection; one pointed operation gets the singular warning.
    await bubble("UN").click({ modifiers: ["Control"] });
    await bar(page).getByRole("button", { name: "Pointer" }).click();
    await expect(row(page, "UN").getByRole("checkbox", { name: "Pointage" })).toBeChecked();
    await expect(bar(page)).toContainText("1 opération sélectionnée");
    await row(page, "UN").getByRole("button", { name: "Supprimer" }).click();
    await expect(dialog.locator("p")).toHaveText([
      "Supprimer cette opération ?",
      "Cette opération est pointée. Sa suppression va modifier le solde des écritures pointées en banque.",
    ]);
    await dialog.getByRole("button", { name: "Annuler" }).click();
    await expect(dialog).toBeHidden();
    await expect(rows(page)).toHaveCount(1);
  });

  test("Transférer moves the selection, and is disabled when no other account takes operations", async ({
    app: page,
    calepa,
    request,
  }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    await addAccount(request, calepa, "Prêt auto", "credit");
    await fourRows(request, calepa, accountId);
    await openAccount(page, calepa, accountId);
    await row(page, "UN").locator(".operation-mark").click({ modifiers: ["Control"] });
    const transfer = bar(page).getByRole("button", { name: "Transférer" });
    await expect(transfer).toBeDisabled();
    await expect(transfer).toHaveAttribute("title", "Aucun autre compte");

    const savingsId = await addAccount(request, calepa, "Livret", "savings");
    await addAccount(request, calepa, "Joint");
    await page.reload();
    await row(page, "UN").locator(".operation-mark").click({ modifiers: ["Control"] });
    await expect(transfer).toBeEnabled();
    // Shift+Down from a cell extends the selection and follows with the focus.
    await row(page, "UN").getByRole("combobox", { name: "Catégorie" }).focus();
    await page.keyboard.press("Shift+ArrowDown");
    await expect(row(page, "DEUX").getByRole("combobox", { name: "Catégorie" })).toBeFocused();
    await expect(bar(page)).toContainText("2 opérations sélectionnées");
    await page.keyboard.press("Control+Space");
    await expect(bar(page)).toContainText("1 opération sélectionnée");
    await page.keyboard.press("Control+Space");

    await transfer.click();
    const dialog = page.getByRole("dialog", { name: "Transférer vers un autre compte" });
    const target = dialog.getByLabel("Compte de destination");
    await expect(target.locator("option")).toHaveText(["Livret", "Joint"]);
    await expect(target).toHaveValue(savingsId);
    await dialog.getByRole("button", { name: "Transférer" }).click();
    await expect(dialog).toBeHidden();
    await expect(rows(page)).toHaveText([/TROIS/, /QUATRE/]);
    await expect(bar(page)).toBeHidden();
    expect((await storedRows(request, calepa, savingsId)).map((each) => each.label)).toEqual(["Un", "Deux"]);
  });

  test("a narrow window selects nothing and clears a selection made wider", smallWindow, async ({ app: page, calepa, request }) => {
    const accountId = await addAccount(request, calepa, "Courant");
    await fourRows(request, calepa, accountId);
    await page.setViewportSize({ width: 1024, height: 720 });
    await openAccount(page, calepa, accountId);
    await row(page, "UN").locator(".operation-mark").click({ modifiers: ["Control"] });
    await expect(bar(page)).toBeVisible();

    await page.setViewportSize({ width: 700, height: 720 });
    await expect(bar(page)).toBeHidden();
    await row(page, "DEUX").locator(".operation-mark").click({ modifiers: ["Control"] });
    await row(page, "QUATRE").locator(".operation-mark").click({ modifiers: ["Shift"] });
    await expect(selected(page)).toHaveCount(0);
    await expect(bar(page)).toBeHidden();
  });
});
