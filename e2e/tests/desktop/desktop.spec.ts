// The desktop window, driven through WebKitGTK's WebDriver: what a desktop user
// sees and does, in the real web view and its calepa:// scheme.
import { test, expect } from "./window";
import { type DesktopSession, Keys } from "./webdriver";

// Starting the X server, the driver and the window takes a few seconds.
test.describe.configure({ timeout: 60_000 });

/** An input or select inside the <label> whose caption is `label`. */
const field = (scope: string, label: string) =>
  `${scope}//label[.//*[normalize-space()="${label}"]]//*[self::input or self::select]`;
const button = (text: string) => `//button[normalize-space()="${text}"]`;

/** Computed styles of the first element matching a CSS selector. */
function styles(window: DesktopSession, selector: string, properties: string[]) {
  return window.run<Record<string, string>>(
    `const element = document.querySelector(arguments[0]);
     if (!element) return null;
     const style = getComputedStyle(element);
     const box = element.getBoundingClientRect();
     const out = { width: String(Math.round(box.width)) };
     for (const name of arguments[1]) out[name] = style.getPropertyValue(name);
     return out;`,
    selector,
    properties,
  );
}

test("the shell is drawn with its stylesheet, in the light theme's colours and sizes", async ({ window }) => {
  expect(await window.run(`return document.documentElement.dataset.theme`)).toBe("light");
  expect(await styles(window, "body", ["background-color", "font-family"])).toMatchObject({
    "background-color": "rgb(244, 246, 248)",
    "font-family": expect.stringContaining("Segoe UI"),
  });
  expect(await styles(window, "nav.sidebar", ["background-color", "border-right-color", "display"])).toEqual({
    width: "96",
    "background-color": "rgb(255, 255, 255)",
    "border-right-color": "rgb(230, 233, 238)",
    display: "flex",
  });
  // Navigation entries are blocks, not underlined links.
  expect(await styles(window, "nav.sidebar a", ["text-decoration-line", "display"])).toMatchObject({
    "text-decoration-line": "none",
    display: "flex",
  });
  expect(
    await styles(window, ".card", ["background-color", "border-top-color", "border-top-left-radius", "padding-top"]),
  ).toMatchObject({
    "background-color": "rgb(255, 255, 255)",
    "border-top-color": "rgb(230, 233, 238)",
    "border-top-left-radius": "12px",
  });
});

