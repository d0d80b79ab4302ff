// The desktop window under the C language: its date fields still show
// jj/mm/aaaa and read digits typed straight through as a French date; modal
// layers hold the page behind inert; Ctrl+Z works from a date field and a
// drop-down, never inside a dialog.
import { test, expect } from "./window";
import { Keys, type DesktopSession } from "./webdriver";

test.describe.configure({ timeout: 90_000 });
test.use({ windowEnv: { LANG: "C", LC_ALL: "C", LANGUAGE: "" } });

const compose = `//*[@role="group" and @aria-labelledby="compose-line-title"]`;
const dateField = `${compose}//input[@aria-label="Date"]`;
const rows = `//*[@data-operation-id]`;

async function openNewAccount(window: DesktopSession): Promise<string> {
  const id = await window.run<string>(
    `return fetch("/api/commands/saveAccount", { method: "POST", body: JSON.stringify(
       { name: "Courant", bankId: "lcl", accountType: "checking", initialBalance: "0" }) })
       .then((answer) => answer.json()).then((answer) => answer.id);`,
  );
  await window.run(`history.pushState(null, "", "/accounts/" + arguments[0]); dispatchEvent(new PopStateEvent("popstate"));`, id);
  await window.find(dateField);
  return id;
}

const storedDates = (window: DesktopSession, id: string) =>
  window.run<string[]>(
    `return fetch("/api/views/operationsList?" + new URLSearchParams({ id: arguments[0], month: "2026-12", monthFilter: "",
       q: "", category: "", type: "", checked: "", n: "100" })).then((answer) => answer.json())
       .then((list) => list.items.filter((item) => item.kind === "row").map((item) => item.row.date));`,
    id,
  );

test("the date field reads a French date typed as digits, with slashes or with spaces", async ({ window }) => {
  const id = await openNewAccount(window);
  expect(await window.run<string>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.placeholder`, dateField)).toBe(
    "jj/mm/aaaa",
  );
  let count = 0;
  for (const typed of ["29122026", "29/12/2026", "29 12 2026"]) {
    await window.type(dateField, typed);
    expect(await window.run<string>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.value`, dateField), typed).toBe(
      "29/12/2026",
    );
    await window.type(`${compose}//*[@aria-label="Libellé / Tiers"]`, `Achat ${typed}`);
    await window.type(`${compose}//*[@aria-label="Montant"]`, `10${Keys.enter}`);
    count += 1;
    await window.waitFor(async () => (await storedDates(window, id)).length === count, `the entry typed ${typed}`);
  }
  expect(await storedDates(window, id)).toEqual(["2026-12-29", "2026-12-29", "2026-12-29"]);

  // Right after Enter the focus is on the date field: Ctrl+Z takes the last entry back.
  expect(await window.run<string>(`return document.activeElement.getAttribute("aria-label")`)).toBe("Date");
  await window.press(Keys.control, "z");
  await window.waitFor(async () => (await storedDates(window, id)).length === 2, "the undone entry");
  // From a drop-down too.
  await window.run(`document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.focus()`, `${compose}//select[@aria-label="Type"]`);
  await window.press(Keys.control, "z");
  await window.waitFor(async () => (await storedDates(window, id)).length === 1, "the second undone entry");
});

test("a confirmation holds the page behind it inert; Ctrl+Z does nothing in a dialog", async ({ window }) => {
  const id = await openNewAccount(window);
  for (const label of ["Achat A", "Achat B"]) {
    await window.run(
      `return fetch("/api/commands/addOperation", { method: "POST", body: JSON.stringify({ accountId: arguments[0],
         date: new Date().toISOString().slice(0, 10), label: arguments[1], type: "expense", amount: 500 }) }).then((a) => a.json());`,
      id,
      label,
    );
  }
  await window.run(`location.reload()`);
  await window.find(`${rows}[contains(., "ACHAT B")]`);
  await window.click(`${rows}[contains(., "ACHAT A")]//button[@aria-label="Supprimer"]`);
  const confirm = `//*[@role="dialog" and @aria-modal="true"][.//h2[normalize-space()="Supprimer"]]`;
  await window.find(confirm);
  expect(
    await window.run<boolean>(
      `return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.closest("[inert]") !== null`,
      `${rows}[contains(., "ACHAT B")]`,
    ),
  ).toBe(true);
  for (let step = 0; step < 5; step += 1) {
    await window.press(Keys.tab);
    expect(
      await window.run<boolean>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.contains(document.activeElement)`, confirm),
    ).toBe(true);
  }
  await window.click(`${confirm}//button[normalize-space()="Confirmer"]`);
  await window.waitFor(async () => (await window.count(rows)) === 1, "one row left");
  expect(await window.count(`${rows}[contains(., "ACHAT B")]`)).toBe(1);
  expect(await window.count(`//*[@inert]`)).toBe(0);

  // The account dialog: a select's Ctrl+Z after a failed save leaves the name typed.
  await window.click(`//nav//a[contains(., "Comptes")]`);
  await window.click(`//button[normalize-space()="Ajouter un compte"]`);
  const dialog = `//*[@role="dialog" and @aria-modal="true"]`;
  const field = (label: string) => `${dialog}//label[.//*[normalize-space()="${label}"]]//*[self::input or self::select]`;
  await window.type(field("Nom du compte"), "Livret");
  await window.run(
    `const select = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
     select.value = "lcl"; select.dispatchEvent(new Event("change", { bubbles: true }));`,
    field("Banque"),
  );
  await window.type(`${dialog}//input[@id="account-initial-balance"]`, "douze");
  await window.click(`${dialog}//button[normalize-space()="Enregistrer"]`);
  await window.find(`${dialog}//*[@role="alert"][normalize-space()="Le montant n’est pas valide."]`);
  const undoTitle = () => window.run<string>(`return document.querySelector(".history-button").title`);
  const before = await undoTitle();
  await window.run(`document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.focus()`, field("Banque"));
  await window.press(Keys.control, "z");
  await window.press(Keys.control, "z");
  expect(await window.run<string>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.value`, field("Nom du compte"))).toBe(
    "Livret",
  );
  expect(await undoTitle()).toBe(before);
});

test("a ceiling field selects its whole content on a click", async ({ window }) => {
  await window.click(`//nav//a[contains(., "Paramètres")]`);
  const ldds = `//*[contains(@class, "ceilings-card")]//input[@id="ceiling-ldds"]`;
  await window.find(ldds);
  await window.run(`document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.scrollIntoView({ block: "center" })`, ldds);
  await window.click(ldds);
  const selection = await window.run<number[]>(
    `const input = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
     return [input.selectionStart, input.selectionEnd, input.value.length];`,
    ldds,
  );
  expect(selection[0]).toBe(0);
  expect(selection[1]).toBe(selection[2]);
});
