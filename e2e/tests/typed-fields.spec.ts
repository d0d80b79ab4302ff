// A host answer never overwrites what is being typed in another field, and
// amount fields select their content on a press and are rewritten when left.
import type { Page } from "@playwright/test";
import { addAccount, nb, view } from "./account-api";
import { expect, test, visit, browserOnly } from "./fixtures";
import type { SavingsCeilingsView } from "../../ui/src/screens/settings/savingsApi";

const noRoutes = browserOnly("WebDriver cannot intercept the page's requests");

/** Holds the host's answers to a command back a while, as a busy host would. */
async function slowCommand(page: Page, name: string): Promise<void> {
  await page.route(`**/api/commands/${name}`, async (route) => {
    const answer = await route.fetch();
    await new Promise((done) => setTimeout(done, 400));
    await route.fulfill({ response: answer });
  });
}

test("a ceiling typed while the one just left is saved stays as typed", noRoutes, async ({ app: page, calepa, request }) => {
  await slowCommand(page, "setCeiling");
  await page.getByRole("link", { name: "Paramètres" }).click();
  const card = page.locator(".ceilings-card");
  const ldds = card.getByLabel("LDDS");
  const lep = card.getByLabel("LEP");
  await ldds.fill("13000");
  await lep.focus();
  await page.keyboard.type("9000");
  await expect(ldds).toHaveValue(nb("13 000,00"));
  await expect(lep).toHaveValue("9000");
  await lep.blur();
  await expect(lep).toHaveValue(nb("9 000,00"));
  const ceilings: SavingsCeilingsView = await view(request, calepa, "savingsCeilings", {});
  expect(ceilings.products.filter((line) => ["ldds", "lep"].includes(line.key)).map((line) => line.text)).toEqual([
    nb("13 000,00"),
    nb("9 000,00"),
  ]);
});

test("amount fields select their content on a press; the budget's is rewritten when left", async ({ app: page, calepa, request }) => {
  await page.getByRole("link", { name: "Paramètres" }).click();
  const ldds = page.locator(".ceilings-card").getByLabel("LDDS");
  await ldds.click();
  expect(await ldds.evaluate((input: HTMLInputElement) => [input.selectionStart, input.selectionEnd])).toEqual([
    0,
    nb("12 000,00").length,
  ]);

  const id = await addAccount(request, calepa, { name: "Courant" });
  await visit(page, calepa, `/accounts/${id}`);
  await page.getByRole("tab", { name: "Budgets" }).click();
  await page.getByRole("button", { name: "Ajouter un budget" }).click();
  const amount = page.getByRole("dialog").getByLabel("Montant budgété");
  await amount.fill("1234,5");
  await amount.blur();
  await expect(amount).toHaveValue(nb("1 234,50"));
});

test("a holder typed and the class changed at once are both kept", noRoutes, async ({ app: page, calepa, request }) => {
  await addAccount(request, calepa, { name: "Contrat vie", accountType: "investment", initialBalance: "50 000" });
  await slowCommand(page, "setAccountWealth");
  await visit(page, calepa, "/situation");
  const holder = page.getByRole("combobox", { name: "Titulaire de Contrat vie" });
  const wealthClass = page.getByRole("combobox", { name: "Classe de Contrat vie" });
  await holder.fill("Marie");
  await wealthClass.selectOption("lifeInsurance");
  await expect(wealthClass).toHaveValue("lifeInsurance");
  await expect(holder).toHaveValue("Marie");
  await expect
    .poll(async () => {
      const situation = await view(request, calepa, "situation", {});
      return JSON.stringify(situation).includes('"holder":"Marie"');
    })
    .toBe(true);
  await page.reload();
  await expect(page.getByRole("combobox", { name: "Titulaire de Contrat vie" })).toHaveValue("Marie");
  await expect(page.getByRole("combobox", { name: "Classe de Contrat vie" })).toHaveValue("lifeInsurance");
});