test("an account added through its dialog, then an operation typed in the compose line, undone and redone", async ({ window }) => {
  await window.click(button("Ajouter un compte"));
  const dialog = `//*[contains(@class, "modal-box")]`;
  await window.type(field(dialog, "Nom du compte"), "Compte joint");
  await window.run(
    `const select = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
     select.value = "lcl";
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    field(dialog, "Banque"),
  );
  await window.click(`${dialog}${button("Enregistrer")}`);
  await window.find(`//h2[normalize-space()="Comptes courants (1)"]`);
  expect(await window.count(`//*[contains(@class, "modal-box")]`)).toBe(0);

  // The card is one row: the figure right of the name, the buttons beside the link.
  const boxes = await window.run<Record<string, { x: number; y: number; width: number; height: number }>>(
    `const card = [...document.querySelectorAll(".account-card")].find((each) => each.textContent.includes("Compte joint"));
     const box = (selector) => card.querySelector(selector).getBoundingClientRect().toJSON();
     return { card: card.getBoundingClientRect().toJSON(), link: box("a"), name: box(".account-name"),
              figure: box(".account-card-figure"), edit: box("button[aria-label='Modifier le compte']"),
              remove: box("button[aria-label='Supprimer']") };`,
  );
  expect(boxes["card"]!.height).toBeLessThan(110);
  expect(boxes["figure"]!.x).toBeGreaterThan(boxes["name"]!.x + boxes["name"]!.width);
  expect(boxes["edit"]!.x).toBeGreaterThanOrEqual(boxes["link"]!.x + boxes["link"]!.width);
  expect(boxes["remove"]!.x).toBeGreaterThanOrEqual(boxes["edit"]!.x + boxes["edit"]!.width);

  await window.click(`//a[contains(., "Compte joint")]`);
  const compose = `//*[@role="group" and @aria-labelledby="compose-line-title"]`;
  await window.type(`${compose}//*[@aria-label="Libellé / Tiers"]`, "Boulangerie");
  await window.type(`${compose}//*[@aria-label="Montant"]`, `12,5${Keys.enter}`);
  const row = `//*[@data-operation-id][contains(., "BOULANGERIE")]`;
  await window.find(row);
  expect(await window.count(`//*[@data-operation-id]`)).toBe(1);
  expect(await window.run<string>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.textContent`, row)).toContain(
    "−12,50\u00a0€",
  );

  // Ctrl+Z outside a text field takes the operation back; Ctrl+Shift+Z puts it back.
  await window.click(`//*[@id="compose-line-title"]`);
  await window.press(Keys.control, "z");
  await window.waitFor(async () => (await window.count(`//*[@data-operation-id]`)) === 0, "the undone row to go");
  await window.press(Keys.control, Keys.shift, "z");
  await window.find(row);
});

test("the theme switches to dark from the settings", async ({ window }) => {
  await window.click(`//nav//a[contains(., "Paramètres")]`);
  await window.click(`//label[normalize-space()="Sombre"]`);
  await window.waitFor(async () => (await window.run(`return document.documentElement.dataset.theme`)) === "dark", "the dark theme");
  expect(await styles(window, "body", ["background-color"])).toMatchObject({ "background-color": "rgb(23, 25, 29)" });
  expect(await styles(window, "nav.sidebar", ["background-color"])).toMatchObject({ "background-color": "rgb(34, 38, 44)" });
  expect(await styles(window, ".card", ["background-color"])).toMatchObject({ "background-color": "rgb(34, 38, 44)" });
});

test("a loan: its card, its screen with the amortisation table, and the credit calendar", async ({ window }) => {
  // The loan is saved through the same command the dialog sends.
  const saved = await window.run<{ ok: boolean }>(
    `return fetch("/api/commands/saveAccount", { method: "POST", body: JSON.stringify({
       name: "Prêt auto", bankId: "lcl", accountType: "credit", initialBalance: "0",
       credit: { contractNumber: "PA-1", amount: "10 000", annualRate: "3,5", installments: "12",
                 startDate: "2024-01-31", insurance: "5" } }) }).then((answer) => answer.json());`,
  );
  expect(saved.ok).toBe(true);
  await window.run(`location.reload()`);
  await window.find(`//h2[contains(., "Crédit (1)")]`);
  const figure = `//*[contains(@class, "balance-remaining")]`;
  await window.find(`${figure}[contains(., "0,00")]`);
  await window.find(`${figure}//*[@role="progressbar" and @aria-valuenow="100" and @aria-label="100 %"]`);

  await window.click(`//a[contains(., "Prêt auto")]`);
  const table = `//table[@aria-label="Tableau d’amortissement"]`;
  await window.find(`${table}//tbody/tr[2][contains(., "29/02/2024")][contains(., "9\u00a0179,95\u00a0€")]`);
  await window.find(`${table}//tbody/tr[13][contains(., "31/01/2025")][contains(., "846,75\u00a0€")]`);
  await window.find(`${table}//tfoot//tr[contains(., "TOTAL")][contains(., "190,60\u00a0€")][contains(., "10\u00a0250,60\u00a0€")]`);
  // The installment number column is hidden by the stylesheet; the header stays pinned.
  expect(await styles(window, ".credit-schedule .credit-col-installment", ["display"])).toMatchObject({ display: "none" });
  expect(await styles(window, ".credit-schedule thead th", ["position"])).toMatchObject({ position: "sticky" });

  await window.click(`//a[contains(., "Retour")]`);
  await window.click(`//a[@aria-label="Calendrier des crédits"]`);
  await window.find(`//*[@role="grid" and @aria-label="Calendrier des crédits"]`);
  expect(await window.count(`//*[@role="grid"]//button[starts-with(@aria-label, "Prêt auto ")]`)).toBe(2);
  const bar = await styles(window, ".credit-calendar-bar", ["height", "border-top-left-radius"]);
  // From January 2024 to January 2025: thirteen twelfths of a 72-pixel column.
  expect(bar).toMatchObject({ width: "78", height: "14px" });
  await window.click(`//button[@aria-label="Prêt auto 2024"]`);
  await window.find(`//h1[normalize-space()="Prêt auto"]`);
  await window.click(`//a[contains(., "Retour")]`);
  await window.find(`//*[@role="grid" and @aria-label="Calendrier des crédits"]`);
});

test("a category added in the settings, used by an operation, analysed in the Analyse tab", async ({ window }) => {
  const setSelect = (xpath: string, value: string) =>
    window.run(
      `const select = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
       select.value = arguments[1];
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      xpath,
      value,
    );
  await window.click(`//nav//a[contains(., "Paramètres")]`);
  // The card sits below the others: brought into view once the screen is drawn.
  await window.find(button("Ajouter une catégorie"));
  await window.run(`document.getElementById("categories").scrollIntoView({ block: "center" })`);
  await window.click(button("Ajouter une catégorie"));
  const dialog = `//*[contains(@class, "modal-box")]`;
  await window.type(field(dialog, "Nom"), "Boulangerie");
  await setSelect(field(dialog, "En-tête"), "alimentation");
  await window.click(`${dialog}${button("Enregistrer")}`);
  await window.find(`//*[@id="categories"]//tr[.//*[normalize-space()="Boulangerie"]]`);

  await window.click(`//nav//a[contains(., "Comptes")]`);
  await window.click(button("Ajouter un compte"));
  await window.type(field(dialog, "Nom du compte"), "Courant");
  await setSelect(field(dialog, "Banque"), "lcl");
  await window.click(`${dialog}${button("Enregistrer")}`);
  await window.click(`//a[contains(., "Courant")]`);
  const compose = `//*[@role="group" and @aria-labelledby="compose-line-title"]`;
  await window.type(`${compose}//*[@aria-label="Libellé / Tiers"]`, "Paul");
  const bakery = await window.run<string>(
    `const select = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
     return [...select.options].find((option) => option.text === "Boulangerie").value;`,
    `${compose}//select[@aria-label="Catégorie"]`,
  );
  await setSelect(`${compose}//select[@aria-label="Catégorie"]`, bakery);
  await window.type(`${compose}//*[@aria-label="Montant"]`, `4,5${Keys.enter}`);
  await window.find(`//*[@data-operation-id][contains(., "PAUL")]`);

  await window.click(`//*[@role="tab"][normalize-space()="Analyse"]`);
  const legend = `//button[contains(@class, "legend-row")][contains(., "Boulangerie")]`;
  await window.find(legend);
  expect(await window.run<string>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.textContent`, legend)).toBe(
    "Boulangerie100,00 %−4,50\u00a0€",
  );
  // The single slice is a full ring; it takes the focus and opens the detail with Enter.
  await window.run(`document.querySelector('path[aria-label="Boulangerie"]').focus()`);
  expect(await window.run<string>(`return document.activeElement.getAttribute("aria-label")`)).toBe("Boulangerie");
  await window.press(Keys.enter);
  await window.find(`//h2[normalize-space()="Boulangerie, Sorties"]`);
  expect(await window.count(`//button[contains(@class, "month-bar")]`)).toBe(12);
  await window.click(button("Fermer"));
  await window.find(legend);
});
