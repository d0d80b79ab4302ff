// Date fields: jj/mm/aaaa, digits typed straight through read as a French
// user means them, whatever the browser's language.
import type { APIRequestContext } from "@playwright/test";
import { addAccount, localDate, view } from "./account-api";
import { expect, test, visit, type Calepa } from "./fixtures";

/** The dates of the account's operations, in list order. */
async function storedDates(request: APIRequestContext, calepa: Calepa, id: string): Promise<string[]> {
  const list = await view(request, calepa, "operationsList", {
    id,
    month: localDate(0).slice(0, 7),
    monthFilter: "",
    q: "",
    category: "",
    type: "",
    checked: "",
    n: 100,
  });
  return list.items.flatMap((item) => (item.kind === "row" ? [item.row.date] : []));
}

// An English-speaking browser: the field must not follow its language.
test.use({ locale: "en-US" });

test("the compose line reads a date typed as digits, with slashes or with spaces", async ({ app: page, calepa, request }) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  await visit(page, calepa, `/accounts/${id}`);
  const line = page.getByRole("group", { name: "Ajouter une opération" });
  const date = line.getByRole("textbox", { name: "Date" });
  await expect(date).toHaveAttribute("placeholder", "jj/mm/aaaa");
  const [year, month, day] = localDate(0).split("-");
  await expect(date).toHaveValue(`${day}/${month}/${year}`);

  const expected: string[] = [];
  for (const [typed, shown, stored] of [
    ["29122026", "29/12/2026", "2026-12-29"],
    ["29/12/2026", "29/12/2026", "2026-12-29"],
    ["29 12 2026", "29/12/2026", "2026-12-29"],
    ["1/2/2027", "01/02/2027", "2027-02-01"],
  ] as const) {
    await date.fill("");
    await date.pressSequentially(typed);
    await expect(date, typed).toHaveValue(shown);
    await line.getByRole("combobox", { name: "Libellé / Tiers" }).fill(`Achat ${typed}`);
    await line.getByRole("textbox", { name: "Montant" }).fill("10");
    await line.getByRole("textbox", { name: "Montant" }).press("Enter");
    expected.push(stored);
    await expect.poll(async () => (await storedDates(request, calepa, id)).sort(), { message: typed }).toEqual([...expected].sort());
  }

  // Month first is not a French date: refused with its message, the entry kept.
  await date.fill("");
  await date.pressSequentially("12292026");
  await expect(date).toHaveValue("12/29/2026");
  await line.getByRole("combobox", { name: "Libellé / Tiers" }).fill("Mauvaise date");
  await line.getByRole("textbox", { name: "Montant" }).fill("10");
  await line.getByRole("textbox", { name: "Montant" }).press("Enter");
  await expect(page.getByRole("alert")).toHaveText(/La date n’est pas valide\./);
  await expect(line.getByRole("combobox", { name: "Libellé / Tiers" })).toHaveValue("Mauvaise date");
  expect(await storedDates(request, calepa, id)).toHaveLength(expected.length);
  // Put right, the entry goes through and the message goes.
  await date.fill("");
  await date.pressSequentially("29122026");
  await line.getByRole("textbox", { name: "Montant" }).press("Enter");
  await expect.poll(async () => (await storedDates(request, calepa, id)).length).toBe(expected.length + 1);
  await expect(page.getByRole("alert").filter({ hasText: "La date" })).toHaveCount(0);
});

test("a loan's start date is typed and shown in the French form", async ({ app: page, calepa, request }) => {
  const id = await addAccount(request, calepa, { name: "Prêt auto", accountType: "credit" });
  await visit(page, calepa, "/accounts");
  await page.getByRole("button", { name: "Modifier le compte" }).first().click();
  const dialog = page.getByRole("dialog");
  const start = dialog.getByLabel("Date début");
  await start.fill("");
  await start.pressSequentially("28012024");
  await expect(start).toHaveValue("28/01/2024");
  // An edit inside the text stays as typed: the day alone replaced.
  await start.evaluate((input: HTMLInputElement) => input.setSelectionRange(0, 2));
  await start.pressSequentially("31");
  await expect(start).toHaveValue("31/01/2024");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toHaveCount(0);
  const edited = await view(request, calepa, "accountDialog", { id });
  expect(edited.values.credit.startDate).toBe("2024-01-31");
  await page.getByRole("button", { name: "Modifier le compte" }).first().click();
  await expect(page.getByRole("dialog").getByLabel("Date début")).toHaveValue("31/01/2024");
});
